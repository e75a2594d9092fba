#pragma once
// The program's texts as the windows read them: through the main window's language source
// while it exists, else the built-in English (windows made before or without the main window,
// as in tests).

#include "platform/FileFailure.h"

#include <QString>

class QWidget;

namespace halvora {

// A text of `section`; `english` when the language file has none.
QString windowText(const QString &section, const QString &key, const QString &english);

// Message N of the catalogue.
QString catalogMessage(int n);


// Catalogue numbers that several windows show.
constexpr int kFileNotSavedMessage = 163;  // "The file could not be saved: %1"


// Catalogue messages that several windows show.
constexpr int kNotAWholeNumberMessage = 148;    // '%1' is not a whole number
constexpr int kSettingsNotWrittenMessage = 149;  // the settings file %1 could not be written: %2
constexpr int kLostChangesMessage = 190;        // the lost connection's transaction held changes

class Session;
// Message 190 when `session` lost its connection while its transaction held changes (the
// server rolled them back); empty otherwise.
QString lostChangesText(const Session *session);

// Tells the user that the settings file `path` could not be written and why (message 149, in
// the language shown), once: the same file's failure is not told again in this run until a
// write to it has succeeded (`written`), so that a read-only settings folder gives one
// message, not one at every connect or opened file.
void settingsWriteResult(QWidget *parent, const QString &path, bool written, const QString &reason);

} // namespace halvora
