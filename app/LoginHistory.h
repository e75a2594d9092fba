#pragma once
// The connection history of the login dialog: section "login" of db/dblogin.ini in the user
// folder.
//
//   item_Count    the number of the last entry appended (deleting entries does not lower it)
//   item_<n>      one entry: login,password,server,port,database
//   recent_login  the entry of the last successful login
//   item_save     1 (default): "Save Password" starts checked when the history has entries
//
// An entry's database is the rest of the text after the fourth comma, so it may hold commas;
// the other fields hold none. The password field is empty, or the Base64 of the password
// protected by PasswordProtector. Entries written by older versions may hold the plain Base64
// of the password: they are read, and upgraded to the protected form at the next successful
// login with them. A password is never written in clear or as plain Base64: when it cannot be
// protected, the entry is saved without it.
//
// The folder db/ is created with mode 0700 and the file kept at mode 0600.

#include "platform/PasswordProtector.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace halvora {

struct LoginFields {
    QString login, password, server, port, database;
    bool operator==(const LoginFields &) const = default;
};

// How the password field of an entry was stored.
enum class PasswordForm {
    None,         // empty field
    Protected,    // opened with the key
    PlainBase64,  // an older entry: the plain Base64 of the password
    Unreadable,   // protected under another key, altered, or not Base64: empty password
};

struct LoginEntry {
    QString key;        // "item_<n>"; empty for recent_login
    QString text;       // the entry as stored
    LoginFields fields; // the password decoded
    PasswordForm form = PasswordForm::None;
};

class LoginHistory {
public:
    // `path` defaults to db/dblogin.ini in the user folder, `keyFile` to the protector's.
    explicit LoginHistory(QString path = {}, QString keyFile = {});

    static QString defaultPath();
    const QString &path() const { return m_path; }

    // --- the entry text -----------------------------------------------------------------
    // The five fields as stored (password field undecoded); missing fields are empty.
    static LoginFields splitEntry(const QString &text);
    static QString joinEntry(const LoginFields &storedFields);
    // The entry with its password field decoded.
    LoginEntry decodeEntry(const QString &text);

    // --- reading ---------------------------------------------------------------------
    // What the dialog shows, from one reading of the file.
    struct Contents {
        QList<LoginEntry> rows;            // item_<item_Count> down to item_0, missing and empty skipped
        std::optional<LoginEntry> recent;  // recent_login, when not empty
        bool itemSave = true;              // item_save is 1 (the default)
    };
    Contents load();
    // The entries from item_<item_Count> down to item_0, missing and empty ones skipped.
    QList<LoginEntry> rows();
    std::optional<LoginEntry> recentLogin();
    // "Save Password" is checked when the history has entries and item_save is 1 (default).
    bool itemSaveChecked() const;

    // --- writing ------------------------------------------------------------------------
    enum class SaveStatus {
        Saved,
        Refused,       // login, server or port holds a comma, or a field a line break
        FolderFailed,  // db/ could not be created: nothing written
        WriteFailed,
    };
    struct SaveResult {
        SaveStatus status = SaveStatus::Saved;
        QString key;                // the entry written or found equal
        bool appended = false;      // a new item_<n>
        bool upgraded = false;      // an equal plain-Base64 entry rewritten protected
        bool passwordSaved = false;
        QString passwordError;      // why a password to save was not saved
        QString error;              // for FolderFailed and WriteFailed
    };
    // Records a successful login. The entry carries the password only when `savePassword` is
    // set (and the password can be protected). An equal entry (same login, server, port,
    // database and decoded password, compared exactly) anywhere in the history is reused;
    // otherwise the entry is appended as item_<item_Count + 1>. recent_login gets the entry.
    SaveResult saveLogin(const LoginFields &fields, bool savePassword);

    // Removes the entries. item_Count keeps its value. A recent_login with the same login and
    // password as a removed entry loses its password (its login stays).
    bool deleteRows(const QStringList &keys);
    // Rewrites the entries without their password (recent_login too when it holds the same
    // login and password).
    bool deletePasswords(const QStringList &keys);
    // Removes the whole section: entries, item_Count, recent_login and item_save.
    bool eraseAll();

    const QString &lastError() const { return m_lastError; }

private:
    // Section "login" as one reading of the file gives it.
    struct Section {
        int count = 0;                        // item_Count
        QList<QPair<int, QString>> items;     // (n, text) of item_<n>, n from item_Count down to 0
        QString recent;                       // recent_login
        int itemSave = 1;
        QHash<QString, QString> byKey;        // every key in lower case -> its first value
        QString value(const QString &key) const { return byKey.value(key.toLower()); }
    };
    Section readSection() const;
    bool finishWrite(bool ok, const QString &error);
    // `entry` and a recent_login holding a password name the same login and password.
    bool sameLogin(const QString &entry, const QString &recent);

    QString m_path;
    PasswordProtector m_protector;
    QString m_lastError;
};

} // namespace halvora
