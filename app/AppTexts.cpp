#include "app/AppTexts.h"

#include "app/Umain.h"
#include "platform/FileFailure.h"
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

QString fileFailureText(const QString &path, bool writing, const QString &systemReason)
{
    const QString section = QStringLiteral("FileErrors");
    switch (classifyFileFailure(path, writing)) {
    case FileFailure::NotFound:
        return writing ? windowText(section, QStringLiteral("NoFolder"), QStringLiteral("The folder does not exist."))
                       : windowText(section, QStringLiteral("NoFile"), QStringLiteral("The file does not exist."));
    case FileFailure::IsFolder:
        return windowText(section, QStringLiteral("IsFolder"), QStringLiteral("The name is that of a folder."));
    case FileFailure::NoPermission:
        return windowText(section, QStringLiteral("NoPermission"), QStringLiteral("Access is denied."));
    case FileFailure::Other: break;
    }
    return systemReason;
}

} // namespace halvora
