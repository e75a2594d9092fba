// Names and texts written into the comments of generated SQL: the one helper that keeps them
// inside their comment, and every generator that writes such a comment fed the hostile names,
// its text cut by the program's own splitter into exactly the statements it means to send.

#include "app/UFunction.h"
#include "browser/ObjectBrowserRules.h"
#include "browser/SchemaScript.h"
#include "browser/TableDesignRules.h"
#include "platform/mysql/StatementSplitter.h"
#include "support/TrapFixture.h"

#include <QTest>

using namespace halvora;

namespace {

const QString kTitle = QStringLiteral("Halvora for MySQL");
const QString kQuote = QStringLiteral("`");

// Every trap name, the victim name and names made to end or nest a comment at its edges.
QStringList hostileNames()
{
    QStringList names = test::trapNames();
    names << test::victimName(QStringLiteral("victim")) << QStringLiteral("x*/ DELETE FROM victim WHERE ((') IS NOT NULL -- ")
          << QStringLiteral("/") << QStringLiteral("*") << QStringLiteral("end*") << QStringLiteral("/start")
          << QStringLiteral("*/*/") << QStringLiteral("a\r\nb\u2028c") << QStringLiteral("-- x\n DROP DATABASE victim;");
    return names;
}

// The statements of `text` as the server would read them: split, comments stripped.
QStringList statementsOf(const QString &text)
{
    const SplitResult split = SplitStatements(text);
    if (split.error)
        return {QStringLiteral("split error: ") + split.error->message};
    QStringList out;
    for (const SplitStatement &s : split.statements)
        out << StripComments(s.text);
    return out;
}

QString stringLiteral(const QString &v)
{
    QString s = v;
    s.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

} // namespace

class TestCommentText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void commentText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "t 한글" << "t 한글";
        QTest::newRow("closer") << "a*/b" << "a* /b";
        QTest::newRow("opener") << "a/*b" << "a/ *b";
        QTest::newRow("chain") << "*/*/" << "* / * /";
        QTest::newRow("slash first") << "/x" << " /x";
        QTest::newRow("star last") << "x*" << "x* ";
        QTest::newRow("line breaks") << "a\r\nb\rc\u2028d\u2029e\u0085f\vg\fh" << "a  b c d e f g h";
        QTest::newRow("dashes kept on one line") << "-- x\nDROP" << "-- x DROP";
        QTest::newRow("empty") << "" << "";
    }

    void commentText()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(CommentText(text), expected);
    }

    // Whatever the name, the text between "/*" and the next "*/" is the whole comment, and
    // nothing before a "*" or after a "/" can make one out of it.
    void commentTextNeverEndsAComment()
    {
        for (const QString &name : hostileNames()) {
            const QString c = CommentText(name);
            QVERIFY2(!c.contains(QLatin1String("*/")) && !c.contains(QLatin1String("/*")), qPrintable(name));
            QVERIFY2(!c.startsWith(u'/') && !c.endsWith(u'*'), qPrintable(name));
            QVERIFY2(!c.contains(u'\n') && !c.contains(u'\r'), qPrintable(name));
        }
    }

    void generators_data()
    {
        QTest::addColumn<QString>("name");
        for (const QString &n : hostileNames())
            QTest::newRow(qPrintable(QString::fromLatin1(n.toUtf8().toHex()))) << n;
    }

    // The schema script (object tree and All Object names, the DDL print, the table window's
    // Script tab) and the designer's CREATE TABLE: the header stays one comment, and the
    // statements after it are exactly the ones generated.
    void generators()
    {
        QFETCH(QString, name);
        const TableRef table{name, name};

        for (const bool withDatabase : {false, true}) {
            const ScriptNames names = scriptNames(table, withDatabase, kQuote, name);
            const CreateStatement create{QStringLiteral("CREATE TABLE %1 (a INT)").arg(quotedName(name, kQuote)), false};
            const QString script = composeTableScript(names, kTitle, true, create);
            QCOMPARE(statementsOf(script), (QStringList{QStringLiteral("DROP TABLE ") + names.statementName, create.text}));
            QCOMPARE(statementsOf(composeTableScript(names, kTitle, false, create)), QStringList{create.text});
            // A view: its DROP VIEW and the server's CREATE VIEW.
            const CreateStatement view{QStringLiteral("CREATE VIEW %1 AS SELECT 1").arg(quotedName(name, kQuote)), true};
            QCOMPARE(statementsOf(composeTableScript(names, kTitle, true, view)),
                     (QStringList{QStringLiteral("DROP VIEW ") + names.statementName, view.text}));
        }

        // The designer: the typed name is the table, the login the owner, a column of the same name.
        ColumnDef column;
        column.name = name;
        column.type = QStringLiteral("VARCHAR");
        column.size = QStringLiteral("20");
        column.defaultValue = name;
        column.primaryKey = true;
        const QString text = createTableText(name, name, name, kTitle, {column}, TableOptions{}, kQuote, stringLiteral);
        const QString header = scriptHeader(name, name.contains(u'.') ? name.left(name.indexOf(u'.')) : name, kTitle);
        QVERIFY(text.startsWith(header));
        const QStringList statements = statementsOf(text);
        QCOMPARE(statements.size(), 1);
        QCOMPARE(statements.first(), StripComments(text.mid(header.size())));
        QVERIFY(statements.first().startsWith(QStringLiteral("CREATE TABLE ") + qualifiedTableName(table, kQuote)));
    }
};

QTEST_APPLESS_MAIN(TestCommentText)
#include "tst_commenttext.moc"
