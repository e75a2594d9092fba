// The rules of a script run that need no server: which stored program a script creates, which
// statements call a procedure by EXECUTE, where a server's error lies, and the compile
// listing's message text.

#include "sql/ScriptRun.h"

#include <QTest>

using namespace halvora;

// Feeds SQL texts and server messages to the free functions of a script run and compares the
// names, positions and texts they return. Nothing is run or connected: the input is plain strings,
// and a SplitStatement is filled by hand where a position is needed. Tables and slots pair up by
// name, X_data() with X(), and no state passes from one slot to another. Where a function finds
// nothing, the rows expect empty texts or the position left at its start.
class TestScriptRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void createdProgram_data()
    {
        // The offset is the count of lines before the CREATE line. It is 0 when nothing is found
        // as well as for the first line, so the type has to tell the two apart.
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("offset");

        // Two lines come before the CREATE, which gives 2, and the unquoted name comes back in
        // capitals.
        QTest::newRow("third line") << "select 1;\nselect 2;\nCREATE OR REPLACE PROCEDURE p()\nBEGIN END\n/\nselect 3;"
                                    << "PROCEDURE" << "P" << 2;
        QTest::newRow("lower case, runs of blanks")
            << "create   or    replace   function  f(a int) returns int return a;" << "FUNCTION" << "F" << 0;
        // OR REPLACE is required: a plain CREATE PROCEDURE is not noted.
        QTest::newRow("no OR REPLACE") << "CREATE PROCEDURE p() SELECT 1;" << "" << "" << 0;
        // The name has to follow the type word on the same line; p on the next line is not picked
        // up.
        QTest::newRow("type word ends its line") << "CREATE OR REPLACE PROCEDURE\n p() SELECT 1;" << "" << ""
                                                 << 0;
        // The nameless first line does not end the search. The trigger is on the fourth line,
        // after the procedure's two lines and the slash, so its offset is 3.
        QTest::newRow("a later line names one")
            << "CREATE OR REPLACE PROCEDURE\n p() SELECT 1;\n/\nCREATE OR REPLACE TRIGGER trg BEFORE INSERT ON t "
               "FOR EACH ROW SET @x = 1;"
            << "TRIGGER" << "TRG" << 3;
        // A CRLF pair counts as one line end and an empty line counts as a line: the CREATE has
        // two lines before it. Its indentation does no harm.
        QTest::newRow("indented, CRLF lines") << "select 1;\r\n\r\n   CREATE OR REPLACE PACKAGE pk AS END;"
                                              << "PACKAGE" << "PK" << 2;
        QTest::newRow("view is no program") << "CREATE OR REPLACE VIEW v AS SELECT 1;" << "" << "" << 0;
        QTest::newRow("empty") << "" << "" << "" << 0;
    }
    void createdProgram()
    {
        QFETCH(QString, script);
        const CreatedProgram p = NoteCreatedProgram(script);
        QTEST(p.type, "type");
        QTEST(p.name, "name");
        QTEST(p.lineOffset, "offset");
    }

    void executeName_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("name");  // empty: not a procedure call

        QTest::newRow("plain") << "EXECUTE proc" << "PROC";
        QTest::newRow("lower case") << "execute   proc" << "PROC";
        QTest::newRow("leading block comment") << "/* call it */ EXECUTE x" << "X";
        QTest::newRow("comment at the end") << "EXECUTE x -- now" << "X";
        // A quoted name keeps its quotes and letters, since changing them to capitals could name
        // another procedure.
        QTest::newRow("quoted name keeps its form") << "EXECUTE `my proc`" << "`my proc`";
        // Anything but a comment after the name rules out a procedure call; with USING the
        // statement runs a prepared statement.
        QTest::newRow("prepared statement with USING") << "EXECUTE s USING @a" << "";
        QTest::newRow("with arguments") << "EXECUTE p(1)" << "";
        QTest::newRow("EXEC is another word") << "exec proc" << "";
        QTest::newRow("EXECUTE alone") << "EXECUTE" << "";
        QTest::newRow("EXECUTE IMMEDIATE string") << "EXECUTE IMMEDIATE 'select 1'" << "";
        QTest::newRow("not first") << "SELECT EXECUTE" << "";
    }
    void executeName()
    {
        QFETCH(QString, statement);
        QFETCH(QString, name);
        const auto got = ExecuteProcedureName(statement);
        QCOMPARE(got.value_or(QString()), name);
        // Checked apart from the name, because value_or() would let a result holding an empty name
        // pass for no result.
        QCOMPARE(got.has_value(), !name.isEmpty());
    }

    // The comparison is exact, down to the two blanks before the name and the one at the end.
    void executeBlock() { QCOMPARE(ExecuteBlockText(QStringLiteral("P")), QStringLiteral(" Begin  P; end; ")); }

    void oracleMode_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("oracle");
        QTest::newRow("default") << "STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO" << false;
        QTest::newRow("oracle set") << "PIPES_AS_CONCAT,ANSI_QUOTES,ORACLE,NO_KEY_OPTIONS" << true;
        QTest::newRow("only oracle") << "ORACLE" << true;
        // The mode is matched as a whole item between commas, so a longer word that begins with
        // ORACLE does not count.
        QTest::newRow("a longer word") << "ORACLEX" << false;
        QTest::newRow("empty") << "" << false;
    }
    void oracleMode()
    {
        QFETCH(QString, mode);
        QTEST(SqlModeIsOracle(mode), "oracle");
    }

    void errorPosition_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("server");
        QTest::addColumn<int>("wantLine");
        QTest::addColumn<int>("wantColumn");

        // Ends just before the line number, which the rows append. The number the server gives
        // counts from the statement's own first line, not from the script's.
        const QString near = QStringLiteral("You have an error in your SQL syntax; check the manual that corresponds "
                                            "to your MariaDB server version for the right syntax to use near 'x' at line ");
        QTest::newRow("first line keeps the start") << "SELEC 1" << 4 << 6 << near + "1" << 4 << 6;
        QTest::newRow("third line of the statement") << "INSERT INTO t\nVALUES\n(1 2)" << 4 << 6 << near + "3" << 6 << 0;
        QTest::newRow("no line in the text") << "INSERT INTO t VALUES (1)" << 2 << 3 << "Table 'db.t' doesn't exist" << 2 << 3;
        QTest::newRow("line named inside the text only") << "SELECT 1" << 0 << 0 << "near 'at line 9' x" << 0 << 0;
        QTest::newRow("after a comment on the same line") << "/* c */ INSERT INTO t VALUES (1)" << 1 << 2
                                                           << "Table 'db.t' doesn't exist" << 1 << 10;
        QTest::newRow("after comment lines") << "-- one\n# two\n  INSERT INTO t VALUES (1)" << 1 << 30
                                             << "Table 'db.t' doesn't exist" << 3 << 2;
    }
    void errorPosition()
    {
        SplitStatement s;
        QFETCH(QString, text);
        s.text = text;
        QFETCH(int, line);
        QFETCH(int, column);
        QFETCH(QString, server);
        s.line = line;
        s.column = column;
        const TextPosition p = ErrorPosition(s, server);
        QTEST(p.line, "wantLine");
        QTEST(p.column, "wantColumn");
    }

    void compileMessage_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        // Two line feeds become one, taken in pairs from the left: the three between b and c are a
        // pair and a single one, which leaves two.
        QTest::newRow("pairs of line feeds") << "a\n\nb\n\n\nc" << "a\nb\n\nc";
        QTest::newRow("one trailing line feed goes") << "PLS-00103\n" << "PLS-00103";
        QTest::newRow("plain") << "x" << "x";
    }
    void compileMessage()
    {
        QFETCH(QString, text);
        QTEST(CompileMessageText(text), "shown");
    }
};

// Gives the tests a QCoreApplication without a GUI, so they run without a display.
QTEST_GUILESS_MAIN(TestScriptRules)
#include "tst_scriptrules.moc"
