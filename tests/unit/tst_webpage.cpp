// The texts of the server pages: column titles, assignments, declarations, value cells and
// the statement per page kind; escaping of what lands in literals and markup; variable names;
// the one-pass replacement of the placeholders.

#include "sql/WebPage.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <mysql.h>

using namespace halvora;

// Calls the page generator with hand-made column descriptions and compares the resulting texts,
// without a server. Most cases are table-driven: a slot ending in _data supplies rows, and Qt Test
// runs the slot of the same base name once per row. pageReplacements turns page kind, columns,
// widths, statement and connection into a map from placeholder to text, and fillPageTemplate puts
// such a map into a template. The ASP declaration test runs both steps on the real template, while
// the others check one step alone. The metatype declaration lets PageKind travel through the data
// tables as a QVariant.
Q_DECLARE_METATYPE(halvora::PageKind)

namespace {

Field field(const QString &name, int type, unsigned flags = 0)
{
    Field f;
    f.name = name;
    f.type = type;
    f.flags = flags;
    return f;
}

// The two types take different paths in the JSP page: MYSQL_TYPE_LONG is read with getInt into an
// int, MYSQL_TYPE_VAR_STRING with getString into a String.
const std::vector<Field> kIdName = {field(QStringLiteral("id"), MYSQL_TYPE_LONG), field(QStringLiteral("name"), MYSQL_TYPE_VAR_STRING)};
// One width per column, in column order. The title cells show four times the value: 11 gives
// WIDTH="44" and 20 gives WIDTH="80".
const std::vector<int> kWidths = {11, 20};
// The order is host, database, port, user, as the checks in connectionLiterals show.
const PageConnection kConnection{QStringLiteral("db.example"), QStringLiteral("shop"), 3307, QStringLiteral("web")};

// Builds one expected value cell without a line end, so callers put the line end between cells
// only. arg() runs on the markup before inner is appended, so the percent signs of "<%= ... %>" in
// inner are not taken for place markers.
QString cell(const char *align, const QString &inner)
{
    return QString(11, QLatin1Char(' ')) + QStringLiteral("<TD  NOWRAP=\"TRUE\" ALIGN=\"%1\" BGCOLOR=\"FFFFFF\" CLASS=\"GROUP\">")
                                               .arg(QLatin1String(align)) + inner + QStringLiteral("</TD>");
}

} // namespace

class TestWebPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The blank counts line up the equal signs: each name is filled to 27 characters, "id" with 25
    // blanks and "name" with 23. In PHP the dollar sign counts too, so "$id" gets 24 and "$name"
    // 22.
    void idAndName_data()
    {
        QTest::addColumn<PageKind>("kind");
        QTest::addColumn<QString>("assignments");
        QTest::addColumn<QString>("declarations");
        QTest::addColumn<QString>("cells");
        const QString b13(13, QLatin1Char(' ')), b15(15, QLatin1Char(' '));
        QTest::newRow("asp") << PageKind::Asp
                             << b13 + QStringLiteral("id%1= RS(0)\n").arg(QString(25, QLatin1Char(' '))) + b13 +
                                    QStringLiteral("name%1= RS(1)").arg(QString(23, QLatin1Char(' ')))
                             << QStringLiteral("  Dim id, name")
                             << cell("LEFT", QStringLiteral("<%= Server.HTMLEncode(\"\" & id)%>")) + QLatin1Char('\n') +
                                    cell("LEFT", QStringLiteral("<%= Server.HTMLEncode(\"\" & name)%>"));
        // JSP reads the columns by name, where ASP and PHP use the index. Its declarations are
        // aligned as type plus name: "int id" with 21 blanks and "String name" with 16 both make
        // 27.
        QTest::newRow("jsp") << PageKind::Jsp
                             << b15 + QStringLiteral("id%1= rs.getInt(\"id\");\n").arg(QString(25, QLatin1Char(' '))) + b15 +
                                    QStringLiteral("name%1= rs.getString(\"name\");").arg(QString(23, QLatin1Char(' ')))
                             << QStringLiteral("   int id%1= 0;\n   String name%2= \"\";")
                                    .arg(QString(21, QLatin1Char(' ')), QString(16, QLatin1Char(' ')))
                             << cell("LEFT", QStringLiteral("<%= h(id)%>")) + QLatin1Char('\n') +
                                    cell("LEFT", QStringLiteral("<%= h(name)%>"));
        // PHP needs no declarations. The empty string here would also match a key with an empty
        // value, so idAndName checks separately that the key is absent.
        QTest::newRow("php") << PageKind::Php
                             << b13 + QStringLiteral("$id%1= $row[0];\n").arg(QString(24, QLatin1Char(' '))) + b13 +
                                    QStringLiteral("$name%1= $row[1];").arg(QString(22, QLatin1Char(' ')))
                             << QString()
                             << cell("LEFT", QStringLiteral("<?= htmlspecialchars((string)$id) ?>")) + QLatin1Char('\n') +
                                    cell("LEFT", QStringLiteral("<?= htmlspecialchars((string)$name) ?>"));
    }
    // The ASP page runs under Option Explicit: every variable it assigns is declared.
    void aspPageDeclaresWhatItAssigns()
    {
        // HALVORA_DATA_DIR must point to the data folder. If it is unset the path starts at the
        // root directory, and the failed open stops the test with the file name in the message.
        QFile file(qEnvironmentVariable("HALVORA_DATA_DIR") + QStringLiteral("/webscript/asp.hvl"));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        const QString page = fillPageTemplate(QString::fromUtf8(file.readAll()),
                                              pageReplacements(PageKind::Asp, kIdName, kWidths, QStringLiteral("SELECT 1"), kConnection));
        QVERIFY(page.contains(QStringLiteral("Option Explicit")));
        // Both sets hold lower-case names because VBScript ignores letter case: "Dim SQL" also
        // declares "sql".
        QSet<QString> declared, assigned;
        // Captures the rest of a Dim line, which is then cut at the commas: "Dim id, name" gives
        // "id" and "name".
        static const QRegularExpression dim(QStringLiteral("^\\s*Dim\\s+(.+)$"), QRegularExpression::MultilineOption);
        for (auto m = dim.globalMatch(page); m.hasNext();)
            for (const QString &name : m.next().captured(1).split(QLatin1Char(',')))
                declared.insert(name.trimmed().toLower());
        // Takes a plain variable at the start of a line, with or without Set. A property such as
        // "x.y = 1" does not match, because only blanks may stand between the name and the equal
        // sign.
        static const QRegularExpression assignment(QStringLiteral("^\\s*(?:Set\\s+)?([A-Za-z_][A-Za-z0-9_]*)\\s*="),
                                                   QRegularExpression::MultilineOption);
        for (auto m = assignment.globalMatch(page); m.hasNext();)
            assigned.insert(m.next().captured(1).toLower());
        // Guards against an empty pass: if the pattern or the filling broke, assigned could be
        // empty and the loop below would check nothing.
        QVERIFY(assigned.contains(QStringLiteral("id")) && assigned.contains(QStringLiteral("name")));
        for (const QString &name : std::as_const(assigned))
            QVERIFY2(declared.contains(name), qPrintable(name + " is assigned but not declared"));
    }

    void idAndName()
    {
        QFETCH(PageKind, kind);
        QFETCH(QString, assignments);
        QFETCH(QString, declarations);
        QFETCH(QString, cells);
        const auto r = pageReplacements(kind, kIdName, kWidths, QStringLiteral("SELECT id, name\nFROM t"), kConnection);
        QCOMPARE(r.value(QStringLiteral("$ColumnTitleStr")),
                 QStringLiteral("           <TD WIDTH=\"44\">id</TD>\n           <TD WIDTH=\"80\">name</TD>"));
        QCOMPARE(r.value(QStringLiteral("$RsStr")), assignments);
        QCOMPARE(r.value(QStringLiteral("$RecordLoofStr")), cells);
        QCOMPARE(r.value(QStringLiteral("$VarStr")), declarations);
        // value() returns an empty string for a missing key, so the comparison above cannot tell a
        // missing key from an empty text; this line can.
        QCOMPARE(r.contains(QStringLiteral("$VarStr")), kind != PageKind::Php);
        QCOMPARE(r.contains(QStringLiteral("$YourPort")), kind == PageKind::Jsp);
        // The password has no replacement, so its placeholder stays in the page as written; the
        // "plain" row of fill_data shows the same.
        QVERIFY(!r.contains(QStringLiteral("$YourPWD")));
    }

    void statementLines_data()
    {
        QTest::addColumn<PageKind>("kind");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("expected");
        const QString pad40 = QStringLiteral("%1");
        // Fills a statement line with blanks to 41 characters: "SELECT id" has 9 and gets 32. A
        // longer text gives a negative count, which QString turns into no blanks.
        const auto padded = [](const QString &s) { return s + QString(41 - s.size(), QLatin1Char(' ')); };
        // The three two-line rows use CR LF, CR and LF in turn. Each must count as one line end,
        // so CR LF must not produce an extra empty line.
        QTest::newRow("asp, two lines") << PageKind::Asp << "SELECT id\r\nFROM t"
                                        << "SQL = \"\"\n  SQL = SQL + \" " + padded(QStringLiteral("SELECT id")) + " \"\n" +
                                               "  SQL = SQL + \" " + padded(QStringLiteral("FROM t")) + " \"";
        QTest::newRow("jsp, two lines") << PageKind::Jsp << "SELECT id\rFROM t"
                                        << "sqlstr = \"\";\n       sqlstr = sqlstr + \" " + padded(QStringLiteral("SELECT id")) +
                                               " \";\n       sqlstr = sqlstr + \" " + padded(QStringLiteral("FROM t")) + " \";";
        QTest::newRow("php, two lines") << PageKind::Php << "SELECT id\nFROM t"
                                        << "$qry = \"\";\n  $qry .= \" " + padded(QStringLiteral("SELECT id")) + " \";\n" +
                                               "  $qry .= \" " + padded(QStringLiteral("FROM t")) + " \";";
        const QString longLine = QStringLiteral("SELECT a_very_long_column_name_here, x FROM t");
        QTest::newRow("a long line is not padded") << PageKind::Php << longLine
                                                   << "$qry = \"\";\n  $qry .= \" " + longLine + " \";";
        // Expected text for a statement of one line that is too long for padding; inner must
        // already be escaped for the page kind.
        const auto one = [](const QString &inner, PageKind k) {
            switch (k) {
            case PageKind::Asp: return QStringLiteral("SQL = \"\"\n  SQL = SQL + \" ") + inner + QStringLiteral(" \"");
            case PageKind::Jsp: return QStringLiteral("sqlstr = \"\";\n       sqlstr = sqlstr + \" ") + inner + QStringLiteral(" \";");
            case PageKind::Php: return QStringLiteral("$qry = \"\";\n  $qry .= \" ") + inner + QStringLiteral(" \";");
            }
            return QString();
        };
        const QString odd = QStringLiteral("SELECT \"a\\b\" AS `$x`, '%>' AS p FROM t WHERE 1");  // longer than 40
        // VBScript doubles quotes and leaves backslashes alone. "%>" is split into two joined
        // strings, since it would end the script block even inside a literal.
        QTest::newRow("asp quotes") << PageKind::Asp << odd
                                    << one(QStringLiteral("SELECT \"\"a\\b\"\" AS `$x`, '%\" & \">' AS p FROM t WHERE 1"), PageKind::Asp);
        // Java escapes quotes and backslashes with a backslash. "%>" is split here as well, joined
        // with a plus sign.
        QTest::newRow("jsp quotes") << PageKind::Jsp << odd
                                    << one(QStringLiteral("SELECT \\\"a\\\\b\\\" AS `$x`, '%\" + \">' AS p FROM t WHERE 1"), PageKind::Jsp);
        // In a double-quoted PHP string "$x" would be replaced by a variable's value, so the
        // dollar sign is escaped. "%>" stays whole, as it does not close a "<?php" block.
        QTest::newRow("php quotes") << PageKind::Php << odd
                                    << one(QStringLiteral("SELECT \\\"a\\\\b\\\" AS `\\$x`, '%>' AS p FROM t WHERE 1"), PageKind::Php);
        // Joined into one line, a line comment would hide the lines after it and a line end
        // inside a string would turn into blanks.
        const QString commented = QStringLiteral("SELECT id -- the key */ \"x\"\nFROM t #all\nWHERE n = 'a\nb\\\n' -- '\n");
        // Pads before escaping, so the width counts the characters of the statement and not the
        // added backslashes. Backslashes are doubled first; the other order would double those put
        // before the quotes.
        const auto phpLine = [&padded](const QString &raw) {
            QString text = padded(raw);
            text.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
            return QStringLiteral("\n  $qry .= \" ") + text + QStringLiteral(" \";");
        };
        QTest::newRow("php, comments and a string over two lines")
            << PageKind::Php << commented
            << QStringLiteral("$qry = \"\";") + phpLine(QStringLiteral("SELECT id /* the key * / \"x\" */")) +
                   phpLine(QStringLiteral("FROM t /* all */")) + phpLine(QStringLiteral("WHERE n = 'a\\nb\\n' /* ' */")) +
                   phpLine(QString());
        QTest::newRow("asp, a comment that looks executable stays a comment")
            << PageKind::Asp << QStringLiteral("SELECT 1 #!50000 x\nFROM t")
            << "SQL = \"\"\n  SQL = SQL + \" " + padded(QStringLiteral("SELECT 1 /* !50000 x */")) + " \"\n" +
                   "  SQL = SQL + \" " + padded(QStringLiteral("FROM t")) + " \"";
        Q_UNUSED(pad40);
    }
    void statementLines()
    {
        QFETCH(PageKind, kind);
        QFETCH(QString, statement);
        QFETCH(QString, expected);
        QCOMPARE(pageReplacements(kind, kIdName, kWidths, statement, kConnection).value(QStringLiteral("$QueryStr")), expected);
    }

    void emptyResultStillHasColumns()
    {
        // The texts come from the columns, whether the result has rows or not.
        const auto r = pageReplacements(PageKind::Php, kIdName, kWidths, QStringLiteral("SELECT 1"), kConnection);
        QVERIFY(r.value(QStringLiteral("$ColumnTitleStr")).contains(QStringLiteral(">name</TD>")));
        QVERIFY(r.value(QStringLiteral("$RecordLoofStr")).contains(QStringLiteral("$name")));
    }

    void variableNames_data()
    {
        QTest::addColumn<PageKind>("kind");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("expected");
        // Each character that is not allowed becomes one underscore, so the two Korean syllables
        // give "__". A name may not start with an underscore, hence the "f" in front.
        QTest::newRow("odd characters") << PageKind::Php << QStringList{"a b", "x-y", "c.d", "a\"q", "사원"}
                                        << QStringList{"a_b", "x_y", "c_d", "a_q", "f__"};
        QTest::newRow("not starting with a letter") << PageKind::Jsp << QStringList{"1st", "_x", ""}
                                                    << QStringList{"f1st", "f_x", "f"};
        // "rs" is no Java keyword, but the page already uses it for its result set. "Class" stays,
        // because Java distinguishes letter case.
        QTest::newRow("java keywords") << PageKind::Jsp << QStringList{"class", "int", "rs", "Class"}
                                       << QStringList{"fclass", "fint", "frs", "Class"};
        // "Sql" would clash with the page's own variable SQL, as VBScript sees both as one name.
        QTest::newRow("vbscript keywords ignore case") << PageKind::Asp << QStringList{"Date", "END", "Sql"}
                                                       << QStringList{"Date", "fEND", "fSql"};
        QTest::newRow("collisions, case-sensitive") << PageKind::Php << QStringList{"a b", "a_b", "A_b"}
                                                    << QStringList{"a_b", "a_b_2", "A_b"};
        // "NAME" cannot become "NAME_2", which equals the "name_2" already given when case is
        // ignored, so it gets "_3".
        QTest::newRow("collisions, asp ignores case") << PageKind::Asp << QStringList{"Name", "name", "NAME"}
                                                      << QStringList{"Name", "name_2", "NAME_3"};
    }
    void variableNames()
    {
        QFETCH(PageKind, kind);
        QFETCH(QStringList, names);
        QFETCH(QStringList, expected);
        std::vector<Field> fields;
        for (const QString &n : names)
            fields.push_back(field(n, MYSQL_TYPE_STRING));
        QCOMPARE(pageVariableNames(kind, fields), expected);
    }

    void oddNamesInPage()
    {
        // The real name stays in getString and in the title, escaped for each place.
        const std::vector<Field> fields = {field(QStringLiteral("<b>\"q\"%>"), MYSQL_TYPE_STRING)};
        const auto jsp = pageReplacements(PageKind::Jsp, fields, {5}, QStringLiteral("SELECT 1"), kConnection);
        // The quotes are escaped and "%>" is split, so the Java expression still evaluates to the
        // real column name.
        QVERIFY2(jsp.value(QStringLiteral("$RsStr")).contains(QStringLiteral("rs.getString(\"<b>\\\"q\\\"%\" + \">\")")),
                 qPrintable(jsp.value(QStringLiteral("$RsStr"))));
        QCOMPARE(jsp.value(QStringLiteral("$ColumnTitleStr")),
                 QStringLiteral("           <TD WIDTH=\"20\">&lt;b&gt;&quot;q&quot;%&gt;</TD>"));
        QVERIFY(!jsp.value(QStringLiteral("$RsStr")).contains(QStringLiteral("%>")));
    }

    // A Java int is signed with 32 bits. The largest unsigned MEDIUMINT, 16777215, fits; an
    // unsigned INT reaches 4294967295 and does not, so it is read as a string, like BIGINT. Only
    // the floating point and decimal rows are right-aligned, not the integers.
    void javaTypes_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("isUnsigned");
        QTest::addColumn<bool>("javaInt");
        QTest::addColumn<bool>("right");
        QTest::newRow("tinyint") << int(MYSQL_TYPE_TINY) << false << true << false;
        QTest::newRow("smallint unsigned") << int(MYSQL_TYPE_SHORT) << true << true << false;
        QTest::newRow("mediumint unsigned") << int(MYSQL_TYPE_INT24) << true << true << false;
        QTest::newRow("int") << int(MYSQL_TYPE_LONG) << false << true << false;
        QTest::newRow("int unsigned") << int(MYSQL_TYPE_LONG) << true << false << false;
        QTest::newRow("bigint") << int(MYSQL_TYPE_LONGLONG) << false << false << false;
        QTest::newRow("double") << int(MYSQL_TYPE_DOUBLE) << false << false << true;
        QTest::newRow("float") << int(MYSQL_TYPE_FLOAT) << false << false << true;
        QTest::newRow("decimal") << int(MYSQL_TYPE_NEWDECIMAL) << false << false << true;
        QTest::newRow("varchar") << int(MYSQL_TYPE_VAR_STRING) << false << false << false;
    }
    void javaTypes()
    {
        QFETCH(int, type);
        QFETCH(bool, isUnsigned);
        QFETCH(bool, javaInt);
        QFETCH(bool, right);
        const Field f = field(QStringLiteral("v"), type, isUnsigned ? UNSIGNED_FLAG : 0);
        QCOMPARE(pageFieldIsJavaInt(f), javaInt);
        QCOMPARE(pageFieldIsRightAligned(f), right);
        const auto r = pageReplacements(PageKind::Jsp, {f}, {5}, QStringLiteral("SELECT 1"), kConnection);
        // The reading call and the declaration must both follow pageFieldIsJavaInt; if they
        // disagreed, the Java page would not compile.
        QCOMPARE(r.value(QStringLiteral("$RsStr")).contains(QStringLiteral("getInt")), javaInt);
        QCOMPARE(r.value(QStringLiteral("$VarStr")).contains(QStringLiteral("int v")), javaInt);
    }

    void connectionLiterals()
    {
        // Each value carries characters that are special in at least one of the page languages, so
        // the same connection gives different texts per kind.
        const PageConnection c{QStringLiteral("h\"o$t"), QStringLiteral("d\\b"), 3307, QStringLiteral("u%>")};
        const auto php = pageReplacements(PageKind::Php, kIdName, kWidths, QStringLiteral("SELECT 1"), c);
        QCOMPARE(php.value(QStringLiteral("$YourHost")), QStringLiteral("h\\\"o\\$t"));
        QCOMPARE(php.value(QStringLiteral("$YourDB")), QStringLiteral("d\\\\b"));
        const auto asp = pageReplacements(PageKind::Asp, kIdName, kWidths, QStringLiteral("SELECT 1"), c);
        QCOMPARE(asp.value(QStringLiteral("$YourHost")), QStringLiteral("h\"\"o$t"));
        QCOMPARE(asp.value(QStringLiteral("$YourUID")), QStringLiteral("u%\" & \">"));
        const auto jsp = pageReplacements(PageKind::Jsp, kIdName, kWidths, QStringLiteral("SELECT 1"), c);
        QCOMPARE(jsp.value(QStringLiteral("$YourPort")), QStringLiteral("3307"));
    }

    void fill_data()
    {
        QTest::addColumn<QString>("templateText");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "a $YourHost b $YourPWD c" << "a H b $YourPWD c";
        // The inserted "[$YourDB]" keeps its placeholder although $YourDB has a value. A
        // replacement in several passes would turn it into "[D]".
        QTest::newRow("inserted text not searched") << "$ColumnTitleStr|$QueryStr" << "[$YourDB]|q=\\$RsStr";
        QTest::newRow("case matters") << "$yourhost $YourHost" << "$yourhost H";
        QTest::newRow("longer wins") << "$YourDBX $YourDB" << "LONG D";
        QTest::newRow("lone dollar at end") << "x $" << "x $";
    }
    void fill()
    {
        QFETCH(QString, templateText);
        QFETCH(QString, expected);
        // $YourDB is a prefix of $YourDBX, and QHash has no fixed order, so the longer name has to
        // win by its length and not by its place in the list.
        const QHash<QString, QString> r = {{QStringLiteral("$YourHost"), QStringLiteral("H")},
                                           {QStringLiteral("$YourDB"), QStringLiteral("D")},
                                           {QStringLiteral("$YourDBX"), QStringLiteral("LONG")},
                                           {QStringLiteral("$RsStr"), QStringLiteral("R")},
                                           {QStringLiteral("$ColumnTitleStr"), QStringLiteral("[$YourDB]")},
                                           {QStringLiteral("$QueryStr"), QStringLiteral("q=\\$RsStr")}};
        QCOMPARE(fillPageTemplate(templateText, r), expected);
    }
};

QTEST_GUILESS_MAIN(TestWebPage)
#include "tst_webpage.moc"
