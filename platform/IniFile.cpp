#include "platform/IniFile.h"

#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QSaveFile>

#include <SimpleIni.h>

namespace halvora {

namespace {

using Ini = CSimpleIniA;  // case-insensitive section and key names

bool loadIni(const QString &path, Ini &ini)
{
    ini.SetUnicode(true);
    ini.SetMultiKey(false);
    ini.SetMultiLine(false);
    ini.SetSpaces(false);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = f.readAll();
    return ini.LoadData(data.constData(), size_t(data.size())) >= 0;
}

QByteArray utf8(const QString &s) { return s.toUtf8(); }

} // namespace

IniFile::IniFile(QString path, int fileMode) : m_path(std::move(path)), m_fileMode(fileMode) {}

std::optional<int> IniFile::parseInteger(const QString &text)
{
    bool ok = false;
    const QString t = text.trimmed();
    int v = t.toInt(&ok, 10);
    if (!ok && t.startsWith(QLatin1Char('$'))) // the settings' own hexadecimal notation
        v = t.mid(1).toInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    return v;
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
    const bool existed = QFileInfo::exists(path);
    if (existed && !loadIni(path, ini)) {
        lastError = QStringLiteral("cannot read %1").arg(path);
        return false;
    }
    if (!existed) {
        ini.SetUnicode(true);
        ini.SetSpaces(false);
    }
    change(ini);
    std::string out;
    if (ini.Save(out) < 0) {
        lastError = QStringLiteral("cannot format %1").arg(path);
        return false;
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        lastError = f.errorString();
        return false;
    }
    f.write(out.data(), qint64(out.size()));
    if (!f.commit()) {
        lastError = f.errorString();
        return false;
    }
    if (!existed && fileMode >= 0)
        QFile::setPermissions(path, QFileDevice::Permissions(fileMode));
    lastError.clear();
    return true;
}

QByteArray oneLine(const QString &s)
{
    QString t = s;
    t.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return t.toUtf8();
}

} // namespace

bool IniFile::writeMany(const QList<Entry> &entries)
{
    return rewrite(m_path, m_fileMode, m_lastError, [&](Ini &ini) {
        for (const Entry &e : entries)
            ini.SetValue(oneLine(e.section).constData(), oneLine(e.key).constData(),
                         oneLine(e.value).constData());
    });
}

bool IniFile::deleteKey(const QString &section, const QString &key)
{
    return rewrite(m_path, m_fileMode, m_lastError, [&](Ini &ini) {
        ini.Delete(utf8(section).constData(), utf8(key).constData(), true);
    });
}

bool IniFile::eraseSection(const QString &section)
{
    return rewrite(m_path, m_fileMode, m_lastError, [&](Ini &ini) {
        ini.Delete(utf8(section).constData(), nullptr);
    });
}

} // namespace halvora
