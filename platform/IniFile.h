#pragma once
// INI files read and written the way the program's settings expect: section and key names
// compare without regard to letter case (the first spelling in the file is kept), values are
// raw text (no list parsing, no escaping, commas stay), every read has a default, and every
// access opens the file anew so that nothing is cached between calls. Writes replace the
// file atomically; a failed write leaves the old file whole and reports false.

#include <QString>
#include <QStringList>
#include <optional>

namespace halvora {

class IniFile {
public:
    // `fileMode`: the Unix mode (such as 0600) a file created by a write gets; -1 leaves the
    // process default. An existing file keeps its mode.
    explicit IniFile(QString path, int fileMode = -1);

    const QString &path() const { return m_path; }

    QString readString(const QString &section, const QString &key, const QString &def = {}) const;
    // A value that is not a whole number (after trimming blanks; "$1F" is hexadecimal) gives
    // the default.
    int readInteger(const QString &section, const QString &key, int def) const;
    // Written as "1"/"0"; any non-zero number reads as true; a non-number gives the default.
    bool readBool(const QString &section, const QString &key, bool def) const;
    bool hasKey(const QString &section, const QString &key) const;
    QStringList sections() const;
    QStringList keys(const QString &section) const;

    // Several writes in one open/replace of the file: each pair is section, key, value.
    struct Entry { QString section, key, value; };
    // Every key of a section with its value, in the order of the file, from one reading: for
    // readers of a long section, where one read per key would parse the file once per key. A
    // key the file holds twice (perhaps in two spellings) is listed at each of its lines; the
    // first one is the value readString() gives.
    QList<Entry> readSection(const QString &section) const;

    bool writeString(const QString &section, const QString &key, const QString &value);
    bool writeInteger(const QString &section, const QString &key, int value);
    bool writeBool(const QString &section, const QString &key, bool value);
    bool deleteKey(const QString &section, const QString &key);
    bool eraseSection(const QString &section);
    // Removes several keys of one section in one open/replace of the file.
    bool deleteKeys(const QString &section, const QStringList &keys);

    bool writeMany(const QList<Entry> &entries);
    // Erases a section and writes the given keys into it, in one replace of the file.
    bool replaceSection(const QString &section, const QList<QPair<QString, QString>> &keysAndValues);

    // The text of the last failed write, for the caller's message.
    const QString &lastError() const { return m_lastError; }

    // A whole number as the settings read it, or nothing.
    static std::optional<int> parseInteger(const QString &text);

private:
    QString m_path;
    int m_fileMode;  // Unix mode (0600, ...) of a file this class creates, -1 for the default
    QString m_lastError;
};

} // namespace halvora
