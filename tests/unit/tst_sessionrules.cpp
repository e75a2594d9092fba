// Rules of the session pool: the identifier quote by server version, what a monitor pane
// shows of a statement, and the cached object tree's file name.

#include "app/SessionRules.h"

#include <QDir>
#include <QLocale>
#include <QTest>

using namespace halvora;

class TestSessionRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void backquotesByVersion_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("backquotes");
        QTest::newRow("3.22") << "3.22.32" << false;
        QTest::newRow("3.23") << "3.23.58" << true;
        QTest::newRow("4.1 community") << "4.1.22-community-nt" << true;
        QTest::newRow("MariaDB 10.3.22") << "10.3.22-MariaDB" << true;
        QTest::newRow("no dot") << "8" << true;
        QTest::newRow("not a number") << "unknown" << true;
        QTest::newRow("empty") << "" << true;
    }

    void backquotesByVersion()
    {
        QFETCH(QString, version);
        QFETCH(bool, backquotes);
        QCOMPARE(serverUsesBackquotes(version), backquotes);
        // A locale whose decimal separator is a comma reads the version the same way.
        const QLocale saved;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QCOMPARE(serverUsesBackquotes(version), backquotes);
        QLocale::setDefault(saved);
    }

    void monitorText_data()
    {
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << "SELECT 1" << "SELECT 1";
        QTest::newRow("trailing CR LF") << "SELECT 1\r\n" << "SELECT 1;";
        QTest::newRow("inner CR LF stays") << "SELECT\r\n1" << "SELECT\r\n1";
        QTest::newRow("identified by") << "CREATE USER 'a'@'%' IDENTIFIED BY 'se''cr\\'et'"
                                       << "CREATE USER 'a'@'%' IDENTIFIED BY '****'";
        QTest::newRow("identified by, lower case, double quotes")
            << "alter user x identified by \"p,w\" password expire" << "alter user x identified by '****' password expire";
        QTest::newRow("identified by password hash")
            << "GRANT ALL ON *.* TO u IDENTIFIED BY PASSWORD '*ABC'" << "GRANT ALL ON *.* TO u IDENTIFIED BY PASSWORD '****'";
        QTest::newRow("identified via using") << "CREATE USER u IDENTIFIED VIA ed25519 USING PASSWORD('pw')"
                                              << "CREATE USER u IDENTIFIED VIA ed25519 USING PASSWORD('****')";
        QTest::newRow("password()") << "SET PASSWORD FOR u = PASSWORD('pw')" << "SET PASSWORD FOR u = PASSWORD('****')";
        QTest::newRow("set password to hash") << "SET PASSWORD = '*94BDCEBE'" << "SET PASSWORD = '****'";
        QTest::newRow("a column named password stays") << "SELECT password FROM t WHERE password = 'x'"
                                                       << "SELECT password FROM t WHERE password = 'x'";
    }

    void monitorText()
    {
        QFETCH(QString, sent);
        QFETCH(QString, shown);
        QCOMPARE(halvora::monitorText(sent), shown);
    }

    void treeCacheFileName_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "root" << "127.0.0.1" << "root@127.0.0.1";
        QTest::newRow("Korean kept") << "관리자" << "db.example.org" << "관리자@db.example.org";
        QTest::newRow("slashes") << "../../etc" << "h/x" << "%2E.%2F..%2Fetc@h%2Fx";
        QTest::newRow("dot dot") << ".." << "" << "%2E.@";
        QTest::newRow("at sign in login") << "a@b" << "h" << "a%40b@h";
        QTest::newRow("control and NUL") << QString("a") + QChar(0) + "\n" << "h" << "a%00%0A@h";
        QTest::newRow("percent") << "50%" << "h" << "50%25@h";
    }

    void treeCacheFileName()
    {
        QFETCH(QString, login);
        QFETCH(QString, host);
        QFETCH(QString, name);
        const QString got = halvora::treeCacheFileName(login, host);
        QCOMPARE(got, name);
        // Whatever the input, the name is one file inside the folder.
        QVERIFY(!got.contains(QLatin1Char('/')));
        QCOMPARE(QDir::cleanPath(QStringLiteral("/cache/") + got).section(QLatin1Char('/'), 0, 1), QStringLiteral("/cache"));
    }
};

QTEST_GUILESS_MAIN(TestSessionRules)
#include "tst_sessionrules.moc"
