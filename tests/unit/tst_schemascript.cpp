// The schema tools' pure rules: the script header byte for byte, the DROP line of tables and
// views, long CREATE texts kept whole, the foreign-key statement and its duplicate test, the
// index list folded per key, the picture a BLOB announces and the pane a loaded file opens.

#include "browser/ForeignKeyRules.h"
#include "browser/SchemaScript.h"
#include "browser/TableWindowRules.h"
#include "platform/mysql/ResultSet.h"
#include "support/ResultSetBuilder.h"

#include <QTest>

#include <mysql.h>

using namespace halvora;

namespace {

// Calls the schema tools' free functions with fixed names, texts and small hand-made results, and
// compares the returned text or value exactly; no server takes part. A slot whose name ends in
// _data fills the table for the slot of the same name, which runs once per row, and the remaining
// slots carry their own input. The script tests build on one another's rule: a script is the
// header, then an optional DROP line, then the CREATE text. The constants here are the header's
// fixed parts, shared by the slots and never changed.
const QString kTitle = QStringLiteral("Halvora for MySQL");
// A slash and 79 asterisks make a line of 80 characters that opens an SQL comment; kBottom mirrors
// it and closes the comment, so the whole header can be run as part of the script.
const QString kTop = QLatin1Char('/') + QString(79, QLatin1Char('*')) + QLatin1Char('\n');
const QString kBottom = QString(79, QLatin1Char('*')) + QStringLiteral("/\n");

// One row in the shape of a SHOW CREATE answer. The caller picks the heading of the second column,
// because that heading is what tells a table from a view.
ResultSet createResult(const char *column, const QString &text)
{
    return ResultSetBuilder({QStringLiteral("Table"), QString::fromLatin1(column)}).row({"t", text}).take();
}

} // namespace

class TestSchemaScript : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void header_data()
    {
        QTest::addColumn<QString>("owner");
        QTest::addColumn<QString>("ownerLine");
        // " OWNER        : " is 16 characters: owners of 23, 24 and 25 characters make lines of
        // 39, 40 and 41; only the first is shorter than 40 and is padded (to 41).
        const QString o23 = QLatin1Char('`') + QString(21, QLatin1Char('o')) + QLatin1Char('`');
        const QString o24 = QLatin1Char('`') + QString(22, QLatin1Char('o')) + QLatin1Char('`');
        const QString o25 = QLatin1Char('`') + QString(23, QLatin1Char('o')) + QLatin1Char('`');
        QTest::newRow("39 padded to 41") << o23 << " OWNER        : " + o23 + "  CREATE BY " + kTitle;
        // At 40 characters nothing is added, so CREATE BY follows the closing backquote without a
        // blank.
        QTest::newRow("40 as it is") << o24 << " OWNER        : " + o24 + "CREATE BY " + kTitle;
        QTest::newRow("41 as it is") << o25 << " OWNER        : " + o25 + "CREATE BY " + kTitle;
        // 16 characters and the 4 of root make 20, so 21 blanks fill the line up to 41.
        QTest::newRow("login") << "root" << (" OWNER        : root" + QString(21, QLatin1Char(' ')) + "CREATE BY " + kTitle);
    }
    void header()
    {
        QFETCH(QString, owner);
        QFETCH(QString, ownerLine);
        // With no DROP line and no CREATE text the script is the header alone, ending in an empty
        // line.
        const QString script = composeTableScript({"`t`", owner, "`d`.`t`"}, kTitle, false, std::nullopt);
        QCOMPARE(script, kTop + " TABLE NAME   : `t`\n" + ownerLine + "\n" + kBottom + "\n");
    }

    // The tail is what follows the header. DROP and CREATE are independent: either can be there
    // without the other.
    void body_data()
    {
        QTest::addColumn<bool>("drop");
        QTest::addColumn<QString>("column");  // "" for no CREATE row
        QTest::addColumn<QString>("tail");
        QTest::newRow("drop, table") << true << "Create Table" << "DROP TABLE `d`.`t` ;\n\nCREATE X";
        QTest::newRow("no drop") << false << "Create Table" << "CREATE X";
        // The same text under the heading Create View turns the DROP line into DROP VIEW.
        QTest::newRow("drop, view") << true << "Create View" << "DROP VIEW `d`.`t` ;\n\nCREATE X";
        // Without a CREATE row there is no heading to go by, and the DROP line names a table.
        QTest::newRow("drop, no row") << true << "" << "DROP TABLE `d`.`t` ;\n\n";
        QTest::newRow("no drop, no row") << false << "" << "";
    }
    void body()
    {
        QFETCH(bool, drop);
        QFETCH(QString, column);
        QFETCH(QString, tail);
        std::optional<CreateStatement> create;
        // The temporary made by toLatin1() lives until the end of this statement, so the pointer
        // stays valid throughout the call to createResult(). The other branch reads a result that
        // has both headings but no row.
        if (!column.isEmpty())
            create = readCreateStatement(createResult(column.toLatin1().constData(), "CREATE X"));
        else
            create = readCreateStatement(ResultSetBuilder({"Table", "Create Table"}).take());
        const ScriptNames names{"`t`", "root", "`d`.`t`"};  // shown alone, named with its database
        // The header is composed by the same function and cut off, so these rows test the tail
        // alone; header() checks the header's own bytes.
        const QString head = composeTableScript(names, kTitle, false, std::nullopt);
        const QString script = composeTableScript(names, kTitle, drop, create);
        QVERIFY(script.startsWith(head));
        QCOMPARE(script.mid(head.size()), tail);
    }

    void longCreateTextStaysWhole()
    {
        // A cell of over 12,000 characters: a limit on the length anywhere between the result and
        // the script would break the comparison with the full text at the end.
        const QString text = "CREATE TABLE `t` (" + QString(12000, QLatin1Char('c')) + ")";
        const auto create = readCreateStatement(createResult("Create Table", text));
        QVERIFY(create);
        QVERIFY(composeTableScript({"`t`", "root", "`t`"}, kTitle, true, create).endsWith(text));
    }

    // The created name is replaced whole, wherever the options before it put it and however
    // the server quoted it; the rest of the text stays as it is.
    void createNamed_data()
    {
        // An empty body keeps the text's own SELECT; a given one takes its place in a view.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ansiQuotes");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("body");
        // The new name has a dot and a backquote inside its second part, and it is already quoted,
        // so it must go in as given.
        const QString n = "`d`.`a.b``c`";
        // The quoted column `table` must not be taken for the keyword that comes before the
        // created name.
        QTest::newRow("table") << "CREATE TABLE `t` (\n  `table` int\n)" << false << "CREATE TABLE " + n + " (\n  `table` int\n)" << QString();
        QTest::newRow("table, unquoted") << "CREATE TABLE t (a int)" << false << "CREATE TABLE " + n + " (a int)" << QString();
        // The definer is called `view`, which must not pass for the keyword VIEW. Both parts of
        // `x`.`v` are replaced together, while the `x` in the body stays.
        QTest::newRow("view with its database")
            << "CREATE ALGORITHM=UNDEFINED DEFINER=`view`@`%` SQL SECURITY DEFINER VIEW `x`.`v` AS select `x`.`t`.`a` AS `a` from `x`.`t`"
            << false
            << "CREATE ALGORITHM=UNDEFINED DEFINER=`view`@`%` SQL SECURITY DEFINER VIEW " + n + " AS select `x`.`t`.`a` AS `a` from `x`.`t`" << QString();
        // With ANSI_QUOTES on, double quotes enclose names, so "x"."v" is recognised as the name
        // to replace. The new name keeps its backquotes.
        QTest::newRow("view, ANSI_QUOTES")
            << "CREATE ALGORITHM=UNDEFINED DEFINER=\"root\"@\"%\" SQL SECURITY DEFINER VIEW \"x\".\"v\" AS select 1 AS \"a\""
            << true << "CREATE ALGORITHM=UNDEFINED DEFINER=\"root\"@\"%\" SQL SECURITY DEFINER VIEW " + n + " AS select 1 AS \"a\"" << QString();
        QTest::newRow("view without its database") << "CREATE VIEW `v` AS select 1 AS `a`" << false
                                                   << "CREATE VIEW " + n + " AS select 1 AS `a`" << QString();
        QTest::newRow("sequence") << "CREATE SEQUENCE `s` start with 1" << false << "CREATE SEQUENCE " + n + " start with 1" << QString();
        // Text that creates nothing comes back unchanged, even though a new name is passed.
        QTest::newRow("nothing created") << "SELECT 1" << false << "SELECT 1" << QString();
        // The new body replaces what lies between AS and WITH CASCADED CHECK OPTION. Dropping that
        // ending would change which rows the view accepts.
        QTest::newRow("view body with its names' database, check option kept")
            << "CREATE VIEW `v` AS select `t`.`a` AS `a` from `t` WITH CASCADED CHECK OPTION" << false
            << "CREATE VIEW " + n + " AS select `x`.`t`.`a` AS `a` from `x`.`t` WITH CASCADED CHECK OPTION"
            << "select `x`.`t`.`a` AS `a` from `x`.`t`";
        // The body passed here is ignored, because only the name of a table is replaced.
        QTest::newRow("a table has no body to replace") << "CREATE TABLE `t` (a int)" << false
                                                        << "CREATE TABLE " + n + " (a int)" << "select 1";
    }
    void createNamed()
    {
        QFETCH(QString, text);
        QFETCH(bool, ansiQuotes);
        QFETCH(QString, expected);
        QFETCH(QString, body);
        // The slot has the same name as the function under test and would hide it inside the
        // class, so the call has to name the namespace.
        QCOMPARE(halvora::createNamed(text, "`d`.`a.b``c`", SqlQuoting{true, ansiQuotes}, body), expected);
    }

    void names_data()
    {
        QTest::addColumn<bool>("withDatabase");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("owner");
        QTest::addColumn<QString>("quote");
        QTest::addColumn<QString>("statementName");
        // Without the database in the shown name, the owner is the login passed in; with it, as in
        // the next row, the owner is the quoted database.
        QTest::newRow("object tree") << false << "`a.b``c`" << "root" << "`" << "`d.1`.`a.b``c`";
        QTest::newRow("all objects") << true << "`d.1`.`a.b``c`" << "`d.1`" << "`" << "`d.1`.`a.b``c`";
        // An empty quote leaves the header's names bare, but the statement name is still quoted:
        // d.1 unquoted would read as two names.
        QTest::newRow("no quote chosen") << false << "a.b`c" << "root" << "" << "`d.1`.`a.b``c`";
    }
    void names()
    {
        QFETCH(bool, withDatabase);
        QFETCH(QString, shown);
        QFETCH(QString, owner);
        QFETCH(QString, quote);
        QFETCH(QString, statementName);
        // Names with a dot and a backquote: never split at the dot. The statements name the
        // table with its database, however the header shows it.
        const ScriptNames n = scriptNames({"d.1", "a.b`c"}, withDatabase, quote, "root");
        QCOMPARE(n.shownTable, shown);
        QCOMPARE(n.owner, owner);
        QCOMPARE(n.statementName, statementName);
        // The SHOW CREATE statement names the table by its database too, so it does not depend on
        // the session's current database.
        QCOMPARE(showCreateSql({"d.1", "a.b`c"}, "`"), "SHOW CREATE TABLE `d.1`.`a.b``c`");
    }

    void foreignKeyStatement_data()
    {
        // The action travels through the table as an int and is cast back to DeleteAction for the
        // call.
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("sql");
        QTest::newRow("cascade") << int(DeleteAction::Cascade)
                                 << "ALTER TABLE `d`.`o` ADD FOREIGN KEY (`c`) REFERENCES `d`.`r`(`id`) ON DELETE CASCADE;";
        QTest::newRow("set null") << int(DeleteAction::SetNull)
                                  << "ALTER TABLE `d`.`o` ADD FOREIGN KEY (`c`) REFERENCES `d`.`r`(`id`) ON DELETE SET NULL;";
    }
    void foreignKeyStatement()
    {
        QFETCH(int, action);
        QFETCH(QString, sql);
        // The referenced table is given without a database and takes that of the altered table: r
        // becomes `d`.`r`.
        QCOMPARE(halvora::foreignKeyStatement({"d", "o"}, {"c", "r", "id", DeleteAction(action)}, "`"), sql);
    }

    void foreignKeyNamesAreQuoted()
    {
        // A backquote inside a name is doubled before the enclosing pair is added: o` becomes
        // `o```, and i`d becomes `i``d`. Left single, it would end the name early and the rest
        // would be read as SQL.
        QCOMPARE(halvora::foreignKeyStatement({"d`b", "o`"}, {"c`", "r`", "i`d", DeleteAction::Cascade}, "`"),
                 "ALTER TABLE `d``b`.`o``` ADD FOREIGN KEY (`c```) REFERENCES `d``b`.`r```(`i``d`) ON DELETE CASCADE;");
        // Only the two listed actions exist; any other text is the default.
        QCOMPARE(deleteActionFromText("ON DELETE SET NULL; DROP TABLE x"), DeleteAction::Cascade);
    }

    // A key counts as a duplicate when column, table and referenced column all match exactly; the
    // delete action takes no part.
    void duplicateKey_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("reference");
        QTest::addColumn<bool>("found");
        QTest::newRow("same three") << "ab" << "c" << "d" << true;
        // Joined together, a, bc, d and ab, c, d both give abcd. They differ once the three parts
        // are compared one by one.
        QTest::newRow("same joined text") << "a" << "bc" << "d" << false;
        QTest::newRow("other letter case") << "AB" << "c" << "d" << false;
        QTest::newRow("other column") << "ab" << "c" << "e" << false;
    }
    void duplicateKey()
    {
        QFETCH(QString, field);
        QFETCH(QString, table);
        QFETCH(QString, reference);
        QFETCH(bool, found);
        // The row to be found is the second, so the search has to go on past a row that does not
        // match.
        const QList<ForeignKeyRow> rows{{"x", "y", "z", DeleteAction::Cascade}, {"ab", "c", "d", DeleteAction::SetNull}};
        QCOMPARE(containsForeignKey(rows, field, table, reference), found);
    }

    void referenceTablesLeaveOutTheTableItself()
    {
        // The comparison heeds letter case, so O stays in the list when the table is o, and the
        // others keep their order.
        QCOMPARE(referenceTables({"a", "O", "o", "b"}, "o"), QStringList({"a", "O", "b"}));
        QCOMPARE(referenceTables({"o"}, "o"), QStringList());
    }

    void indexFolding()
    {
        // Four index rows for three keys: PRIMARY has two columns and so two rows, by_c is
        // descending with a prefix length, and by_d has NULL as its collation.
        ResultSet keys =
            ResultSetBuilder({"Table", "Non_unique", "Key_name", "Seq_in_index", "Column_name", "Collation",
                              "Cardinality", "Sub_part", "Packed", "Null", "Index_type", "Comment"})
                .row({"t", "0", "PRIMARY", "1", "a", "A", "10", std::nullopt, std::nullopt, "", "BTREE", "pk"})
                .row({"t", "0", "PRIMARY", "2", "b", "A", "20", std::nullopt, std::nullopt, "", "BTREE", "pk"})
                .row({"t", "1", "by_c", "1", "c", "D", "5", "3", "x", "YES", "BTREE", ""})
                .row({"t", "1", "by_d", "1", "d", std::nullopt, "1", std::nullopt, std::nullopt, "YES", "HASH", ""})
                .take();
        const QList<IndexRow> rows = foldIndexRows(keys, true);
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0].keyName, "PRIMARY");
        QCOMPARE(rows[0].columns, "a,b");
        // The number fits the last source row folded into the key: PRIMARY covers rows 1 and 2 and
        // shows 2, and by_c, from row 3, shows 3.
        QCOMPARE(rows[0].number, 2);
        QCOMPARE(rows[0].image, KeyImage::Primary);
        // Non_unique is turned round for display: 0 gives the word Unique, and 1, as for by_c,
        // leaves the text empty.
        QCOMPARE(rows[0].unique, "Unique");
        QCOMPARE(rows[0].collation, "Ascending");
        // The value of the key's last row wins; 10 and 20 are not added up.
        QCOMPARE(rows[0].cardinality, "20");
        QCOMPARE(rows[0].comment, "pk");
        QCOMPARE(rows[1].columns, "c");
        QCOMPARE(rows[1].number, 3);
        QCOMPARE(rows[1].image, KeyImage::Other);
        QCOMPARE(rows[1].unique, "");
        QCOMPARE(rows[1].collation, "Descending");
        QCOMPARE(rows[1].subPart, "3");
        QCOMPARE(rows[1].packed, "x");
        // A NULL collation gives an empty text, neither Ascending nor Descending.
        QCOMPARE(rows[2].collation, "");
        // A session that does not quote names leaves Packed and Comment empty.
        const QList<IndexRow> old = foldIndexRows(keys, false);
        // The same rows gave pk and x above, so the empty texts come from the second argument and
        // not from the data.
        QCOMPARE(old[0].comment, "");
        QCOMPARE(old[1].packed, "");
    }

    void columnRows()
    {
        ResultSet fields = ResultSetBuilder({"Field", "Type", "Null", "Key", "Default", "Extra"})
                               .row({"id", "int(11)", "NO", "PRI", std::nullopt, "auto_increment"})
                               .row({"c", "varchar(9)", "YES", "MUL", "x", ""})
                               .take();
        const QList<ColumnRow> rows = readColumnRows(fields);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].number, 1);
        QCOMPARE(rows[0].image, KeyImage::Primary);
        // A default of NULL is shown as an empty text, so in this field it cannot be told from a
        // default that is an empty string.
        QCOMPARE(rows[0].defaultValue, "");
        QCOMPARE(rows[1].number, 2);
        // MUL gets no image in the column list, whereas the index list gives a non-unique key
        // KeyImage::Other.
        QCOMPARE(rows[1].image, KeyImage::None);
        QCOMPARE(rows[1].defaultValue, "x");
    }

    void pictureKind_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("kind");
        QTest::newRow("bitmap") << QByteArray("BM\x01\x02", 4) << int(PictureKind::Bitmap);
        QTest::newRow("gif") << QByteArray("GIF89a") << int(PictureKind::Gif);
        QTest::newRow("jpeg") << QByteArray("\xFF\xD8\xFF", 3) << int(PictureKind::Jpeg);
        // The letters BM alone are too little to announce a bitmap, just as the first two bytes of
        // a JPEG are below.
        QTest::newRow("two bytes of a bitmap") << QByteArray("BM") << int(PictureKind::None);
        QTest::newRow("two bytes of a jpeg") << QByteArray("\xFF\xD8", 2) << int(PictureKind::None);
        // PNG is not among the kinds told by their first bytes, and imageTab_data() leaves out its
        // extension as well.
        QTest::newRow("png") << QByteArray("\x89PNG", 4) << int(PictureKind::None);
        QTest::newRow("empty") << QByteArray() << int(PictureKind::None);
    }
    void pictureKind()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, kind);
        QCOMPARE(int(halvora::pictureKind(bytes)), kind);
    }

    void imageTab_data()
    {
        // The extension decides, in any mix of letter case; the files named here need not exist.
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("image");
        QTest::newRow(".JPEG") << "/tmp/a.JPEG" << true;
        QTest::newRow(".jpg") << "a.jpg" << true;
        QTest::newRow(".Gif") << "b.Gif" << true;
        QTest::newRow(".tiff") << "c.tiff" << true;
        QTest::newRow(".bmp") << "d.bmp" << true;
        QTest::newRow(".txt") << "e.txt" << false;
        // The dot belongs to the folder. The file itself is called f and has no extension, so a
        // search for the last dot in the whole path would go wrong.
        QTest::newRow("no extension") << "/x.jpg/f" << false;
        QTest::newRow(".png") << "g.png" << false;
    }
    void imageTab()
    {
        QFETCH(QString, file);
        QFETCH(bool, image);
        QCOMPARE(showsOnImageTab(file), image);
    }

    // Type and character set must both fit. The blob and text rows share MYSQL_TYPE_BLOB and
    // differ in the character set number alone, while varbinary has the number of a blob but
    // another type.
    void blobPane_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("charset");
        QTest::addColumn<bool>("opens");
        QTest::newRow("blob") << int(MYSQL_TYPE_BLOB) << 63 << true;
        QTest::newRow("longblob") << int(MYSQL_TYPE_LONG_BLOB) << 63 << true;
        QTest::newRow("text") << int(MYSQL_TYPE_BLOB) << 45 << false;
        QTest::newRow("varbinary") << int(MYSQL_TYPE_VAR_STRING) << 63 << false;
    }
    void blobPane()
    {
        QFETCH(int, type);
        QFETCH(int, charset);
        QFETCH(bool, opens);
        Field f;
        f.type = type;
        f.charsetNumber = unsigned(charset);
        QCOMPARE(opensBlobPane(f), opens);
    }
};

QTEST_GUILESS_MAIN(TestSchemaScript)
#include "tst_schemascript.moc"
