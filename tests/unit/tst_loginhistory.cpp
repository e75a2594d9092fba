// The connection history and the password protector, on files in a temporary folder:
// - entry parsing (database with commas, damaged entries), reading order across gaps and a
//   large item_Count, the password forms (protected, plain Base64, unreadable);
// - the protector: round trip, tampering, another key, a damaged key file;
// - saving: the search for an equal entry over every entry, comma and line-break refusal, the
//   upgrade of a plain-Base64 entry, no password when it cannot be protected, and never a
//   password in clear or plain Base64 in the file;
// - deleting rows and passwords (item_Count kept), erasing, file and folder modes;
// - a history of 10,000 entries: order, the search for an equal entry, removals in one step.

#include "app/LoginHistory.h"
#include "app/UFunction.h"
#include "platform/IniFile.h"
#include "platform/PasswordProtector.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <unistd.h>

using namespace halvora;

namespace {

// The plain Base64 form of a password. It serves twice: to build entries with unprotected
// passwords, and to search a saved file for a password that leaked in that form.
QString b64(const QString &s) { return Base64Encode(s.toUtf8()); }

// There is no default case, so a compiler that checks enum switches can warn when a form is added.
// Such a value would give an empty name here, which no expected row ends with.
QString formName(PasswordForm f)
{
    switch (f) {
    case PasswordForm::None: return QStringLiteral("none");
    case PasswordForm::Protected: return QStringLiteral("protected");
    case PasswordForm::PlainBase64: return QStringLiteral("plain");
    case PasswordForm::Unreadable: return QStringLiteral("unreadable");
    }
    return {};
}

// One row as "key|login|password|server|port|database|form".
QString describe(const LoginEntry &e)
{
    // Nothing is escaped, so test values must not hold a bar. An empty field leaves two bars side
    // by side: an entry with only the login root reads "item_1|root|||||none".
    return QStringList{e.key, e.fields.login, e.fields.password, e.fields.server, e.fields.port,
                       e.fields.database, formName(e.form)}
        .join(QLatin1Char('|'));
}

// The opened bytes, or a text no test value equals.
QByteArray opened(PasswordProtector &p, const QByteArray &stored)
{
    // A refused text and an opened empty one must stay apart, since the protector also accepts an
    // empty password. The marker turns a refusal into an ordinary mismatch in the comparison.
    return p.unprotect(stored).value_or(QByteArray("<not opened>"));
}

// Gives 0600 for a file and 0700 for a folder, as a folder needs the execute bit before its owner
// can enter it.
QFileDevice::Permissions ownerOnly(bool dir)
{
    QFileDevice::Permissions p = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (dir)
        p |= QFileDevice::ExeOwner;
    return p;
}

// QFileInfo caches what it has read, so each call builds a new one and sees a mode that changed
// since the last call.
QFileDevice::Permissions modeOf(const QString &path)
{
    // Qt adds the "user" bits as the owner bits for the current user; compare owner, group, other.
    return QFileInfo(path).permissions() & (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                            | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                            | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
}

} // namespace

// Each test works on real files: it writes a history or lets the class create one, acts through
// LoginHistory or PasswordProtector, then checks the result both through the class and in the file
// itself. Only the temporary folder is shared between the helpers and the tests, and Qt Test calls
// init and cleanup around every test function and every data row, so no key or entry passes from
// one to the next.
class TestLoginHistory : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> tmp;
    // The db folder does not exist after init. writeHistory creates it for tests that need a file;
    // the others leave that to saveLogin, which lets them check the folder's mode or block its
    // creation.
    QString historyPath() const { return tmp->path() + QStringLiteral("/db/dblogin.ini"); }
    // Protectors made in a test with this path share their key with the history under test, so
    // each can open what the other protected.
    QString keyPath() const { return tmp->path() + QStringLiteral("/halvora.key"); }
    // Every call builds a new object on the same two paths, so a test can use a second one to see
    // what the files alone preserve.
    std::unique_ptr<LoginHistory> history() const
    {
        return std::make_unique<LoginHistory>(historyPath(), keyPath());
    }
    // The QFile closes when the function ends, so the text is on disk before a history reads it. A
    // failing QVERIFY returns from this helper only; the test is marked as failed, but its
    // remaining lines still run.
    void writeHistory(const QString &text) const
    {
        QDir().mkpath(QFileInfo(historyPath()).absolutePath());
        QFile f(historyPath());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toUtf8());
    }
    // Raw bytes, not values read through IniFile, so that a comparison or a search covers the
    // whole file, recent_login and stray text included.
    QByteArray fileBytes() const
    {
        QFile f(historyPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Builds a password field the way the history stores it: protected bytes, then Base64, which
    // holds no comma and so fits into an entry. Protecting creates the key file if there is none.
    // A failure gives an empty string, which callers have to check, because an empty field simply
    // means no password.
    QString protectedField(const QString &password, const QString &keyFile) const
    {
        PasswordProtector p(keyFile);
        const auto bytes = p.protect(password.toUtf8());
        return bytes ? Base64Encode(*bytes) : QString();
    }
    // Searches the whole file for both readable forms; for "secret" these are the word itself and
    // "c2VjcmV0". On failure the file's content is printed as the message.
    void verifyNoPlainPassword(const QString &password) const
    {
        const QByteArray data = fileBytes();
        QVERIFY2(!data.contains(password.toUtf8()), data.constData());
        QVERIFY2(!data.contains(b64(password).toUtf8()), data.constData());
    }

private Q_SLOTS:
    void init() { tmp = std::make_unique<QTemporaryDir>(); QVERIFY(tmp->isValid()); }
    // Destroying the QTemporaryDir removes the folder with all its files.
    void cleanup() { tmp.reset(); }

    // Only the first four commas separate fields, and the rest belongs to the database, commas
    // included. Thus ",,,,," gives four empty fields and the database ",". Missing fields at the
    // end come out empty.
    void splitEntry_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("whole") << "root,cHc=,db.example,3306,shop" << QStringList{"root", "cHc=", "db.example", "3306", "shop"};
        QTest::newRow("no password") << "root,,10.0.0.1,3307,mysql" << QStringList{"root", "", "10.0.0.1", "3307", "mysql"};
        QTest::newRow("database with commas") << "u,,h,1,a,b,,c" << QStringList{"u", "", "h", "1", "a,b,,c"};
        QTest::newRow("empty database") << "u,,h,1," << QStringList{"u", "", "h", "1", ""};
        QTest::newRow("four fields") << "u,p,h,1" << QStringList{"u", "p", "h", "1", ""};
        QTest::newRow("login only") << "u" << QStringList{"u", "", "", "", ""};
        QTest::newRow("two fields") << "u,p" << QStringList{"u", "p", "", "", ""};
        QTest::newRow("empty") << "" << QStringList{"", "", "", "", ""};
        QTest::newRow("commas only") << ",,,,," << QStringList{"", "", "", "", ","};
    }
    void splitEntry()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, fields);
        const LoginFields f = LoginHistory::splitEntry(text);
        // The inner parentheses are needed: the preprocessor does not treat braces as grouping, so
        // the commas of the list would split it into several macro arguments.
        QCOMPARE((QStringList{f.login, f.password, f.server, f.port, f.database}), fields);
        // Joining always writes four separators, so only a text that already has them can come
        // back unchanged. "u,p" would return as "u,p,,," and is left out of the round trip.
        if (fields.join(QLatin1Char(',')) == text)
            QCOMPARE(LoginHistory::joinEntry(f), text);
    }

    void readRows_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("rows");
        // A null string stands for no file at all; readRows tests isNull, so an empty but non-null
        // text would still be written as a file.
        QTest::newRow("missing file") << QString() << QStringList{};
        // With a count of 5, item_4 is absent, item_2 is empty and item_6 lies beyond the count,
        // which leaves 5, 3, 1 and 0. Number 0 is still read, and the order in the file plays no
        // part.
        QTest::newRow("newest first, gaps and empties skipped, beyond the count ignored")
            << "[login]\nitem_Count=5\nitem_1=a,,h1,1,d1\nitem_2=\nitem_3=c,,h3,3,d3\nitem_5=e,,h5,5,d5\n"
               "item_6=f,,h6,6,d6\nitem_0=z,,h0,0,d0\n"
            << QStringList{"item_5|e||h5|5|d5|none", "item_3|c||h3|3|d3|none", "item_1|a||h1|1|d1|none",
                           "item_0|z||h0|0|d0|none"};
        // The row reports the key as item_2 however the file spells it. item_01 is not taken for
        // item_1, although 1 is within the count.
        QTest::newRow("key and section spelling ignore case; padded numbers are other keys")
            << "[LOGIN]\nITEM_COUNT=2\nItem_2=b,,h,2,d\nitem_01=x,,h,1,d\n" << QStringList{"item_2|b||h|2|d|none"};
        // The first of the two values is the one that counts.
        QTest::newRow("a key written twice is one entry")
            << "[login]\nitem_Count=1\nitem_1=a,,h,1,d\nITEM_1=b,,h,1,d\n" << QStringList{"item_1|a||h|1|d|none"};
        // The password's own comma is hidden by Base64, so it cannot shift the fields after it,
        // while the commas in the database stay as they are.
        QTest::newRow("plain Base64 password of an older version")
            << "[login]\nitem_Count=1\nitem_1=root," + b64("s3cr,et") + ",h,3306,db,with,commas\n"
            << QStringList{"item_1|root|s3cr,et|h|3306|db,with,commas|plain"};
        // Three characters without padding are not whole Base64. Only the password is lost: the
        // row still shows its other fields, and its form tells this apart from an entry that never
        // had a password.
        QTest::newRow("password field not Base64")
            << "[login]\nitem_Count=1\nitem_1=root,abc,h,3306,db\n" << QStringList{"item_1|root||h|3306|db|unreadable"};
        QTest::newRow("damaged entry shows what it has")
            << "[login]\nitem_Count=1\nitem_1=root\n" << QStringList{"item_1|root|||||none"};
        // The count is the largest 32-bit integer. Trying each number from there down would take
        // some two thousand million lookups, so the rows have to come from the keys that exist.
        QTest::newRow("huge item_Count") << "[login]\nitem_Count=2147483647\nitem_7=u,,h,1,d\n"
                                         << QStringList{"item_7|u||h|1|d|none"};
    }
    void readRows()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, rows);
        if (!file.isNull())
            writeHistory(file);
        auto h = history();
        QStringList got;
        for (const LoginEntry &e : h->rows())
            got << describe(e);
        QCOMPARE(got, rows);
    }

    void protectedPasswordsAndOtherKeys()
    {
        const QString mine = protectedField(QStringLiteral("pässword"), keyPath());
        const QString foreign = protectedField(QStringLiteral("other"), tmp->path() + QStringLiteral("/other.key"));
        // An empty field would read as "no password" and hide a failed protection, so both are
        // checked before they go into the file.
        QVERIFY(!mine.isEmpty() && !foreign.isEmpty());
        writeHistory("[login]\nitem_Count=2\nitem_1=u," + mine + ",h,1,d\nitem_2=u," + foreign + ",h,1,d\n"
                     "recent_login=u," + mine + ",h,1,d\n");
        auto h = history();
        const auto rows = h->rows();
        QCOMPARE(rows.size(), 2);
        // Made under another key: no password, and not its bytes read as plain Base64.
        QCOMPARE(describe(rows[0]), QStringLiteral("item_2|u||h|1|d|unreadable"));
        QCOMPARE(describe(rows[1]), QStringLiteral("item_1|u|pässword|h|1|d|protected"));
        QCOMPARE(h->recentLogin()->fields.password, QStringLiteral("pässword"));
    }

    void protector()
    {
        PasswordProtector p(keyPath());
        // The length is given because of the zero byte: without it the array would end after "pa",
        // and the test would not show that the protector keeps binary data whole.
        const QByteArray plain("pa\0ss", 5);
        const auto stored = p.protect(plain);
        QVERIFY2(stored, qPrintable(p.lastError()));
        QVERIFY(stored->startsWith("HV1:"));
        QVERIFY(!stored->contains(plain));
        QCOMPARE(opened(p, *stored), plain);
        QVERIFY(p.protect(plain) != stored);  // a fresh nonce every time
        // An empty text must be protected and opened like any other. If protecting failed, "x"
        // would be passed on instead, which cannot open to an empty array.
        QCOMPARE(opened(p, p.protect(QByteArray()).value_or("x")), QByteArray());

        // The key file: 32 bytes, the user's only; a second protector uses the same key.
        QCOMPARE(QFileInfo(keyPath()).size(), qint64(32));
        QCOMPARE(modeOf(keyPath()), ownerOnly(false));
        // This protector has seen nothing but the key file, so opening the text proves that the
        // file alone carries the key.
        PasswordProtector again(keyPath());
        QCOMPARE(opened(again, *stored), plain);

        // Flipping one bit of the last byte leaves the prefix and length right, so only a check of
        // the content can refuse it. The next cases are a text one byte short, one with the prefix
        // but too little after it, and one without the prefix.
        QByteArray altered = *stored;
        altered[altered.size() - 1] = char(altered.at(altered.size() - 1) ^ 1);
        QVERIFY(!again.unprotect(altered));
        QVERIFY(!again.unprotect(stored->left(stored->size() - 1)));
        QVERIFY(!again.unprotect(QByteArray("HV1:short")));
        QVERIFY(!again.unprotect(plain));

        // Unprotecting never creates a key.
        PasswordProtector none(tmp->path() + QStringLiteral("/absent.key"));
        QVERIFY(!none.unprotect(*stored));
        QVERIFY(!QFileInfo::exists(tmp->path() + QStringLiteral("/absent.key")));
    }

    // The right length is 32 bytes, so 31 and 33 are its nearest neighbours. An empty file counts
    // as damaged, not as missing: a missing key is created, an existing file must not be replaced.
    void damagedKeyFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("short") << QByteArray(31, 'k');
        QTest::newRow("long") << QByteArray(33, 'k');
        QTest::newRow("empty") << QByteArray();
    }
    void damagedKeyFile()
    {
        QFETCH(QByteArray, content);
        {
            // The inner block closes the file, which flushes the content before the protector
            // reads it.
            QFile f(keyPath());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        PasswordProtector p(keyPath());
        QVERIFY(!p.protect("secret"));
        // The message has to speak of the length, which shows that protecting failed for the
        // expected reason and not for some other one.
        QVERIFY(p.lastError().contains(QStringLiteral("bytes")));
        // The file is left as it was: replacing it would lose the passwords made with it.
        QFile f(keyPath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), content);

        // The history then saves the login without its password.
        auto h = history();
        // A password that cannot be protected does not stop the save. The status is still Saved,
        // and the caller learns of the loss only from passwordSaved and passwordError.
        const auto r = h->saveLogin({"root", "secret", "h", "3306", "db"}, true);
        QCOMPARE(r.status, LoginHistory::SaveStatus::Saved);
        QVERIFY(!r.passwordSaved);
        QVERIFY(!r.passwordError.isEmpty());
        // value(0) gives a default entry when there are no rows, so a lost row shows up as a
        // mismatch instead of an access out of range.
        QCOMPARE(describe(h->rows().value(0)), QStringLiteral("item_1|root||h|3306|db|none"));
        verifyNoPlainPassword(QStringLiteral("secret"));
    }

    void unreadableKeyFile()
    {
        // Permission bits do not hold root back, so the key would be read and the test would fail
        // for no reason.
        if (::geteuid() == 0)
            QSKIP("root reads every file");
        {
            QFile f(keyPath());
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The length is right, so only the missing read permission can make the protector
            // fail.
            f.write(QByteArray(32, 'k'));
        }
        QFile::setPermissions(keyPath(), QFileDevice::WriteOwner);
        PasswordProtector p(keyPath());
        QVERIFY(!p.protect("secret"));
        QVERIFY(!p.lastError().isEmpty());
    }

    void keyFileReadableByOthersIsNarrowed()
    {
        PasswordProtector first(keyPath());
        const auto stored = first.protect("x");
        QVERIFY(stored);
        QFile::setPermissions(keyPath(), ownerOnly(false) | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        // A new protector has to read the file again after its mode was widened. It must still
        // accept the key and also take the extra read rights away.
        PasswordProtector p(keyPath());
        QCOMPARE(opened(p, *stored), QByteArray("x"));
        QCOMPARE(modeOf(keyPath()), ownerOnly(false));
    }

    // saveLogin: which entry is found equal, and what the file holds afterwards.
    void saveLogin_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("fields");  // login, password, server, port, database
        QTest::addColumn<bool>("savePassword");
        QTest::addColumn<QString>("key");         // the entry written or found
        QTest::addColumn<int>("count");           // item_Count afterwards

        // The login that most rows save; each file then differs from it in one point, or not at
        // all.
        const QStringList root{"root", "", "h", "3306", "db"};
        QTest::newRow("first entry") << QString() << root << false << "item_1" << 1;
        QTest::newRow("equal entry") << "[login]\nitem_Count=1\nitem_1=root,,h,3306,db\n" << root << false << "item_1" << 1;
        // item_3 and item_1 are absent and item_4 is another login, so the search has to go past a
        // missing number to reach item_2. The count stays at 4 because nothing is added.
        QTest::newRow("equal entry behind a gap")
            << "[login]\nitem_Count=4\nitem_4=other,,h,3306,db\nitem_2=root,,h,3306,db\n" << root << false << "item_2" << 4;
        QTest::newRow("equal entry behind an empty one")
            << "[login]\nitem_Count=3\nitem_3=\nitem_1=root,,h,3306,db\n" << root << false << "item_1" << 3;
        QTest::newRow("letter case counts") << "[login]\nitem_Count=1\nitem_1=Root,,h,3306,db\n" << root << false << "item_2" << 2;
        QTest::newRow("port differs") << "[login]\nitem_Count=1\nitem_1=root,,h,3307,db\n" << root << false << "item_2" << 2;
        QTest::newRow("database differs") << "[login]\nitem_Count=1\nitem_1=root,,h,3306,db2\n" << root << false << "item_2" << 2;
        // With saving off, the login is compared as one without a password. The stored entry has
        // one, so it is not equal: it keeps its password and a second entry is added. The next row
        // is the same case the other way round.
        QTest::newRow("saved password, now not saved")
            << "[login]\nitem_Count=1\nitem_1=root," + b64("pw") + ",h,3306,db\n"
            << QStringList{"root", "pw", "h", "3306", "db"} << false << "item_2" << 2;
        QTest::newRow("no password before, now saved")
            << "[login]\nitem_Count=1\nitem_1=root,,h,3306,db\n"
            << QStringList{"root", "pw", "h", "3306", "db"} << true << "item_2" << 2;
        QTest::newRow("other password") << "[login]\nitem_Count=1\nitem_1=root," + b64("old") + ",h,3306,db\n"
                                        << QStringList{"root", "new", "h", "3306", "db"} << true << "item_2" << 2;
        QTest::newRow("database with commas") << "[login]\nitem_Count=1\nitem_1=root,,h,3306,a,b\n"
                                              << QStringList{"root", "", "h", "3306", "a,b"} << false << "item_1" << 1;
        // A negative count is treated as no entries, so numbering starts again at 1.
        QTest::newRow("damaged count") << "[login]\nitem_Count=-3\n" << root << false << "item_1" << 1;
    }
    void saveLogin()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, fields);
        QFETCH(bool, savePassword);
        QFETCH(QString, key);
        QFETCH(int, count);
        if (!file.isNull())
            writeHistory(file);
        const LoginFields f{fields[0], fields[1], fields[2], fields[3], fields[4]};
        auto h = history();
        const auto r = h->saveLogin(f, savePassword);
        QCOMPARE(r.status, LoginHistory::SaveStatus::Saved);
        QCOMPARE(r.key, key);
        const IniFile ini(historyPath());
        // The default of -1 matches no expected count, so a missing key cannot pass for a right
        // one.
        QCOMPARE(ini.readInteger("login", "item_Count", -1), count);
        // Both keys must hold the very same text. Protecting the password separately for each
        // would give two different texts, because every call uses a fresh nonce.
        QCOMPARE(ini.readString("login", "recent_login"), ini.readString("login", key));

        const auto recent = h->recentLogin();
        QVERIFY(recent);
        LoginFields expected = f;
        if (!savePassword)
            expected.password.clear();
        QCOMPARE(recent->fields, expected);
        QCOMPARE(recent->form, expected.password.isEmpty() ? PasswordForm::None : PasswordForm::Protected);
        // Not checked when saving is off: in the row "saved password, now not saved" the older
        // item_1 rightly still holds its plain Base64 password.
        if (!f.password.isEmpty() && savePassword)
            verifyNoPlainPassword(f.password);
    }

    // The first three texts would move the field borders: "ro,ot" would read back as login "ro"
    // with password "ot". The last two would end the line early, and the rest would be read as a
    // key of its own. A password needs no such rule, as it is stored as Base64.
    void refusedEntries_data()
    {
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("comma in login") << QStringList{"ro,ot", "pw", "h", "3306", "db"};
        QTest::newRow("comma in server") << QStringList{"root", "pw", "h,x", "3306", "db"};
        QTest::newRow("comma in port") << QStringList{"root", "pw", "h", "33,06", "db"};
        QTest::newRow("line break in login") << QStringList{"root\nitem_9=x", "pw", "h", "3306", "db"};
        QTest::newRow("line break in database") << QStringList{"root", "pw", "h", "3306", "db\r\nrecent_login=x"};
    }
    void refusedEntries()
    {
        QFETCH(QStringList, fields);
        // The file starts with an entry and a recent login, so the byte comparison would also
        // notice a refusal that had already changed recent_login or the count.
        writeHistory("[login]\nitem_Count=1\nitem_1=a,,b,1,c\nrecent_login=a,,b,1,c\n");
        const QByteArray before = fileBytes();
        auto h = history();
        const auto r = h->saveLogin({fields[0], fields[1], fields[2], fields[3], fields[4]}, true);
        QCOMPARE(r.status, LoginHistory::SaveStatus::Refused);
        QCOMPARE(fileBytes(), before);
    }

    void plainBase64EntryIsUpgraded()
    {
        const QString pw = QStringLiteral("Sandbox-Pw1");
        const QString entry = "halvora," + b64(pw) + ",127.0.0.1,3307,halvora_demo";
        // The readable password stands in two places, item_1 and recent_login. Both have to be
        // rewritten, or the search of the file below finds the one left over.
        writeHistory("[login]\nitem_Count=1\nitem_1=" + entry + "\nrecent_login=" + entry + "\n");
        auto h = history();
        QCOMPARE(h->recentLogin()->fields.password, pw);
        const auto r = h->saveLogin({"halvora", pw, "127.0.0.1", "3307", "halvora_demo"}, true);
        QCOMPARE(r.key, QStringLiteral("item_1"));
        QVERIFY(r.upgraded);
        QVERIFY(!r.appended);
        verifyNoPlainPassword(pw);
        const auto rows = h->rows();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(describe(rows[0]), "item_1|halvora|" + pw + "|127.0.0.1|3307|halvora_demo|protected");
        QCOMPARE(h->recentLogin()->form, PasswordForm::Protected);
        QCOMPARE(IniFile(historyPath()).readInteger("login", "item_Count", -1), 1);

        // The next login with it finds the protected entry and rewrites nothing but recent_login.
        const QString item1 = IniFile(historyPath()).readString("login", "item_1");
        const auto again = history()->saveLogin({"halvora", pw, "127.0.0.1", "3307", "halvora_demo"}, true);
        QCOMPARE(again.key, QStringLiteral("item_1"));
        QVERIFY(!again.upgraded);
        // Equal text proves that the entry was not protected anew, since a fresh nonce would have
        // changed it.
        QCOMPARE(IniFile(historyPath()).readString("login", "item_1"), item1);
    }

    void deleteRowsAndPasswords()
    {
        auto h = history();
        h->saveLogin({"a", "pa", "h", "1", "d"}, true);
        h->saveLogin({"b", "pb", "h", "1", "d"}, true);
        h->saveLogin({"c", "pc", "h", "1", "d"}, true);  // recent_login
        QCOMPARE(h->rows().size(), 3);

        // item_9 does not exist; a key without an entry is passed over and the call still
        // succeeds.
        QVERIFY(h->deletePasswords({"item_1", "item_3", "item_9"}));
        QStringList got;
        for (const auto &e : h->rows())
            got << describe(e);
        QCOMPARE(got, (QStringList{"item_3|c||h|1|d|none", "item_2|b|pb|h|1|d|protected", "item_1|a||h|1|d|none"}));
        QCOMPARE(h->recentLogin()->fields.password, QString());  // the same entry as item_3

        // The login equals item_2, so no row is added and only recent_login moves, from c to b.
        // That sets up the deletion of a row that is also the recent login.
        h->saveLogin({"b", "pb", "h", "1", "d"}, true);  // item_2 is recent_login now
        QVERIFY(h->deleteRows({"item_2", "item_1"}));
        got.clear();
        for (const auto &e : h->rows())
            got << describe(e);
        QCOMPARE(got, QStringList{"item_3|c||h|1|d|none"});
        const IniFile ini(historyPath());
        QCOMPARE(ini.readInteger("login", "item_Count", -1), 3);
        // The login of the deleted row stays recent, its password does not.
        QCOMPARE(h->recentLogin()->fields, (LoginFields{"b", "", "h", "1", "d"}));

        // A new entry takes the next number, not a freed one.
        QCOMPARE(h->saveLogin({"e", "", "h", "1", "d"}, false).key, QStringLiteral("item_4"));
    }

    void tenThousandEntries()
    {
        // A history as years of logins leave it: every entry reads back in order, a login
        // equal to the oldest entry finds it, and rows and passwords go in one step each.
        // (The file is read once per call: per-entry readings made this take minutes.)
        constexpr int kEntries = 10000;
        // Every third entry has a password, and every database holds a comma: entry 3 is u3, p3,
        // h3, 3306 and "d,3", entry 1 the same without a password.
        const auto fields = [](int n) {
            return LoginFields{QStringLiteral("u%1").arg(n), n % 3 == 0 ? QStringLiteral("p%1").arg(n) : QString(),
                               QStringLiteral("h%1").arg(n % 7), QStringLiteral("3306"), QStringLiteral("d,%1").arg(n)};
        };
        PasswordProtector protector(keyPath());
        QString text = QStringLiteral("[login]\nitem_Count=%1\n").arg(kEntries);
        for (int n = 1; n <= kEntries; ++n) {
            LoginFields f = fields(n);
            if (!f.password.isEmpty())
                f.password = Base64Encode(*protector.protect(f.password.toUtf8()));
            text += QStringLiteral("item_%1=%2\n").arg(n).arg(LoginHistory::joinEntry(f));
        }
        // 10,000 is not divisible by 3, so this login has no password and can be joined as it is,
        // without protecting anything.
        text += QStringLiteral("recent_login=") + LoginHistory::joinEntry(fields(kEntries)) + QLatin1Char('\n');
        writeHistory(text);

        auto h = history();
        const LoginHistory::Contents c = h->load();
        QCOMPARE(c.rows.size(), kEntries);
        // Index 0 is the newest entry, so these are the numbers 10000, 9999, 5001 and 1. Of them
        // 9999 and 5001 are divisible by 3 and also show that passwords are opened.
        for (int i : {0, 1, 4999, kEntries - 1}) {
            const int n = kEntries - i;
            QCOMPARE(c.rows.at(i).key, QStringLiteral("item_%1").arg(n));
            QCOMPARE(c.rows.at(i).fields, fields(n));
        }
        QVERIFY(c.recent);
        QVERIFY(c.itemSave);

        // The oldest entry is found behind all the others; a new login is appended.
        const auto oldest = h->saveLogin(fields(1), false);
        QCOMPARE(oldest.key, QStringLiteral("item_1"));
        QVERIFY(!oldest.appended);
        const auto third = h->saveLogin(fields(3), true);  // its password protected, found all the same
        QCOMPARE(third.key, QStringLiteral("item_3"));
        QVERIFY(!third.appended);
        QCOMPARE(h->saveLogin({"new", "", "h", "1", "d"}, false).key, QStringLiteral("item_10001"));

        QStringList odd;
        // The 5,000 odd keys from item_1 to item_9999. All of them lose their passwords, then the
        // first 2,500, up to item_4999, lose their rows as well.
        for (int n = 1; n <= kEntries; n += 2)
            odd << QStringLiteral("item_%1").arg(n);
        QVERIFY(h->deletePasswords(odd));
        QVERIFY(h->deleteRows(odd.mid(0, odd.size() / 2)));
        const QList<LoginEntry> rows = h->rows();
        // 10,000 entries and the new one, less 2,500 rows, make 7,501. The last is item_2, because
        // item_1 was among those deleted.
        QCOMPARE(rows.size(), kEntries + 1 - odd.size() / 2);
        QCOMPARE(rows.constLast().key, QStringLiteral("item_2"));
        for (const LoginEntry &e : rows) {
            // Skips the five characters of "item_". The added item_10001 is odd but above the
            // limit, so neither branch below looks at it; the even entries must be unchanged,
            // passwords included.
            const int n = e.key.mid(5).toInt();
            if (n % 2 == 1 && n <= kEntries) {
                QVERIFY2(n > kEntries / 2, qPrintable(e.key));  // the first half of the odd ones went
                QVERIFY2(e.fields.password.isEmpty(), qPrintable(e.key));
            } else if (n <= kEntries) {
                QCOMPARE(e.fields, fields(n));
            }
        }
    }

    void eraseAll()
    {
        writeHistory("[login]\nitem_Count=2\nitem_1=a,,h,1,d\nitem_2=b,,h,1,d\nrecent_login=b,,h,1,d\nitem_save=0\n");
        auto h = history();
        QVERIFY(!h->itemSaveChecked());
        QVERIFY(h->eraseAll());
        QVERIFY(h->rows().isEmpty());
        QVERIFY(!h->recentLogin());
        // The setting was 0 and is erased with the rest, and a missing setting counts as checked.
        QVERIFY(h->itemSaveChecked());
        QVERIFY(IniFile(historyPath()).keys("login").isEmpty());
        // item_Count is gone too, so numbering begins again at 1, unlike after deleteRows, which
        // keeps the count.
        QCOMPARE(h->saveLogin({"a", "", "h", "1", "d"}, false).key, QStringLiteral("item_1"));
    }

    // A missing value and one that is not a number both fall back to checked. A number is checked
    // only if it is 1, so "2" counts as off.
    void itemSave_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("checked");
        QTest::newRow("missing") << QString() << true;
        QTest::newRow("1") << "1" << true;
        QTest::newRow("0") << "0" << false;
        QTest::newRow("2") << "2" << false;
        QTest::newRow("not a number") << "yes" << true;
    }
    void itemSave()
    {
        QFETCH(QString, value);
        QFETCH(bool, checked);
        writeHistory(value.isNull() ? QStringLiteral("[login]\n") : "[login]\nitem_save=" + value + "\n");
        QCOMPARE(history()->itemSaveChecked(), checked);
    }

    void fileModes()
    {
        auto h = history();
        QCOMPARE(h->saveLogin({"a", "pw", "h", "1", "d"}, true).status, LoginHistory::SaveStatus::Saved);
        // No helper wrote a file here, so the folder and the file were both created by saveLogin,
        // and their modes are its own doing.
        QCOMPARE(modeOf(QFileInfo(historyPath()).absolutePath()), ownerOnly(true));
        QCOMPARE(modeOf(historyPath()), ownerOnly(false));

        // A file made by someone else's umask is narrowed at the next write.
        QFile::setPermissions(historyPath(), ownerOnly(false) | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        QVERIFY(h->deletePasswords({"item_1"}));
        QCOMPARE(modeOf(historyPath()), ownerOnly(false));
        QFile::setPermissions(historyPath(), ownerOnly(false) | QFileDevice::ReadOther);
        // item_1 has lost its password, so this login equals it and adds no entry; the mode must
        // be narrowed even then.
        h->saveLogin({"a", "", "h", "1", "d"}, false);
        QCOMPARE(modeOf(historyPath()), ownerOnly(false));
    }

    void folderCannotBeCreated()
    {
        // A file where the folder should be: nothing is written.
        QFile blocker(tmp->path() + QStringLiteral("/db"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        auto h = history();
        const auto r = h->saveLogin({"a", "", "h", "1", "d"}, false);
        QCOMPARE(r.status, LoginHistory::SaveStatus::FolderFailed);
        QVERIFY(!r.error.isEmpty());
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The class is declared in a
// source file and not in a header, so its moc output has to be included at the end.
QTEST_GUILESS_MAIN(TestLoginHistory)
#include "tst_loginhistory.moc"
