// Bound parameter values against the test server: every value comes back from the server
// exactly as entered (quotes, backslashes, ":name" text, NUL, line breaks, Korean), in the
// server's default mode and with NO_BACKSLASH_ESCAPES; a missing value arrives as NULL; a
// literal next to a string stays a separate string.

#include "platform/mysql/Session.h"
#include "sql/QueryParams.h"
#include "support/TestServer.h"

#include <QtTest>

using namespace halvora;
using namespace Qt::StringLiterals;

class TestQueryParamsServer : public QObject {
    Q_OBJECT

    test::ServerInfo m_server;
    Session m_session;

    // The statement with its parameters bound through the session, run; its first row.
    QStringList run(const QString &sql, const ParamValues &values, QList<bool> *nulls = nullptr)
    {
        const QString bound = BindQueryParams(sql, ScanQueryParams(sql), values,
                                              [this](const QString &v) { return m_session.quoteString(v); });
        SqlError err;
        const auto rs = m_session.open(bound, &err);
        if (!rs)
            return {u"<error %1: %2 in %3>"_s.arg(err.number).arg(err.text, bound)};
        QStringList row;
        for (int c = 0; c < rs->columnCount(); ++c) {
            row << rs->text(0, c);
            if (nulls)
                *nulls << rs->isNull(0, c);
        }
        return row;
    }

private Q_SLOTS:
    void initTestCase()
    {
        HALVORA_REQUIRE_SERVER(info);
        m_server = info;
        ConnectParams p;
        p.host = info.host;
        p.port = info.port;
        p.user = info.user;
        p.password = info.password;
        SqlError err;
        QVERIFY2(m_session.connect(p, &err), qPrintable(err.text));
    }

    void valuesComeBackWhole_data()
    {
        QTest::addColumn<QString>("sqlMode");
        QTest::addColumn<QString>("value");

        const QList<QPair<const char *, QString>> values = {
            {"O'Brien", u"O'Brien"_s},
            {"backslash", u"C:\\temp\\"_s},
            {"backslash before a quote", u"\\'"_s},
            {"another parameter's name", u":b"_s},
            {"its own name", u":a"_s},
            {"double quote", u"say \"hi\""_s},
            {"line breaks and NUL", u"a\nb\r\n\u0000c"_s},
            {"comment markers", u"-- x /* y */ # z"_s},
            {"LIKE characters", u"50%_off"_s},
            {"Korean", u"홍길동 ✓ 😀"_s},
            {"empty", QString()},
        };
        for (const QString mode : {u"DEFAULT"_s, u"NO_BACKSLASH_ESCAPES"_s}) {
            for (const auto &[tag, value] : values)
                QTest::addRow("%s, %s", qPrintable(mode), tag) << mode << value;
        }
    }
    void valuesComeBackWhole()
    {
        QFETCH(QString, sqlMode);
        QFETCH(QString, value);
        QVERIFY(m_session.exec(sqlMode == u"DEFAULT"_s ? u"SET sql_mode = DEFAULT"_s
                                                       : u"SET sql_mode = '%1'"_s.arg(sqlMode)));
        QList<bool> nulls;
        const QStringList row = run(u"SELECT :a, ':a', :b, :A"_s, {value, u"second"_s}, &nulls);
        QCOMPARE(row, (QStringList{value, u":a"_s, u"second"_s, value}));
        QCOMPARE(nulls, (QList<bool>{false, false, false, false}));
        QVERIFY(m_session.exec(u"SET sql_mode = DEFAULT"_s));
    }

    void missingValueIsNull()
    {
        QList<bool> nulls;
        const QStringList row = run(u"SELECT :a, :b, :b IS NULL"_s, {std::nullopt, QString()}, &nulls);
        QCOMPARE(row, (QStringList{QString(), QString(), u"0"_s}));
        QCOMPARE(nulls, (QList<bool>{true, false, false}));
    }

    // Without the blank the server would read one string "x'v", a hexadecimal literal x'41'
    // or a column named NULLb.
    void literalStaysApartFromNeighbours()
    {
        QCOMPARE(run(u"SELECT 'x':a"_s, {u"v"_s}), QStringList{u"xv"_s});
        QCOMPARE(run(u"SELECT x:a FROM (SELECT 'p' AS x) t"_s, {u"41"_s}), QStringList{u"p"_s});
        QList<bool> nulls;
        QCOMPARE(run(u"SELECT :`a`b"_s, {std::nullopt}, &nulls), QStringList{QString()});
        QCOMPARE(nulls, QList<bool>{true});
    }

    void assignmentIsNoParameter()
    {
        QCOMPARE(run(u"SELECT @halvora_v := :a, @halvora_v"_s, {u"7"_s}), (QStringList{u"7"_s, u"7"_s}));
    }
};

QTEST_GUILESS_MAIN(TestQueryParamsServer)
#include "tst_queryparams_server.moc"
