#include "platform/IniFile.h"

#include "platform/FileFailure.h"

#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QSaveFile>

#include <SimpleIni.h>

#include <algorithm>
#include <vector>

namespace halvora {

namespace {

using Ini = CSimpleIniA;  // case-insensitive section and key names

// Names are kept as loaded; a key that a hand-edited file holds twice (perhaps in two
// spellings) is loaded twice, so that the first line is the one read and replaced, as the
// profile functions the settings come from do.
void configure(Ini &ini)
{
    ini.SetUnicode(true);
    ini.SetMultiKey(true);
    ini.SetMultiLine(false);
    ini.SetSpaces(false);
}

bool loadIni(const QString &path, Ini &ini, QByteArray *text = nullptr)
{
    configure(ini);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = f.readAll();
    if (text)
        *text = data;
    return ini.LoadData(data.constData(), size_t(data.size())) >= 0;
}

// The comment lines after the file's last section or key. The INI library keeps a comment
// only together with the entry that follows it (and the file's opening comment), so these
// would be lost on saving.
QByteArray trailingComments(const QByteArray &text)
{
    const QList<QByteArray> lines = text.split('\n');
    qsizetype first = lines.size();
    while (first > 0) {
        const QByteArray t = lines.at(first - 1).trimmed();
        if (!t.isEmpty() && !t.startsWith(';') && !t.startsWith('#'))
            break;
        --first;
    }
    if (first == 0) {
        // Comments only: the library keeps the opening block (up to the first blank line) as
        // the file's comment; the rest is the tail.
        while (first < lines.size() && !lines.at(first).trimmed().isEmpty())
            ++first;
    }
    QByteArray out;
    for (qsizetype i = first; i < lines.size(); ++i) {
        const QByteArray t = lines.at(i).trimmed();
        if (!t.isEmpty())
            out += t + '\n';
    }
    return out;
}

QByteArray utf8(const QString &s) { return s.toUtf8(); }

bool isAsciiHexDigit(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
}

// A Unix mode (0600, 0644, ...) as Qt's permission flags; the owner's bits stand for both
// Qt owner flags, as QFileInfo reports them for the file's owner.
QFileDevice::Permissions permissionsFromMode(int mode)
{
    QFileDevice::Permissions p;
    if (mode & 0400) p |= QFileDevice::ReadOwner | QFileDevice::ReadUser;
    if (mode & 0200) p |= QFileDevice::WriteOwner | QFileDevice::WriteUser;
    if (mode & 0100) p |= QFileDevice::ExeOwner | QFileDevice::ExeUser;
    if (mode & 0040) p |= QFileDevice::ReadGroup;
    if (mode & 0020) p |= QFileDevice::WriteGroup;
    if (mode & 0010) p |= QFileDevice::ExeGroup;
    if (mode & 0004) p |= QFileDevice::ReadOther;
    if (mode & 0002) p |= QFileDevice::WriteOther;
    if (mode & 0001) p |= QFileDevice::ExeOther;
    return p;
}

} // namespace

IniFile::IniFile(QString path, int fileMode) : m_path(std::move(path)), m_fileMode(fileMode) {}

std::optional<int> IniFile::parseInteger(const QString &text)
{
    bool ok = false;
    const QString t = text.trimmed();
    const int v = t.toInt(&ok, 10);
    if (ok)
        return v;
    // The settings' own hexadecimal notation: "$" and one to eight hex digits, the 32 bits
    // taken as they stand ("$FFFFFFFF" is -1). No sign, no "0x".
    if (!t.startsWith(QLatin1Char('$')) || t.size() < 2 || t.size() > 9)
        return std::nullopt;
    for (qsizetype i = 1; i < t.size(); ++i) {
        if (!isAsciiHexDigit(t.at(i)))
            return std::nullopt;
    }
    const uint u = t.mid(1).toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    return int(u);
}

QString IniFile::readString(const QString &section, const QString &key, const QString &def) const
{
    Ini ini;
    if (!loadIni(m_path, ini))
        return def;
    const char *v = ini.GetValue(utf8(section).constData(), utf8(key).constData(), nullptr);
    return v ? QString::fromUtf8(v) : def;
}

int IniFile::readInteger(const QString &section, const QString &key, int def) const
{
    Ini ini;
    if (!loadIni(m_path, ini))
        return def;
    const char *v = ini.GetValue(utf8(section).constData(), utf8(key).constData(), nullptr);
    if (!v)
        return def;
    return parseInteger(QString::fromUtf8(v)).value_or(def);
}

bool IniFile::readBool(const QString &section, const QString &key, bool def) const
{
    return readInteger(section, key, def ? 1 : 0) != 0;
}

bool IniFile::hasKey(const QString &section, const QString &key) const
{
    Ini ini;
    return loadIni(m_path, ini) && ini.GetValue(utf8(section).constData(), utf8(key).constData(), nullptr);
}

QStringList IniFile::sections() const
{
    Ini ini;
    QStringList out;
    if (!loadIni(m_path, ini))
        return out;
    Ini::TNamesDepend names;
    ini.GetAllSections(names);
    names.sort(Ini::Entry::LoadOrder());
    for (const auto &n : names)
        out << QString::fromUtf8(n.pItem);
    return out;
}

QStringList IniFile::keys(const QString &section) const
{
    Ini ini;
    QStringList out;
    if (!loadIni(m_path, ini))
        return out;
    Ini::TNamesDepend names;
    ini.GetAllKeys(utf8(section).constData(), names);
    names.sort(Ini::Entry::LoadOrder());
    for (const auto &n : names)
        out << QString::fromUtf8(n.pItem);
    return out;
}

QList<IniFile::Entry> IniFile::readSection(const QString &section) const
{
    Ini ini;
    QList<Entry> out;
    if (!loadIni(m_path, ini))
        return out;
    const QByteArray name = utf8(section);
    const Ini::TKeyVal *entries = ini.GetSection(name.constData());
    if (!entries)
        return out;
    // The map holds the keys sorted by name; the load order is the file's.
    std::vector<std::pair<int, Ini::TKeyVal::const_iterator>> lines;
    lines.reserve(entries->size());
    for (auto it = entries->begin(); it != entries->end(); ++it)
        lines.emplace_back(it->first.nOrder, it);
    std::sort(lines.begin(), lines.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    const QString sectionName = QString::fromUtf8(name);
    out.reserve(qsizetype(lines.size()));
    for (const auto &line : lines)
        out.append(Entry{sectionName, QString::fromUtf8(line.second->first.pItem),
                         QString::fromUtf8(line.second->second)});
    return out;
}

bool IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    return writeMany({{section, key, value}});
}

bool IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    return writeString(section, key, QString::number(value));
}

bool IniFile::writeBool(const QString &section, const QString &key, bool value)
{
    return writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

namespace {

// Loads the file (a missing one is empty), lets `change` edit it, and replaces the file
// atomically. Values never hold line breaks: a break would start a new key in the file.
template <typename F>
bool rewrite(const QString &path, int fileMode, QString &lastError, F change)
{
    Ini ini;
    QByteArray before;
    const bool existed = QFileInfo::exists(path);
    if (existed && !loadIni(path, ini, &before)) {
        // In the user's words: a folder or a device in the file's place, no right, or else
        // a file that could not be read.
        lastError = fileFailureText(path, false, QString());
        if (lastError.isEmpty())
            lastError = fileReasonText("DeviceRead", QStringLiteral("The file could not be read."));
        return false;
    }
    if (!existed)
        configure(ini);
    change(ini);
    std::string out;
    if (ini.Save(out) < 0) {
        lastError = fileReasonText("DeviceWrite", QStringLiteral("The file could not be written."));
        return false;
    }
    if (const QByteArray tail = trailingComments(before); !tail.isEmpty()) {
        if (!out.empty())
            out += '\n';
        out.append(tail.constData(), size_t(tail.size()));
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile f(path);  // an existing file's permissions carry over to the new one
    if (!f.open(QIODevice::WriteOnly)) {
        lastError = fileFailureText(path, true, f);
        return false;
    }
    // A new file gets its mode before it appears under its name, so a private file is
    // never readable by others, not even for a moment.
    if (!existed && fileMode >= 0 && !f.setPermissions(permissionsFromMode(fileMode))) {
        lastError = fileDeviceText(f);
        f.cancelWriting();
        return false;
    }
    // A short write (full disk, size limit) reports no error of its own: count the bytes,
    // so that a cut-off text never replaces the file.
    if (f.write(out.data(), qint64(out.size())) != qint64(out.size())) {
        lastError = fileDeviceText(f);
        f.cancelWriting();
        return false;
    }
    if (!commitSaveFile(f)) {
        lastError = fileFailureText(path, true, f);
        return false;
    }
    lastError.clear();
    return true;
}

QByteArray oneLine(const QString &s)
{
    QString t = s;
    t.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return t.toUtf8();
}

// The key's spelling as the file has it (its first line), else `key` itself. A copy: the
// stored text may be freed when the entry is replaced.
QByteArray storedKey(const Ini &ini, const QByteArray &section, const QByteArray &key)
{
    const Ini::TKeyVal *entries = ini.GetSection(section.constData());
    if (!entries)
        return key;
    const auto it = entries->find(Ini::Entry(key.constData()));
    return it == entries->end() ? key : QByteArray(it->first.pItem);
}

} // namespace

bool IniFile::writeMany(const QList<Entry> &entries)
{
    return rewrite(m_path, m_fileMode, m_lastError, [&](Ini &ini) {
        for (const Entry &e : entries) {
            const QByteArray section = oneLine(e.section);
            // Replacing puts one line where the first one was, with its spelling and comment.
            ini.SetValue(section.constData(), storedKey(ini, section, oneLine(e.key)).constData(),
                         oneLine(e.value).constData(), nullptr, true);
        }
    });
}

bool IniFile::replaceSection(const QString &section, const QList<QPair<QString, QString>> &keysAndValues)
{
    return rewrite(m_path, m_fileMode, m_lastError, [&](Ini &ini) {
        const QByteArray name = oneLine(section);
        ini.Delete(name.constData(), nullptr);
        for (const auto &[key, value] : keysAndValues)
            ini.SetValue(name.constData(), oneLine(key).constData(), oneLine(value).constData(), nullptr, true);
    });
}

bool IniFile::deleteKey(const QString &section, const QString &key)
{
    return rewrite(m_path, m_fileMode, m_lastError, [&](Ini &ini) {
        ini.Delete(utf8(section).constData(), utf8(key).constData(), true);
    });
}

bool IniFile::deleteKeys(const QString &section, const QStringList &keys)
{
    return rewrite(m_path, m_fileMode, m_lastError, [&](Ini &ini) {
        const QByteArray name = utf8(section);
        for (const QString &key : keys)
            ini.Delete(name.constData(), utf8(key).constData(), true);
    });
}

bool IniFile::eraseSection(const QString &section)
{
    return rewrite(m_path, m_fileMode, m_lastError, [&](Ini &ini) {
        ini.Delete(utf8(section).constData(), nullptr);
    });
}

} // namespace halvora
