#include "app/AppTexts.h"

#include "app/Umain.h"
#include "platform/LanguageSource.h"

namespace halvora {

QString windowText(const QString &section, const QString &key, const QString &english)
{
    const QString t = Fmain && Fmain->LangSource ? Fmain->LangSource->text(section, key) : QString();
    return t.isEmpty() ? english : t;
}

QString catalogMessage(int n)
{
    if (Fmain && Fmain->LangSource)
        return Fmain->LangSource->message(n);
    static const LanguageSource builtin;
    return builtin.message(n);
}

} // namespace halvora
