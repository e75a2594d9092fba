/*
 * Keeps a most-recent-first list of paths in memory and in one INI section. add() holds the order,
 * uniqueness and capacity rules; load() replays stored entries through it, and addAndSave() merges
 * with the file before writing.
 */
#include "platform/RecentList.h"

#include "platform/IniFile.h"

namespace halvora {

bool RecentList::add(const QString &path)
{
    if (path.isEmpty() || path.contains(QLatin1Char('\n')) || path.contains(QLatin1Char('\r')))
        return false;
    m_paths.removeAll(path);
    m_paths.prepend(path);
    while (m_paths.size() > kCapacity)
        m_paths.removeLast();
    return true;
}

void RecentList::load(const QString &iniPath)
{
    m_paths.clear();
    const IniFile ini(iniPath);
    QHash<QString, QString> items;
    for (const IniFile::Entry &e : ini.readSection(kSection)) {
        const QString key = e.key.toLower();
        // Keys match in any letter case, and the first of several equal keys wins.
        if (!items.contains(key))
            items.insert(key, e.value);
    }
    // add() puts each path in front, so going from item_14 down to item_0 leaves item_0 first.
    for (int i = kCapacity - 1; i >= 0; --i) {
        const QString path = items.value(QStringLiteral("item_%1").arg(i));
        if (!path.isEmpty())
            add(path);
    }
}

bool RecentList::addAndSave(const QString &path, const QString &iniPath, QString *error)
{
    RecentList merged;
    if (!merged.add(path))
        return false;
    RecentList stored;
    stored.load(iniPath);
    // Appending directly bypasses add(), so up to 1 + 15 + 15 = 31 paths can gather before
    // duplicates go and the list is cut to 15.
    merged.m_paths << stored.m_paths;
    for (const QString &mine : std::as_const(m_paths))
        if (!merged.m_paths.contains(mine))
            merged.m_paths << mine;
    merged.m_paths.removeDuplicates();
    merged.m_paths = merged.m_paths.mid(0, kCapacity);
    m_paths = merged.m_paths;
    return save(iniPath, error);
}

bool RecentList::save(const QString &iniPath, QString *error) const
{
    QList<QPair<QString, QString>> keys;
    for (qsizetype i = 0; i < m_paths.size(); ++i)
        keys.append({QStringLiteral("Item_%1").arg(i), m_paths[i]});
    if (!m_paths.isEmpty())
        keys.append({QStringLiteral("history_Count"), QString::number(kCapacity + 1)});
    IniFile ini(iniPath);
    if (ini.replaceSection(kSection, keys))
        return true;
    if (error)
        *error = ini.lastError();
    return false;
}

} // namespace halvora
