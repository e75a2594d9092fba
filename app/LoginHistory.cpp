#include "app/LoginHistory.h"
#include "app/UFunction.h"
#include "platform/AppPaths.h"
#include "platform/FileFailure.h"
#include "platform/IniFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>
#include <climits>

namespace halvora {

namespace {

const QString kHistorySection = QStringLiteral("login");
const QString kCount = QStringLiteral("item_Count");
const QString kRecentLogin = QStringLiteral("recent_login");
const QString kItemSave = QStringLiteral("item_save");
constexpr int kFileMode = 0600;

QString itemKey(int n) { return QStringLiteral("item_%1").arg(n); }

// n of a key spelled "item_<n>" (any letter case, no sign, no leading zeros), else -1.
int itemNumber(const QString &key)
{
    static const QString prefix = QStringLiteral("item_");
    if (!key.startsWith(prefix, Qt::CaseInsensitive))
        return -1;
    const QString digits = key.mid(prefix.size());
    bool ok = false;
    const int n = digits.toInt(&ok, 10);
    if (!ok || n < 0 || QString::number(n) != digits)
        return -1;
    return n;
}

bool hasLineBreak(const QString &s) { return s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r')); }

// The password field's text: the protected or the plain Base64 form decoded.
QString decodePassword(const QString &field, PasswordProtector &protector, PasswordForm *form)
{
    *form = PasswordForm::None;
    if (field.isEmpty())
        return {};
    *form = PasswordForm::Unreadable;
    const std::optional<QByteArray> bytes = Base64Decode(field);
    if (!bytes)
        return {};
    if (PasswordProtector::looksProtected(*bytes)) {
        // Made by the protector: when the key does not open it (another key, altered), its
        // bytes are no password either.
        const auto plain = protector.unprotect(*bytes);
        if (!plain)
            return {};
        *form = PasswordForm::Protected;
        return QString::fromUtf8(*plain);
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(*bytes);
    if (utf8.hasError())
        return {};
    *form = PasswordForm::PlainBase64;
    return text;
}

} // namespace

LoginHistory::LoginHistory(QString path, QString keyFile)
    : m_path(path.isEmpty() ? defaultPath() : std::move(path)), m_protector(std::move(keyFile))
{
}

QString LoginHistory::defaultPath() { return AppPaths::userFile(QStringLiteral("db/dblogin.ini")); }

LoginFields LoginHistory::splitEntry(const QString &text)
{
    LoginFields f;
    QString *parts[] = {&f.login, &f.password, &f.server, &f.port};
    qsizetype from = 0;
    for (QString *part : parts) {
        const qsizetype comma = text.indexOf(QLatin1Char(','), from);
        if (comma < 0) {
            *part = text.mid(from);
            return f;  // a damaged entry: the fields after it stay empty
        }
        *part = text.mid(from, comma - from);
        from = comma + 1;
    }
    f.database = text.mid(from);
    return f;
}

QString LoginHistory::joinEntry(const LoginFields &f)
{
    const QChar c = QLatin1Char(',');
    return f.login + c + f.password + c + f.server + c + f.port + c + f.database;
}

LoginEntry LoginHistory::decodeEntry(const QString &text)
{
    LoginEntry e;
    e.text = text;
    e.fields = splitEntry(text);
    e.fields.password = decodePassword(e.fields.password, m_protector, &e.form);
    return e;
}

LoginHistory::Section LoginHistory::readSection() const
{
    // One reading of the file, then lookups in memory: a history of thousands of entries opens
    // and saves in one pass instead of one parse of the file per entry.
    Section sec;
    const QList<IniFile::Entry> lines = IniFile(m_path).readSection(kHistorySection);
    sec.byKey.reserve(lines.size());
    for (const IniFile::Entry &line : lines) {
        const QString key = line.key.toLower();
        if (!sec.byKey.contains(key))  // the first line of a key counts
            sec.byKey.insert(key, line.value);
    }
    const auto number = [&](const QString &key, int def) {
        const auto it = sec.byKey.constFind(key.toLower());
        return it == sec.byKey.cend() ? def : IniFile::parseInteger(*it).value_or(def);
    };
    sec.count = number(kCount, 0);
    sec.itemSave = number(kItemSave, 1);
    sec.recent = sec.value(kRecentLogin);
    // Walking the keys the file has (rather than every number up to item_Count) gives the same
    // entries and stays quick when item_Count is large or damaged.
    QSet<int> seen;
    for (const IniFile::Entry &line : lines) {
        const int n = itemNumber(line.key);
        if (n >= 0 && n <= sec.count && !seen.contains(n)) {
            seen.insert(n);
            sec.items.append({n, line.value});
        }
    }
    std::sort(sec.items.begin(), sec.items.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    return sec;
}

LoginHistory::Contents LoginHistory::load()
{
    const Section sec = readSection();
    Contents c;
    c.rows.reserve(sec.items.size());
    for (const auto &[n, text] : sec.items) {
        if (text.isEmpty())
            continue;
        LoginEntry e = decodeEntry(text);
        e.key = itemKey(n);
        c.rows.append(std::move(e));
    }
    if (!sec.recent.isEmpty())
        c.recent = decodeEntry(sec.recent);
    c.itemSave = sec.itemSave == 1;
    return c;
}

QList<LoginEntry> LoginHistory::rows() { return load().rows; }

std::optional<LoginEntry> LoginHistory::recentLogin()
{
    const QString text = IniFile(m_path).readString(kHistorySection, kRecentLogin);
    if (text.isEmpty())
        return std::nullopt;
    return decodeEntry(text);
}

bool LoginHistory::itemSaveChecked() const { return IniFile(m_path).readInteger(kHistorySection, kItemSave, 1) == 1; }

bool LoginHistory::finishWrite(bool ok, const QString &error)
{
    // IniFile gives the mode to files it creates; an older file is narrowed here.
    if (QFileInfo::exists(m_path))
        QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    m_lastError = ok ? QString() : error;
    return ok;
}

LoginHistory::SaveResult LoginHistory::saveLogin(const LoginFields &fields, bool savePassword)
{
    SaveResult r;
    // A comma in these fields would shift the fields of the entry when it is read back, and a
    // line break cannot be stored in one line: such a login is not recorded.
    for (const QString *f : {&fields.login, &fields.server, &fields.port})
        if (f->contains(QLatin1Char(','))) {
            r.status = SaveStatus::Refused;
            return r;
        }
    for (const QString *f : {&fields.login, &fields.password, &fields.server, &fields.port, &fields.database})
        if (hasLineBreak(*f)) {
            r.status = SaveStatus::Refused;
            return r;
        }

    LoginFields stored = fields;  // the password field as written
    QString entryPassword;        // the password the written entry gives back
    stored.password.clear();
    if (savePassword && !fields.password.isEmpty()) {
        if (const auto protectedBytes = m_protector.protect(fields.password.toUtf8())) {
            stored.password = Base64Encode(*protectedBytes);
            entryPassword = fields.password;
            r.passwordSaved = true;
        } else {
            r.passwordError = m_protector.lastError();
        }
    }

    const QString folder = QFileInfo(m_path).absolutePath();
    if (!AppPaths::makePrivateDir(folder)) {
        r.status = SaveStatus::FolderFailed;
        r.error = fileReasonText("FolderNotCreated", QStringLiteral("The folder %1 cannot be created.")).arg(folder) +
                  QLatin1Char(' ') + folderFailureText(folder);
        m_lastError = r.error;
        return r;
    }
    QString text = joinEntry(stored);

    IniFile ini(m_path, kFileMode);
    const Section sec = readSection();
    const int count = std::max(0, sec.count);
    // Every entry is searched, also past the gaps that deleted entries leave. The password is
    // decoded only for entries whose other fields are equal.
    for (const auto &[n, old] : sec.items) {
        if (n < 1 || old.isEmpty())
            continue;
        const LoginFields was = splitEntry(old);
        if (was.login != fields.login || was.server != fields.server || was.port != fields.port
            || was.database != fields.database)
            continue;
        PasswordForm form = PasswordForm::None;
        const QString password = decodePassword(was.password, m_protector, &form);
        if (form == PasswordForm::Unreadable || password != entryPassword)
            continue;
        r.key = itemKey(n);
        r.upgraded = form == PasswordForm::PlainBase64;
        if (!r.upgraded)
            text = old;  // recent_login is a copy of the entry it names
        break;
    }

    QList<IniFile::Entry> writes;
    if (r.key.isEmpty()) {
        if (count == INT_MAX) {
            r.status = SaveStatus::WriteFailed;
            r.error = fileReasonText("HistoryFull", QStringLiteral("The history has no free entry number."));
            m_lastError = r.error;
            return r;
        }
        r.key = itemKey(count + 1);
        r.appended = true;
        writes << IniFile::Entry{kHistorySection, kCount, QString::number(count + 1)} << IniFile::Entry{kHistorySection, r.key, text};
    } else if (r.upgraded) {
        writes << IniFile::Entry{kHistorySection, r.key, text};
    }
    writes << IniFile::Entry{kHistorySection, kRecentLogin, text};
    if (!finishWrite(ini.writeMany(writes), ini.lastError())) {
        r.status = SaveStatus::WriteFailed;
        r.error = m_lastError;
    }
    return r;
}

bool LoginHistory::deleteRows(const QStringList &keys)
{
    if (keys.isEmpty() || !QFileInfo::exists(m_path))
        return true;
    const Section sec = readSection();
    bool recentRemoved = false;
    for (const QString &key : keys)
        recentRemoved = recentRemoved || sameLogin(sec.value(key), sec.recent);
    IniFile ini(m_path, kFileMode);
    if (!ini.deleteKeys(kHistorySection, keys))
        return finishWrite(false, ini.lastError());
    if (recentRemoved) {
        LoginFields f = splitEntry(sec.recent);
        f.password.clear();
        return finishWrite(ini.writeString(kHistorySection, kRecentLogin, joinEntry(f)), ini.lastError());
    }
    return finishWrite(true, {});
}

bool LoginHistory::deletePasswords(const QStringList &keys)
{
    if (keys.isEmpty() || !QFileInfo::exists(m_path))
        return true;
    const Section sec = readSection();
    QList<IniFile::Entry> writes;
    for (const QString &key : keys) {
        const QString text = sec.value(key);
        if (text.isEmpty())
            continue;
        LoginFields f = splitEntry(text);
        f.password.clear();
        const QString stripped = joinEntry(f);
        writes << IniFile::Entry{kHistorySection, key, stripped};
        if (sameLogin(text, sec.recent))
            writes << IniFile::Entry{kHistorySection, kRecentLogin, stripped};
    }
    if (writes.isEmpty())
        return finishWrite(true, {});
    IniFile ini(m_path, kFileMode);
    return finishWrite(ini.writeMany(writes), ini.lastError());
}

bool LoginHistory::sameLogin(const QString &entry, const QString &recent)
{
    // Only a recent_login that holds a password needs to follow the entry.
    if (entry.isEmpty() || recent.isEmpty() || splitEntry(recent).password.isEmpty())
        return false;
    if (entry == recent)
        return true;
    const LoginEntry a = decodeEntry(entry), b = decodeEntry(recent);
    return a.form != PasswordForm::Unreadable && b.form != PasswordForm::Unreadable && a.fields == b.fields;
}

bool LoginHistory::eraseAll()
{
    if (!QFileInfo::exists(m_path))
        return true;
    IniFile ini(m_path, kFileMode);
    return finishWrite(ini.eraseSection(kHistorySection), ini.lastError());
}

} // namespace halvora
