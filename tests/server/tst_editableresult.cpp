// Editing a stored result against the test server: what is written and what survives, read
// back by the command-line client.

#include "platform/mysql/Session.h"
#include "sql/EditableResult.h"
#include "support/GeneralLog.h"
#include "support/TestServer.h"
#include "support/TrapFixture.h"
#include "support/ValueTable.h"

#include <QProcess>
#include <QtTest>

using namespace halvora;

namespace {

const QString kDb = QStringLiteral("halvora_t_edit");

} // namespace

class TestEditableResult : public QObject {
    Q_OBJECT

    test::ServerInfo server;
    Session s;
    Session other;
    bool m_trapBuilt = false;

    ConnectParams params() const { return test::connectParams(server, kDb); }

    void exec(const QString &sql)
    {
        SqlError err;
        QVERIFY2(s.exec(sql, &err).has_value(), qPrintable(sql + ": " + err.text));
    }

    std::shared_ptr<const ResultSet> open(const QString &sql)
    {
        SqlError err;
        std::optional<ResultSet> rs = s.open(sql, &err);
        if (!rs)
            qWarning() << sql << err.text;
        return rs ? std::make_shared<const ResultSet>(std::move(*rs)) : nullptr;
    }

    // The table's rows as the command-line client prints them (batch mode, tab-separated,
    // one line a row, ordered by the given column).
    QStringList cli(const QString &select)
    {
        QProcess p;
        QStringList args{"--no-defaults", "-h", server.host, "-P", QString::number(server.port), "-u", server.user,
                         "--batch", "--skip-column-names", "--raw", "--default-character-set=utf8mb4", kDb, "-e", select};
        p.setEnvironment(QProcess::systemEnvironment() << "MYSQL_PWD=" + server.password);
        p.start("mariadb", args);
        p.waitForFinished(30000);
        if (p.exitCode() != 0)
            qWarning() << p.readAllStandardError();
        return QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    }

    // The Europe/Berlin zone in the server's time-zone tables (loaded from the system's zone
    // files when missing); false when it cannot be had.
    bool berlinZone()
    {
        const QString count = test::firstValue(server, "SELECT COUNT(*) FROM mysql.time_zone_name WHERE Name='Europe/Berlin'");
        if (count == "1")
            return true;
        if (!QFile::exists("/usr/share/zoneinfo/Europe/Berlin"))
            return false;
        QProcess convert, load;
        convert.setStandardOutputProcess(&load);
        load.setEnvironment(QProcess::systemEnvironment() << "MYSQL_PWD=" + server.password);
        convert.start("mariadb-tzinfo-to-sql", {"/usr/share/zoneinfo/Europe/Berlin", "Europe/Berlin"});
        load.start("mariadb", {"--no-defaults", "-h", server.host, "-P", QString::number(server.port), "-u", server.user,
                               "mysql"});
        convert.waitForFinished(30000);
        load.waitForFinished(30000);
        return test::firstValue(server, "SELECT COUNT(*) FROM mysql.time_zone_name WHERE Name='Europe/Berlin'") == "1";
    }

    // What a write may have touched: the rows (each instant as a number) and the checksum.
    QStringList timestampRows(const QString &table)
    {
        return cli(QStringLiteral("SELECT UNIX_TIMESTAMP(ts), v FROM %1 ORDER BY 1, 2").arg(table)) +
               cli(QStringLiteral("CHECKSUM TABLE %1").arg(table));
    }

    // The statements of the session after `mark` that write (UPDATE, DELETE, INSERT).
    QStringList writesSince(const QString &mark)
    {
        return test::generalLogStatements(server, s.connectionId(), mark)
            .filter(QRegularExpression("^\\s*(UPDATE|DELETE|INSERT)", QRegularExpression::CaseInsensitiveOption));
    }

    QString valuesSelect(const QString &table) const
    {
        QStringList cols;
        for (const test::ValueColumn &c : test::kValueColumns) {
            const QString n = QString::fromLatin1(c.name);
            if (QByteArray(c.text).startsWith("HEX:"))
                cols << QStringLiteral("HEX(%1)").arg(n == "bits" ? "bits+0" : n);
            else
                cols << QStringLiteral("IFNULL(%1, 'NULL')").arg(n);
        }
        return QStringLiteral("SELECT %1 FROM %2 ORDER BY other").arg(cols.join(','), table);
    }

    QString expectedLine() const
    {
        QStringList cells;
        for (const test::ValueColumn &c : test::kValueColumns) {
            QString t = QString::fromUtf8(c.text);
            if (t.startsWith("HEX:"))
                t = t.mid(4);
            if (t == "NULL-TEXT")
                t = "NULL";
            cells << t;
        }
        return cells.join('\t');
    }

    void createValues(const QString &table, bool key)
    {
        for (const QString &sql : test::valueTableSql(table, key))
            exec(sql);
    }

private Q_SLOTS:
    void initTestCase()
    {
        server = test::testServer();
        QVERIFY(test::freshDatabases(server, {kDb}));
    }

    void init()
    {
        SqlError err;
        QVERIFY2(s.connect(params(), &err), qPrintable(err.text));
        QVERIFY(other.connect(params()));
        exec("SET autocommit=1");
    }

    void cleanup()
    {
        s.disconnect();
        other.disconnect();
    }

    void cleanupTestCase()
    {
        if (m_trapBuilt)
            test::dropTrapDatabase(server, kDb + "_trap");
    }

    void valuesSurvive_data() { test::addValueTableCases(); }
    // Every value survives an edit of another column and a post of its own cell (changed
    // and changed back); the other row is never touched.
    void valuesSurvive()
    {
        QFETCH(bool, key);
        QFETCH(bool, noBackslash);
        const QString table = QStringLiteral("vals");
        createValues(table, key);
        if (noBackslash)
            exec("SET SESSION sql_mode = CONCAT(@@sql_mode, ',NO_BACKSLASH_ESCAPES')");
        const QString expected = expectedLine();
        QCOMPARE(cli(valuesSelect(table)), QStringList({expected, expected}));

        auto rs = open("SELECT * FROM " + table + " ORDER BY other");
        QVERIFY(rs);
        EditableResult e(rs);
        QVERIFY(e.prepare(s));
        QVERIFY(e.isEditable());
        QCOMPARE(e.key().kind, key ? RowKeyKind::Primary : RowKeyKind::AllValues);
        const int otherColumn = rs->columnIndex("other");
        // Byte columns are edited as hexadecimal digits, BIT as its decimal number.
        QVERIFY(e.isColumnEditable(rs->columnIndex("b")));
        QVERIFY(e.isColumnEditable(rs->columnIndex("bits")));
        QCOMPARE(e.editText(0, rs->columnIndex("b")), "00FF");
        QCOMPARE(e.editText(0, rs->columnIndex("bits")), "513");  // the number the grid shows

        // Another column.
        QVERIFY(e.setText(0, otherColumn, "uno"));
        EditError err = e.post(s);
        QVERIFY2(!err, qPrintable(err.server.text + " " + QString::number(err.kind)));
        QCOMPARE(cli(valuesSelect(table)), QStringList({expected, expected}));
        QCOMPARE(cli("SELECT other FROM " + table + " ORDER BY other"), QStringList({"two", "uno"}));

        // Each cell changed and changed back.
        for (const test::ValueColumn &c : test::kValueColumns) {
            const int col = rs->columnIndex(c.name);
            if (!e.isColumnEditable(col) || QByteArray(c.literal) == "NULL")
                continue;
            const QString original = e.editText(0, col);
            const QString changed = QByteArray(c.type).startsWith("VARBINARY") ? "01"
                                    : QByteArray(c.type).startsWith("BIT")     ? "1"
                                    : QByteArray(c.type).startsWith("DATETIME") ? "2001-01-01 00:00:00"
                                    : QByteArray(c.type) == "JSON"             ? "[]"
                                    : rs->field(col).isNumeric                  ? "7"
                                                                                : "x";
            QVERIFY(e.setText(0, col, changed));
            err = e.post(s);
            QVERIFY2(!err, qPrintable(QString(c.name) + ": " + err.server.text));
            QVERIFY(e.setText(0, col, original));
            err = e.post(s);
            QVERIFY2(!err, qPrintable(QString(c.name) + " back: " + err.server.text));
            QCOMPARE(e.editText(0, col), original);
        }
        QCOMPARE(cli(valuesSelect(table)), QStringList({expected, expected}));
        // Text typed and cleared is the empty value, apart from NULL (an editor closed without
        // typing passes nothing on: the grid's cells see to that).
        QVERIFY(e.setText(0, rs->columnIndex("n"), ""));
        QCOMPARE(e.state(), EditableResult::State::Edit);
        QVERIFY(!e.isNull(0, rs->columnIndex("n")));
        e.cancel();
    }

    // Text compared by its bytes: under a case- and accent-insensitive collation each edit
    // and each delete hits its own row only.
    void keylessLookalikes()
    {
        exec("DROP TABLE IF EXISTS look");
        exec("CREATE TABLE look (v VARCHAR(10)) DEFAULT CHARSET=utf8mb4 COLLATE utf8mb4_general_ci");
        exec("INSERT INTO look VALUES ('a'), ('A'), ('a '), ('á')");
        auto rs = open("SELECT v FROM look");
        QVERIFY(rs);
        EditableResult e(rs);
        QVERIFY(e.prepare(s));
        QCOMPARE(e.key().kind, RowKeyKind::AllValues);
        for (int r = 0; r < 4; ++r) {
            const QString before = e.text(r, 0);
            QVERIFY(e.setText(r, 0, before + "x"));
            const EditError err = e.post(s);
            QVERIFY2(!err, qPrintable(err.server.text));
        }
        QCOMPARE(cli("SELECT CONCAT('[', v, ']') FROM look ORDER BY HEX(v)"),
                 QStringList({"[Ax]", "[a x]", "[ax]", "[áx]"}));
        for (int r = 0; r < 4; ++r) {
            const EditError err = e.remove(s, r);
            QVERIFY2(!err, qPrintable(err.server.text));
            QCOMPARE(cli("SELECT COUNT(*) FROM look"), QStringList{QString::number(3 - r)});
        }
    }

    // A session whose connection encoding is cp1251: rows read back with every character
    // (Hangul is not shown as "?"), Cyrillic is written exactly, and a value the encoding
    // cannot hold is refused by column and row before anything is sent. A keyless row whose
    // text the encoding cannot hold is still told apart from a row holding "?".
    void connectionEncoding()
    {
        exec("DROP TABLE IF EXISTS enc");
        exec("DROP TABLE IF EXISTS encnk");
        exec("CREATE TABLE enc (id INT PRIMARY KEY, v VARCHAR(20), n INT) DEFAULT CHARSET=utf8mb4");
        exec("INSERT INTO enc VALUES (1, 'ж', 0), (2, '한', 0)");
        exec("CREATE TABLE encnk (v VARCHAR(10), n INT) DEFAULT CHARSET=utf8mb4");
        exec("INSERT INTO encnk VALUES ('?', 0), ('á', 0)");
        QVERIFY(test::enableGeneralLog(server));
        ConnectParams p = params();
        p.charset = "cp1251";
        Session cp;
        SqlError err;
        QVERIFY2(cp.connect(p, &err), qPrintable(err.text));
        QVERIFY(cp.exec("SET autocommit=1"));

        std::optional<ResultSet> read = cp.open("SELECT id, v, n FROM enc ORDER BY id", &err);
        QVERIFY2(read, qPrintable(err.text));
        auto rs = std::make_shared<const ResultSet>(std::move(*read));
        EditableResult e(rs);
        QVERIFY(e.prepare(cp));
        QCOMPARE(e.text(0, 1), QString("ж"));
        QCOMPARE(e.text(1, 1), QString("한"));
        QVERIFY(e.setText(0, 1, "Жук ёж"));
        EditError posted = e.post(cp);
        QVERIFY2(!posted, qPrintable(posted.server.text));
        QCOMPARE(cli("SELECT v FROM enc ORDER BY id"), QStringList({"Жук ёж", "한"}));

        const QString sum = test::checksum(server, kDb, "enc");
        // The value typed, and what the refusal names: the first character the set lacks.
        const QList<std::pair<QString, QString>> refused{{"한국", "'한' (U+D55C)"}, {"a😀", "'😀' (U+1F600)"}};
        for (const auto &[text, named] : refused) {
            const QString mark = test::generalLogMark(server);
            QVERIFY(e.setText(0, 1, text));
            posted = e.post(cp);
            QCOMPARE(posted.kind, EditError::BadValue);
            for (const QString &part : {named, QString("cp1251"), QString("column v of row 1")})
                QVERIFY2(posted.server.text.contains(part), qPrintable(posted.server.text));
            QCOMPARE(test::generalLogStatements(server, cp.connectionId(), mark), QStringList());
            QCOMPARE(test::checksum(server, kDb, "enc"), sum);
            e.cancel();
        }

        read = cp.open("SELECT v, n FROM encnk", &err);
        QVERIFY2(read, qPrintable(err.text));
        auto nk = std::make_shared<const ResultSet>(std::move(*read));
        EditableResult k(nk);
        QVERIFY(k.prepare(cp));
        QCOMPARE(k.key().kind, RowKeyKind::AllValues);
        const int accented = k.text(0, 0) == "á" ? 0 : 1;
        QCOMPARE(k.text(accented, 0), QString("á"));
        QVERIFY(k.setText(accented, 1, "7"));
        posted = k.post(cp);
        QVERIFY2(!posted, qPrintable(posted.server.text));
        QCOMPARE(cli("SELECT CONCAT(v, n) FROM encnk ORDER BY n"), QStringList({"?0", "á7"}));
    }

    void userCharacterSets_data()
    {
        QTest::addColumn<QString>("connectSet");
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<QString>("client");  // the encoder's set afterwards
        QTest::addColumn<QString>("held");    // text that set holds
        QTest::addColumn<QString>("unheld");  // text it cannot hold; empty: none
        QTest::addColumn<QString>("name");    // the table of the trap database
        struct Case {
            const char *name;
            const char *connectSet;
            QStringList statements;
            const char *client, *held, *unheld;
            const char *table = "nokey";
        };
        const QList<Case> cases{
            {"SET NAMES latin1", "utf8mb4", {"SET NAMES latin1"}, "latin1", "café", "한"},
            {"SET NAMES cp1251", "utf8mb4", {"SET NAMES cp1251"}, "cp1251", "Ёлка", "é"},
            {"SET NAMES utf8mb4 on cp1251", "cp1251", {"SET NAMES utf8mb4"}, "utf8mb4", "한😀é", ""},
            {"SET NAMES … COLLATE", "utf8mb4", {"SET NAMES 'latin1' COLLATE 'latin1_bin'"}, "latin1", "café", "Ё"},
            {"SET CHARACTER SET", "utf8mb4", {"SET CHARACTER SET latin1"}, "latin1", "café", "한"},
            {"SET CHARSET", "utf8mb4", {"SET CHARSET cp1251"}, "cp1251", "Ёлка", "한"},
            {"SET character_set_client", "utf8mb4", {"SET @@session.character_set_client = cp1251"}, "cp1251", "Ёлка", "é"},
            {"SET character_set_results = NULL", "utf8mb4", {"SET character_set_results = NULL"}, "utf8mb4", "한😀é", ""},
            {"results NULL on cp1251", "cp1251", {"SET character_set_results = NULL"}, "cp1251", "Ёлка", "한"},
            {"results NULL, latin1 column", "utf8mb4", {"SET character_set_results = NULL"}, "utf8mb4", "café", "", "nokey_latin1"},
            {"results binary, latin1 column", "utf8mb4", {"SET character_set_results = binary"}, "utf8mb4", "café", "", "nokey_latin1"},
            // The server gives the caller's character_set_client back after a procedure, and
            // leaves character_set_results as the procedure set it.
            {"CALL of SET NAMES", "utf8mb4", {"CALL set_names_latin1()"}, "utf8mb4", "한😀é", ""},
            {"CALL of SET NAMES on cp1251", "cp1251", {"CALL set_names_latin1()"}, "cp1251", "Ёлка", "é"},
            {"CALL failing after SET NAMES", "utf8mb4", {"!CALL set_names_and_fail()"}, "utf8mb4", "한😀é", ""},
            {"SET character_set_results = latin1", "utf8mb4", {"SET character_set_results = latin1"}, "utf8mb4", "한😀é", ""},
            {"PREPARE, EXECUTE", "utf8mb4", {"PREPARE sn FROM 'SET NAMES cp1251'", "EXECUTE sn"}, "cp1251", "Ёлка", "é"},
            {"EXECUTE IMMEDIATE", "utf8mb4", {"EXECUTE IMMEDIATE 'SET NAMES latin1'"}, "latin1", "café", "한"},
            {"compound block", "utf8mb4", {"BEGIN NOT ATOMIC SET NAMES cp1251; END"}, "cp1251", "Ёлка", "한"},
        };
        for (const bool tracked : {true, false}) {
            for (const Case &c : cases) {
                QStringList statements = c.statements;
                if (!tracked)
                    statements.prepend("SET SESSION session_track_system_variables = ''");
                QTest::addRow("%s, %s", c.name, tracked ? "tracked" : "read again")
                    << c.connectSet << statements << c.client << QString(c.held) << QString(c.unheld) << QString(c.table);
            }
        }
    }

    // After the user's own SET NAMES (or a statement that runs one), text goes to the server in
    // the set it now reads and results are read in the set it sends them in: a typed value is
    // stored as typed, text the set cannot hold is refused before anything is sent, the grid
    // shows what is stored, and an edit of another column of a keyless row names that row
    // only (the trap fixture's nokey table, beside rows holding the text misread and "?").
    void userCharacterSets()
    {
        QFETCH(QString, connectSet);
        QFETCH(QStringList, statements);
        QFETCH(QString, client);
        QFETCH(QString, held);
        QFETCH(QString, unheld);
        QFETCH(QString, name);
        const QString trap = kDb + "_trap";
        if (!m_trapBuilt) {
            QVERIFY(test::buildTrapDatabase(server, trap));
            exec("CREATE TABLE " + trap + ".nokey_latin1 (a INT, b VARCHAR(20), c INT) CHARACTER SET latin1");
            m_trapBuilt = true;
        }
        const QString table = trap + "." + name;
        const TextCodec columnSet(name == "nokey" ? "utf8mb4" : "latin1");
        // Decoys: the typed text as its UTF-8 bytes read in latin1 and in cp1251, and "?".
        const QByteArray utf8 = held.toUtf8();
        const QByteArray stored = *columnSet.encode(held);
        exec("DELETE FROM " + table + " WHERE a >= 10");
        for (const QString &decoy : {TextCodec("latin1").decode(utf8), TextCodec("cp1251").decode(utf8), QString("?")})
            if (columnSet.encode(decoy))
                exec("INSERT INTO " + table + " VALUES (10, " + s.quoteString(decoy) + ", 0)");
        exec("CREATE OR REPLACE PROCEDURE " + trap + ".set_names_latin1() SET NAMES latin1");
        exec("CREATE OR REPLACE PROCEDURE " + trap + ".set_names_and_fail() BEGIN SET NAMES cp1251; "
             "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'failed'; END");
        QVERIFY(test::enableGeneralLog(server));

        ConnectParams p = test::connectParams(server, trap);
        p.charset = connectSet;
        Session u;
        SqlError err;
        QVERIFY2(u.connect(p, &err), qPrintable(err.text));
        QVERIFY(u.exec("SET autocommit=1"));
        for (const QString &st : statements) {
            if (st.startsWith('!'))  // fails, after it changed the sets
                QVERIFY(!u.exec(st.mid(1), &err));
            else
                QVERIFY2(u.exec(st, &err), qPrintable(st + ": " + err.text));
        }
        QCOMPARE(u.codec().charset().toLower(), client);

        // Stored as typed.
        QVERIFY2(u.exec("INSERT INTO " + name + " VALUES (11, " + u.quoteString(held) + ", 1)", &err), qPrintable(err.text));
        QCOMPARE(cli("SELECT HEX(b) FROM " + table + " WHERE a = 11"), QStringList{QString::fromLatin1(stored.toHex().toUpper())});
        // Refused, nothing sent.
        if (!unheld.isEmpty()) {
            const QString sum = test::checksum(server, trap, name);
            const QString mark = test::generalLogMark(server);
            QVERIFY(!u.exec("INSERT INTO " + name + " VALUES (12, " + u.quoteString(unheld) + ", 1)", &err));
            QVERIFY2(err.text.contains(unheld) && err.text.contains(client, Qt::CaseInsensitive), qPrintable(err.text));
            QCOMPARE(test::generalLogStatements(server, u.connectionId(), mark), QStringList());
            QCOMPARE(test::checksum(server, trap, name), sum);
        }
        // The grid shows what is stored; an edit of c changes that row's c and nothing else.
        std::optional<ResultSet> read = u.open("SELECT a, b, c FROM " + name + " WHERE a >= 10", &err);
        QVERIFY2(read, qPrintable(err.text));
        auto rs = std::make_shared<const ResultSet>(std::move(*read));
        EditableResult e(rs);
        QVERIFY(e.prepare(u));
        QCOMPARE(e.key().kind, RowKeyKind::AllValues);
        int row = -1;
        for (int r = 0; r < e.recordCount(); ++r)
            if (e.text(r, 0) == "11")
                row = r;
        QVERIFY(row >= 0);
        QCOMPARE(e.text(row, 1), held);
        QStringList expected = test::tableRows(server, trap, name);
        const QString before = "B|" + QString::fromLatin1(stored.toHex().toUpper()) + "|1";
        QCOMPARE(expected.removeAll(before), 1);
        expected << "B|" + QString::fromLatin1(stored.toHex().toUpper()) + "|7";
        expected.sort();
        const QString mark = test::generalLogMark(server);
        QVERIFY(e.setText(row, 2, "7"));
        const EditError posted = e.post(u);
        QVERIFY2(!posted, qPrintable(posted.server.text + " / " +
                                     test::generalLogStatements(server, u.connectionId(), mark).join(" / ")));
        QCOMPARE(test::tableRows(server, trap, name), expected);
        QVERIFY(u.exec("DELETE FROM " + name + " WHERE a >= 10"));
    }

    void duplicateRowsChangeOne()
    {
        exec("DROP TABLE IF EXISTS dup");
        exec("CREATE TABLE dup (a INT, b VARCHAR(5))");
        exec("INSERT INTO dup VALUES (1,'x'), (1,'x'), (1,'x')");
        auto rs = open("SELECT a, b FROM dup");
        EditableResult e(rs);
        QVERIFY(e.prepare(s));
        QVERIFY(e.setText(1, 1, "y"));
        QVERIFY(!e.post(s));
        QCOMPARE(cli("SELECT b FROM dup ORDER BY b"), QStringList({"x", "x", "y"}));
        QVERIFY(!e.remove(s, 0));
        QCOMPARE(cli("SELECT COUNT(*) FROM dup"), QStringList{"2"});
    }

    void keys_data()
    {
        QTest::addColumn<QString>("create");
        QTest::addColumn<QString>("select");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("name");
        QTest::newRow("primary") << "CREATE TABLE k (id INT PRIMARY KEY, v VARCHAR(5))" << "SELECT id, v FROM k"
                                 << int(RowKeyKind::Primary) << "PRIMARY";
        QTest::newRow("composite primary, aliased")
            << "CREATE TABLE k (a INT, b INT, v VARCHAR(5), PRIMARY KEY (a, b))"
            << "SELECT v AS value, b AS bee, a FROM k AS kk" << int(RowKeyKind::Primary) << "PRIMARY";
        QTest::newRow("unique not null") << "CREATE TABLE k (u INT NOT NULL, v VARCHAR(5), UNIQUE KEY uk (u))"
                                         << "SELECT * FROM k" << int(RowKeyKind::Unique) << "uk";
        QTest::newRow("unique nullable") << "CREATE TABLE k (u INT NULL, v VARCHAR(5), UNIQUE KEY uk (u))"
                                         << "SELECT * FROM k" << int(RowKeyKind::AllValues) << "";
    }
    // Each key finds its row: an edit and a delete change one row.
    void keys()
    {
        QFETCH(QString, create);
        QFETCH(QString, select);
        QFETCH(int, kind);
        QFETCH(QString, name);
        exec("DROP TABLE IF EXISTS k");
        exec(create);
        const QStringList cols = create.contains("(a INT, b INT") ? QStringList{"a", "b", "v"}
                                 : create.contains("(u INT")     ? QStringList{"u", "v"}
                                                                 : QStringList{"id", "v"};
        exec(QStringLiteral("INSERT INTO k (%1) VALUES %2").arg(cols.join(','),
             cols.size() == 3 ? "(1,1,'p'),(1,2,'q')" : "(1,'p'),(2,'q')"));
        auto rs = open(select + (select.contains("kk") ? " ORDER BY b" : " ORDER BY v"));
        EditableResult e(rs);
        QVERIFY(e.prepare(s));
        QVERIFY(e.isEditable());
        QCOMPARE(int(e.key().kind), kind);
        QCOMPARE(e.key().name, name);
        const int v = rs->columnIndex(select.contains("value") ? "value" : "v");
        QVERIFY(e.setText(1, v, "z"));
        const EditError err = e.post(s);
        QVERIFY2(!err, qPrintable(err.server.text));
        QCOMPARE(cli("SELECT v FROM k ORDER BY v"), QStringList({"p", "z"}));
        QVERIFY(!e.remove(s, 0));
        QCOMPARE(cli("SELECT v FROM k"), QStringList({"z"}));
    }

    void readOnlyResults_data()
    {
        QTest::addColumn<QString>("select");
        QTest::addColumn<int>("reason");
        QTest::newRow("join") << "SELECT x.id, y.v FROM ro x JOIN ro y ON x.id = y.id" << int(ReadOnlyReason::SeveralTables);
        QTest::newRow("constant") << "SELECT 1" << int(ReadOnlyReason::NoTable);
        // A row without its key cannot be named for sure: another row may hold the same values.
        QTest::newRow("primary not in the result") << "SELECT v FROM ro" << int(ReadOnlyReason::KeyMissing);
    }
    void readOnlyResults()
    {
        QFETCH(QString, select);
        QFETCH(int, reason);
        exec("CREATE TABLE IF NOT EXISTS ro (id INT PRIMARY KEY, v VARCHAR(5))");
        exec("REPLACE INTO ro VALUES (1, 'a')");
        auto rs = open(select);
        QVERIFY(rs);
        EditableResult e(rs);
        QVERIFY(e.prepare(s, nullptr, select));
        QVERIFY(!e.isEditable());
        QCOMPARE(int(e.readOnlyReason()), reason);
        QVERIFY(!e.setText(0, 0, "9"));
        QCOMPARE(e.append(), -1);
    }

    void expressionColumnsReadOnly()
    {
        exec("CREATE TABLE IF NOT EXISTS ro (id INT PRIMARY KEY, v VARCHAR(5))");
        exec("REPLACE INTO ro VALUES (1, 'a')");
        auto rs = open("SELECT id, UPPER(v) AS up, v FROM ro");
        EditableResult e(rs);
        QVERIFY(e.prepare(s));
        QVERIFY(e.isEditable());
        QVERIFY(!e.isColumnEditable(1));
        QVERIFY(e.isColumnEditable(2));
        // After a post the row is read again; the expression keeps its value.
        QVERIFY(e.setText(0, 2, "b"));
        QVERIFY(!e.post(s));
        QCOMPARE(e.text(0, 2), "b");
        QCOMPARE(e.text(0, 1), "A");
        exec("REPLACE INTO ro VALUES (1, 'a')");
    }

    // Failures keep the row in edit with its changes.
    void failuresStayInEdit()
    {
        exec("DROP TABLE IF EXISTS f");
        exec("CREATE TABLE f (id INT PRIMARY KEY, n INT NOT NULL, u VARCHAR(5), UNIQUE KEY (u))");
        exec("INSERT INTO f VALUES (1, 10, 'a'), (2, 20, 'b')");
        auto rs = open("SELECT * FROM f ORDER BY id");
        EditableResult e(rs);
        QVERIFY(e.prepare(s));

        // Deleted by another connection meanwhile.
        QVERIFY(other.exec("DELETE FROM f WHERE id = 1").has_value());
        QVERIFY(e.setText(0, 2, "c"));
        EditError err = e.post(s);
        QCOMPARE(err.kind, EditError::RowNotFound);
        QCOMPARE(e.state(), EditableResult::State::Edit);
        QCOMPARE(e.text(0, 2), "c");
        e.cancel();
        QCOMPARE(e.text(0, 2), "a");

        // A duplicate key.
        QVERIFY(e.setText(1, 2, "b"));  // unchanged: nothing to write
        QCOMPARE(e.state(), EditableResult::State::Browse);
        QVERIFY(other.exec("INSERT INTO f VALUES (3, 30, 'x')").has_value());
        QVERIFY(e.setText(1, 2, "x"));
        err = e.post(s);
        QCOMPARE(err.kind, EditError::Server);
        QCOMPARE(err.server.number, 1062u);
        QCOMPARE(e.state(), EditableResult::State::Edit);
        e.cancel();

        // An emptied number is NULL, which the NOT NULL column refuses in strict mode.
        QVERIFY(e.setText(1, 1, ""));
        err = e.post(s);
        QCOMPARE(err.kind, EditError::Server);
        QCOMPARE(err.server.number, 1048u);
        e.cancel();

        // A row deleted meanwhile cannot be deleted.
        err = e.remove(s, 0);
        QCOMPARE(err.kind, EditError::RowNotFound);

        // Matched but unchanged is a success.
        QVERIFY(other.exec("UPDATE f SET u = 'y' WHERE id = 2").has_value());
        QVERIFY(e.setText(1, 2, "y"));
        QVERIFY(!e.post(s));
    }

    // A row read back after a write is the written row, or the record is stale (read-only,
    // with the reason): triggers that move the row, values the server changed, rows alike.
    void readBackFindsOnlyTheWrittenRow_data()
    {
        QTest::addColumn<QStringList>("setup");
        QTest::addColumn<int>("record");        // -1: a new record
        QTest::addColumn<QStringList>("typed");  // per column; a null string: not typed
        QTest::addColumn<int>("stale");          // StaleReason
        QTest::addColumn<QString>("shown");      // the record's first two cells after the post
        QTest::addColumn<QStringList>("rows");   // the table afterwards, ordered
        const QStringList trn{"CREATE TABLE t (name VARCHAR(20), n INT)", "INSERT INTO t VALUES ('a',1),('b',1),('x',0)",
                              "CREATE TRIGGER t_bu BEFORE UPDATE ON t FOR EACH ROW SET NEW.name = CONCAT(NEW.name, '!')",
                              "CREATE TRIGGER t_bi BEFORE INSERT ON t FOR EACH ROW SET NEW.name = UPPER(NEW.name)"};
        const QStringList trk{"CREATE TABLE t (id INT NOT NULL PRIMARY KEY, v VARCHAR(10))",
                              "INSERT INTO t VALUES (1,'one'),(2,'two')",
                              "CREATE TRIGGER t_bu BEFORE UPDATE ON t FOR EACH ROW IF NEW.id <> OLD.id THEN "
                              "SET NEW.id = NEW.id + 100; END IF",
                              "CREATE TRIGGER t_bi BEFORE INSERT ON t FOR EACH ROW SET NEW.id = NEW.id + 100"};
        const int none = int(StaleReason::None), trigger = int(StaleReason::Trigger), values = int(StaleReason::Values);
        QTest::newRow("no key, update trigger makes another row's values")
            << trn << 0 << QStringList{"b", QString()} << trigger << "" << QStringList{"b\t1", "b!\t1", "x\t0"};
        QTest::newRow("no key, insert trigger makes an existing row's values")
            << trn << -1 << QStringList{"x", "0"} << trigger << "" << QStringList{"a\t1", "b\t1", "X\t0", "x\t0"};
        QTest::newRow("key moved by a trigger onto another key")
            << trk << 0 << QStringList{"2", QString()} << trigger << "" << QStringList{"2\ttwo", "102\tone"};
        QTest::newRow("new key moved by a trigger from an existing key")
            << trk << -1 << QStringList{"2", "new"} << trigger << "" << QStringList{"1\tone", "2\ttwo", "102\tnew"};
        QTest::newRow("key kept, a trigger changes a value")
            << QStringList{"CREATE TABLE t (id INT NOT NULL PRIMARY KEY, v VARCHAR(10))", "INSERT INTO t VALUES (1,'a'),(2,'z!')",
                           "CREATE TRIGGER t_bu BEFORE UPDATE ON t FOR EACH ROW SET NEW.v = CONCAT(NEW.v, '!')"}
            << 0 << QStringList{QString(), "z"} << none << "1/z!" << QStringList{"1\tz!", "2\tz!"};
        QTest::newRow("no key, no trigger, a value the server changes on update")
            << QStringList{"CREATE TABLE t (a INT, ts DATETIME(6) NOT NULL DEFAULT '2001-01-01' ON UPDATE CURRENT_TIMESTAMP(6))",
                           "INSERT INTO t VALUES (1, '2001-01-01'), (2, '2001-01-01')"}
            << 0 << QStringList{"2", QString()} << values << "" << QStringList{"2\t2001-01-01 00:00:00.000000", "2\tnow"};
        QTest::newRow("no key, new values")
            << QStringList{"CREATE TABLE t (a INT, b VARCHAR(5))", "INSERT INTO t VALUES (1,'x'),(1,'x')"}
            << 1 << QStringList{QString(), "y"} << none << "1/y" << QStringList{"1\tx", "1\ty"};
        QTest::newRow("no key, joins rows alike")
            << QStringList{"CREATE TABLE t (a INT, b VARCHAR(5))", "INSERT INTO t VALUES (1,'x'),(1,'x'),(2,'x')"}
            << 2 << QStringList{"1", QString()} << none << "1/x" << QStringList{"1\tx", "1\tx", "1\tx"};
        QTest::newRow("no key, a new row beside rows alike but for a default")
            << QStringList{"CREATE TABLE t (a INT, b VARCHAR(5), c INT DEFAULT 42)", "INSERT INTO t VALUES (1,'x',1)"}
            << -1 << QStringList{"1", "x", QString()} << values << "" << QStringList{"1\tx\t1", "1\tx\t42"};
        QTest::newRow("an update that changes nothing")
            << QStringList{"CREATE TABLE t (a INT, b VARCHAR(5))", "INSERT INTO t VALUES (1,'x'),(1,'x')"}
            << 0 << QStringList{"1.0", QString()} << none << "1/x" << QStringList{"1\tx", "1\tx"};
    }
    void readBackFindsOnlyTheWrittenRow()
    {
        QFETCH(QStringList, setup);
        QFETCH(int, record);
        QFETCH(QStringList, typed);
        QFETCH(int, stale);
        QFETCH(QString, shown);
        QFETCH(QStringList, rows);
        exec("DROP TABLE IF EXISTS t");
        for (const QString &sql : setup)
            exec(sql);
        auto rs = open("SELECT * FROM t");
        QVERIFY(rs);
        EditableResult e(rs);
        QVERIFY(e.prepare(s));
        QVERIFY(e.isEditable());
        const int rec = record < 0 ? e.append() : record;
        for (int c = 0; c < typed.size(); ++c)
            if (!typed[c].isNull())
                QVERIFY(e.setText(rec, c, typed[c]));
        const EditError err = e.post(s);
        QVERIFY2(!err, qPrintable(err.server.text + " " + QString::number(err.kind)));
        QCOMPARE(int(e.staleReason(rec)), stale);
        QCOMPARE(err.notReread, stale != int(StaleReason::None));
        QCOMPARE(int(err.staleReason), stale);
        QStringList got = cli("SELECT * FROM t ORDER BY 1, 2");
        // A time the server chose is now.
        got.replaceInStrings(QRegularExpression("\t20[2-9]\\d-.*$"), "\tnow");
        got.sort();
        rows.sort();
        QCOMPARE(got, rows);
        if (stale != int(StaleReason::None)) {
            // Read-only until read again: no edit, no delete names a row by a guess.
            QVERIFY(!e.setText(rec, 1, "q"));
            QCOMPARE(e.remove(s, rec).kind, EditError::Stale);
            QCOMPARE(cli("SELECT COUNT(*) FROM t"), QStringList{QString::number(rows.size())});
            return;
        }
        QCOMPARE(e.text(rec, 0) + "/" + e.text(rec, 1), shown);
        // The next edit names the same row.
        QVERIFY(e.setText(rec, 1, "w"));
        QVERIFY(!e.post(s));
        const QStringList after = cli("SELECT * FROM t ORDER BY 1, 2");
        QCOMPARE(after.size(), rows.size());
        QCOMPARE(after.filter(QRegularExpression("^[^\t]*\tw")).size(), 1);
    }

    // A FLOAT names a row by its exact value, read before it names it; rows whose FLOAT
    // prints alike and differs are not guessed between. A DOUBLE's text is exact.
    void floatsNameTheirExactValue()
    {
        exec("DROP TABLE IF EXISTS fl");
        exec("CREATE TABLE fl (f FLOAT, d DOUBLE)");
        exec("INSERT INTO fl VALUES (1.5, 0.1), (0.25, 0.30000000000000004), (0.333333, 0.2), (0.3333334, 0.2)");
        const QStringList before = cli("SELECT CAST(f AS DOUBLE), d FROM fl ORDER BY f");
        auto rs = open("SELECT * FROM fl");
        EditableResult e(rs);
        QVERIFY(e.prepare(s));
        QCOMPARE(e.text(2, 0), e.text(3, 0));  // both 0.333333
        QVERIFY(e.setText(3, 1, "0.7"));
        EditError err = e.post(s);
        QCOMPARE(err.kind, EditError::FloatAlike);
        QCOMPARE(e.state(), EditableResult::State::Edit);
        e.cancel();
        QCOMPARE(e.remove(s, 2).kind, EditError::FloatAlike);
        QCOMPARE(cli("SELECT CAST(f AS DOUBLE), d FROM fl ORDER BY f"), before);
        // A value that prints alike with no other: exact, twice (the second by the value read back).
        QVERIFY(e.setText(1, 1, "0.5"));
        QVERIFY(!e.post(s));
        QVERIFY(e.setText(1, 0, "0.75"));
        QVERIFY(!e.post(s));
        QVERIFY(e.setText(1, 1, "0.30000000000000004"));
        QVERIFY(!e.post(s));
        QVERIFY(!e.remove(s, 0));
        QCOMPARE(cli("SELECT CAST(f AS DOUBLE), d FROM fl ORDER BY f"),
                 QStringList({before[1], before[2], "0.75\t0.30000000000000004"}));

        exec("DROP TABLE IF EXISTS flpk");
        exec("CREATE TABLE flpk (f FLOAT NOT NULL PRIMARY KEY, note VARCHAR(10))");
        exec("INSERT INTO flpk VALUES (1e0 / 3, 'third'), (0.5, 'half')");
        auto pk = open("SELECT * FROM flpk ORDER BY f");
        EditableResult k(pk);
        QVERIFY(k.prepare(s));
        QCOMPARE(k.key().kind, RowKeyKind::Primary);
        QCOMPARE(k.text(0, 0), "0.333333");
        QVERIFY(k.setText(0, 1, "x"));
        QVERIFY(!k.post(s));
        QVERIFY(k.setText(0, 1, "y"));
        QVERIFY(k.updateStatement(s).endsWith("WHERE `f` <=> CAST('0.3333333432674408' AS FLOAT)"));
        QVERIFY(!k.post(s));
        QCOMPARE(cli("SELECT note FROM flpk ORDER BY f"), QStringList({"y", "half"}));
        QVERIFY(!k.remove(s, 0));
        QCOMPARE(cli("SELECT note FROM flpk"), QStringList{"half"});
    }

    // The CREATE TABLE of `table` with a TIMESTAMP ts and a text v: ts the key, or one value of
    // a table without a key.
    static void timestampTables(const QString &table)
    {
        QTest::addColumn<QString>("create");
        QTest::newRow("primary key") << QString("CREATE TABLE %1 (ts TIMESTAMP NOT NULL PRIMARY KEY, v VARCHAR(10))").arg(table);
        QTest::newRow("no key") << QString("CREATE TABLE %1 (ts TIMESTAMP NULL, v VARCHAR(10))").arg(table);
    }

    void timestampsNameTheirInstant_data()
    {
        timestampTables("tsf");
        QTest::newRow("fraction, key") << "CREATE TABLE tsf (ts TIMESTAMP(3) NOT NULL, v VARCHAR(10), PRIMARY KEY (ts))";
    }
    // Where clocks go back two instants print alike: a TIMESTAMP names a row by its instant,
    // and rows whose TIMESTAMP prints alike with two instants are not guessed between.
    void timestampsNameTheirInstant()
    {
        QFETCH(QString, create);
        if (!berlinZone())
            QSKIP("the server has no Europe/Berlin time zone (mariadb-tzinfo-to-sql and zone files)");
        QVERIFY(test::enableGeneralLog(server));
        exec("DROP TABLE IF EXISTS tsf");
        exec(create);
        exec("SET time_zone='+00:00'");
        // 02:30 in Berlin twice (summer time, then winter time), and a time of its own.
        exec("INSERT INTO tsf VALUES ('2026-10-25 00:30:00', 'fold'), ('2026-10-25 01:30:00', 'fold'), "
             "('2026-10-25 05:00:00', 'other')");
        exec("SET time_zone='Europe/Berlin'");
        const QStringList before = timestampRows("tsf");
        auto rs = open("SELECT * FROM tsf ORDER BY UNIX_TIMESTAMP(ts)");
        EditableResult e(rs);
        QVERIFY(e.prepare(s));
        QVERIFY(e.isEditable());
        QCOMPARE(e.text(0, 0), e.text(1, 0));
        QVERIFY(e.text(1, 0).startsWith("2026-10-25 02:30:00"));
        const QString mark = test::generalLogMark(server);
        QVERIFY(e.setText(1, 1, "changed"));
        const EditError err = e.post(s);
        QCOMPARE(err.kind, EditError::TimestampAlike);
        QCOMPARE(e.state(), EditableResult::State::Edit);
        e.cancel();
        QCOMPARE(e.remove(s, 1).kind, EditError::TimestampAlike);
        QCOMPARE(e.remove(s, 0).kind, EditError::TimestampAlike);
        QCOMPARE(writesSince(mark), QStringList());
        QCOMPARE(timestampRows("tsf"), before);
        // A time no other row shows: named by its instant, its key edited and edited again.
        QVERIFY(e.setText(2, 1, "x"));
        QVERIFY(!e.post(s));
        QVERIFY(e.setText(2, 0, "2026-10-25 07:00:00"));
        QVERIFY(e.setText(2, 1, "y"));
        QVERIFY(e.updateStatement(s).contains("UNIX_TIMESTAMP(`ts`) <=> 1792904400"));
        QVERIFY(!e.post(s));
        QVERIFY(!e.isStale(2));
        QVERIFY(e.setText(2, 1, "z"));
        QVERIFY(!e.post(s));
        QCOMPARE(cli("SELECT UNIX_TIMESTAMP(ts), v FROM tsf ORDER BY 1"),
                 QStringList({before[0], before[1], QString("1792908000%1	z").arg(before[2].section('\t', 0, 0).mid(10))}));
        QVERIFY(!e.remove(s, 2));
        QCOMPARE(timestampRows("tsf").mid(0, 2), before.mid(0, 2));
        exec("SET time_zone=DEFAULT");
    }

    void timeZoneChangeRefusesWrites_data()
    {
        timestampTables("tsz");
        QTest::newRow("not in the key") << "CREATE TABLE tsz (id INT PRIMARY KEY, ts TIMESTAMP NULL, v VARCHAR(10))";
    }
    // The session's time zone changes after the rows were read: their texts now mean other
    // instants (the first row's text names the second row in +09:00). No write is sent.
    void timeZoneChangeRefusesWrites()
    {
        QFETCH(QString, create);
        QVERIFY(test::enableGeneralLog(server));
        exec("DROP TABLE IF EXISTS tsz");
        exec(create);
        const bool id = create.contains("id INT");
        exec("SET time_zone='+00:00'");
        exec(id ? "INSERT INTO tsz VALUES (1, '2026-01-01 00:00:00', 'first'), (2, '2025-12-31 15:00:00', 'second')"
                : "INSERT INTO tsz VALUES ('2026-01-01 00:00:00', 'first'), ('2025-12-31 15:00:00', 'second')");
        const QString select = id ? "SELECT id, ts, v FROM tsz ORDER BY id" : "SELECT ts, v FROM tsz ORDER BY v";
        const QString rowsSelect = id ? "SELECT id, UNIX_TIMESTAMP(ts), v FROM tsz ORDER BY 1" : "SELECT UNIX_TIMESTAMP(ts), v FROM tsz ORDER BY 1";
        const QStringList before = cli(rowsSelect) + cli("CHECKSUM TABLE tsz");
        auto rs = open(select);
        EditableResult e(rs);
        QVERIFY(e.prepare(s));
        QVERIFY(e.isEditable());
        // Column 1: the value, or with an id the time itself (typed text would be read in the new zone).
        const int v = 1;
        const QString typed = id ? "2026-06-01 00:00:00" : "changed";
        exec("SET time_zone='+09:00'");
        const QString mark = test::generalLogMark(server);
        QVERIFY(e.setText(0, v, typed));
        EditError err = e.post(s);
        QCOMPARE(err.kind, EditError::ZoneChanged);
        QCOMPARE(err.zoneRead, "+00:00");
        QCOMPARE(err.zoneNow, "+09:00");
        QCOMPARE(e.state(), EditableResult::State::Edit);
        e.cancel();
        QCOMPARE(e.remove(s, 0).kind, EditError::ZoneChanged);
        const int rec = e.append();
        QVERIFY(e.setText(rec, id ? 0 : 1, "3"));
        QCOMPARE(e.post(s).kind, EditError::ZoneChanged);
        e.cancel();
        QCOMPARE(writesSince(mark), QStringList());
        QCOMPARE(cli(rowsSelect) + cli("CHECKSUM TABLE tsz"), before);
        // Back in the zone the rows were read in, the row shown is the row written.
        exec("SET time_zone='+00:00'");
        QVERIFY(e.setText(0, v, typed));
        QVERIFY(!e.post(s));
        QCOMPARE(cli(rowsSelect), id ? QStringList({"1\t1780272000\tfirst", "2\t1767193200\tsecond"})
                                     : QStringList({"1767193200\tsecond", "1767225600\tchanged"}));
        exec("SET time_zone=DEFAULT");
    }

    // The same column twice: both copies show what the server stored; either one edits it.
    void sameColumnTwice()
    {
        exec("DROP TABLE IF EXISTS dc");
        exec("CREATE TABLE dc (id INT NOT NULL PRIMARY KEY, v VARCHAR(5))");
        exec("INSERT INTO dc VALUES (1,'a'),(2,'b')");
        auto rs = open("SELECT id, id, v FROM dc ORDER BY id");
        EditableResult e(rs);
        QVERIFY(e.prepare(s));
        QVERIFY(e.setText(0, 0, "10"));
        QCOMPARE(e.text(0, 1), "10");
        QVERIFY(!e.post(s));
        QCOMPARE(e.text(0, 0), "10");
        QCOMPARE(e.text(0, 1), "10");
        QVERIFY(e.setText(0, 1, "11"));
        QCOMPARE(e.text(0, 0), "11");
        QVERIFY(!e.post(s));
        QCOMPARE(e.text(0, 1), "11");
        QCOMPARE(cli("SELECT id, v FROM dc ORDER BY id"), QStringList({"2\tb", "11\ta"}));
    }

    // A stale new row: the values the server chose are not known, not NULL.
    void staleRowsDoNotShowNull()
    {
        exec("DROP TABLE IF EXISTS sn");
        exec("CREATE TABLE sn (a INT, c INT DEFAULT 42)");
        exec("INSERT INTO sn VALUES (1, 1)");
        auto rs = open("SELECT * FROM sn");
        EditableResult e(rs);
        QVERIFY(e.prepare(s));
        const int rec = e.append();
        QVERIFY(e.setText(rec, 0, "1"));
        const EditError err = e.post(s);
        QVERIFY(!err);
        QVERIFY(e.isStale(rec));
        QVERIFY(!e.isUnknown(rec, 0));
        QVERIFY(e.isUnknown(rec, 1));
        QVERIFY(!e.isNull(rec, 1));
        QCOMPARE(cli("SELECT a, c FROM sn ORDER BY c"), QStringList({"1\t1", "1\t42"}));

        // A stale updated row: what the server recomputed (a generated column, ON UPDATE
        // CURRENT_TIMESTAMP, what the trigger sets) is not known; the rest is.
        exec("DROP TABLE IF EXISTS su");
        exec("CREATE TABLE su (id INT PRIMARY KEY, a INT, g INT AS (a * 2), "
             "t TIMESTAMP NOT NULL DEFAULT '2020-01-01 00:00:00' ON UPDATE CURRENT_TIMESTAMP, n INT)");
        exec("CREATE TRIGGER su_move BEFORE UPDATE ON su FOR EACH ROW SET NEW.id = NEW.id + 100");
        exec("INSERT INTO su (id, a, n) VALUES (1, 1, 7)");
        auto us = open("SELECT * FROM su");
        EditableResult u(us);
        QVERIFY(u.prepare(s));
        QVERIFY(u.setText(0, 1, "5"));
        const EditError uerr = u.post(s);
        QVERIFY(!uerr);
        QVERIFY(u.isStale(0));
        const QList<bool> unknown{u.isUnknown(0, 0), u.isUnknown(0, 1), u.isUnknown(0, 2), u.isUnknown(0, 3), u.isUnknown(0, 4)};
        QCOMPARE(unknown, QList<bool>({true, false, true, true, false}));
        QCOMPARE(u.text(0, 4), "7");
        QCOMPARE(cli("SELECT id, a, g, t > '2020-01-01', n FROM su"), QStringList{"101\t5\t10\t1\t7"});
    }

    void insertTakesTheNewId()
    {
        exec("DROP TABLE IF EXISTS ins");
        exec("CREATE TABLE ins (id INT AUTO_INCREMENT PRIMARY KEY, v VARCHAR(5) DEFAULT 'dflt', w INT)");
        exec("INSERT INTO ins (id, v) VALUES (41, 'old')");
        auto rs = open("SELECT * FROM ins");
        EditableResult e(rs);
        QVERIFY(e.prepare(s));
        const int rec = e.append();
        QCOMPARE(rec, 1);
        QCOMPARE(e.recordCount(), 2);
        QVERIFY(e.setText(rec, 2, "5"));
        QVERIFY(e.insertStatement(s).endsWith("(`w`) VALUES ('5')"));
        QVERIFY(!e.post(s));
        QCOMPARE(e.text(rec, 0), "42");
        QCOMPARE(e.text(rec, 1), "dflt");  // read again: the default
        QCOMPARE(cli("SELECT id, v, w FROM ins ORDER BY id"), QStringList({"41\told\tNULL", "42\tdflt\t5"}));
        // A cancelled insert disappears.
        QCOMPARE(e.append(), 2);
        e.cancel();
        QCOMPARE(e.recordCount(), 2);
    }
};

QTEST_GUILESS_MAIN(TestEditableResult)
#include "tst_editableresult.moc"
