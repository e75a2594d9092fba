/*
 * Looks up the program's texts in the language in use and reports a settings file that could not
 * be written.
 */
#include "app/AppTexts.h"

#include "app/Umain.h"
#include "platform/Dialogs.h"
#include "platform/LanguageSource.h"
#include "platform/mysql/Session.h"

#include <QSet>

namespace halvora {

QString windowText(const QString &section, const QString &key, const QString &english)
{
    return languageText(section, key, english);
}

QString catalogMessage(int n)
{
    if (Fmain && Fmain->LangSource)
        return Fmain->LangSource->message(n);
    // Built on the first call that needs it, then kept for the rest of the run.
    static const LanguageSource builtin;
    return builtin.message(n);
}

void settingsWriteResult(QWidget *parent, const QString &path, bool written, const QString &reason)
{
    // Shared by all callers and keyed by the path text, so two spellings of one file count as two.
    static QSet<QString> told;
    if (written) {
        told.remove(path);
        return;
    }
    if (told.contains(path))
        return;
    // Recorded before the message is shown, so a repeat while it is open stays silent.
    told.insert(path);
    Dialogs::showMessage(parent, catalogMessage(kSettingsNotWrittenMessage).arg(path, reason), Dialogs::Kind::Error);
}

QString lostChangesText(const Session *session)
{
    return session && !session->isConnected() && session->lostChanges() ? catalogMessage(kLostChangesMessage)
                                                                       : QString();
}

} // namespace halvora
