// What the editor shows, what the program sends and what the server runs agree in every quoting
// mode of a session (default, ANSI_QUOTES, NO_BACKSLASH_ESCAPES, both): one table of texts is
// run with F5 after a SET sql_mode in the same run, and the server's general log must hold each
// intended statement once, unchanged; F6 and the script window read by the session's mode too;
// passwords typed with \', '' and \\ never show in the monitor pane, the run log or the error
// window; and the editor colours each character as the lexer reads it in the session's mode.

#include "app/UDM.h"
#include "app/Umain.h"
#include "platform/Dialogs.h"
#include "platform/EditorFactory.h"
#include "platform/mysql/SqlLexer.h"
#include "sql/UParam.h"
#include "sql/USQL.h"
#include "sql/UScript.h"
#include "support/GeneralLog.h"
#include "support/UiTestCase.h"
#include "support/WindowSteps.h"

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QTest>

#include <Qsci/qsciscintilla.h>

using namespace halvora;
using namespace Qt::StringLiterals;

namespace {

struct Mode {
    const char *name;
    const char *set;  // the statement that sets it
    SqlQuoting quoting;
};

const Mode kModes[] = {
    {"default", "SET sql_mode = DEFAULT", {true, false}},
    {"ANSI_QUOTES", "SET sql_mode = 'ANSI_QUOTES'", {true, true}},
    {"NO_BACKSLASH_ESCAPES", "SET sql_mode = 'NO_BACKSLASH_ESCAPES'", {false, false}},
    {"both", "SET sql_mode = 'ANSI_QUOTES,NO_BACKSLASH_ESCAPES'", {false, true}},
};

// What a character looks like in the editor, by the token the lexer reads it in.
HighlightClass expectedClass(const SqlToken &t)
{
    switch (t.kind) {
    case SqlTokenKind::LineComment:
    case SqlTokenKind::HashComment:
    case SqlTokenKind::BlockComment:
    case SqlTokenKind::Hint: return HighlightClass::Comment;
    case SqlTokenKind::String: return HighlightClass::String;
    case SqlTokenKind::QuotedName: return HighlightClass::Name;
    case SqlTokenKind::Number: return HighlightClass::Number;
    case SqlTokenKind::ExecutableOpen:
    case SqlTokenKind::ExecutableClose: return HighlightClass::CodeMarker;
    case SqlTokenKind::Semicolon:
    case SqlTokenKind::Operator: return HighlightClass::Operator;
    case SqlTokenKind::Invalid: return HighlightClass::Invalid;
    case SqlTokenKind::Blank:
    case SqlTokenKind::LineBreak: return HighlightClass::Plain;
    case SqlTokenKind::Word: return HighlightClass::Word;  // or a keyword
    }
    return HighlightClass::Plain;
}

} // namespace

class TestQuotingModes : public test::UiTestCase {
    Q_OBJECT

    qulonglong threadId() const { return slot->session()->connectionId(); }

    // The statements the window's connection (or `session`'s) sent while `step` ran.
    QStringList sentDuring(const std::function<void()> &step, const Session *session = nullptr)
    {
        const QString mark = test::generalLogMark(server);
        QTest::qWait(2);  // the next statement is logged after the mark
        step();
        return test::generalLogStatements(server, session ? session->connectionId() : threadId(), mark);
    }

    // The class the editor shows the character `offset` after the first `needle` in.
    static HighlightClass classAt(QsciScintilla *e, const QString &needle, int offset)
    {
        const QString all = e->text();
        const qsizetype i = all.indexOf(needle);
        if (i < 0)
            return HighlightClass::Invalid;
        const long byte = long(all.left(i + offset).toUtf8().size());
        return highlightClass(int(e->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, static_cast<unsigned long>(byte))));
    }

    QString monitorText() const
    {
        window->flushMonitorPanes();
        return window->monitorPanes.at(0)->text();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(setUpProgram({"halvora_t_quoting"}));
        QVERIFY(test::enableGeneralLog(server));
    }

    void init()
    {
        QVERIFY(startWindow("halvora_t_quoting", true));
        QVERIFY(sqlWindow());
        window->options.ShowSQLHistory = true;
    }

    void cleanup() { stopWindow(); }

    // F5 on "SET sql_mode = …;" followed by a text: the mode set in the run decides how the
    // rest of the run is read.
    void runByMode_data()
    {
        QTest::addColumn<QString>("set");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");  // after the SET

        struct Row {
            const char *name;
            QString text;
            QStringList perMode[4];  // default, ANSI_QUOTES, NO_BACKSLASH_ESCAPES, both
        };
        const QString backslashEnd = u"SELECT 'a\\' AS x; SELECT 'second' AS y"_s;
        // A string the end of the text leaves open is sent as written, for the server to refuse.
        const QStringList backslashOne{backslashEnd};
        const QStringList backslashTwo{u"SELECT 'a\\' AS x"_s, u"SELECT 'second' AS y"_s};
        const QString ansiEnd = u"SELECT 1 AS \"a\\\"; SELECT 2 AS two"_s;
        const QStringList ansiTwo{u"SELECT 1 AS \"a\\\""_s, u"SELECT 2 AS two"_s};
        const QStringList doubled{u"SELECT 'it''s' AS a, 'b\\\\' AS b, \"c\"\"d\" AS c"_s, u"SELECT 3"_s};
        const QStringList comments{u"SELECT 1 --1 AS dd"_s, u"SELECT 2 AS two"_s, u"SELECT `a--b``#c` FROM (SELECT 4 AS `a--b``#c`) t"_s};
        const QStringList executable{u"SELECT /*! 5 AS v; SELECT 6 AS w */"_s};
        const QString program = u"CREATE OR REPLACE PROCEDURE p1() BEGIN SELECT 'a\\' AS s; SELECT 2; END"_s;
        const Row rows[] = {
            {"string ending in a backslash", backslashEnd, {backslashOne, backslashOne, backslashTwo, backslashTwo}},
            {"double-quoted text ending in a backslash",
             ansiEnd,
             {{ansiEnd}, ansiTwo, ansiTwo, ansiTwo}},
            {"doubled quotes and an escaped backslash",
             u"SELECT 'it''s' AS a, 'b\\\\' AS b, \"c\"\"d\" AS c; SELECT 3"_s,
             {doubled, doubled, doubled, doubled}},
            {"comments: --1 is none, # and -- in names are names",
             u"SELECT 1 --1 AS dd; SELECT 2 # c; x\nAS two; SELECT `a--b``#c` FROM (SELECT 4 AS `a--b``#c`) t"_s,
             {comments, comments, comments, comments}},
            {"a ; inside an executable comment ends nothing",
             u"SELECT /*! 5 AS v; SELECT 6 AS w */"_s,
             {executable, executable, executable, executable}},
            {"stored program without DELIMITER",
             program + u"\n/\nSELECT 7"_s,
             {{program + u"\n/\nSELECT 7"_s}, {program + u"\n/\nSELECT 7"_s}, {program, u"SELECT 7"_s},
              {program, u"SELECT 7"_s}}},
        };
        for (const Row &r : rows)
            for (int m = 0; m < 4; ++m)
                QTest::addRow("%s, %s", r.name, kModes[m].name)
                    << QString::fromLatin1(kModes[m].set) << r.text << r.perMode[m];
    }

    void runByMode()
    {
        QFETCH(QString, set);
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        TFSQL *w = sqlWindow();
        const QStringList sent = sentDuring([&] { test::runByKey(w, set + u";\n"_s + text); });
        QCOMPARE(sent, QStringList{set} + expected);
        // The editor now colours the text as the session reads it.
        QCOMPARE(editorQuoting(w->SQL_RichEdit), slot->session()->quoting());
        Dialogs::clearShown();
        QVERIFY(slot->session()->exec(u"SET sql_mode = DEFAULT"_s));
    }

    // F6 runs one statement only: what counts as one follows the session's mode; so does the
    // parameter finder, inside executable comments too.
    void runEditAndParameters()
    {
        TFSQL *w = sqlWindow();
        QVERIFY(slot->session()->exec(u"SET sql_mode = 'NO_BACKSLASH_ESCAPES'"_s));
        const QString one = u"SELECT 'a\\' AS x, ';' AS y"_s;
        QStringList sent = sentDuring([&] {
            w->SQL_RichEdit->setText(one);
            w->SQL_RichEdit->setFocus();
            QTest::qWait(10);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
        });
        QVERIFY2(sent.contains(one), qPrintable(sent.join(u" | "_s)));
        QVERIFY(Dialogs::shownTexts().isEmpty());

        TFParam::queueValues({u"1"_s, u"2"_s});
        sent = sentDuring([&] { test::runByKey(w, u"SELECT :x AS v, /*! :y + */ 3 AS w, 'a\\' AS z"_s); });
        QCOMPARE(sent, QStringList{u"SELECT '1' AS v, /*! '2' + */ 3 AS w, 'a\\' AS z"_s});
        QVERIFY(slot->session()->exec(u"SET sql_mode = DEFAULT"_s));
    }

    // The script window reads each statement in the mode the session has when it reaches it.
    void scriptWindowFollowsTheMode()
    {
        QWidget *focus = test::focusedOr(window);
        QTest::keyClick(focus, Qt::Key_M, Qt::ControlModifier);
        auto *s = qobject_cast<TFScript *>(window->activeChild());
        QVERIFY(s);
        const QString text = u"SET sql_mode = 'NO_BACKSLASH_ESCAPES';\nSELECT 'a\\' AS x; SELECT 'b' AS y;\n"
                             "SET sql_mode = 'ANSI_QUOTES';\nSELECT 1 AS \"c\\\"; SELECT 2;\nSET sql_mode = DEFAULT"_s;
        const QStringList sent = sentDuring([&] {
            s->SQL_RichEdit->setText(text);
            s->SQL_RichEdit->setFocus();
            QTest::keyClick(s->SQL_RichEdit, Qt::Key_F5);
        });
        QCOMPARE(sent, (QStringList{u"SET sql_mode = 'NO_BACKSLASH_ESCAPES'"_s, u"SELECT 'a\\' AS x"_s, u"SELECT 'b' AS y"_s,
                                    u"SET sql_mode = 'ANSI_QUOTES'"_s, u"SELECT 1 AS \"c\\\""_s, u"SELECT 2"_s,
                                    u"SET sql_mode = DEFAULT"_s}));
        QVERIFY2(Dialogs::shownTexts().isEmpty(), qPrintable(Dialogs::shownTexts().join(u"\n"_s)));
    }

    // After a stored program that set NO_BACKSLASH_ESCAPES the server is back in the caller's
    // mode (its flag is not): F5, F6, the script window and a parameter's value all read and
    // write in that mode. Nothing runs that nobody wrote.
    void afterStoredProgram_data()
    {
        QTest::addColumn<QString>("program");  // sent alone, as its own run
        QTest::newRow("CALL") << u"CALL pn()"_s;
        QTest::newRow("compound block") << u"BEGIN NOT ATOMIC SET sql_mode='NO_BACKSLASH_ESCAPES'; END"_s;
    }

    void afterStoredProgram()
    {
        QFETCH(QString, program);
        Session *session = slot->session();
        QVERIFY(session->exec(u"CREATE OR REPLACE PROCEDURE pn() SET sql_mode='NO_BACKSLASH_ESCAPES'"_s));
        QVERIFY(session->exec(u"CREATE OR REPLACE TABLE victim (id INT PRIMARY KEY)"_s));
        QVERIFY(session->exec(u"INSERT INTO victim VALUES (1), (2)"_s));
        QVERIFY(session->commit());
        const QString text = u"SELECT 'a\\'; DELETE FROM victim; -- ' AS note"_s;
        const auto victimRows = [&] {
            const auto rs = session->open(u"SELECT COUNT(*) FROM victim"_s);
            return rs && rs->rowCount() == 1 ? rs->text(0, 0) : QString();
        };
        TFSQL *w = sqlWindow();

        // F5 on the program and the text in one run.
        QStringList sent = sentDuring([&] { test::runByKey(w, program + u"\n/\n"_s + text); });
        // Between them the session's own read of the character sets, which a program may change
        // without the server reporting it (past the monitor).
        const QString charsetsRead = u"SELECT @@SESSION.character_set_client, @@SESSION.character_set_results"_s;
        QCOMPARE(sent, (QStringList{program, charsetsRead, text}));
        Dialogs::clearShown();

        // A parameter's value after the program: one row, the text as typed.
        test::runByKey(w, program);
        const QString value = u"\\' AS v, 1 AS w UNION SELECT user(), 2 -- "_s;
        TFParam::queueValues({value});
        sent = sentDuring([&] { test::runByKey(w, u"SELECT :v AS v, 'after' AS w"_s); });
        QCOMPARE(sent.size(), 1);
        const auto rs = session->open(sent.first());
        QVERIFY(rs);
        QCOMPARE(rs->rowCount(), 1);
        QCOMPARE(rs->text(0, 0), value);
        Dialogs::clearShown();

        // The script window (the main window active again once the parameter dialog has gone).
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QWidget *focus = test::focusedOr(window);
        QTest::keyClick(focus, Qt::Key_M, Qt::ControlModifier);
        auto *script = qobject_cast<TFScript *>(window->activeChild());
        QVERIFY(script);
        QVERIFY(script->SessionTab.session());
        sent = sentDuring(
            [&] {
                script->SQL_RichEdit->setText(program + u"\n/\n"_s + text);
                script->SQL_RichEdit->setFocus();
                QTest::keyClick(script->SQL_RichEdit, Qt::Key_F5);
            },
            script->SessionTab.session());
        QVERIFY2(Dialogs::shownTexts().isEmpty(), qPrintable(Dialogs::shownTexts().join(u"\n"_s)));
        QCOMPARE(sent, (QStringList{program, charsetsRead, text}));

        // F6 on the text after the program ran alone.
        window->MDIArea->setActiveSubWindow(window->subWindowOf(w));
        test::runByKey(w, program);
        sent = sentDuring([&] {
            w->SQL_RichEdit->setText(text);
            w->SQL_RichEdit->setFocus();
            QTest::qWait(10);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
        });
        QVERIFY2(sent.contains(text), qPrintable(sent.join(u" | "_s)));
        Dialogs::clearShown();

        QCOMPARE(victimRows(), u"2"_s);
    }

    // A lone CR pasted into a "--" or "#" comment stays there (the server reads the comment
    // to the line feed): F5 in the SQL window and in the script window sends the statements
    // the server's own reading gives, and the DELETE inside the comment with neither.
    void pastedLoneCarriageReturnStaysInTheComment()
    {
        const QString text = u"SELECT 1 AS a;\n-- old cleanup, disabled:\rDELETE FROM victim;\nSELECT 3 AS c # x\r, 4 AS d\n;\n"_s;
        TFSQL *w = sqlWindow();
        QTest::keyClick(test::focusedOr(window), Qt::Key_M, Qt::ControlModifier);
        auto *script = qobject_cast<TFScript *>(window->activeChild());
        QVERIFY(script);
        for (QsciScintilla *e : {script->SQL_RichEdit, w->SQL_RichEdit}) {
            window->MDIArea->setActiveSubWindow(window->subWindowOf(e == w->SQL_RichEdit ? static_cast<QWidget *>(w) : script));
            e->setFocus();
            QTest::qWait(10);
            QApplication::clipboard()->setText(text);
            const QStringList sent = sentDuring(
                [&] {
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
                    QCOMPARE(e->text(), text);
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
                },
                e == w->SQL_RichEdit ? slot->session() : script->SessionTab.session());
            if (e == w->SQL_RichEdit)
                QCOMPARE(sent, (QStringList{u"SELECT 1 AS a"_s, u"SELECT 3 AS c"_s}));
            else
                QCOMPARE(sent, (QStringList{u"SELECT 1 AS a"_s, u"-- old cleanup, disabled:\rDELETE FROM victim;\nSELECT 3 AS c # x\r, 4 AS d"_s}));
            QVERIFY2(Dialogs::shownTexts().isEmpty(), qPrintable(Dialogs::shownTexts().join(u"\n"_s)));
        }
    }

    // Passwords written with \', '' and \\ are masked in every place that shows a statement,
    // read in the mode the statement was sent in.
    void passwordsNeverShow_data()
    {
        QTest::addColumn<QString>("set");
        QTest::addColumn<QString>("literal");   // the password as written in the statement
        QTest::addColumn<QString>("password");  // what the server stores
        QTest::newRow("\\' in NO_BACKSLASH_ESCAPES") << u"SET sql_mode = 'NO_BACKSLASH_ESCAPES'"_s << u"'Ab\\''Leak9'"_s
                                                   << u"Ab\\'Leak9"_s;
        QTest::newRow("\\' by default") << u"SET sql_mode = DEFAULT"_s << u"'Ab\\'Leak9'"_s << u"Ab'Leak9"_s;
        QTest::newRow("'' and \\\\ by default") << u"SET sql_mode = DEFAULT"_s << u"'A''b\\\\Leak9'"_s << u"A'b\\Leak9"_s;
        QTest::newRow("'' and \\\\ in NO_BACKSLASH_ESCAPES") << u"SET sql_mode = 'NO_BACKSLASH_ESCAPES'"_s
                                                           << u"'A''b\\\\Leak9'"_s << u"A'b\\\\Leak9"_s;
        QTest::newRow("\"…\" in ANSI_QUOTES is no string") << u"SET sql_mode = 'ANSI_QUOTES'"_s << u"'Ab\\'\"Leak9'"_s
                                                         << u"Ab'\"Leak9"_s;
    }

    void passwordsNeverShow()
    {
        QFETCH(QString, set);
        QFETCH(QString, literal);
        QFETCH(QString, password);
        TFSQL *w = sqlWindow();
        const QString create = u"CREATE USER 'leaktest'@'%' IDENTIFIED BY "_s + literal;
        const QString broken = u"ALTER USER 'leaktest'@'%' IDENTIFIED BY BY "_s + literal;
        const QStringList sent = sentDuring(
            [&] { test::runByKey(w, set + u";\n"_s + create + u";\n"_s + broken + u";\nDROP USER 'leaktest'@'%'"_s); });
        // Sent once each, as written; the account had the password (the server took the literal).
        QCOMPARE(sent, (QStringList{set, create, broken, u"DROP USER 'leaktest'@'%'"_s}));
        const QString errors = Dialogs::shownTexts().join(u"\n"_s);
        QVERIFY2(errors.contains(u"BY BY"_s) || errors.contains(u"syntax"_s), qPrintable(errors));
        for (const QString &shown : {monitorText(), w->Message_Memo->toPlainText(), errors})
            QVERIFY2(!shown.contains(u"Leak9"_s) && !shown.contains(password), qPrintable(shown));
        Dialogs::clearShown();
        // The statement helpers that the account windows send through report the same way.
        QVERIFY(!window->ExecSQLOn(SessionRef(slot), broken));
        const QString helperError = Dialogs::shownTexts().join(u"\n"_s);
        QVERIFY(helperError.contains(u"ALTER USER"_s));
        QVERIFY2(!helperError.contains(u"Leak9"_s) && !monitorText().contains(u"Leak9"_s), qPrintable(helperError));
        Dialogs::clearShown();
        QVERIFY(slot->session()->exec(u"SET sql_mode = DEFAULT"_s));
    }

    // Passwords inside dynamic SQL (EXECUTE IMMEDIATE, PREPARE … FROM, a user variable, CONCAT
    // pieces) and written in double quotes, successful and refused, run through the SQL window
    // and the script window in each mode: the monitor, the run log and both windows' error
    // windows show none of them, while the server got the statements as written.
    void passwordsNeverShowInEitherWindow_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("script");
        for (int m = 0; m < 4; ++m) {
            QTest::addRow("%s, SQL window", kModes[m].name) << m << false;
            QTest::addRow("%s, script window", kModes[m].name) << m << true;
        }
    }

    void passwordsNeverShowInEitherWindow()
    {
        QFETCH(int, mode);
        QFETCH(bool, script);
        const QString dynamic = u"EXECUTE IMMEDIATE 'CREATE USER ''leakdyn''@''%'' IDENTIFIED BY ''Leak9a'''"_s;
        const QStringList statements{
            QString::fromLatin1(kModes[mode].set),
            u"DROP USER IF EXISTS 'leakdyn'@'%'"_s,
            dynamic,
            u"PREPARE leaks FROM 'SET PASSWORD FOR ''leakdyn''@''%'' = PASSWORD(''Leak9b'')'"_s,
            u"EXECUTE leaks"_s,
            u"EXECUTE IMMEDIATE CONCAT('ALTER USER ''leakdyn''@''%'' IDENTIFIED BYE ', '''Leak9c''')"_s,
            u"SET @leak = 'ALTER USER ''leakdyn''@''%'' IDENTIFIED BY ''Leak9d'''"_s,
            u"PREPARE leaks FROM @leak"_s,
            u"EXECUTE leaks"_s,
            u"CREATE USER 'leakdq'@'%' IDENTIFIED BY PASSWORD \"Leak9e\""_s,
            u"ALTER USER 'leakdyn'@'%' IDENTIFIED BYE \"Leak9f\""_s,
            u"CREATE SERVER leaksrv FOREIGN DATA WRAPPER mysql OPTIONS (USER 'x', PASSWORD \"Leak9g\")"_s,
            u"DROP SERVER IF EXISTS leaksrv"_s,
            u"DROP USER IF EXISTS 'leakdyn'@'%'"_s,
        };
        const QString text = statements.join(u";\n"_s);
        QPlainTextEdit *log = nullptr;
        const QStringList sent = sentDuring([&] {
            if (script) {
                QTest::keyClick(test::focusedOr(window), Qt::Key_M, Qt::ControlModifier);
                auto *s = qobject_cast<TFScript *>(window->activeChild());
                QVERIFY(s);
                s->SQL_RichEdit->setText(text);
                s->SQL_RichEdit->setFocus();
                QTest::keyClick(s->SQL_RichEdit, Qt::Key_F5);
            } else {
                TFSQL *w = sqlWindow();
                log = w->Message_Memo;
                test::runByKey(w, text);
            }
        });
        // Each statement went as written, once.
        QCOMPARE(sent.count(dynamic), 1);
        QVERIFY2(sent.size() >= statements.size(), qPrintable(sent.join(u"\n"_s)));
        const QString errors = Dialogs::shownTexts().join(u"\n"_s);
        QVERIFY2(errors.contains(u"BYE"_s), qPrintable(errors));  // the server quoted the failing text
        QStringList shown{monitorText(), errors, window->ErrorList.join(u"\n"_s)};
        if (log)
            shown << log->toPlainText();
        for (const QString &place : std::as_const(shown))
            QVERIFY2(!place.contains(u"Leak9"_s), qPrintable(place));
        Dialogs::clearShown();
        QVERIFY(slot->session()->exec(u"SET sql_mode = DEFAULT"_s));
    }

    // Every character of the editor has the colour of the token the lexer reads it in, in the
    // session's mode: what looks like a comment is one, and nothing else does.
    void highlighterFollowsTheLexer_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("text");
        const QString texts[] = {
            u"SELECT 1 --1 AS dd; DELETE FROM t WHERE id = 5 --1\nSELECT 1 # hidden ; comment\n-- real\n"_s,
            u"SELECT 1 AS `a;b -- c # d /* e`, `x``y` FROM t /* c\nd */ WHERE 'it''s' = \"q\\\"; --\" -- z"_s,
            u"SELECT 'a\\' AS x; SELECT 'b' -- c\n; /*!40101 SET @a = 'x*/y' */; /*M! SELECT \"n\" */ /*+ hint */"_s,
            u"SELECT \"a\"\"b\" , '한\\'글😀' ; x\n\n  'multi\nline' `n\nm`"_s,
        };
        for (int m = 0; m < 4; ++m)
            for (int t = 0; t < int(std::size(texts)); ++t)
                QTest::addRow("%s, text %d", kModes[m].name, t + 1) << m << texts[t];
    }

    void highlighterFollowsTheLexer()
    {
        QFETCH(int, mode);
        QFETCH(QString, text);
        const SqlQuoting quoting = kModes[mode].quoting;
        QsciScintilla *e = sqlWindow()->SQL_RichEdit;
        setEditorQuoting(e, quoting);
        e->setText(text);
        e->SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0UL, -1L);
        long at = 0;  // byte position in the editor
        for (const SqlToken &t : TokenizeSql(text, quoting)) {
            const QString tokenText = t.text(text).toString();
            const long bytes = long(tokenText.toUtf8().size());
            const HighlightClass want = expectedClass(t);
            for (long b = at; b < at + bytes; ++b) {
                const HighlightClass got =
                    highlightClass(int(e->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, static_cast<unsigned long>(b))));
                const bool ok = t.kind == SqlTokenKind::Word ? (got == HighlightClass::Word || got == HighlightClass::Keyword)
                                                             : got == want;
                QVERIFY2(ok, qPrintable(u"%1 at byte %2 of token %3"_s.arg(int(got)).arg(b).arg(tokenText)));
            }
            at += bytes;
        }
        QCOMPARE(at, long(e->length()));

        // Typing in the middle restyles from a line the lexer can restart on, to the same colours.
        e->setCursorPosition(0, 0);
        QTest::keyClicks(e, u"'"_s);
        e->SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0UL, -1L);
        const QString typed = e->text();
        at = 0;
        for (const SqlToken &t : TokenizeSql(typed, quoting)) {
            const long bytes = long(t.text(typed).toString().toUtf8().size());
            if (t.kind == SqlTokenKind::String || t.isComment()) {
                const HighlightClass got =
                    highlightClass(int(e->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, static_cast<unsigned long>(at + bytes - 1))));
                QCOMPARE(got, expectedClass(t));
            }
            at += bytes;
        }
    }

    // A monitor pane colours each statement in the mode it was sent in.
    void monitorPaneColoursEachStatementInItsMode()
    {
        TFSQL *w = sqlWindow();
        test::runByKey(w, u"SET sql_mode = 'NO_BACKSLASH_ESCAPES';\nSELECT 'a\\' AS x;\nSET sql_mode = DEFAULT;\n"
                          "SELECT 'b\\'' AS y -- c"_s);
        QsciScintilla *pane = window->monitorPanes.at(0);
        window->flushMonitorPanes();
        pane->SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0UL, -1L);
        // In the first, the string ends at "\'"; in the last, "\'" is inside it.
        QCOMPARE(classAt(pane, u"'a\\' AS x"_s, 4), HighlightClass::Plain);
        QCOMPARE(classAt(pane, u"AS x"_s, 0), HighlightClass::Keyword);
        QCOMPARE(classAt(pane, u"'b\\''"_s, 3), HighlightClass::String);
        QCOMPARE(classAt(pane, u"AS y"_s, 0), HighlightClass::Keyword);
    }

    // Before anything runs, the SQL and script editors colour each statement in the mode it
    // will run in: a SET of sql_mode in the text changes the mode of what follows it, however
    // the variable's name is written and whatever text comes before it.
    void editorsColourEachStatementInTheModeItWillRunIn_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("lower case") << u"SET sql_mode = 'NO_BACKSLASH_ESCAPES';\nSELECT 'a\\' AS x;\n"
                                       "SET sql_mode = DEFAULT;\nSELECT 'b\\'' AS y -- c"_s;
        QTest::newRow("mixed case, after Hangul") << u"-- 모드 바꿈\nSET @@SESSION.SQL_MODE = 'NO_BACKSLASH_ESCAPES';\n"
                                                     "SELECT 'a\\' AS x;\nSet Sql_Mode = DEFAULT;\nSELECT 'b\\'' AS y -- c"_s;
    }

    void editorsColourEachStatementInTheModeItWillRunIn()
    {
        QFETCH(QString, text);
        TFSQL *w = sqlWindow();
        QTest::keyClick(test::focusedOr(window), Qt::Key_M, Qt::ControlModifier);
        auto *script = qobject_cast<TFScript *>(window->activeChild());
        QVERIFY(script);
        for (QsciScintilla *e : {w->SQL_RichEdit, script->SQL_RichEdit}) {
            e->setText(text);
            QTest::qWait(500);  // the plan follows once a change pauses
            e->SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0UL, -1L);
            QCOMPARE(classAt(e, u"'a\\' AS x"_s, 4), HighlightClass::Plain);
            QCOMPARE(classAt(e, u"AS x"_s, 0), HighlightClass::Keyword);
            QCOMPARE(classAt(e, u"'b\\''"_s, 3), HighlightClass::String);
            QCOMPARE(classAt(e, u"AS y"_s, 0), HighlightClass::Keyword);
        }
    }
};

QTEST_MAIN(TestQuotingModes)
#include "tst_quotingmodes.moc"
