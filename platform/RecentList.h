#pragma once
// The list of files opened recently: full paths, most recent first, at most 15. Paths compare
// exactly, since Linux file names are case-sensitive (A.sql and a.sql are two files). The list
// is stored in section "Recent" of an INI file as "Item_0" (most recent) to "Item_14", plus
// "history_Count"; saving rewrites the whole section in one replace of the file.

#include <QString>
#include <QStringList>

namespace halvora {

class RecentList {
public:
    static constexpr int kCapacity = 15;
    static inline const QString kSection = QStringLiteral("Recent");

    const QStringList &paths() const { return m_paths; }
    bool isEmpty() const { return m_paths.isEmpty(); }
    void clear() { m_paths.clear(); }

    // Puts the path first (moving it up when it is listed), dropping entries beyond the
    // capacity. A path with a line break or an empty path is not added: false.
    bool add(const QString &path);

    // Reads "Item_14" down to "Item_0", skipping missing and empty keys, so that the stored
    // order holds. An unreadable file leaves the list empty.
    void load(const QString &iniPath);
    // Replaces the section with the current entries and "history_Count" (capacity + 1); an
    // empty list leaves the section without keys. False with the reason in `error` when the
    // file could not be written.
    bool save(const QString &iniPath, QString *error = nullptr) const;

    // Adds `path` to the list as the file holds it now, and saves: another copy of the program
    // sharing the file may have added entries since this list was read, and they stay. The
    // list becomes `path`, then the file's entries, then this list's entries the file lacks
    // (one whose save failed before), cut to the capacity. False as for add() (nothing
    // changes) or save() (the list still holds the path).
    bool addAndSave(const QString &path, const QString &iniPath, QString *error = nullptr);

private:
    QStringList m_paths;
};

} // namespace halvora
