#include "app/AppTexts.h"

#include "app/Umain.h"
#include "platform/LanguageSource.h"

namespace halvora {

QString windowText(const QString &section, const QString &key, const QString &english)
{
    return languageText(section, key, english);
}

QString catalogMessage(int n)
{
    if (Fmain && Fmain->LangSource)
        return Fmain->LangSource->message(n);
    static const LanguageSource builtin;
    return builtin.message(n);
}

} // namespace halvora
