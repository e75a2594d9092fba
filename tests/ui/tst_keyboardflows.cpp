// The program's windows from the keyboard alone: each window the main flows pass through
// (login, options, the export wizard and its export dialog, the import wizard, the script
// export, the user manager, host status) opens with the focus inside it, Tab reaches every
// control shown, every push button has a mnemonic and no two shown controls share one, in
// both languages. Then the writing flows, keys only, with the server's state (or the file on
// disk) as evidence.

#include "admin/USystem.h"
#include "admin/UUser.h"
#include "app/UOptions.h"
#include "app/Ulogin.h"
#include "app/Umain.h"
#include "platform/Dialogs.h"
#include "sql/ExportDialog.h"
#include "sql/USQL.h"
#include "support/CommandWindow.h"
#include "support/UiTestCase.h"
#include "support/WindowSteps.h"
#include "transfer/UExportProcess.h"
#include "transfer/UExportText.h"
#include "transfer/UImportProcess.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QScrollArea>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <Qsci/qsciscintilla.h>

#include <memory>

using namespace halvora;
using namespace Qt::StringLiterals;

namespace {

const QString kDb = u"halvora_keyflows"_s;
const QString kGrantee = u"halvora_keyuser"_s;

QWidget *focused() { return QApplication::focusWidget(); }


QString nameOf(const QWidget *w)
{
    if (!w)
        return u"nothing"_s;
    return QString::fromLatin1(w->metaObject()->className()) + u' ' + w->objectName();
}

// The letter after a lone "&" in a control's text, upper case; null when it has none.
QChar mnemonic(const QString &text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text.at(i) != u'&')
            continue;
        if (text.at(i + 1) == u'&') {
            ++i;
            continue;
        }
        return text.at(i + 1).isSpace() ? QChar() : text.at(i + 1).toUpper();
    }
    return {};
}

// Tab enters a group of radio buttons at its first; the arrows move (and choose) among them.
QWidget *groupLead(QWidget *w)
{
    auto *radio = qobject_cast<QRadioButton *>(w);
    if (!radio || !radio->autoExclusive() || !w->parentWidget())
        return w;
    for (QRadioButton *r : w->parentWidget()->findChildren<QRadioButton *>(Qt::FindDirectChildrenOnly))
        if (r->autoExclusive() && r->isVisible() && r->isEnabled())
            return r;
    return w;
}

// The control a focused widget stands for: the combo box of its line edit, the editor of its
// viewport, the group of a radio button.
QWidget *controlOf(QWidget *w, const QSet<QWidget *> &controls)
{
    for (QWidget *p = w; p; p = p->parentWidget())
        if (controls.contains(p))
            return p;
    return groupLead(w);
}

bool isControl(QWidget *w, QWidget *top)
{
    if (!w->isVisibleTo(top) || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus) || w->focusProxy())
        return false;
    if (groupLead(w) != w)
        return false;
    for (QWidget *p = w->parentWidget(); p && p != top; p = p->parentWidget())
        if (qobject_cast<QComboBox *>(p) || qobject_cast<QAbstractSpinBox *>(p) || qobject_cast<QsciScintilla *>(p))
            return false;  // a part of a compound control
    return w->window() == top;
}

// What in `top` needs the mouse now: no focus inside it, controls Tab never reaches, push
// buttons without a mnemonic, mnemonics shared by two shown controls.
QStringList keyProblems(QWidget *top)
{
    QStringList problems;
    QWidget *start = focused();
    if (!start || (!top->isAncestorOf(start) && start != top))
        return {u"focus not inside on open: "_s + nameOf(start)};

    QSet<QWidget *> controls;
    for (QWidget *w : top->findChildren<QWidget *>())
        if (isControl(w, top))
            controls.insert(w);

    QSet<QWidget *> reached{controlOf(start, controls)};
    QWidget *at = start;
    for (int i = 0; i < 2 * int(controls.size()) + 2; ++i) {
        QTest::keyClick(at, Qt::Key_Tab);
        QWidget *now = focused();
        if (!now)
            return problems << u"Tab lost the focus after "_s + nameOf(at);
        if (QWidget *control = controlOf(now, controls); control == controlOf(at, controls)) {
            // An SQL editor keeps Tab for indenting (its window's buttons have their Alt
            // letters): the walk goes on after it.
            if (!qobject_cast<QsciScintilla *>(control))
                return problems << u"Tab stays in "_s + nameOf(now);
            QWidget *next = control->nextInFocusChain();
            while (next != control && (control->isAncestorOf(next) || !controls.contains(next)))
                next = next->nextInFocusChain();
            next->setFocus(Qt::TabFocusReason);
            now = focused();
        }
        reached.insert(controlOf(now, controls));
        at = now;
    }
    for (QWidget *w : std::as_const(controls))
        if (!reached.contains(w))
            problems << u"Tab never reaches "_s + nameOf(w);

    QHash<QChar, QString> taken;
    const auto claim = [&](QWidget *w, const QString &text) {
        const QChar m = mnemonic(text);
        if (m.isNull())
            return;
        if (taken.contains(m))
            problems << u"&"_s + m + u" on both "_s + taken.value(m) + u" and "_s + nameOf(w);
        else
            taken.insert(m, nameOf(w));
    };
    for (QAbstractButton *b : top->findChildren<QAbstractButton *>()) {
        if (!b->isVisibleTo(top) || b->window() != top || b->text().isEmpty() || b->text() == u"..."_s)
            continue;
        // A button that shows a value (the font chosen) rather than a command is named as
        // the edit it stands for.
        if (qobject_cast<QPushButton *>(b) && !b->objectName().endsWith(u"_Edit"_s) && mnemonic(b->text()).isNull())
            problems << u"no mnemonic on "_s + nameOf(b) + u" \""_s + b->text() + u'"';
        claim(b, b->text());
    }
    for (QLabel *l : top->findChildren<QLabel *>())
        if (l->buddy() && l->isVisibleTo(top) && l->window() == top)
            claim(l, l->text());
    return problems;
}

// Tab until the focus is on the page tabs of `pages`, where Ctrl+Tab (or Right) turns the page.
void enterPages(QTabWidget *pages)
{
    auto *tabs = pages->findChild<QTabBar *>();
    for (int i = 0; i < 60 && focused() != tabs; ++i)
        QTest::keyClick(focused(), Qt::Key_Tab);
}

// Alt and a button's letter, as a user presses them; the click comes when the button has shown
// itself pressed for a moment.
void alt(Qt::Key letter)
{
    QTest::keyClick(focused(), letter, Qt::AltModifier);
    (void)QTest::qWaitFor([] {
        const QWidget *active = QApplication::activeWindow();
        if (!active)
            return true;
        for (const QAbstractButton *b : active->findChildren<QAbstractButton *>())
            if (b->isDown())
                return false;
        return true;
    });
    QTest::qWait(10);
}

} // namespace

class TestKeyboardFlows : public test::UiTestCase {
    Q_OBJECT

    QTemporaryDir dir;

    QString value(const QString &sql) { return test::firstValue(harness.server(), sql); }

    void useLanguage(const QString &language)
    {
        window->action(language == u"Korean"_s ? u"KoreanLanguage_Btn"_s : u"EnglishLanguage_Btn"_s)->trigger();
    }

    // Opens `which` as its command does; the window, active, or null.
    QWidget *openWindow(const QString &which)
    {
        if (which == u"login"_s) {
            window->Login_BtnClick();
            auto *d = window->findChild<Tflogin *>();
            if (d) {
                QApplication::setActiveWindow(d);
                if (!QTest::qWaitForWindowActive(d))
                    return nullptr;
            }
            return d;
        }
        if (which == u"export wizard"_s)
            return test::openFromCommand<TFExportProcess>(window, u"Export_Btn"_s);
        if (which == u"export dialog"_s) {
            auto *w = test::openFromCommand<TFExportProcess>(window, u"Export_Btn"_s);
            if (!w)
                return nullptr;
            w->Export_SQL->setText(u"SELECT * FROM "_s + kDb + u".t"_s);
            w->Export_SQL->setFocus();
            alt(Qt::Key_S);
            auto *d = w->findChild<ExportDialog *>();
            return d && QTest::qWaitForWindowActive(d) ? d : nullptr;
        }
        if (which == u"import wizard"_s)
            return test::openFromCommand<TFImportProcess>(window, u"Import_Btn"_s);
        if (which == u"script export"_s)
            return test::openFromCommand<TFExportText>(window, u"ExportFile_Btn"_s);
        if (which == u"user manager"_s)
            return test::openFromCommand<TFUser>(window, u"Usermanager_Btn"_s);
        if (which == u"host status"_s)
            return test::openFromCommand<TFSystem>(window, u"HostProperty_Btn"_s);
        return nullptr;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        QVERIFY(setUpProgram({kDb}, {u"CREATE TABLE "_s + kDb + u".t (id INT PRIMARY KEY, name VARCHAR(20))"_s,
                                     u"INSERT INTO "_s + kDb + u".t VALUES (1, 'one'), (2, 'two')"_s,
                                     u"CREATE TABLE "_s + kDb + u".imp (id INT PRIMARY KEY, name VARCHAR(20))"_s}));
    }
    void init() { QVERIFY(startWindow(kDb)); }
    void cleanup()
    {
        // The export dialog belongs to its wizard: the innermost first.
        QList<QPointer<QDialog>> open;
        for (QDialog *d : window->findChildren<QDialog *>())
            open.prepend(d);
        for (const QPointer<QDialog> &d : open)
            delete d.data();
        useLanguage(u"English"_s);
        stopWindow();
    }
    void cleanupTestCase()
    {
        test::firstValue(harness.server(), u"DROP USER IF EXISTS '"_s + kGrantee + u"'@'%'"_s);
        test::dropDatabases(server, {kDb});
    }

    void windowsByKeys_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QString>("language");
        for (const char *language : {"English", "Korean"})
            for (const char *which : {"login", "export wizard", "export dialog", "import wizard", "script export", "user manager",
                                      "host status"})
                QTest::addRow("%s, %s", which, language) << QString::fromLatin1(which) << QString::fromLatin1(language);
    }

    void windowsByKeys()
    {
        QFETCH(QString, which);
        QFETCH(QString, language);
        useLanguage(language);
        QWidget *w = openWindow(which);
        QVERIFY(w);
        // The window system hands the focus over once the window is active.
        (void)QTest::qWaitFor([w] { return w->isAncestorOf(focused()); }, 2000);
        const QStringList problems = keyProblems(w);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
        // Every page of a window of pages, reached with Ctrl+Tab.
        if (auto *pages = w->findChild<QTabWidget *>()) {
            for (int i = 1; i < pages->count(); ++i) {
                enterPages(pages);
                QTest::keyClick(focused(), Qt::Key_Tab, Qt::ControlModifier);
                QCOMPARE(pages->currentIndex(), i);
                const QStringList more = keyProblems(w);
                QVERIFY2(more.isEmpty(), qPrintable(pages->tabText(i) + u": "_s + more.join(u'\n')));
            }
        }
    }

    // A new account and a database privilege for it, keys only: Alt+A adds, Tab walks the
    // properties, Alt+O saves; Ctrl+Tab to the grant page, the tree's own keys to the
    // database, Alt+A, Space on the first privilege, Alt+G grants.
    void grantByKeys()
    {
        test::firstValue(harness.server(), u"DROP USER IF EXISTS '"_s + kGrantee + u"'@'%'"_s);
        auto *w = test::openFromCommand<TFUser>(window, u"Usermanager_Btn"_s);
        QVERIFY(w);
        alt(Qt::Key_A);
        QCOMPARE(focused(), w->Host_Edit);
        QTest::keyClick(focused(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(focused(), u"%"_s);
        for (auto [edit, text] : {std::pair{w->User_Edit, kGrantee}, std::pair{w->Password_Edit, u"Kf-9pw"_s},
                                  std::pair{w->ConfirmPW_Edit, u"Kf-9pw"_s}}) {
            QTest::keyClick(focused(), Qt::Key_Tab);
            QVERIFY2(focused() == edit, qPrintable(nameOf(focused())));
            QTest::keyClicks(edit, text);
        }
        alt(Qt::Key_O);
        QCOMPARE(value(u"SELECT COUNT(*) FROM mysql.user WHERE User = '"_s + kGrantee + u"' AND Host = '%'"_s), u"1"_s);

        QTest::keyClick(focused(), Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(w->Object_PageControl->currentWidget(), w->Grant_TabSheet);
        for (int i = 0; i < 4 && focused() != w->AllObject_Tree; ++i)
            QTest::keyClick(focused(), Qt::Key_Tab);
        QCOMPARE(focused(), w->AllObject_Tree);
        QTreeWidget *tree = w->AllObject_Tree;
        QVERIFY(tree->currentItem());
        QCOMPARE(tree->currentItem()->text(0), kGrantee + u"@%"_s);
        QTest::keyClick(tree, Qt::Key_Right);
        QTest::keyClicks(tree, kDb);
        QVERIFY(tree->currentItem());
        QCOMPARE(tree->currentItem()->text(0), kDb);
        alt(Qt::Key_A);
        auto *first = qobject_cast<QCheckBox *>(focused());
        QVERIFY2(first, qPrintable(nameOf(focused())));
        QCOMPARE(first->text(), u"Select"_s);
        QTest::keyClick(first, Qt::Key_Space);
        QVERIFY(first->isChecked());
        alt(Qt::Key_G);
        // Select granted on the database, nothing else (its "_" escaped so that it names itself).
        QCOMPARE(value(u"SELECT CONCAT(Select_priv, Insert_priv, Update_priv) FROM mysql.db WHERE User = '"_s + kGrantee +
                       u"' AND Host = '%' AND Db = 'halvora\\_keyflows'"_s),
                 u"YNN"_s);
    }

    // A table to a CSV file, keys only: the table typed, Alt+S, the format chosen in the
    // list with the arrows, the file typed, Enter.
    void exportByKeys()
    {
        auto *w = test::openFromCommand<TFExportProcess>(window, u"Export_Btn"_s);
        QVERIFY(w);
        QCOMPARE(focused(), w->ED_DestinationTable);
        QTest::keyClicks(focused(), kDb + u".t"_s);
        QTest::keyClick(focused(), Qt::Key_Return);
        QCOMPARE(w->Export_SQL->text(), u"SELECT\n    `id`,\n    `name`\nFROM\n    `"_s + kDb + u"`.`t`"_s);
        alt(Qt::Key_S);
        auto *d = w->findChild<ExportDialog *>();
        QVERIFY(d);
        QVERIFY(QTest::qWaitForWindowActive(d));
        QCOMPARE(focused(), d->FormatList);
        QTest::keyClick(d->FormatList, Qt::Key_Home);
        for (int i = 0; i < d->FormatList->count() && !d->FormatList->currentItem()->text().startsWith(u"CSV"_s); ++i)
            QTest::keyClick(d->FormatList, Qt::Key_Down);
        QVERIFY(d->FormatList->currentItem()->text().startsWith(u"CSV"_s));
        const QString path = dir.filePath(u"keys.csv"_s);
        QTest::keyClick(focused(), Qt::Key_Tab);
        QCOMPARE(focused(), d->ColumnList);
        QTest::keyClick(focused(), Qt::Key_Tab);
        QCOMPARE(focused(), d->FileEdit);
        QTest::keyClick(focused(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(focused(), path);
        Dialogs::clearShown();
        QTest::keyClick(focused(), Qt::Key_Return);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll().replace("\r\n", "\n"), QByteArray("id,name\n1,one\n2,two\n"));
        QCOMPARE(Dialogs::shownTexts().size(), 1);
    }

    // A CSV file into a table, keys only: the table typed, Tab to the file, its name typed,
    // Alt+P previews, Alt+S imports; the rows read back on a connection of their own.
    void importByKeys()
    {
        const QString path = dir.filePath(u"in.csv"_s);
        test::writeText(path, "id,name\n7,seven\n8,eight\n");
        QVERIFY(window->CreateSQLWindow(u"root@ / SQL1"_s, u"SQL1"_s, 1));
        auto *sql = qobject_cast<TFSQL *>(window->activeChild());
        QVERIFY(sql);
        QApplication::setActiveWindow(window);
        sql->SQL_RichEdit->setFocus();
        QTRY_COMPARE(focused(), sql->SQL_RichEdit);
        auto *w = test::openFromCommand<TFImportProcess>(window, u"Import_Btn"_s);
        QVERIFY(w);
        QCOMPARE(focused(), w->ED_DestinationTable);
        QTest::keyClicks(focused(), kDb + u".imp"_s);
        for (int i = 0; i < 3 && focused() != w->FileName_Edit; ++i)
            QTest::keyClick(focused(), Qt::Key_Tab);
        QCOMPARE(focused(), w->FileName_Edit);
        QTest::keyClicks(focused(), path);
        QTest::keyClick(focused(), Qt::Key_Tab);
        alt(Qt::Key_P);
        // The file previewed: its column lists (one a field) are reached by Tab with the rest.
        QCOMPARE(w->Mapping_Box->widget()->findChildren<QComboBox *>().size(), 2);
        const QStringList problems = keyProblems(w);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
        Dialogs::clearShown();
        alt(Qt::Key_S);
        QCOMPARE(Dialogs::shownTexts().value(0), u"2 rows imported."_s);
        QCOMPARE(value(u"SELECT GROUP_CONCAT(id, '=', name ORDER BY id) FROM "_s + kDb + u".imp"_s), u"7=seven,8=eight"_s);
        // Alt+C closes the wizard while the toolkit still counts it as the active window: the
        // main window is made active at once and the editor has the keys again.
        QApplication::setActiveWindow(w);
        QTest::keyClick(focused(), Qt::Key_C, Qt::AltModifier);
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget *>(window));
        QTRY_COMPARE(focused(), static_cast<QWidget *>(sql->SQL_RichEdit));
        QTest::keyClicks(focused(), u"abc"_s);
        QCOMPARE(sql->SQL_RichEdit->text(), u"abc"_s);
    }

    void optionsByKeys_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << u"English"_s;
        QTest::newRow("Korean") << u"Korean"_s;
    }

    void optionsByKeys()
    {
        QFETCH(QString, language);
        useLanguage(language);
        auto found = std::make_shared<QStringList>();
        auto opened = std::make_shared<bool>(false);
        test::inModal<TFOptions>([found, opened](TFOptions *d) {
            *opened = true;
            if (!QTest::qWaitForWindowActive(d))
                *found << u"not active"_s;
            *found = keyProblems(d);
            auto *pages = d->findChild<QTabWidget *>();
            for (int i = 1; pages && i < pages->count(); ++i) {
                enterPages(pages);
                QTest::keyClick(focused(), Qt::Key_Tab, Qt::ControlModifier);
                if (pages->currentIndex() != i)
                    *found << u"Ctrl+Tab did not reach page "_s + QString::number(i) + u" from "_s + nameOf(focused());
                for (const QString &p : keyProblems(d))
                    *found << pages->tabText(i) + u": "_s + p;
            }
        });
        QTest::qWait(10);
        QVERIFY(harness.clickMenuItem(u"Tools1"_s, u"ProgramOption1"_s));
        QVERIFY(QTest::qWaitFor([opened] { return *opened; }, 3000));
        QVERIFY2(found->isEmpty(), qPrintable(found->join(u'\n')));
    }
};

QTEST_MAIN(TestKeyboardFlows)
#include "tst_keyboardflows.moc"
