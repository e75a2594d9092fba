// The query-parameter dialog: its layout, what askAndBind() returns for OK, Cancel and a
// statement without parameters, the values it remembers in myapp.ini (also after Cancel;
// never a name or value the file cannot hold), the keys of the value list (Enter, F5, Esc,
// Tab), the live preview, and the translated texts.

#include "app/UDM.h"
#include "app/UIngShow.h"
#include "app/Ulogin.h"
#include "app/Umain.h"
#include "platform/AppPaths.h"
#include "platform/Dialogs.h"
#include "platform/IniFile.h"
#include "platform/mysql/Session.h"
#include "sql/UParam.h"
#include "support/TestServer.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <Qsci/qsciscintilla.h>

#include <memory>

using namespace halvora;
using namespace Qt::StringLiterals;

using Values = QList<std::optional<QString>>;

namespace {

// Builds a new IniFile on the settings path for each call, so no test keeps one open across a
// dialog run that writes the same file.
IniFile settings() { return IniFile(AppPaths::settingsFile()); }

QStringList rememberedKeys() { return settings().keys(u"Param"_s); }

QString remembered(const QString &name) { return settings().readString(u"Param"_s, name, u"<none>"_s); }

// Null when no row is being edited. Moving to another row opens another editor, so callers fetch
// it again after Enter instead of keeping the old pointer.
QLineEdit *editorOf(TFParam &d) { return qobject_cast<QLineEdit *>(d.valueEditor()); }

// The row whose value is being edited, or -1 with no editor open. The list can have a current row
// without an editor, so currentRow() alone would not tell.
int editorRow(TFParam &d)
{
    return d.valueEditor() ? d.Param_TreeList->currentRow() : -1;
}

} // namespace

// Drives the dialog in two ways: open() shows it directly, so a test can type and look at it
// between steps, while ask() goes through askAndBind(), which needs its answer queued beforehand
// with queueValues() or queueScript(). One main window serves all the tests; init() clears what
// one test could hand to the next, the remembered values and the queued answers.
class TestParamDialog : public QObject {
    Q_OBJECT

    std::unique_ptr<TFmain> window;
    Session unconnected;  // quotes the way the server's default mode reads

    // The dialog as the statement runner sets it up, shown without a modal loop.
    std::unique_ptr<TFParam> open(const QString &sql)
    {
        // The window is passed as parent, but the returned pointer owns the dialog and destroys it
        // when the test ends, before the window goes.
        auto d = std::make_unique<TFParam>(window.get());
        d->clearRows();
        d->setQuery(sql);
        // A name used twice gets one row: ":a, :B, :a" ends up as the rows a and B, which layout()
        // checks.
        for (const QString &name : ScanQueryParams(sql).names)
            d->addRow(name);
        d->show();
        return d;
    }

    // Empty when the dialog is cancelled. An answer has to be queued before the call, because the
    // dialog opens and closes inside it.
    std::optional<QString> ask(const QString &sql) { return halvora::askAndBind(window.get(), sql, unconnected); }

private Q_SLOTS:
    // Order matters here: scripted dialogs and an empty user folder come first, so that the window
    // starts from them, and DM is set before the window is built.
    void initTestCase()
    {
        QApplication::setApplicationDisplayName(u"Halvora for MySQL"_s);
        Dialogs::setScripted(true);
        test::resetUserFolder();
        DM = new TDM;
        DM->Timer1->stop();
        window = std::make_unique<TFmain>();
        FIngShow = new TFIngShow(window.get());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QTest::qWait(10);
        // The login windows found under the main window are closed, so that they don't take part
        // in the tests.
        for (Tflogin *login : window->findChildren<Tflogin *>())
            login->close();
        // Deletions asked for with deleteLater() otherwise wait for the event loop; this carries
        // them out now, before the first test looks at the window's children.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void cleanupTestCase()
    {
        window->close();
        window.reset();
        // The form was created with the window as its parent, so the global pointer is cleared
        // once the window is gone.
        FIngShow = nullptr;
    }

    void init()
    {
        // Values left by an earlier test would be offered in the next dialog and change its first
        // texts.
        settings().eraseSection(u"Param"_s);
        TFParam::clearScripts();
    }

    void layout()
    {
        auto d = open(u"SELECT * FROM t WHERE a = :a AND b = :B AND c = :a"_s);
        QCOMPARE(d->objectName(), u"FParam"_s);
        QCOMPARE(d->windowTitle(), u"Query Params Check"_s);
        QCOMPARE(d->size(), QSize(417, 524));
        QCOMPARE(d->Panel3->text(), u"   Parameter List"_s);
        QCOMPARE(d->Panel2->text(), u"   Original Query"_s);
        QCOMPARE(d->Panel8->text(), u"   Changed Query"_s);
        QCOMPARE(d->Connect_Btn->text(), u"&Ok (F5)"_s);
        QCOMPARE(d->Cancel_Btn->text(), u"&Close"_s);
        QCOMPARE(d->Param_TreeList->horizontalHeaderItem(0)->text(), u"Parameter Name"_s);
        QCOMPARE(d->Param_TreeList->horizontalHeaderItem(1)->text(), u"Pameter Value"_s);
        QVERIFY(d->Param_TreeList->verticalHeader()->isVisible());
        QVERIFY(d->Param_TreeList->showGrid());
        QCOMPARE(d->rowCount(), 2);
        QCOMPARE(d->rowName(0), u"a"_s);
        QCOMPARE(d->rowName(1), u"B"_s);
        QVERIFY(!(d->Param_TreeList->item(0, 0)->flags() & Qt::ItemIsEditable));
        QCOMPARE(d->Old_Query->text(), u"SELECT * FROM t WHERE a = :a AND b = :B AND c = :a"_s);
        // With no value entered yet, the changed query is the original one.
        QCOMPARE(d->New_Query->text(), d->Old_Query->text());
        QVERIFY(d->Old_Query->isReadOnly());
        QVERIFY(d->New_Query->isReadOnly());
        QCOMPARE(d->Old_Query->marginWidth(0), 0);
        // The first row opens with its editor and an empty text; the other rows hold no value.
        QCOMPARE(editorRow(*d), 0);
        QCOMPARE(d->Param_TreeList->currentColumn(), 1);
        QCOMPARE(d->rowValue(0), std::optional<QString>(QString()));
        QCOMPARE(d->rowValue(1), std::nullopt);

        QTest::keyClicks(editorOf(*d), u"O'Brien"_s);
        // save() returns false when the picture can't be written, so this check needs a writable
        // /tmp.
        QVERIFY(d->grab().save(u"/tmp/paramdialog.png"_s));
        d->reject();
    }

    void askAndBind_data()
    {
        // "scripted" tells whether an answer is queued, "ok" whether that answer accepts, and
        // "dialogs" how many dialogs the call must count as shown.
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("scripted");
        QTest::addColumn<Values>("values");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<std::optional<QString>>("result");
        QTest::addColumn<int>("dialogs");

        // A colon inside quotes and the := operator start no parameter, so the text comes back
        // unchanged and no dialog is counted.
        QTest::newRow("no parameters") << u"SELECT ':a', a:=1"_s << false << Values{} << true
                                       << std::optional<QString>(u"SELECT ':a', a:=1"_s) << 0;
        QTest::newRow("quote and backslash")
            << u"SELECT :name, :path, ':name'"_s << true << Values{u"O'Brien"_s, u"C:\\x\\"_s} << true
            << std::optional<QString>(u"SELECT 'O\\'Brien', 'C:\\\\x\\\\', ':name'"_s) << 1;
        // Two values fill three places. The inserted ':b' is not read again as a parameter, so the
        // x given for :b doesn't end up inside it.
        QTest::newRow("value holding another parameter")
            << u"SELECT :a, :b, :a"_s << true << Values{u":b"_s, u"x"_s} << true
            << std::optional<QString>(u"SELECT ':b', 'x', ':b'"_s) << 1;
        QTest::newRow("no value is NULL, empty text is ''")
            << u"SELECT :a, :b"_s << true << Values{u""_s, std::nullopt} << true
            << std::optional<QString>(u"SELECT '', NULL"_s) << 1;
        QTest::newRow("cancel") << u"SELECT :a"_s << true << Values{u"1"_s} << false << std::optional<QString>() << 1;
        // With nothing queued the dialog still counts as shown, and the result is the same as for
        // Cancel.
        QTest::newRow("nobody answers") << u"SELECT :a"_s << false << Values{} << false
                                        << std::optional<QString>() << 1;
    }
    void askAndBind()
    {
        QFETCH(QString, sql);
        QFETCH(bool, scripted);
        QFETCH(Values, values);
        QFETCH(bool, ok);
        QFETCH(std::optional<QString>, result);
        QFETCH(int, dialogs);
        if (scripted)
            TFParam::queueValues(values, ok);
        // The counter runs on over all data rows, so only the difference belongs to this call.
        const int before = TFParam::scriptedShownCount();
        QCOMPARE(ask(sql), result);
        QCOMPARE(TFParam::scriptedShownCount() - before, dialogs);
        // askAndBind() must leave no dialog behind under the window, whichever way it ended.
        QVERIFY(window->findChildren<TFParam *>().isEmpty());
    }

    void valuesAreRemembered()
    {
        TFParam::queueValues({u"5"_s});
        QVERIFY(ask(u"SELECT :x"_s));
        QCOMPARE(rememberedKeys(), QStringList{u"x"_s});
        QCOMPARE(remembered(u"x"_s), u"5"_s);

        // Offered again, with another spelling of the name too.
        std::optional<QString> offered;
        // The script runs inside ask(), while the locals it captures by reference still exist. It
        // reads the offered value before clicking Ok and types nothing, so the '5' in the result
        // can only come from the file.
        TFParam::queueScript([&](TFParam &d) {
            offered = d.rowValue(0);
            d.Connect_Btn->click();
        });
        QCOMPARE(ask(u"SELECT :X"_s), std::optional<QString>(u"SELECT '5'"_s));
        QCOMPARE(offered, std::optional<QString>(u"5"_s));

        // The section holds the last dialog's parameters only.
        TFParam::queueValues({u"7"_s});
        QVERIFY(ask(u"SELECT :y"_s));
        QCOMPARE(rememberedKeys(), QStringList{u"y"_s});
    }

    void typedValueRememberedAfterCancel()
    {
        TFParam::queueScript([](TFParam &d) {
            // No Enter follows, so the text is still in the open editor when Cancel is clicked.
            QTest::keyClicks(editorOf(d), u"typed"_s);
            d.Cancel_Btn->click();
        });
        QCOMPARE(ask(u"SELECT :c"_s), std::nullopt);
        QCOMPARE(remembered(u"c"_s), u"typed"_s);
        // Accepts without giving values, so the remembered text is what gets bound.
        TFParam::queueValues({});
        QCOMPARE(ask(u"SELECT :c"_s), std::optional<QString>(u"SELECT 'typed'"_s));
    }

    void unsafeNamesAndValuesAreNotRemembered()
    {
        // An entry from before, which must be gone afterwards because the section is replaced.
        settings().writeString(u"Param"_s, u"old"_s, u"1"_s);
        // The name a=b holds the sign that parts key from value in an ini line, and the value of c
        // holds a line break, so both are left out. "[x] = y" is kept: behind "e=" it can't be
        // taken for a section header or another key.
        TFParam::queueValues({u"v"_s, u"two\nlines"_s, u"fine"_s, u"[x] = y"_s});
        QVERIFY(ask(u"SELECT :`a=b`, :c, :d, :e"_s));
        QCOMPARE(rememberedKeys(), (QStringList{u"d"_s, u"e"_s}));
        QCOMPARE(remembered(u"e"_s), u"[x] = y"_s);
        // The file is still whole: another section next to it reads back.
        QCOMPARE(remembered(u"d"_s), u"fine"_s);
    }

    void emptyRememberedValueIsNoValue()
    {
        // b is stored with an empty text, which the file can't tell from no value; it comes back
        // as no value, not as ''.
        settings().writeMany({{u"Param"_s, u"a"_s, u"1"_s}, {u"Param"_s, u"b"_s, QString()}});
        auto d = open(u"SELECT :a, :b"_s);
        QCOMPARE(d->rowValue(0), std::optional<QString>(u"1"_s));
        QCOMPARE(d->rowValue(1), std::nullopt);
        QCOMPARE(editorOf(*d)->text(), u"1"_s);
        d->reject();
    }

    void keys_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("onTheList");  // the key goes to the list, no editor open
        QTest::addColumn<bool>("open");       // the dialog stays open
        // -1 in "result" or "row" marks a value that keys() doesn't compare: the result while the
        // dialog stays open, the row once it has closed.
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("row");         // the row edited afterwards

        QTest::newRow("Enter in the last row") << u"SELECT :a"_s << int(Qt::Key_Return) << false << false
                                               << int(QDialog::Accepted) << -1;
        QTest::newRow("Enter (keypad) in the last row") << u"SELECT :a"_s << int(Qt::Key_Enter) << false
                                                        << false << int(QDialog::Accepted) << -1;
        // Enter accepts only in the last row; from row 0 of two it moves the editor to row 1.
        QTest::newRow("Enter in an earlier row") << u"SELECT :a, :b"_s << int(Qt::Key_Return) << false << true
                                                 << -1 << 1;
        QTest::newRow("Tab") << u"SELECT :a, :b"_s << int(Qt::Key_Tab) << false << true << -1 << 1;
        QTest::newRow("F5 in an earlier row") << u"SELECT :a, :b"_s << int(Qt::Key_F5) << false << false
                                              << int(QDialog::Accepted) << -1;
        QTest::newRow("F5 on the list") << u"SELECT :a, :b"_s << int(Qt::Key_F5) << true << false
                                        << int(QDialog::Accepted) << -1;
        QTest::newRow("Esc") << u"SELECT :a, :b"_s << int(Qt::Key_Escape) << false << false
                             << int(QDialog::Rejected) << -1;
        QTest::newRow("Esc on the list") << u"SELECT :a, :b"_s << int(Qt::Key_Escape) << true << false
                                         << int(QDialog::Rejected) << -1;
    }
    void keys()
    {
        QFETCH(QString, sql);
        QFETCH(int, key);
        QFETCH(bool, onTheList);
        QFETCH(bool, open);
        QFETCH(int, result);
        QFETCH(int, row);
        // The fetched bool named open hides the method, hence this->.
        auto d = this->open(sql);
        QLineEdit *editor = editorOf(*d);
        QVERIFY(editor);
        QTest::keyClicks(editor, u"v1"_s);
        if (onTheList) {
            // The text committed and the editor closed, as a click elsewhere would.
            QAbstractItemDelegate *delegate = d->Param_TreeList->itemDelegateForColumn(1);
            // Commit comes before close, since closing the editor first would drop the text.
            Q_EMIT delegate->commitData(editor);
            Q_EMIT delegate->closeEditor(editor);
            QVERIFY(!d->valueEditor());
            QTest::keyClick(d->Param_TreeList, Qt::Key(key));
        } else {
            QTest::keyClick(editor, Qt::Key(key));
        }
        QCOMPARE(d->isVisible(), open);
        if (!open)
            QCOMPARE(d->result(), result);
        // The text typed counts as entered whichever key closed the row.
        QCOMPARE(d->rowValue(0), std::optional<QString>(u"v1"_s));
        if (open) {
            QCOMPARE(editorRow(*d), row);
            QCOMPARE(d->Param_TreeList->currentColumn(), 1);
            d->reject();
            // Passing through a row without typing leaves it without a value (NULL).
            QCOMPARE(d->rowValue(1), std::optional<QString>());
        }
        // Holds for the Esc rows too: a rejected dialog also remembers what was typed.
        QCOMPARE(remembered(u"a"_s), u"v1"_s);
    }

    void previewFollowsTyping()
    {
        auto d = open(u"SELECT :x, :xy, ':x' FROM t WHERE n = :x"_s);
        // The preview shows the raw text without quotes or escapes, unlike the statement
        // askAndBind() returns. :x must not match the start of :xy, nor the ':x' in quotes.
        QTest::keyClicks(editorOf(*d), u"O'Brien"_s);
        // While typing, before the value is committed.
        QCOMPARE(d->New_Query->text(), u"SELECT O'Brien, :xy, ':x' FROM t WHERE n = O'Brien"_s);
        // Enter moves on to the row of :xy, so the next line fetches that row's editor.
        QTest::keyClick(editorOf(*d), Qt::Key_Return);
        QTest::keyClicks(editorOf(*d), u"2"_s);
        QCOMPARE(d->New_Query->text(), u"SELECT O'Brien, 2, ':x' FROM t WHERE n = O'Brien"_s);
        QCOMPARE(d->Old_Query->text(), u"SELECT :x, :xy, ':x' FROM t WHERE n = :x"_s);
        // A blank value leaves the parameter as written.
        QTest::keyClick(editorOf(*d), Qt::Key_Backspace);
        QTest::keyClicks(editorOf(*d), u" "_s);
        QCOMPARE(d->New_Query->text(), u"SELECT O'Brien, :xy, ':x' FROM t WHERE n = O'Brien"_s);
        d->reject();
    }

    void koreanTexts()
    {
        window->action("KoreanLanguage_Btn")->trigger();
        QString title, okText, column;
        // The texts are copied out while the dialog exists; ask() returns only after it is gone.
        TFParam::queueScript([&](TFParam &d) {
            title = d.windowTitle();
            okText = d.Connect_Btn->text();
            column = d.Param_TreeList->horizontalHeaderItem(1)->text();
            d.Cancel_Btn->click();
        });
        QCOMPARE(ask(u"SELECT :a"_s), std::nullopt);
        // Back to English before the texts are compared, because a failing QCOMPARE leaves the
        // function at once and later tests would run in Korean.
        window->action("EnglishLanguage_Btn")->trigger();
        QCOMPARE(title, u"쿼리 파라미터 확인"_s);
        QCOMPARE(okText, u"확인(&O) (F5)"_s);
        QCOMPARE(column, u"파라미터 값"_s);
    }
};

// Supplies main() with a QApplication and runs the private slots as tests. The moc output is
// included below because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(TestParamDialog)
#include "tst_paramdialog.moc"
