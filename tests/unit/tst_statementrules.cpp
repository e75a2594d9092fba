// Rules about statements the program sends back or sends on the user's behalf: server-written
// text (SHOW CREATE, CHECK, generation and DEFAULT expressions) with its literals written for
// the session's quoting mode, and the statements after which the server has committed the
// session's transaction by itself.

#include "sql/ImplicitCommit.h"
#include "sql/ServerText.h"
#include "platform/mysql/SqlLexer.h"
#include "support/QuotingModes.h"

#include <QtTest>

using namespace halvora;
using namespace Qt::StringLiterals;

class TestStatementRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The server writes the same text in every mode: only a session that reads a backslash
    // literally gets its literals rewritten; names stay in the quotes the server chose.
    void serverTextFor_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("expected");
        const auto rows = [](const char *name, const QString &text, const QString &noBackslash, const QString &both) {
            test::addModeRows<QString>(name, text, {text, text, noBackslash, both});
        };
        rows("generation", uR"(concat('v\\',`id`))"_s, uR"(concat('v\',`id`))"_s, uR"(concat('v\',`id`))"_s);
        // Without ANSI_QUOTES "s" is a string, so it is written again as one.
        rows("check, names in double quotes", uR"("s" <> 'x\\y')"_s, uR"('s' <> 'x\y')"_s, uR"("s" <> 'x\y')"_s);
        rows("quote escaped both ways", uR"('it\'s' = 'it''s')"_s, uR"('it''s' = 'it''s')"_s, uR"('it''s' = 'it''s')"_s);
        rows("escapes of control characters", uR"(concat('a\nb\tc\0d\Z'))"_s, u"concat('a\nb\tc"_s + QChar(0) + u"d"_s + QChar(26) + u"')"_s,
             u"concat('a\nb\tc"_s + QChar(0) + u"d"_s + QChar(26) + u"')"_s);
        rows("LIKE escapes keep their backslash", uR"(`s` like 'a\_b\%')"_s, uR"(`s` like 'a\_b\%')"_s, uR"(`s` like 'a\_b\%')"_s);
        rows("introducer and a backslash in a comment", uR"(_utf8mb4'p\\q' /* a\\b */)"_s, uR"(_utf8mb4'p\q' /* a\\b */)"_s,
             uR"(_utf8mb4'p\q' /* a\\b */)"_s);
        rows("a whole CREATE", uR"(CREATE TABLE `ck` (
  `d` varchar(10) DEFAULT 'p\\q' COMMENT 'c\\m''n',
  `e` varchar(20) DEFAULT concat('e\\','f')
))"_s, uR"(CREATE TABLE `ck` (
  `d` varchar(10) DEFAULT 'p\q' COMMENT 'c\m''n',
  `e` varchar(20) DEFAULT concat('e\','f')
))"_s, uR"(CREATE TABLE `ck` (
  `d` varchar(10) DEFAULT 'p\q' COMMENT 'c\m''n',
  `e` varchar(20) DEFAULT concat('e\','f')
))"_s);
        rows("no closing quote stays", uR"('a\\)"_s, uR"('a\\)"_s, uR"('a\\)"_s);
    }
    void serverTextFor()
    {
        QFETCH(QString, text);
        QFETCH(int, mode);
        QFETCH(QString, expected);
        const SqlQuoting quoting = test::kQuotingModes[size_t(mode)].quoting;
        const QString out = halvora::serverTextFor(text, quoting);
        QCOMPARE(out, expected);
        // Read in the session's mode, the rewritten text has the tokens of the original read
        // as the server wrote it.
        const auto kinds = [](const QString &t, SqlQuoting q) {
            QList<int> out;
            for (const SqlToken &token : TokenizeSql(t, q))
                out << int(token.kind);
            return out;
        };
        QCOMPARE(kinds(out, quoting), kinds(text, {true, quoting.ansiQuotes}));
    }

    // A NUL has no form in a session that reads no backslash escapes; such a text is written
    // for a session that does, its quotes doubled, so that it cuts into the same tokens in
    // either mode (a script cut before it switches modes keeps its statements whole).
    void serverTextWithANul_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("fitsWithoutEscapes");
        QTest::addColumn<QString>("cutAlike");
        QTest::newRow("NUL") << uR"(concat('nul','\0','z'))"_s << false << uR"(concat('nul','\0','z'))"_s;
        QTest::newRow("NUL beside an escaped quote and a backslash")
            << uR"(concat('it\'s\0', 'a\\'); x <> 'q'';')"_s << false << uR"(concat('it''s\0', 'a\\'); x <> 'q'';')"_s;
        QTest::newRow("no NUL") << uR"('it\'s' <> 'a\\b')"_s << true << uR"('it''s' <> 'a\\b')"_s;
        QTest::newRow("backslash-0 in a comment") << uR"(/* '\0' */ 'a')"_s << true << uR"(/* '\0' */ 'a')"_s;
    }
    void serverTextWithANul()
    {
        QFETCH(QString, text);
        QFETCH(bool, fitsWithoutEscapes);
        QFETCH(QString, cutAlike);
        QVERIFY(serverTextFits(text, {true, false}));
        QCOMPARE(serverTextFits(text, {false, false}), fitsWithoutEscapes);
        QCOMPARE(serverTextFits(text, {false, true}), fitsWithoutEscapes);
        const QString out = serverTextCutAlike(text, false);
        QCOMPARE(out, cutAlike);
        QVERIFY(!out.contains(QChar(0)));
        const auto cuts = [](const QString &t, SqlQuoting q) {
            QList<qsizetype> out;
            for (const SqlToken &token : TokenizeSql(t, q))
                out << token.start;
            return out;
        };
        QCOMPARE(cuts(out, {false, false}), cuts(out, {true, false}));
    }

    void sqlModeFlags_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("without");
        QTest::addColumn<QString>("with");
        QTest::newRow("among others") << u"STRICT_TRANS_TABLES,NO_BACKSLASH_ESCAPES,ANSI_QUOTES"_s
                                      << u"STRICT_TRANS_TABLES,ANSI_QUOTES"_s << u"STRICT_TRANS_TABLES,ANSI_QUOTES,NO_BACKSLASH_ESCAPES"_s;
        QTest::newRow("alone, lower case") << u"no_backslash_escapes"_s << u""_s << u"NO_BACKSLASH_ESCAPES"_s;
        QTest::newRow("absent") << u"ANSI_QUOTES"_s << u"ANSI_QUOTES"_s << u"ANSI_QUOTES,NO_BACKSLASH_ESCAPES"_s;
        QTest::newRow("empty mode") << u""_s << u""_s << u"NO_BACKSLASH_ESCAPES"_s;
    }
    void sqlModeFlags()
    {
        QFETCH(QString, mode);
        QFETCH(QString, without);
        QFETCH(QString, with);
        QCOMPARE(sqlModeWithout(mode, u"NO_BACKSLASH_ESCAPES"), without);
        QCOMPARE(sqlModeWith(mode, u"NO_BACKSLASH_ESCAPES"), with);
    }

    void statementCommits_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("commits");
        const struct {
            const char *sql;
            bool commits;
        } cases[] = {
            {"ALTER TABLE `d`.`t` CHANGE `a` `a` INT", true},
            {"CREATE TABLE `d`.`Copy_t` LIKE `d`.`t`", true},
            {"create or replace table t (a int)", true},
            {"CREATE TEMPORARY TABLE t (a INT)", false},
            {"CREATE OR REPLACE TEMPORARY TABLE t (a INT)", false},
            {"DROP TABLE `t`", true},
            {"DROP TEMPORARY TABLE t", false},
            {"Drop Table t", true},
            {"RENAME TABLE a TO b", true},
            {"TRUNCATE t", true},
            {"GRANT SELECT ON *.* TO 'u'@'%'", true},
            {"REVOKE ALL ON *.* FROM 'u'@'%'", true},
            {"SET PASSWORD FOR 'u'@'%' = PASSWORD('x')", true},
            {"FLUSH Tables with read lock", true},
            {"OPTIMIZE TABLE `t`", true},
            {"CHECK TABLE `t`", true},
            {"ANALYZE TABLE `t`", true},
            {"REPAIR TABLE `t`", true},
            {"LOCK TABLES t READ", true},
            {"START TRANSACTION", true},
            {"/* ALTER */ -- x\n  create database d", true},
            {"/*!40101 DROP TABLE t */", true},
            {"INSERT INTO t VALUES (1)", false},
            {"SELECT 'DROP TABLE t'", false},
            {"COMMIT", false},
            {"SET sql_mode = ''", false},
            {"USE d", false},
            {"SHOW CREATE TABLE t", false},
            {"KILL 12", false},
            {"", false},
        };
        for (const auto &c : cases)
            QTest::newRow(c.sql) << QString::fromUtf8(c.sql) << c.commits;
    }
    void statementCommits()
    {
        QFETCH(QString, sql);
        QFETCH(bool, commits);
        QCOMPARE(StatementCommits(sql), commits);
    }
};

QTEST_GUILESS_MAIN(TestStatementRules)
#include "tst_statementrules.moc"
