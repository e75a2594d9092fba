// The two windows' cuts against the server's own reading of the same text.
//
// The server's multi-statement parse is the truth: given a whole text on a connection that
// allows several statements in one query, it parses each statement only after the one before
// it has run (so a SET sql_mode changes how the rest is read) and stops at the first error.
// The windows cut the text themselves and send one statement at a time:
// - the SQL window: RunSplitter, the comment-stripped statements, read in the session's mode
//   before each one (as its run loop does);
// - the script window: RunScript, the statements as they stand.
// Both must give the results and errors the server gives, statement by statement, up to the
// first error.
//
// The texts come from a small grammar of what makes a cut go wrong: the three quote kinds,
// doubled quotes, backslashes, "--" with and without a blank, "#", "/* */", versioned
// comments with versions on both sides of this server's (and MySQL's 50700 to 99999), ";",
// LF, CR LF, a lone CR, Hangul, and strings or comments the end of the text leaves open;
// statements that change the mode, by SET or inside a CALL. Each text runs in the four
// quoting modes and after a CALL that changed the mode and returned (the server keeps its
// NO_BACKSLASH_ESCAPES flag as the procedure left it). A mismatch is shrunk to a minimal text
// and printed.
//
// The seeds are fixed; HALVORA_ORACLE_TEXTS sets the number of texts per mode (default 400),
// HALVORA_ORACLE_SEED the first seed, for longer runs by hand.
//
// Two departures of the windows are left out, as they are meant: an empty statement (";;")
// is skipped rather than refused, and a line that holds only "/" ends a statement.

#include "platform/mysql/Session.h"
#include "sql/ScriptRun.h"
#include "platform/mysql/SqlLexer.h"
#include "platform/mysql/StatementSplitter.h"
#include "support/TestServer.h"

#include <QRandomGenerator>
#include <QtTest>

#include <mysql.h>

#include <functional>

using namespace halvora;
using namespace Qt::StringLiterals;

namespace {

// The outcome of one statement: "ok", "rows:" and the cells, or "error:" and the number.
using Outcomes = QStringList;

const QString kDb = u"halvora_t_oracle"_s;

struct Variant {
    const char *name;
    QString callerMode;      // the session's sql_mode before the text
    QString procedureMode;   // a procedure sets this and returns; empty: no CALL
};

const Variant kVariants[] = {
    {"default", u""_s, QString()},
    {"ANSI_QUOTES", u"ANSI_QUOTES"_s, QString()},
    {"NO_BACKSLASH_ESCAPES", u"NO_BACKSLASH_ESCAPES"_s, QString()},
    {"both", u"ANSI_QUOTES,NO_BACKSLASH_ESCAPES"_s, QString()},
    {"default after a CALL that set both", u""_s, u"ANSI_QUOTES,NO_BACKSLASH_ESCAPES"_s},
    {"both after a CALL that set none", u"ANSI_QUOTES,NO_BACKSLASH_ESCAPES"_s, u"IGNORE_SPACE"_s},
};

QString visible(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        if (c == u'\r')
            out += u"\\r"_s;
        else if (c == u'\n')
            out += u"\\n"_s;
        else if (c == u'\\')
            out += u"\\\\"_s;
        else
            out += c;
    }
    return out;
}

// Texts from the grammar of hazards.
class Grammar
{
public:
    explicit Grammar(quint32 seed) : m_rng(seed) {}

    QString text()
    {
        m_column = 0;
        QString t;
        const int statements = 1 + pick(3);
        for (int i = 0; i < statements; ++i) {
            if (i > 0)
                t += gap() + u';' + gap();
            // A statement that changes the mode now and then, never the last one.
            if (i + 1 < statements && pick(5) == 0)
                t += modeChange();
            else
                t += select();
        }
        if (pick(2))
            t += gap() + u';';
        if (pick(3) == 0)
            t += gap();
        if (pick(8) == 0)
            t += one({u"'"_s, u"\""_s, u"`"_s, u"/*"_s, u"/*!"_s, u"/* --"_s, u"/*!40101 1"_s, u"'a\\"_s});
        return t;
    }

private:
    int pick(int n) { return int(m_rng.bounded(n)); }
    QString one(std::initializer_list<QString> list) { return *(list.begin() + pick(int(list.size()))); }

    QString modeChange()
    {
        const QString mode = one({u""_s, u"ANSI_QUOTES"_s, u"NO_BACKSLASH_ESCAPES"_s, u"ANSI_QUOTES,NO_BACKSLASH_ESCAPES"_s});
        return pick(2) ? u"SET sql_mode='"_s + mode + u'\'' : u"CALL p_mode('"_s + mode + u"')"_s;
    }

    QString select()
    {
        QString s = u"SELECT "_s + gap();
        const int items = 1 + pick(3);
        for (int i = 0; i < items; ++i) {
            if (i > 0)
                s += gap() + u',' + gap();
            s += value() + gap() + u" AS c"_s + QString::number(++m_column);
        }
        return s;
    }

    // What strings and comments hold: each piece a hazard of its own.
    QString content(bool code)
    {
        static const QStringList pieces{
            u"a"_s, u"한"_s, u";"_s, u"\\"_s, u"\\\\"_s, u"''"_s, u"\"\""_s, u"'"_s, u"\""_s, u"`"_s,
            u"--"_s, u"-- "_s, u"#"_s, u"/*"_s, u"*/"_s, u"\r"_s, u"\n"_s, u"\r\n"_s, u" "_s, u"/*!50700 "_s,
            u"/*M!999999 "_s,
        };
        static const QStringList codePieces{u"+1"_s, u", 7 AS x"_s, u" "_s, u"'*/'"_s, u"\"a\""_s, u"-- "_s,
                                            u"#"_s, u"\n"_s, u"\r"_s, u"/* c */"_s, u"'"_s, u"\\"_s};
        QString c;
        const int n = pick(4);
        for (int i = 0; i < n; ++i)
            c += code ? codePieces.at(pick(int(codePieces.size()))) : pieces.at(pick(int(pieces.size())));
        return c;
    }

    QString value()
    {
        switch (pick(4)) {
        case 0:
            return QString::number(pick(100));
        case 1:
            return u'"' + content(false) + u'"';
        default:
            return u'\'' + content(false) + u'\'';
        }
    }

    QString lineEnd() { return one({u"\n"_s, u"\r\n"_s, u"\r"_s}); }

    QString version()
    {
        return one({QString(), u"40101"_s, u"50700"_s, u"80000"_s, u"99999"_s, u"100000"_s, u"101119"_s,
                    u"101120"_s, u"110000"_s, u"999999"_s, u"1234"_s});
    }

    QString comment()
    {
        switch (pick(7)) {
        case 0:
            return u"-- "_s + content(false).remove(u'\n') + lineEnd();
        case 1:
            return u"--"_s + lineEnd();
        case 2:
            return u"#"_s + content(false).remove(u'\n') + lineEnd();
        case 3:
            return u"/*"_s + content(false) + u"*/"_s;
        case 4:
            return u"/*!"_s + version() + u' ' + content(true) + u" */"_s;
        case 5:
            return u"/*M!"_s + version() + u' ' + content(true) + u" */"_s;
        default:
            return u"--x"_s;
        }
    }

    QString gap()
    {
        QString g;
        const int n = pick(3);
        for (int i = 0; i < n; ++i) {
            switch (pick(5)) {
            case 0: g += u' '; break;
            case 1: g += lineEnd(); break;
            default: g += comment(); break;
            }
        }
        return g;
    }

    QRandomGenerator m_rng;
    int m_column = 0;
};

QString outcomeOf(const ResultSet &rs)
{
    if (rs.columnCount() == 0)
        return u"ok"_s;
    QStringList cells;
    for (int r = 0; r < rs.rowCount(); ++r)
        for (int c = 0; c < rs.columnCount(); ++c)
            cells << (rs.isNull(r, c) ? u"\\N"_s : rs.text(r, c));
    return u"rows %1: "_s.arg(rs.columnCount()) + cells.join(u" | "_s);
}

} // namespace

class TestLexerOracle : public QObject
{
    Q_OBJECT

    test::ServerInfo m_server;
    MYSQL *m_raw = nullptr;   // the reference: several statements in one query
    Session m_sql;            // the SQL window's session
    Session m_script;         // the script window's session
    Session m_replay;         // gives the results of what the script window sent

    bool rawExec(const QString &sql, QString *error = nullptr)
    {
        const QByteArray b = sql.toUtf8();
        if (mysql_real_query(m_raw, b.constData(), (unsigned long)b.size()) != 0) {
            if (error)
                *error = QString::fromUtf8(mysql_error(m_raw));
            return false;
        }
        Outcomes ignored;
        collectRaw(ignored);
        return true;
    }

    // Reads every result of the query just sent, up to the first error.
    void collectRaw(Outcomes &out)
    {
        while (true) {
            if (MYSQL_RES *res = mysql_store_result(m_raw)) {
                const unsigned n = mysql_num_fields(res);
                QStringList cells;
                while (MYSQL_ROW row = mysql_fetch_row(res)) {
                    unsigned long *lengths = mysql_fetch_lengths(res);
                    for (unsigned c = 0; c < n; ++c)
                        cells << (row[c] ? QString::fromUtf8(row[c], qsizetype(lengths[c])) : u"\\N"_s);
                }
                out << u"rows %1: "_s.arg(n) + cells.join(u" | "_s);
                mysql_free_result(res);
            } else if (mysql_field_count(m_raw) == 0) {
                out << u"ok"_s;
            }
            const int status = mysql_next_result(m_raw);
            if (status == -1)
                return;
            if (status > 0) {
                out << u"error %1"_s.arg(mysql_errno(m_raw));
                return;
            }
        }
    }

    // The sessions, each in the variant's state: the caller's mode, then the CALL.
    void prepare(const Variant &v)
    {
        const QString set = u"SET sql_mode='"_s + v.callerMode + u'\'';
        const QString call = u"CALL p_mode('"_s + v.procedureMode + u"')"_s;
        QVERIFY(rawExec(set));
        for (Session *s : {&m_sql, &m_script, &m_replay}) {
            SqlError err;
            QVERIFY2(s->exec(set, &err), qPrintable(err.text));
        }
        if (v.procedureMode.isEmpty())
            return;
        QVERIFY(rawExec(call));
        for (Session *s : {&m_sql, &m_script, &m_replay}) {
            SqlError err;
            QVERIFY2(s->exec(call, &err), qPrintable(err.text));
        }
    }

    Outcomes reference(const QString &text)
    {
        Outcomes out;
        const QByteArray b = text.toUtf8();
        if (mysql_real_query(m_raw, b.constData(), (unsigned long)b.size()) != 0) {
            out << u"error %1"_s.arg(mysql_errno(m_raw));
            m_lastNear = QString::fromUtf8(mysql_error(m_raw));
            return out;
        }
        collectRaw(out);
        m_lastNear = out.last().startsWith(u"error"_s) ? QString::fromUtf8(mysql_error(m_raw)) : QString();
        return out;
    }

    static void noteOutcome(Outcomes &out, bool ok, const std::optional<ResultSet> &rs, const SqlError &err)
    {
        out << (ok ? outcomeOf(*rs) : u"error %1"_s.arg(err.number));
    }

    // The SQL window: stripped statements, each read in the session's mode when reached.
    Outcomes sqlWindow(const QString &text, QStringList *sent)
    {
        Outcomes out;
        RunSplitter statements(text);
        RunStatement st;
        while (true) {
            statements.setQuoting(m_sql.quoting());
            if (!statements.next(st)) {
                if (statements.error())
                    out << u"split error"_s;
                return out;
            }
            *sent << st.sql;
            SqlError err;
            const auto rs = m_sql.open(st.sql, &err);
            noteOutcome(out, rs.has_value(), rs, err);
            if (!rs)
                return out;
        }
    }

    // The script window: RunScript sends; the same statements, sent again in the same order
    // on a session in the same state, give their results.
    Outcomes scriptWindow(const QString &text, QStringList *sent)
    {
        Outcomes out;
        m_script.setStatementHook([sent](const QString &sql) { *sent << sql; });
        ScriptRunHooks hooks;
        bool splitFailed = false;
        hooks.failed = [&](const ScriptFailure &f) { splitFailed = splitFailed || f.kind == ScriptFailure::Kind::Split; };
        RunScript(m_script, text, hooks);
        m_script.setStatementHook({});
        if (splitFailed)
            return {u"split error"_s};
        for (const QString &sql : *sent) {
            SqlError err;
            const auto rs = m_replay.open(sql, &err);
            noteOutcome(out, rs.has_value(), rs, err);
            if (!rs)
                break;
        }
        return out;
    }

    // Empty statements, which the windows skip and the server refuses, are the windows' own
    // reading: such texts are not compared.
    // A line that holds only "/" ends a statement for the windows (the end of a stored
    // program's text) and is no statement of its own.
    bool departs(const QString &text, const Outcomes &ref) const
    {
        static const QRegularExpression slashLine(u"(^|[\r\n])/[ \t]*([\r\n]|$)"_s);
        if (text.contains(slashLine))
            return true;
        if (!ref.last().startsWith(u"error 1064"_s))
            return false;
        const qsizetype near = m_lastNear.indexOf(u"near '"_s);
        const QStringView at = near < 0 ? QStringView() : QStringView(m_lastNear).sliced(near + 6);
        return at.startsWith(u';') || at.trimmed().startsWith(u"*/"_s);
    }

    // What the window gives for the text, against the server; empty when they agree.
    QString compare(const Variant &v, const QString &text, bool scriptWindow_)
    {
        prepare(v);
        const Outcomes ref = reference(text);
        if (departs(text, ref))
            return QString();
        prepare(v);
        QStringList sent;
        const Outcomes got = scriptWindow_ ? scriptWindow(text, &sent) : sqlWindow(text, &sent);
        // A text that ends in comments after its last ";" is one empty statement more to the
        // server, which it answers with OK; the windows send nothing for it. (No text ends
        // in a statement that answers OK.)
        // So is a text of comments alone, which the server refuses as empty (1065).
        Outcomes expected = ref;
        if (expected.size() == got.size() + 1 && (expected.last() == u"ok"_s || expected.last() == u"error 1065"_s))
            expected.removeLast();
        if (got == expected)
            return QString();
        return u"  server: %1\n  window: %2\n  sent:   %3"_s.arg(expected.join(u" ; "_s), got.join(u" ; "_s),
                                                              visible(sent.join(u" ⏎ "_s)));
    }

    // The shortest text found, by cutting pieces out, that still gives a mismatch.
    QString shrink(const Variant &v, QString text, bool script)
    {
        for (qsizetype chunk = text.size() / 2; chunk >= 1; chunk = chunk > 1 ? chunk / 2 : 0) {
            bool cut = true;
            while (cut) {
                cut = false;
                for (qsizetype at = 0; at + chunk <= text.size(); ++at) {
                    const QString shorter = QString(text).remove(at, chunk);
                    if (!compare(v, shorter, script).isEmpty()) {
                        text = shorter;
                        cut = true;
                        break;
                    }
                }
            }
        }
        return text;
    }

    QString m_lastNear;

private Q_SLOTS:
    void initTestCase()
    {
        m_server = test::testServer();
        if (!m_server.valid())
            QFAIL("no test server: run the tests through ctest (fixture 'mariadb')");
        QVERIFY(test::freshDatabases(m_server, {kDb},
                                     {u"CREATE PROCEDURE %1.p_mode(m VARCHAR(200)) SET sql_mode = m"_s.arg(kDb)}));
        m_raw = mysql_init(nullptr);
        mysql_optionsv(m_raw, MYSQL_SET_CHARSET_NAME, "utf8mb4");
        const QByteArray host = m_server.host.toUtf8(), user = m_server.user.toUtf8(),
                         password = m_server.password.toUtf8(), db = kDb.toUtf8();
        // Several statements in one query: the reference reading, for this test only.
        QVERIFY2(mysql_real_connect(m_raw, host.constData(), user.constData(), password.constData(), db.constData(),
                                    unsigned(m_server.port), nullptr, CLIENT_MULTI_STATEMENTS | CLIENT_MULTI_RESULTS),
                 mysql_error(m_raw));
        for (Session *s : {&m_sql, &m_script, &m_replay}) {
            SqlError err;
            QVERIFY2(s->connect(test::connectParams(m_server, kDb), &err), qPrintable(err.text));
        }
    }

    void cleanupTestCase()
    {
        if (m_raw)
            mysql_close(m_raw);
        test::dropDatabases(m_server, {kDb});
    }

    void windowsReadAsTheServer_data()
    {
        QTest::addColumn<int>("variant");
        QTest::addColumn<bool>("script");
        for (int v = 0; v < int(std::size(kVariants)); ++v) {
            QTest::addRow("SQL window, %s", kVariants[v].name) << v << false;
            QTest::addRow("script window, %s", kVariants[v].name) << v << true;
        }
    }

    void windowsReadAsTheServer()
    {
        QFETCH(int, variant);
        QFETCH(bool, script);
        const Variant &v = kVariants[variant];
        const int texts = qEnvironmentVariableIsSet("HALVORA_ORACLE_TEXTS")
            ? qEnvironmentVariableIntValue("HALVORA_ORACLE_TEXTS")
            : 400;
        const quint32 seed = quint32(qEnvironmentVariableIntValue("HALVORA_ORACLE_SEED")) + 1000u * quint32(variant) + 1u;
        Grammar grammar(seed);
        QStringList failures;
        for (int i = 0; i < texts && failures.size() < 3; ++i) {
            const QString text = grammar.text();
            if (compare(v, text, script).isEmpty())
                continue;
            const QString minimal = shrink(v, text, script);
            failures << u"text %1 of seed %2, shrunk to \"%3\" (from \"%4\"):\n%5"_s.arg(i).arg(seed).arg(
                visible(minimal), visible(text), compare(v, minimal, script));
        }
        if (!failures.isEmpty())
            QFAIL(qPrintable(failures.join(u"\n"_s)));
    }

    // Texts of the review, in each variant, for both windows.
    void knownTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("lone CR in a -- comment") << u"SELECT 1 AS a;\n-- old cleanup, disabled:\rSELECT 2 AS b;\nSELECT 3 AS c;\n"_s;
        QTest::newRow("lone CR in a # comment") << u"SELECT 1 AS a # c\r, 2 AS b\n, 3 AS c"_s;
        QTest::newRow("skipped versioned comment holding --") << u"SELECT 1 AS a /*!50700 -- */, 2 AS b;\nSELECT 3 AS c;"_s;
        QTest::newRow("skipped versioned comment holding a quote") << u"SELECT /*!99999 '*/' */ 'a;b'"_s;
        QTest::newRow("skipped MariaDB comment holding #") << u"SELECT 1 AS x; SELECT /*M!999999 # */ 2 AS y"_s;
        QTest::newRow("open comment at the end") << u"SELECT ''/* --"_s;
        QTest::newRow("open executable comment at the end") << u"SELECT 1; /*!/*;'*/"_s;
        QTest::newRow("open string at the end") << u"SELECT 'x\\'"_s;
        QTest::newRow("string ending in a backslash") << u"SELECT 'a\\'; SELECT 2 AS two; -- '"_s;
        QTest::newRow("after a CALL") << u"CALL p_mode('NO_BACKSLASH_ESCAPES'); SELECT 'a\\'; SELECT 2 AS two; -- ' AS note"_s;
    }

    void knownTexts()
    {
        QFETCH(QString, text);
        QStringList failures;
        for (const Variant &v : kVariants) {
            for (const bool script : {false, true}) {
                const QString diff = compare(v, text, script);
                if (!diff.isEmpty())
                    failures << u"%1, %2:\n%3"_s.arg(script ? u"script window"_s : u"SQL window"_s,
                                                     QLatin1StringView(v.name), diff);
            }
        }
        if (!failures.isEmpty())
            QFAIL(qPrintable(failures.join(u"\n"_s)));
    }
};

QTEST_GUILESS_MAIN(TestLexerOracle)
#include "tst_lexeroracle.moc"
