// The table designer's and the field dialog's rules without a server: the CREATE TABLE text
// with its padding, the reading of catalog column rows (types taken apart, literal lists,
// defaults, what a column change must carry), column and index statements, positions, and
// the moves between the two index column lists. Also the table commands' statements and the
// status list read by column name.

#include "browser/TableCommandRules.h"
#include "browser/TableDesignRules.h"
#include "platform/mysql/ResultSet.h"
#include "platform/mysql/Session.h"
#include "support/ResultSetBuilder.h"

#include <QTest>

using namespace halvora;

// Builds column, index and result-set values in memory, hands them to free functions and compares
// the SQL text or parsed fields that come back, down to the last space. Most tests are a pair: the
// _data slot fills a table, and Qt Test runs the slot of the same name once per row, fetching the
// cells by column name. The fixture has no data members, so no slot depends on another having run.
// The two metatype declarations let column definitions and index columns travel through those
// tables as QVariant values.
Q_DECLARE_METATYPE(halvora::ColumnDef)
Q_DECLARE_METATYPE(halvora::IndexColumn)

namespace {

// The session's quoting without a connection: backslash escapes.
QString qs(const QString &v)
{
    // Built on the first call and kept for the whole run. No test opens it, so the quoting seen
    // here is that of an unconnected session: it's comes back as 'it\'s', which the expected
    // strings below rely on.
    static Session offline;
    return offline.quoteString(v);
}

// Sets just the four text fields. Flags, values, default and the rest stay as ColumnDef
// initialises them, and each test switches on what it needs afterwards.
ColumnDef column(const QString &name, const QString &type, const QString &size = {}, const QString &precision = {})
{
    ColumnDef c;
    c.name = name;
    c.type = type;
    c.size = size;
    c.precision = precision;
    return c;
}

using Rows = QList<QList<std::optional<QString>>>;

// Order matters here: the rows handed to readOne are positional, so the nth value of a row lands
// under the nth name. A name added or moved here means changing every row in columnRows_data and
// editedDefaults as well. The COLUMN_CHECK field that tableColumnsSql also asks for is absent, so
// these rows are read without it.
const QStringList kColumnRowNames{"COLUMN_NAME", "COLUMN_TYPE",   "IS_NULLABLE",    "COLUMN_KEY",           "COLUMN_DEFAULT",
                                  "EXTRA",       "COLLATION_NAME", "COLUMN_COMMENT", "GENERATION_EXPRESSION"};

// Runs one catalog row through the same reader a full column list would take. An optional without
// a value stands for SQL NULL, which is not the same as the text "NULL".
ColumnDef readOne(const QList<std::optional<QString>> &row)
{
    ResultSet rs = ResultSetBuilder(kColumnRowNames).row(row).take();
    const QList<ColumnDef> cols = readColumnDefs(rs);
    // value(0) gives a default-constructed definition if the reader returned no column, so a
    // broken reader shows up as a failed comparison instead of an out-of-range access.
    return cols.value(0);
}

} // namespace

class TestTableDesign : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The expected lines pin the padding. The quoted name fills 19 characters (4 for the quoted id
    // plus 15 blanks, 3 for the quoted x plus 16), and the type fills 15 after a separating blank
    // (INT(11) is 7 plus 8 blanks, DOUBLE is 6 plus 9).
    void columnLines_data()
    {
        QTest::addColumn<ColumnDef>("col");
        QTest::addColumn<QString>("line");
        ColumnDef id = column("id", "INT", "11");
        id.primaryKey = id.autoIncrement = id.isUnsigned = true;
        // The attributes come in a fixed order whatever order the flags were set in: UNSIGNED, NOT
        // NULL, AUTO_INCREMENT. The key itself is not part of this line; columnLines looks for it
        // in a clause of its own.
        QTest::newRow("key column") << id
                                    << "\t`id`" + QString(15, ' ') + " INT(11)" + QString(8, ' ') + " UNSIGNED  " +
                                           " NOT NULL  " + " AUTO_INCREMENT";
        // With no type the 15-character type field is left out altogether: one separating blank
        // remains before the NULL part.
        QTest::newRow("name only") << column("x", "") << "\t`x`" + QString(16, ' ') + " " + " NULL" + QString(6, ' ');
        // The finished type is 23 characters, longer than its field, so it gets no padding and
        // must not be cut. The comma in x,y stays within one literal, and the quote in it's is
        // escaped in the value list and in the default alike.
        ColumnDef e = column("e", "ENUM");
        e.values = {"a", "it's", "x,y"};
        e.defaultValue = "it's";
        QTest::newRow("enum values and default stay whole")
            << e << "\t`e`" + QString(16, ' ') + " ENUM('a','it\\'s','x,y') NULL      " + " DEFAULT 'it\\'s'";
        ColumnDef pk = column("k", "CHAR", "3");
        pk.primaryKey = true;  // Not Null unchecked: still declared NOT NULL
        QTest::newRow("primary key without Not Null")
            << pk << "\t`k`" + QString(16, ' ') + " CHAR(3)" + QString(8, ' ') + " NOT NULL  ";
        ColumnDef d = column("d", "DOUBLE");  // no size: no empty parentheses
        QTest::newRow("double without size") << d << "\t`d`" + QString(16, ' ') + " DOUBLE" + QString(9, ' ') + " NULL      ";
        // ZEROFILL is expected ahead of BINARY, and both ahead of the NULL part. CHAR takes the
        // two flags as given: the text builder does not judge whether they suit the type.
        ColumnDef b = column("b", "CHAR", "2");
        b.binary = b.zeroFill = true;
        QTest::newRow("zerofill and binary")
            << b << "\t`b`" + QString(16, ' ') + " CHAR(2)" + QString(8, ' ') + " ZEROFILL  " + " BINARY " + " NULL      ";
    }

    void columnLines()
    {
        QFETCH(ColumnDef, col);
        QFETCH(QString, line);
        // One column and no table options, so the text has a fixed shape and the column line can
        // be found by its index.
        const QString text = createTableText("t", "db", "me", "T", {col}, {}, "`", qs);
        // Splitting on line feeds works because no name, value or default in the data holds one.
        const QStringList lines = text.split('\n');
        // Header (4 lines), an empty line, CREATE TABLE, the column, a key clause for a key
        // column, ")". The last line before ")" has lost its comma.
        QCOMPARE(lines.size(), col.primaryKey ? 9 : 8);
        // A copy, because the comma is cut off below. It hides the helper function of the same
        // name for the rest of this slot.
        QString column = lines.at(6);
        if (col.primaryKey) {
            // A key clause follows the column, so the column line is not the last entry and must
            // carry a comma. Removing it lets one expected text serve columns with and without a
            // key.
            QVERIFY(column.endsWith(','));
            column.chop(1);
            QCOMPARE(lines.at(7), QStringLiteral("\tPRIMARY KEY ( `%1` )").arg(col.name));
        }
        QCOMPARE(column, line);
        QCOMPARE(lines.last(), QStringLiteral(")"));
    }

    void wholeStatement()
    {
        // Two key columns and two unique columns check that each kind is gathered into a single
        // clause, in column order, instead of one clause per column.
        ColumnDef a = column("a", "INT", "11");
        a.primaryKey = true;
        ColumnDef b = column("b", "INT");
        b.primaryKey = true;
        ColumnDef mail = column("email", "VARCHAR", "80");
        mail.unique = true;
        ColumnDef order = column("order", "INT");
        order.unique = true;
        TableOptions opt;
        // Options that are not set leave no trace in the closing line, while one set to an empty
        // text is still written, as MAX_ROWS= shows.
        opt.engine = "INNODB";
        opt.maxRows = "";  // written as it is: the server reports it
        opt.checksum = true;
        const QString text =
            createTableText("x.y`z", "shop", "me", "Halvora", {a, column("", "INT", "5"), b, mail, order}, opt, "`", qs);
        // The owner in the header is x, the part of the typed name before its dot, and not the
        // user name "me" passed in. The program name follows after the owner is padded to 25
        // characters.
        const QStringList lines = text.split('\n');
        QCOMPARE(lines.at(0), "/" + QString(79, '*'));
        QCOMPARE(lines.at(1), QStringLiteral(" TABLE NAME   : x.y`z"));
        QCOMPARE(lines.at(2), QStringLiteral(" OWNER        : x") + QString(24, ' ') + "CREATE BY Halvora");
        QCOMPARE(lines.at(3), QString(79, '*') + "/");
        // The backquote inside the name is doubled to keep the identifier in one piece; in the
        // header comment above, the same name appears as typed.
        QCOMPARE(lines.at(4), QString());
        // The typed dot stays inside one name, in the database the designer was opened on.
        QCOMPARE(lines.at(5), QStringLiteral("CREATE TABLE `shop`.`x.y``z` ("));
        // 13 is 4 header lines, 1 empty line, the CREATE line, 4 named columns, 2 key clauses and
        // the closing line. Had the unnamed row been written, there would be 14 and the indexes
        // below would shift.
        QCOMPARE(lines.size(), 13);  // the unnamed row adds nothing
        QCOMPARE(lines.at(10), QStringLiteral("\tPRIMARY KEY ( `a`,`b` ),"));
        // The unique key takes its name from the first unique column, email. As the last entry
        // before the parenthesis it has no comma, unlike the primary key line above it.
        QCOMPARE(lines.at(11), QStringLiteral("\tUNIQUE KEY `email` ( `email`,`order` )"));
        QCOMPARE(lines.at(12), QStringLiteral(") ENGINE=INNODB MAX_ROWS= CHECKSUM=1"));
    }

    void columnTypes_data()
    {
        QTest::addColumn<QString>("serverType");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("precision");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("flags");  // u z b
        QTest::newRow("int zerofill") << "int(8) unsigned zerofill" << "INT" << "8" << "" << QStringList{} << "uz";
        // Without parentheses there is nothing to mark the end of the type name, so it ends at the
        // first blank and the rest is read as attributes.
        QTest::newRow("float unsigned: the first word") << "float unsigned" << "FLOAT" << "" << "" << QStringList{} << "u";
        QTest::newRow("decimal") << "decimal(10,2) unsigned" << "DECIMAL" << "10" << "2" << QStringList{} << "u";
        // The letters "binary" occur inside the type name, so the flag has to be matched as a word
        // after the type, not as a substring.
        QTest::newRow("varbinary is no binary flag") << "varbinary(20)" << "VARBINARY" << "20" << "" << QStringList{} << "";
        QTest::newRow("char binary") << "char(4) binary" << "CHAR" << "4" << "" << QStringList{} << "b";
        QTest::newRow("datetime keeps its digits") << "datetime(6)" << "DATETIME" << "6" << "" << QStringList{} << "";
        // Two levels of escaping are at work. The C++ literal's four backslashes are two in the
        // server's text, and those decode to one in the value; the doubled quote decodes to one
        // quote.
        QTest::newRow("enum values with quote, comma, backslash")
            << "enum('a','it''s','x,y','a\\\\b')" << "ENUM" << "" << "" << QStringList{"a", "it's", "x,y", "a\\b"} << "";
        // The second value contains a closing parenthesis. Ending the list at the first
        // parenthesis would cut the value short and then take zerofill for an attribute.
        QTest::newRow("words inside a value are no flags")
            << "enum('unsigned','b) zerofill')" << "ENUM" << "" << "" << QStringList{"unsigned", "b) zerofill"} << "";
        QTest::newRow("set") << "set('p','q')" << "SET" << "" << "" << QStringList{"p", "q"} << "";
    }

    void columnTypes()
    {
        QFETCH(QString, serverType);
        QFETCH(QString, type);
        QFETCH(QString, size);
        QFETCH(QString, precision);
        QFETCH(QStringList, values);
        QFETCH(QString, flags);
        const ParsedType p = parseColumnType(serverType);
        QCOMPARE(p.type, type);
        QCOMPARE(p.size, size);
        QCOMPARE(p.precision, precision);
        QCOMPARE(p.values, values);
        // A letter missing from the flags text demands false, so each row also checks that no
        // attribute is set by mistake.
        QCOMPARE(p.isUnsigned, flags.contains('u'));
        QCOMPARE(p.zeroFill, flags.contains('z'));
        QCOMPARE(p.binary, flags.contains('b'));
    }

    void literalLists_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QStringList>("values");
        // An empty text is a valid list of no values. That differs from a refused text, for which
        // the parser returns no list at all.
        QTest::newRow("empty") << "" << true << QStringList{};
        QTest::newRow("blanks around") << " 'a' , 'b' " << true << QStringList{"a", "b"};
        QTest::newRow("escapes") << "'\\'','\\n'" << true << QStringList{"'", "\n"};
        // One bad entry refuses the whole text: the well-formed 'a' before it is not handed back
        // as a partial result.
        QTest::newRow("unclosed") << "'a','b" << false << QStringList{};
        QTest::newRow("bare word") << "'a',b" << false << QStringList{};
    }

    void literalLists()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(QStringList, values);
        const auto parsed = parseLiteralList(text);
        QCOMPARE(parsed.has_value(), valid);
        // The list may be dereferenced here because the comparison above leaves the slot when
        // validity differs from what the row expects.
        if (valid)
            QCOMPARE(*parsed, values);
    }

    // The catalog rows of the fixture's kinds of column, and the CHANGE that writes each back
    // as it was.
    void columnRows_data()
    {
        QTest::addColumn<QList<std::optional<QString>>>("row");
        QTest::addColumn<QString>("cell");        // the Default cell
        QTest::addColumn<bool>("notNull");
        QTest::addColumn<QString>("definition");
        using R = QList<std::optional<QString>>;
        // AUTO_INCREMENT comes from the EXTRA column. The PRI mark adds nothing to the definition,
        // since a CHANGE does not need to declare the key again.
        QTest::newRow("key") << R{"id", "int(8) unsigned zerofill", "NO", "PRI", std::nullopt, "auto_increment", std::nullopt, "", std::nullopt}
                             << "" << true << "INT(8) UNSIGNED  ZEROFILL  NOT NULL  AUTO_INCREMENT ";
        // The catalog gives a string default as a quoted literal, so 'it''s' is decoded to it's
        // for the cell. Writing it back goes through the session's quoting, which is why it
        // returns with a backslash and not a doubled quote.
        QTest::newRow("enum default") << R{"e", "enum('a','it''s')", "YES", "", "'it''s'", "", "utf8mb4_general_ci", "", std::nullopt}
                                      << "it's" << false
                                      << "ENUM('a','it\\'s') COLLATE utf8mb4_general_ci  NULL  DEFAULT 'it\\'s' ";
        // An unquoted default is an expression and must return without quotes; quoted, it would
        // become a plain string. The ON UPDATE part is recovered from EXTRA, as losing it would
        // alter the column's behaviour.
        QTest::newRow("expression default and on update")
            << R{"dt", "datetime(6)", "YES", "", "current_timestamp(6)", "on update current_timestamp(6)", std::nullopt, "", std::nullopt}
            << "current_timestamp(6)" << false
            << "DATETIME(6) NULL  DEFAULT current_timestamp(6)  ON UPDATE current_timestamp(6) ";
        // The cell is empty here just as for a column without a default, so the cell alone cannot
        // decide the clause. The definition also has to remember that a literal was loaded, or
        // DEFAULT '' would be lost on the next change.
        QTest::newRow("empty string default stays")
            << R{"c1", "varchar(10)", "NO", "", "''", "", "utf8mb4_general_ci", "", std::nullopt} << "" << true
            << "VARCHAR(10) COLLATE utf8mb4_general_ci  NOT NULL  DEFAULT '' ";
        // The quotes tell this apart from the row below: 'NULL' is a four-letter string and keeps
        // its DEFAULT clause, bare NULL means there is no default and yields none.
        QTest::newRow("the string NULL") << R{"c2", "varchar(10)", "YES", "", "'NULL'", "", "utf8mb4_bin", "", std::nullopt}
                                         << "NULL" << false << "VARCHAR(10) COLLATE utf8mb4_bin  NULL  DEFAULT 'NULL' ";
        QTest::newRow("default NULL is no default") << R{"n", "int(11)", "YES", "", "NULL", "", std::nullopt, "my comment", std::nullopt}
                                                    << "" << false << "INT(11) NULL  COMMENT 'my comment' ";
        // A generated column is written with its expression and storage kind, and without a NULL
        // part although IS_NULLABLE says YES.
        QTest::newRow("generated") << R{"g", "int(11)", "YES", "", std::nullopt, "VIRTUAL GENERATED", std::nullopt, "", "`id` + 1"}
                                   << "" << false << "INT(11) GENERATED ALWAYS AS (`id` + 1) VIRTUAL ";
        QTest::newRow("float unsigned") << R{"f", "float unsigned", "YES", "", std::nullopt, "", std::nullopt, "", std::nullopt}
                                        << "" << false << "FLOAT UNSIGNED  NULL ";
        QTest::newRow("number default") << R{"q", "int(11)", "NO", "", "5", "", std::nullopt, "", std::nullopt}
                                        << "5" << true << "INT(11) NOT NULL  DEFAULT 5 ";
    }

    void columnRows()
    {
        QFETCH(QList<std::optional<QString>>, row);
        QFETCH(QString, cell);
        QFETCH(bool, notNull);
        QFETCH(QString, definition);
        const ColumnDef c = readOne(row);
        QVERIFY(c.loaded);
        QCOMPARE(c.defaultValue, cell);
        QCOMPARE(c.notNull, notNull);
        QCOMPARE(columnDefinition(c, "`", qs), definition);
    }

    // The counterpart of the rows above: there the cell is left as loaded and the default returns
    // in its original form, here the user has changed it and the new text counts as a literal.
    void editedDefaults_data()
    {
        QTest::addColumn<QString>("loaded");  // COLUMN_DEFAULT
        QTest::addColumn<QString>("cell");    // what the user leaves in the cell
        QTest::addColumn<QString>("clause");
        // What the user types is quoted even where an expression stood before, so
        // current_timestamp() changed to now gives the string 'now'.
        QTest::newRow("expression edited becomes a literal") << "current_timestamp()" << "now" << " DEFAULT 'now' ";
        QTest::newRow("comma stays one literal") << "NULL" << "a,b" << " DEFAULT 'a,b' ";
        // Clearing a cell that held something removes the clause. Compare the empty string default
        // in columnRows_data, where the cell was empty from the start and DEFAULT '' stays.
        QTest::newRow("literal cleared: no default") << "'x'" << "" << "";
        QTest::newRow("quote escaped") << "NULL" << "it's" << " DEFAULT 'it\\'s' ";
    }

    void editedDefaults()
    {
        QFETCH(QString, loaded);
        QFETCH(QString, cell);
        QFETCH(QString, clause);
        ColumnDef c = readOne({"c", "varchar(9)", "YES", "", loaded, "", std::nullopt, "", std::nullopt});
        // Replaces the cell alone. The default as loaded stays in the definition, and the
        // difference between the two is what marks the value as edited.
        c.defaultValue = cell;
        QCOMPARE(columnDefinition(c, "`", qs), "VARCHAR(9) NULL " + clause);
    }

    void columnStatements()
    {
        ColumnDef c = column("uid", "INT", "11");
        c.isUnsigned = c.notNull = true;
        const TableRef t{"d", "t"};
        // The old name comes first and the new one second; for a column that keeps its name both
        // are still written.
        QCOMPARE(changeColumnSql(t, "id", c, "`", qs),
                 QStringLiteral("ALTER TABLE `d`.`t` CHANGE `id` `uid` INT(11) UNSIGNED  NOT NULL "));
        ColumnDef n = column("n", "CHAR", "10");
        n.binary = true;
        // The definition ends in a blank of its own, so the position is appended directly and just
        // one blank stands before AFTER.
        QCOMPARE(addColumnSql(t, n, {ColumnPosition::After, "order"}, "`", qs),
                 QStringLiteral("ALTER TABLE `d`.`t` ADD `n` CHAR(10) BINARY  NULL AFTER `order`"));
        // Six characters are enough to see the ending: FIRST with its blank, or, in the next
        // check, NULL with a blank on both sides, which proves that the end position adds no text.
        QCOMPARE(addColumnSql(t, n, {ColumnPosition::First, {}}, "`", qs).right(6), QStringLiteral(" FIRST"));
        QCOMPARE(addColumnSql(t, n, {}, "`", qs).right(6), QStringLiteral(" NULL "));
        QCOMPARE(dropColumnSql(t, "order", "`"), QStringLiteral("ALTER TABLE `d`.`t` DROP `order`"));
    }

    void positions_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind");  // -1 refused
        QTest::addColumn<QString>("after");
        QTest::newRow("end item") << "At End of Table" << int(ColumnPosition::End) << "";
        QTest::newRow("first item") << "At Beginning of Table" << int(ColumnPosition::First) << "";
        QTest::newRow("typed first") << "first" << int(ColumnPosition::First) << "";
        QTest::newRow("after item") << "AFTER order" << int(ColumnPosition::After) << "order";
        // Keyword and column are matched without regard to case and the trailing blank is ignored.
        // The result is id, the spelling from the column list, not the ID that was typed.
        QTest::newRow("after, other case") << "after ID " << int(ColumnPosition::After) << "id";
        QTest::newRow("unknown column") << "AFTER nothing" << -1 << "";
        // Everything after AFTER has to equal a known column. The text begins with a valid one,
        // but the remainder makes it no match, so it cannot reach the statement.
        QTest::newRow("injection") << "AFTER id; DROP TABLE t" << -1 << "";
        QTest::newRow("bare text") << "somewhere" << -1 << "";
    }

    void positions()
    {
        QFETCH(QString, text);
        QFETCH(int, kind);
        QFETCH(QString, after);
        // The wording of the two fixed items is passed in by the caller, so the function
        // recognises the list's own texts as well as typed ones.
        const auto p = readPosition(text, "At End of Table", "At Beginning of Table", {"id", "order"});
        QCOMPARE(p.has_value(), kind >= 0);
        if (p) {
            QCOMPARE(int(p->kind), kind);
            QCOMPARE(p->column, after);
        }
    }

    void typeRules_data()
    {
        QTest::addColumn<QString>("type");
        // The lists are compared element by element, so the order of the locked columns counts as
        // well as their membership.
        QTest::addColumn<QList<int>>("locked");
        using namespace DesignColumn;
        QTest::newRow("int") << "INT" << QList<int>{Precision, Binary, Values};
        QTest::newRow("text") << "TEXT" << QList<int>{Size, Precision, AutoIncrement, Unsigned, ZeroFill, Binary, DefaultValue, Values};
        // Size stays open because it holds the digits of the fraction, as in datetime(6), which
        // parseColumnType returns with size 6. DATE has no such digits and locks it.
        QTest::newRow("datetime keeps Size") << "DATETIME" << QList<int>{Precision, AutoIncrement, Unsigned, ZeroFill, Binary, Values};
        QTest::newRow("date") << "DATE" << QList<int>{Size, Precision, AutoIncrement, Unsigned, ZeroFill, Binary, Values};
        // Values is the one field that SET needs and the other types here lock.
        QTest::newRow("set locks the key") << "SET" << QList<int>{Size, Precision, PrimaryKey, AutoIncrement, Unsigned, ZeroFill, Binary};
        // The lookup is exact about case. It fits the upper-case names that parseColumnType
        // returns; any other spelling gets a rule that locks nothing.
        QTest::newRow("lower case is unknown") << "int" << QList<int>{};
    }

    void typeRules()
    {
        QFETCH(QString, type);
        QFETCH(QList<int>, locked);
        QCOMPARE(typeRule(type).locked, locked);
    }

    void indexes()
    {
        // Five rows make four indexes: the two uk rows share a key name and become one entry with
        // two columns. Indexes and columns keep the order in which the rows arrive.
        const ResultSet rs = ResultSetBuilder({"Table", "Non_unique", "Key_name", "Seq_in_index", "Column_name", "Sub_part", "Index_type"})
                                 .row({"f", "0", "PRIMARY", "1", "id", std::nullopt, "BTREE"})
                                 .row({"f", "0", "uk", "1", "c1", std::nullopt, "BTREE"})
                                 .row({"f", "0", "uk", "2", "cb", "5", "BTREE"})
                                 .row({"f", "1", "ft", "1", "tx", std::nullopt, "FULLTEXT"})
                                 .row({"f", "1", "order", "1", "order", std::nullopt, "BTREE"})
                                 .take();
        const QList<IndexInfo> list = readIndexes(rs);
        QCOMPARE(list.size(), 4);
        QCOMPARE(list.at(0).name, QStringLiteral("PRIMARY"));
        // The primary key has Non_unique 0 like any unique index, yet the flag is expected to be
        // off, so it means an index declared UNIQUE and the primary key is known by its name.
        QVERIFY(!list.at(0).unique);
        QVERIFY(list.at(1).unique && !list.at(1).fulltext);
        // Sub_part becomes the prefix length as text, and a NULL there, meaning the whole column
        // is indexed, becomes an empty string.
        QCOMPARE(list.at(1).columns, (QList<IndexColumn>{{"c1", ""}, {"cb", "5"}}));
        QVERIFY(list.at(2).fulltext);
        QVERIFY(!list.at(3).unique);
    }

    void indexStatements_data()
    {
        // The flags decide the shape of the statement: an existing index is dropped first, a name
        // that is not known gives no statement at all, and an empty column list leaves out the ADD
        // part.
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("existing");
        QTest::addColumn<bool>("known");
        QTest::addColumn<bool>("unique");
        QTest::addColumn<bool>("fulltext");
        QTest::addColumn<QList<IndexColumn>>("columns");
        QTest::addColumn<QString>("sql");  // empty: nothing to apply (message 70)
        // The second column has a prefix of 10, so every row using this list also checks that the
        // prefix length survives in the statement.
        const QList<IndexColumn> ab{{"a", ""}, {"b", "10"}};
        const QString t = "ALTER TABLE `d`.`t`";
        QTest::newRow("primary emptied") << "PRIMARY" << true << true << false << false << QList<IndexColumn>{} << t + " DROP PRIMARY KEY";
        // The lower-case name is still taken as the primary key, which is dropped and added by
        // keyword. Both steps sit in one ALTER TABLE, so the change is sent as a single statement.
        QTest::newRow("primary changed") << "primary" << true << true << false << false << ab
                                         << t + " DROP PRIMARY KEY, ADD PRIMARY KEY (`a`,`b`(10))";
        QTest::newRow("primary added") << "PRIMARY" << false << true << false << false << ab << t + " ADD PRIMARY KEY (`a`,`b`(10))";
        // Nothing to drop and nothing to add leaves an empty text. With an existing key, as in the
        // first row, the same empty list means a drop.
        QTest::newRow("primary added without columns") << "PRIMARY" << false << true << false << false << QList<IndexColumn>{} << "";
        QTest::newRow("unique changed keeps unique and prefix")
            << "uk" << true << true << true << false << ab << t + " DROP INDEX `uk`, ADD UNIQUE INDEX `uk` (`a`,`b`(10))";
        QTest::newRow("fulltext") << "ft" << true << true << false << true << QList<IndexColumn>{{"tx", ""}}
                                  << t + " DROP INDEX `ft`, ADD FULLTEXT INDEX `ft` (`tx`)";
        QTest::newRow("index named order emptied") << "order" << true << true << false << false << QList<IndexColumn>{}
                                                   << t + " DROP INDEX `order`";
        QTest::newRow("new index") << "idx" << false << true << false << false << ab << t + " ADD INDEX `idx` (`a`,`b`(10))";
        QTest::newRow("new index without columns") << "idx" << false << true << false << false << QList<IndexColumn>{} << "";
        QTest::newRow("typed name not in the list") << "zz" << false << false << false << false << ab << "";
    }

    void indexStatements()
    {
        QFETCH(QString, name);
        QFETCH(bool, existing);
        QFETCH(bool, known);
        QFETCH(bool, unique);
        QFETCH(bool, fulltext);
        QFETCH(QList<IndexColumn>, columns);
        QFETCH(QString, sql);
        // Positional initialisation: the order must follow the fields of IndexChange. Three of the
        // four flags could trade places and still compile.
        IndexChange c{name, existing, known, unique, fulltext, columns};
        QCOMPARE(indexChangeSql({"d", "t"}, c, "`", [](const QString &v) { return "'" + v + "'"; }), sql);
    }

    // What SHOW KEYS says beyond the columns comes back with a rebuilt index.
    void indexKeepsWhatTheServerShows()
    {
        // Takes the place of the file's helper here and doubles quotes where that one uses
        // backslashes. The expected it''s therefore shows that the comment goes through the
        // quoting function passed in.
        const QuoteString qs = [](const QString &v) { return "'" + QString(v).replace("'", "''") + "'"; };
        // The third member of an index column is the descending flag. A rebuild drops the index,
        // so whatever is not written again here would be lost from it.
        IndexChange c{"ix", true, true, false, false, {{"n", "", true}, {"s", "5", false}}};
        c.extras.comment = "it's";
        c.extras.ignored = true;
        QCOMPARE(indexChangeSql({"d", "t"}, c, "`", qs),
                 "ALTER TABLE `d`.`t` DROP INDEX `ix`, ADD INDEX `ix` (`n` DESC,`s`(5)) COMMENT 'it''s' IGNORED");
        IndexChange g{"sp", true, true, false, false, {{"g", ""}}};
        g.extras.spatial = true;
        QCOMPARE(indexChangeSql({"d", "t"}, g, "`", qs), "ALTER TABLE `d`.`t` DROP INDEX `sp`, ADD SPATIAL INDEX `sp` (`g`)");
        // The columns stand in another order than in the indexes test and some are missing, which
        // works because they are found by name. Collation D is read as descending and A as
        // ascending.
        const QList<IndexInfo> read = readIndexes(
            ResultSetBuilder({"Key_name", "Non_unique", "Column_name", "Collation", "Sub_part", "Index_type", "Index_comment", "Ignored"})
                .row({"ix", "1", "n", "D", std::nullopt, "BTREE", "note", "YES"})
                .row({"ix", "1", "s", "A", std::nullopt, "BTREE", "note", "YES"})
                .take());
        QCOMPARE(read.size(), 1);
        QCOMPARE(read.first().columns, (QList<IndexColumn>{{"n", "", true}, {"s", "", false}}));
        QCOMPARE(read.first().extras.comment, QStringLiteral("note"));
        QVERIFY(read.first().extras.ignored);
    }

    // A column's own CHECK, INVISIBLE and COMPRESSED stay; a rename renames the column inside
    // its check.
    void columnKeepsItsCheckAndInvisible()
    {
        const QuoteString qs = [](const QString &v) { return "'" + v + "'"; };
        ColumnDef c;
        c.name = "k";
        c.type = "LONGTEXT";
        c.collation = "utf8mb4_bin";
        // Three near matches in one check: the column itself, a longer name that begins with it,
        // and its quoted name inside a string. A plain text replacement would also change the
        // string; just the first may become k.
        c.check = "json_valid(`j`) and `jj` <> '`j`'";
        c.invisible = true;
        c.compressed = true;
        // Places matter in this text: COMPRESSED belongs to the type and comes before COLLATE,
        // while INVISIBLE and CHECK follow the NULL part.
        QCOMPARE(changeColumnSql({"d", "t"}, "j", c, "`", qs),
                 "ALTER TABLE `d`.`t` CHANGE `j` `k` LONGTEXT COMPRESSED  COLLATE utf8mb4_bin  NULL  INVISIBLE  "
                 "CHECK (json_valid(`k`) and `jj` <> '`j`') ");
        // The server wraps the attribute in a version comment, so the parser has to look inside it
        // and not skip it. The next line checks that the same word as an enum value sets nothing.
        QVERIFY(parseColumnType("text /*M!100301 COMPRESSED*/").compressed);
        QVERIFY(!parseColumnType("enum('compressed')").compressed);
    }

    // The server's texts read in the session's mode: under ANSI_QUOTES it names the column
    // "j" in its CHECK, and under NO_BACKSLASH_ESCAPES the literals it escaped are written
    // plain; the user's own default is the session's quoting helper's.
    void serverTextsInTheSessionsMode()
    {
        const QuoteString qs = [](const QString &v) { return "'" + QString(v).replace("'", "''") + "'"; };
        ColumnDef c;
        c.name = "k";
        c.type = "VARCHAR";
        c.size = "20";
        // Raw string, so the two backslashes are really in the text, as the server escapes them.
        // The double-quoted "j" is a name under ANSI_QUOTES, but within single quotes it is part
        // of a string.
        c.check = R"("j" <> 'x\\y' and "jj" <> '"j"')";
        c.loadedDefaultKind = ColumnDef::DefaultKind::Expression;
        // The cell equals the loaded default, so it counts as untouched and is written as an
        // expression. If the two differed, the text would be quoted as a literal.
        c.loadedDefault = c.defaultValue = R"(concat('e\\','f'))";
        c.comment = R"(c\m)";
        // The two flags say whether backslash escapes are read and whether double quotes mark
        // names. With false and true, 'x\\y' becomes 'x\y', and the renamed column is written in
        // backquotes while "jj" keeps its double quotes.
        QCOMPARE(changeColumnSql({"d", "t"}, "j", c, "`", qs, {false, true}),
                 R"(ALTER TABLE `d`.`t` CHANGE `j` `k` VARCHAR(20) NULL  DEFAULT concat('e\','f')  COMMENT 'c\m'  CHECK (`k` <> 'x\y' and "jj" <> '"j"') )");
        // The copy still carries the default, but neither expected text below has a DEFAULT
        // clause: for a generated column the expression takes its place. The comment is kept.
        ColumnDef g = c;
        g.check.clear();
        g.generated = true;
        g.generation = R"(concat('v\\',`id`))";
        QCOMPARE(changeColumnSql({"d", "t"}, "k", g, "`", qs, {true, false}),
                 R"(ALTER TABLE `d`.`t` CHANGE `k` `k` VARCHAR(20) GENERATED ALWAYS AS (concat('v\\',`id`)) VIRTUAL  COMMENT 'c\m' )");
        // The same column as in the call before, with escapes now off: 'v\\' turns into 'v\', the
        // same single backslash as this session reads it. The comment does not change, since it is
        // the user's text and not the server's.
        QCOMPARE(changeColumnSql({"d", "t"}, "k", g, "`", qs, {false, false}),
                 R"(ALTER TABLE `d`.`t` CHANGE `k` `k` VARCHAR(20) GENERATED ALWAYS AS (concat('v\',`id`)) VIRTUAL  COMMENT 'c\m' )");
    }

    void newIndexNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("verdict");
        QTest::newRow("fresh") << "idx2" << int(NewIndexName::Accepted);
        // The existing names passed below include PRIMARY as well, so this row also fixes which
        // verdict wins: Primary comes before Exists.
        QTest::newRow("primary any case") << "Primary" << int(NewIndexName::Primary);
        // Compared without regard to case, so UK collides with the uk already in the list.
        QTest::newRow("exists other case") << "UK" << int(NewIndexName::Exists);
        QTest::newRow("blank") << "  " << int(NewIndexName::Empty);
    }

    void newIndexNames()
    {
        QFETCH(QString, name);
        QFETCH(int, verdict);
        QCOMPARE(int(checkNewIndexName(name, {"PRIMARY", "uk"})), verdict);
        // Does not depend on the row and is repeated for each. The primary key is dropped by
        // keyword whatever the case of its name.
        QCOMPARE(dropIndexSql({"d", "t"}, "pRimary", "`"), QStringLiteral("ALTER TABLE `d`.`t` DROP PRIMARY KEY"));
    }

    void listMoves_data()
    {
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<int>("remaining");
        QTest::addColumn<QList<int>>("order");
        QTest::addColumn<int>("select");
        // Five rows with 1 and 3 moved leave 3. Going from the highest index down keeps the lower
        // ones valid while rows are being taken out, and the selection then lands on the lowest
        // moved index, 1.
        QTest::newRow("two: last selected first") << QList<int>{1, 3} << 3 << QList<int>{3, 1} << 1;
        // Index 4 no longer exists once four rows remain, so the selection is limited to the last
        // one, 3. With no rows left, as in the next case, the same limit gives -1, no selection.
        QTest::newRow("the last row: the new last") << QList<int>{4} << 4 << QList<int>{4} << 3;
        QTest::newRow("all moved") << QList<int>{0, 1} << 0 << QList<int>{1, 0} << -1;
        QTest::newRow("nothing selected") << QList<int>{} << 2 << QList<int>{} << 0;
    }

    void listMoves()
    {
        QFETCH(QList<int>, selected);
        QFETCH(int, remaining);
        QFETCH(QList<int>, order);
        QFETCH(int, select);
        QCOMPARE(moveOrder(selected), order);
        QCOMPARE(selectionAfterMove(selected, remaining), select);
    }

    void tableCommands_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        // The backquote must be doubled and the dot must stay inside one identifier. Both names
        // run through most of the rows below.
        const TableRef t{"d`b", "Or.ders"};
        // The statements are built while the table is being filled, so the slot itself has nothing
        // left to do but compare two texts.
        QTest::newRow("drop") << dropTableSql(t, "`") << "DROP TABLE `d``b`.`Or.ders`";
        // The new name is qualified with the old database; without it, the table would move to
        // whichever database the session has selected.
        QTest::newRow("rename in its database") << renameTableSql(t, "orders", "`") << "ALTER TABLE `d``b`.`Or.ders` RENAME `d``b`.`orders`";
        QTest::newRow("engine") << changeEngineSql(t, "InnoDB", "`") << "ALTER TABLE `d``b`.`Or.ders` ENGINE=InnoDB";
        // An empty quote character writes the name bare, and an empty database leaves out the
        // qualifier together with its dot.
        QTest::newRow("optimize without quote") << maintenanceSql(Maintenance::Optimize, {"", "t"}, "") << "OPTIMIZE TABLE t";
        QTest::newRow("copy like") << copyLikeSql(t, "Copy_x", "`") << "CREATE TABLE `d``b`.`Copy_x` LIKE `d``b`.`Or.ders`";
        // The column list stands on both sides, so values are matched by name and columns can be
        // left out. Generated ones have to be, as the server computes them; storedColumnsSql below
        // selects the names that remain.
        QTest::newRow("copy rows") << copyRowsSql(t, "c", {"id", "order"}, "`")
                                   << "INSERT INTO `d``b`.`c` (`id`,`order`) SELECT `id`,`order` FROM `d``b`.`Or.ders`";
        // LIMIT 0 creates the columns without copying a row, and leaving it out in the next row
        // copies the contents too.
        QTest::newRow("view structure") << copyViewSql(t, "c", true, "`") << "CREATE TABLE `d``b`.`c` AS SELECT * FROM `d``b`.`Or.ders` LIMIT 0";
        QTest::newRow("view rows") << copyViewSql(t, "c", false, "`") << "CREATE TABLE `d``b`.`c` AS SELECT * FROM `d``b`.`Or.ders`";
        // Here the names are string values and not identifiers, so the backquote is not doubled
        // and the quoting function is used.
        QTest::newRow("stored columns") << storedColumnsSql(t, qs)
                                        << "SELECT COLUMN_NAME FROM information_schema.COLUMNS WHERE TABLE_SCHEMA='d`b' AND "
                                           "TABLE_NAME='Or.ders' AND GENERATION_EXPRESSION IS NULL ORDER BY ORDINAL_POSITION";
        // The quote in d'b has to be escaped in both places where the schema is compared. The
        // check is fetched by a subquery used as a single value, hence its LIMIT 1, and it is
        // matched to its column by constraint name and level.
        QTest::newRow("columns") << tableColumnsSql({"d'b", "t"}, qs)
                                 << "SELECT COLUMN_NAME, COLUMN_TYPE, IS_NULLABLE, COLUMN_KEY, COLUMN_DEFAULT, EXTRA, COLLATION_NAME, "
                                    "COLUMN_COMMENT, GENERATION_EXPRESSION, (SELECT k.CHECK_CLAUSE FROM "
                                    "information_schema.CHECK_CONSTRAINTS k WHERE k.CONSTRAINT_SCHEMA='d\\'b' AND "
                                    "k.TABLE_NAME='t' AND k.LEVEL='Column' AND k.CONSTRAINT_NAME=c.COLUMN_NAME LIMIT 1) "
                                    "AS COLUMN_CHECK FROM information_schema.COLUMNS c WHERE "
                                    "c.TABLE_SCHEMA='d\\'b' AND c.TABLE_NAME='t' ORDER BY c.ORDINAL_POSITION";
        QTest::newRow("create database") << createDatabaseSql("a`b", "`") << "CREATE DATABASE `a``b`";
        QTest::newRow("drop database") << dropDatabaseSql("a`b", "`") << "DROP DATABASE `a``b`";
    }

    void tableCommands()
    {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        QCOMPARE(sql, expected);
    }

    void systemDatabase()
    {
        // The name is compared as a whole and without regard to case, so mysql2, which merely
        // begins with it, is not a system database.
        QVERIFY(isSystemDatabase("MySQL"));
        QVERIFY(isSystemDatabase("mysql"));
        QVERIFY(!isSystemDatabase("mysql2"));
    }

    void statusByName()
    {
        // 10.11's twenty columns: Version sits between Engine and Row_format.
        const ResultSet rs = ResultSetBuilder({"Name", "Engine", "Version", "Row_format", "Rows", "Avg_row_length", "Data_length",
                                               "Max_data_length", "Index_length", "Data_free", "Auto_increment", "Create_time",
                                               "Update_time", "Check_time", "Collation", "Checksum", "Create_options", "Comment",
                                               "Max_index_length", "Temporary"})
                                 .row({"t", "InnoDB", "10", "Dynamic", "3", "5461", "16384", "0", "0", "0", "4",
                                       "2026-01-01 00:00:00", std::nullopt, std::nullopt, "utf8mb4_general_ci", std::nullopt, "",
                                       "c", "0", "N"})
                                 .take();
        // Twenty server columns are reduced to fifteen cells. Version is among those dropped, so
        // cell 2 is Dynamic; reading by position would put 10 there and shift what follows.
        const QStringList cells = tableStatusCells(rs, 0);
        QCOMPARE(cells.size(), 15);
        QCOMPARE(cells.at(1), QStringLiteral("InnoDB"));
        QCOMPARE(cells.at(2), QStringLiteral("Dynamic"));
        QCOMPARE(cells.at(3), QStringLiteral("3"));
        // Cell 11 is the update time, which is NULL in the row and shows as an empty text.
        QCOMPARE(cells.at(11), QString());
        QCOMPARE(cells.at(14), QStringLiteral("c"));
        // An empty cell still gets its tab, so the columns stay aligned, and every line ends in a
        // line feed, the last one too.
        QCOMPARE(tabSeparatedText({"A", "B"}, {{"1", ""}, {"x", "y"}}), QStringLiteral("A\tB\n1\t\nx\ty\n"));
    }

    void engineWarnings()
    {
        // A substituted engine is reported through warnings, not as an error of the statement, so
        // the warning rows are what must be examined. Both engine codes are in this set, so the
        // test passes if either one counts as a refusal.
        const ResultSet refused = ResultSetBuilder({"Level", "Code", "Message"})
                                      .row({"Warning", "1266", "Using storage engine InnoDB for table 'm'"})
                                      .row({"Warning", "1286", "Unknown storage engine 'BDB'"})
                                      .take();
        QVERIFY(engineWasRefused(refused));
        QCOMPARE(warningLines(refused).at(1), QStringLiteral("Warning (1286) Unknown storage engine 'BDB'"));
        const ResultSet rowFormat =
            ResultSetBuilder({"Level", "Code", "Message"}).row({"Warning", "1478", "does not support ROW_FORMAT"}).take();
        // A warning about another table option must not be taken for a refused engine: having rows
        // in the warning list is not enough.
        QVERIFY(!engineWasRefused(rowFormat));
    }
};

// Runs under a core application without a GUI, so nothing tested here may create a widget.
QTEST_GUILESS_MAIN(TestTableDesign)
#include "tst_tabledesign.moc"
