// The pure rules behind writing edits back: which statements give rows of one table, which
// number text may stand bare in a statement, the exact order of integer and DECIMAL text, the
// splice of a memo edit into its value, and the digits of byte and BIT columns.

#include "sql/EditableResult.h"
#include "sql/NumberOrder.h"
#include "sql/TextSplice.h"
#include "support/ResultSetBuilder.h"

#include <QtTest>

using namespace halvora;

// Feeds small texts and byte values to free functions and compares the results with fixed
// expectations, needing no database and no window. Most checks come in pairs: a slot ending in
// _data fills a table, and QtTest runs the slot of the same name once per row, where QFETCH reads
// the columns by name and type. The slots share no state, so they can run in any order. Where a
// function has an inverse or a mirrored call, the slot checks that too, so a new row tests both
// directions.
class TestEditRules : public QObject {
    Q_OBJECT

private slots:
    void statementShape_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("rowsOfOneTable");
        QTest::addColumn<bool>("join");
        QTest::newRow("plain") << "SELECT name FROM cust WHERE id = 5" << true << false;
        QTest::newRow("group by") << "SELECT name, COUNT(*) FROM cust GROUP BY name" << false << false;
        QTest::newRow("having") << "select name from cust having name > 'a'" << false << false;
        // An aggregate with no GROUP BY folds the whole table into a single row, so no result row
        // stands for a table row. With OVER, as in the next row, the aggregate keeps one result
        // row per table row and the answer flips to true.
        QTest::newRow("aggregate without group") << "SELECT a, b, c, COUNT(*) FROM nokey" << false << false;
        QTest::newRow("window function") << "SELECT id, SUM(id) OVER (ORDER BY id) FROM cust" << true << false;
        QTest::newRow("distinct") << "SELECT DISTINCT name FROM cust" << false << false;
        // DISTINCT, COUNT and GROUP BY all occur here, but inside parentheses that only filter.
        // Just the outermost SELECT decides where the rows come from.
        QTest::newRow("count distinct in a subquery")
            << "SELECT id FROM cust WHERE id IN (SELECT COUNT(DISTINCT id) FROM cust GROUP BY name)" << true << false;
        QTest::newRow("union") << "SELECT id FROM cust WHERE id = 3 UNION SELECT id FROM cust WHERE id = 5" << false << false;
        // Both SELECTs are in parentheses and only UNION ALL stands outside them, so a reader that
        // skips bracketed text must still notice that word.
        QTest::newRow("parenthesised union") << "(SELECT id FROM cust) UNION ALL (SELECT id FROM cust)" << false << false;
        QTest::newRow("derived") << "SELECT d.name FROM (SELECT * FROM cust) d" << false << false;
        QTest::newRow("derived in a join") << "SELECT c.id FROM cust c JOIN (SELECT 1 AS x) d ON 1" << false << true;
        QTest::newRow("cte") << "WITH d AS (SELECT * FROM cust) SELECT * FROM d" << false << false;
        // A join leaves rowsOfOneTable true and is reported through its own flag. Code that needs
        // a single source table has to look at both answers.
        QTest::newRow("join") << "SELECT c.* FROM cust c JOIN uniq u ON u.name = c.name" << true << true;
        QTest::newRow("comma join") << "SELECT c.* FROM cust c, uniq u WHERE 1" << true << true;
        // Commas in the select list, the IN list and ORDER BY do not make a join; the comma
        // between two tables in FROM, as in the row above, does.
        QTest::newRow("comma in the select list") << "SELECT id, name FROM cust WHERE id IN (1, 2) ORDER BY id, name"
                                                  << true << false;
        QTest::newRow("keyword in a string") << "SELECT name FROM cust WHERE name = 'GROUP BY UNION'" << true << false;
        QTest::newRow("keyword in a comment") << "SELECT name /* DISTINCT */ FROM cust -- UNION\n" << true << false;
        QTest::newRow("quoted name") << "SELECT `union` FROM `group`" << true << false;
    }
    void statementShape()
    {
        QFETCH(QString, sql);
        QFETCH(bool, rowsOfOneTable);
        QFETCH(bool, join);
        const StatementShape shape = readStatementShape(sql);
        QCOMPARE(shape.rowsOfOneTable(), rowsOfOneTable);
        QCOMPARE(shape.join, join);
    }

    void plainNumbers_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("plain");
        for (const char *ok : {"1", "-1", "+0", "0.5", ".5", "5.", "1e300", "-1.5E-3", "9007199254740993",
                               "-99999999999999999999999999999999999.999999999999999999999999999999"})
            QTest::newRow(ok) << QByteArray(ok) << true;
        // Refused texts either lack digits where a number needs them ("1e+", ".", "-") or hold
        // something SQL would read as more than one plain number, such as an operator or the start
        // of a comment. Hex and a leading space are refused as well. The empty text gets the row
        // name "empty", since its own text would leave the row without a name.
        for (const char *bad : {"", "1--", "1 OR 1=1", "0x41", "--1", "1e", "1e+", ".", "-", "1.2.3", "1-1", "1/*", "1#",
                                "'1'", " 1"})
            QTest::newRow(bad[0] ? bad : "empty") << QByteArray(bad) << false;
    }
    void plainNumbers()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, plain);
        QCOMPARE(isPlainNumber(text), plain);
    }

    void decimalOrder_data()
    {
        QTest::addColumn<QByteArray>("a");
        QTest::addColumn<QByteArray>("b");
        QTest::addColumn<int>("order");
        // 9007199254740993 is 2^53 + 1, which a double rounds to 9007199254740992. Comparing
        // through doubles would call the two equal, so the digits themselves must be compared.
        QTest::newRow("beyond a double") << QByteArray("9007199254740993") << QByteArray("9007199254740992") << 1;
        QTest::newRow("negative beyond a double") << QByteArray("-9007199254740993") << QByteArray("-9007199254740992") << -1;
        QTest::newRow("long fraction") << QByteArray("0.10000000000000000001") << QByteArray("0.1") << 1;
        QTest::newRow("trailing zeros") << QByteArray("0.10000") << QByteArray("0.1") << 0;
        QTest::newRow("leading zeros") << QByteArray("007") << QByteArray("7") << 0;
        // A minus sign before nothing but zeros carries no weight: the sign may decide the order
        // only once a nonzero digit is found.
        QTest::newRow("minus zero") << QByteArray("-0.000") << QByteArray("0") << 0;
        QTest::newRow("sign") << QByteArray("-1") << QByteArray("0.5") << -1;
        // Plain text order would put "10" before "9.99" because '1' sorts before '9'. The number
        // of integer digits has to count before their values do.
        QTest::newRow("length") << QByteArray("10") << QByteArray("9.99") << 1;
        QTest::newRow("bigint unsigned max") << QByteArray("18446744073709551615") << QByteArray("18446744073709551614") << 1;
        QTest::newRow("decimal extremes")
            << QByteArray("-99999999999999999999999999999999999.999999999999999999999999999999")
            << QByteArray("99999999999999999999999999999999999.999999999999999999999999999999") << -1;
    }
    void decimalOrder()
    {
        QFETCH(QByteArray, a);
        QFETCH(QByteArray, b);
        QFETCH(int, order);
        // Only the sign of the comparison is tested, so compareDecimalText may return any negative
        // or positive int. The swapped call below must give the opposite sign, which a sort relies
        // on.
        const auto sign = [](int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); };
        QCOMPARE(sign(compareDecimalText(a, b)), order);
        QCOMPARE(sign(compareDecimalText(b, a)), -order);
    }

    // The memo's text before and after an edit; the value keeps every character outside it.
    void memoSplice_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("after");  // the memo's text after the edit
        QTest::addColumn<QString>("expected");
        // Holds a no-break space, a CR LF and a lone CR: 8 characters in the value but 7 in the
        // memo, where each line break is one LF. Positions after the first break therefore differ
        // between the two texts, and a splice must map them.
        const QString mixed = QStringLiteral("a\u00A0b\r\nc\rd");
        QTest::newRow("typed at the end") << mixed << QStringLiteral("a\u00A0b\nc\ndY") << mixed + QLatin1Char('Y');
        QTest::newRow("typed at the start") << mixed << QStringLiteral("Xa\u00A0b\nc\nd") << QLatin1Char('X') + mixed;
        QTest::newRow("typed inside") << mixed << QStringLiteral("a\u00A0b\nc!\nd") << QStringLiteral("a\u00A0b\r\nc!\rd");
        QTest::newRow("a new line is LF") << mixed << QStringLiteral("a\u00A0b\nc\nd\nx") << mixed + QStringLiteral("\nx");
        // One LF deleted in the memo takes both CR and LF out of the value, while the lone CR
        // further on stays as it was.
        QTest::newRow("a CR LF removed") << mixed << QStringLiteral("a\u00A0bc\nd") << QStringLiteral("a\u00A0bc\rd");
        QTest::newRow("all replaced") << mixed << QStringLiteral("new") << QStringLiteral("new");
        QTest::newRow("emptied") << mixed << QString() << QString();
        QTest::newRow("from empty") << QString() << QStringLiteral("t") << QStringLiteral("t");
        // Matching "aa\naa" with "aa\naaa" gives 5 equal characters from the front and 2 from the
        // back, more than the 5 the old text has. The two runs must not overlap, or letters would
        // be counted twice.
        QTest::newRow("repeated letters") << QStringLiteral("aa\r\naa") << QStringLiteral("aa\naaa")
                                          << QStringLiteral("aa\r\naaa");
    }
    void memoSplice()
    {
        QFETCH(QString, value);
        QFETCH(QString, after);
        QFETCH(QString, expected);
        QCOMPARE(memoText(QStringLiteral("a\r\nb\rc\u2029d")), QStringLiteral("a\nb\nc\nd"));
        // The second argument is the memo's text before the edit, and it must come from this same
        // value, because the difference between it and the new text is what gets carried over.
        QCOMPARE(spliceMemoEdit(value, memoText(value), after), expected);
        // Nothing typed: the value as it was.
        QCOMPARE(spliceMemoEdit(value, memoText(value), memoText(value)), value);
    }

    // The first part of a value too long for a memo: a character the cut splits is left out,
    // bytes that are not UTF-8 show one character a byte.
    void memoHeads_data()
    {
        QTest::addColumn<QByteArray>("tail");  // after kMemoHeadBytes - 2 letters
        QTest::addColumn<QString>("shownTail");
        // The letters before the tail leave room for exactly two bytes in the head. Here they are
        // one whole character; in the next row they are two of three bytes, so nothing is shown.
        QTest::newRow("two-byte character whole") << QByteArray("\xc3\xa1zz") << QString::fromUtf8("\xc3\xa1");
        QTest::newRow("three-byte character cut") << QByteArray("\xed\x95\x9c") << QString();
        QTest::newRow("four-byte character cut") << QByteArray("a\xf0\x9f\x98\x80") << QStringLiteral("a");
        QTest::newRow("not UTF-8") << QByteArray("\xff\xfezz") << QString::fromLatin1("\xff\xfe");
    }
    void memoHeads()
    {
        QFETCH(QByteArray, tail);
        QFETCH(QString, shownTail);
        // The closing run of kMemoEditBytes letters makes the value too long for a memo whatever
        // the tail. Tails have at least three bytes, so none of these letters reaches the head.
        const QByteArray value = QByteArray(kMemoHeadBytes - 2, 'x') + tail + QByteArray(kMemoEditBytes, 'y');
        QVERIFY(!fitsMemo(value));
        QCOMPARE(memoHead(value), QString(kMemoHeadBytes - 2, QLatin1Char('x')) + shownTail);
    }

    void digits_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("bit");
        QTest::addColumn<int>("width");
        QTest::addColumn<QByteArray>("bytes");  // hex; "-" refused
        QTest::newRow("hex") << "00FF0a0D" << false << 0 << QByteArray("00ff0a0d");
        QTest::newRow("0x prefix") << "0x4142" << false << 0 << QByteArray("4142");
        QTest::newRow("empty is empty, not NULL") << "" << false << 0 << QByteArray("");
        QTest::newRow("odd digits") << "ABC" << false << 0 << QByteArray("-");
        QTest::newRow("not hex") << "zz" << false << 0 << QByteArray("-");
        // BIT takes the decimal number the grid shows.
        QTest::newRow("bit") << "513" << true << 10 << QByteArray("0201");
        // Read as binary or hex, "10" would give 2 or 16. It is decimal ten, 0x0a, padded to the
        // two bytes that 10 bits occupy.
        QTest::newRow("bit ten is ten") << "10" << true << 10 << QByteArray("000a");
        QTest::newRow("bit widest") << "1023" << true << 10 << QByteArray("03ff");
        QTest::newRow("bit too wide") << "1024" << true << 10 << QByteArray("-");
        QTest::newRow("bit one") << "1" << true << 1 << QByteArray("01");
        QTest::newRow("bit one too wide") << "2" << true << 1 << QByteArray("-");
        QTest::newRow("bit 64") << "18446744073709551615" << true << 64 << QByteArray("ffffffffffffffff");
        // This is 2^64, one more than 64 bits hold. It must be refused, not wrapped round to 0.
        QTest::newRow("bit beyond 64") << "18446744073709551616" << true << 64 << QByteArray("-");
        QTest::newRow("bit not a number") << "1a" << true << 10 << QByteArray("-");
        QTest::newRow("bit negative") << "-1" << true << 10 << QByteArray("-");
        QTest::newRow("bit binary notation") << "b'101'" << true << 10 << QByteArray("-");
    }
    void digits()
    {
        QFETCH(QString, text);
        QFETCH(bool, bit);
        QFETCH(int, width);
        QFETCH(QByteArray, bytes);
        const std::optional<QByteArray> got = bytesFromDigits(text, bit, width);
        // "-" can never be the output of toHex(), so it is free to mark a refusal. An empty
        // expectation is different: it demands a result that holds zero bytes.
        if (bytes == "-") {
            QVERIFY(!got);
            return;
        }
        // Must come before the dereferences below, which are undefined on an empty optional;
        // QVERIFY leaves the slot when it fails.
        QVERIFY(got);
        QCOMPARE(got->toHex(), bytes);
        // And back: the same bytes again.
        QCOMPARE(bytesFromDigits(digitsOfBytes(*got, bit, width), bit, width), got);
    }

    void everyByteRoundTrips()
    {
        QByteArray all(256, Qt::Uninitialized);
        for (int i = 0; i < 256; ++i)
            all[i] = char(i);
        QCOMPARE(bytesFromDigits(digitsOfBytes(all, false, 0), false, 0), std::optional<QByteArray>(all));
        // The first byte is the most significant: 2 * 256 + 1 = 513. The opposite byte order would
        // give 258.
        QCOMPARE(digitsOfBytes(QByteArray::fromHex("0201"), true, 10), QStringLiteral("513"));
    }

    // The columns BEFORE triggers can change: NEW.column however it is written, in the code
    // the server runs; a body that cannot be read so changes them all.
    void triggerChanges_data()
    {
        QTest::addColumn<QString>("timing");
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("insertColumns");  // "*": all
        QTest::addColumn<QString>("updateColumns");
        QTest::newRow("set") << "BEFORE" << "INSERT" << "SET NEW.name = UPPER(NEW.name)" << "" << "name" << "";
        QTest::newRow("key moved") << "BEFORE" << "UPDATE"
                                   << "IF NEW.id <> OLD.id THEN SET NEW.id = NEW.id + 100; END IF" << "" << "" << "id";
        // The doubled backtick stands for one, names come back in lower case, and blanks or a
        // comment may surround the dot. Columns are listed in the order they appear in the body.
        QTest::newRow("quoted, spaced, any case")
            << "BEFORE" << "UPDATE" << "BEGIN SET new . `Odd``Name` = 1; SET NEW.\n/* c */b = 2; END" << "" << ""
            << "odd`name,b";
        QTest::newRow("ANSI quotes") << "BEFORE" << "INSERT" << "SET NEW.\"k\" = 1" << "ANSI_QUOTES" << "k" << "";
        QTest::newRow("inside an executable comment")
            << "BEFORE" << "INSERT" << "BEGIN /*!50000 SET NEW.v = 1 */; END" << "" << "v" << "";
        QTest::newRow("in a string or comment: not code")
            << "BEFORE" << "INSERT" << "SET @x = 'NEW.a' -- NEW.b\n" << "" << "" << "";
        // Passing NEW.id to a procedure counts as a change, because an OUT or INOUT parameter can
        // write to it.
        QTest::newRow("a call with it") << "BEFORE" << "UPDATE" << "CALL p(NEW.id)" << "" << "" << "id";
        QTest::newRow("after: cannot change the row") << "AFTER" << "INSERT" << "SET @x = NEW.id" << "" << "" << "";
        QTest::newRow("not a name after the dot") << "BEFORE" << "INSERT" << "SET NEW.'a' = 1" << "" << "*" << "";
    }
    void triggerChanges()
    {
        QFETCH(QString, timing);
        QFETCH(QString, event);
        QFETCH(QString, body);
        QFETCH(QString, mode);
        QFETCH(QString, insertColumns);
        QFETCH(QString, updateColumns);
        const ResultSet rows = ResultSetBuilder({"ACTION_TIMING", "EVENT_MANIPULATION", "ACTION_STATEMENT", "SQL_MODE"})
                                   .row({timing, event, body, mode})
                                   .take();
        // Flattens a result into one string, so "every column" shows as "*" and "no column" as an
        // empty string. Each trigger is then read for both events, and the event it does not
        // belong to must give the empty one.
        const auto spell = [](const TriggerChanges &c) {
            return c.any ? QStringLiteral("*") : c.columns.join(QLatin1Char(','));
        };
        QCOMPARE(spell(readTriggerChanges(rows, QLatin1StringView("INSERT"))), insertColumns);
        QCOMPARE(spell(readTriggerChanges(rows, QLatin1StringView("UPDATE"))), updateColumns);
        const TriggerChanges none = readTriggerChanges(ResultSetBuilder({"ACTION_TIMING"}).take(), QLatin1StringView("UPDATE"));
        QVERIFY(!none.any && none.columns.isEmpty());
    }
};

// Runs the slots without creating an application object, so the functions tested here must not
// depend on one.
QTEST_APPLESS_MAIN(TestEditRules)
#include "tst_editrules.moc"
