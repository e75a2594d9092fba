// What a user sees of the main window's layout: new child windows inside the MDI area, the
// window arrangement commands, the monitor panes' scroll position, the toolkit's standard
// buttons in the chosen language, the caption, and the object browser's tabs.

#include "app/UDM.h"
#include "app/Umain.h"
#include "platform/Dialogs.h"
#include "sql/USQL.h"
#include "support/UiTestCase.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <Qsci/qsciscintilla.h>

using namespace halvora;

class TestWindowLayout : public test::UiTestCase {
    Q_OBJECT

    QRect area() const { return QRect(QPoint(0, 0), window->MDIArea->viewport()->size()); }

    QList<QMdiSubWindow *> subs() const { return window->MDIArea->subWindowList(QMdiArea::CreationOrder); }

    // Three SQL windows of two sessions, the third by Ctrl+N in the second session's window.
    void openThreeWindows()
    {
        QVERIFY(harness.connect(1));
        QVERIFY(harness.connect(2));
        auto *sql = qobject_cast<TFSQL *>(window->activeChild());
        QVERIFY(sql);
        sql->SQL_RichEdit->setFocus();
        QTRY_VERIFY(sql->SQL_RichEdit->hasFocus());
        QTest::qWait(20);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(subs().size(), 3);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(setUpProgram()); }

    void init()
    {
        QVERIFY(startWindow());
        window->showNormal();
        window->resize(1600, 1000);
        QTest::qWait(20);
    }

    void cleanup() { stopWindow(); }

    void newWindowsInsideTheArea()
    {
        openThreeWindows();
        QPoint previous(-1, -1);
        for (QMdiSubWindow *sub : subs()) {
            QVERIFY2(area().contains(sub->geometry()),
                     qPrintable(QStringLiteral("%1 at %2,%3 outside %4x%5").arg(sub->windowTitle()).arg(sub->x())
                                    .arg(sub->y()).arg(area().width()).arg(area().height())));
            QVERIFY(sub->pos() != previous);  // cascaded, not on top of each other
            previous = sub->pos();
        }
        QCOMPARE(subs().first()->pos(), QPoint(0, 0));
    }

    void arrangementCommands()
    {
        // Never disabled, not even before any session.
        for (const char *name : {"WindowCascade1", "WindowTileHorizontal1", "WindowTileVertical1", "WindowMinimizeAll1"})
            QVERIFY2(window->action(QString::fromLatin1(name))->isEnabled(), name);
        QVERIFY(harness.clickMenuItem("Window1", "WindowTileVertical1"));  // nothing to arrange: no harm

        openThreeWindows();
        QVERIFY(harness.clickMenuItem("Window1", "WindowTileVertical1"));
        QList<QMdiSubWindow *> s = subs();
        QCOMPARE(s[0]->geometry().top(), 0);
        QCOMPARE(s[0]->height(), area().height());
        QVERIFY(s[0]->geometry().right() < s[1]->geometry().left());
        QVERIFY(s[1]->geometry().right() < s[2]->geometry().left());
        QCOMPARE(s[2]->geometry().right(), area().right());

        QVERIFY(harness.clickMenuItem("Window1", "WindowTileHorizontal1"));
        QCOMPARE(s[0]->width(), area().width());
        QVERIFY(s[0]->geometry().bottom() < s[1]->geometry().top());
        QCOMPARE(s[2]->geometry().bottom(), area().bottom());

        QVERIFY(harness.clickMenuItem("Window1", "WindowCascade1"));
        for (qsizetype i = 0; i < s.size(); ++i) {
            QVERIFY(area().contains(s[i]->geometry()));
            QCOMPARE(s[i]->pos(), QPoint(int(i) * 24, int(i) * 24));
        }

        QVERIFY(harness.clickMenuItem("Window1", "WindowMinimizeAll1"));
        for (QMdiSubWindow *sub : s)
            QVERIFY(sub->isMinimized());
    }

    // A session's monitor pane shows the start of its lines when it comes to the front.
    void monitorPanesOpenAtTheLeft()
    {
        QVERIFY(harness.connect(1));
        QVERIFY(harness.connect(2));
        QVERIFY(harness.connect(3));
        for (int n = 1; n <= 3; ++n) {
            window->Session_PageControl->setCurrentIndex(n - 1);
            QsciScintilla *pane = window->monitorPanes.at(n - 1);
            QTRY_VERIFY(pane->isVisible());
            window->flushMonitorPanes();
            QVERIFY2(pane->text().contains(QStringLiteral("SELECT VERSION()")), qPrintable(pane->text()));
            QCOMPARE(pane->SendScintilla(QsciScintilla::SCI_GETXOFFSET), 0L);
        }
    }

    // The gap between two stacked result grids shows nothing of the caption painted behind.
    void resultGapIsOpaque()
    {
        QVERIFY(harness.connect(1));
        auto *sql = qobject_cast<TFSQL *>(window->activeChild());
        QVERIFY(sql);
        sql->SQL_RichEdit->setText(QStringLiteral("SELECT 1; SELECT 2"));
        sql->SQL_RichEdit->setFocus();
        QTRY_VERIFY(sql->SQL_RichEdit->hasFocus());
        QTest::qWait(20);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
        auto *area = sql->findChild<QSplitter *>(QStringLiteral("ResultArea"));
        QVERIFY(area && area->count() == 2);
        QTest::qWait(20);
        const QRect gap(area->mapTo(sql->SQL_GridPanel, area->handle(1)->geometry().topLeft()),
                        area->handle(1)->size());
        QVERIFY(gap.height() > 0);
        // The caption centred behind the area, where the gap of two equal panels lies: the gap
        // looks the same with and without it.
        const QString caption = sql->SQL_GridPanel->windowTitle();
        QVERIFY(!caption.isEmpty());
        const QImage withCaption = sql->SQL_GridPanel->grab(gap).toImage();
        sql->SQL_GridPanel->setWindowTitle(QString());
        const QImage without = sql->SQL_GridPanel->grab(gap).toImage();
        sql->SQL_GridPanel->setWindowTitle(caption);
        QCOMPARE(withCaption, without);
    }

    // The standard buttons of the toolkit's boxes follow the language chosen in the menu.
    void standardButtonsFollowTheLanguage()
    {
        const auto yesText = [] {
            QMessageBox box(QMessageBox::Question, QString(), QString(), QMessageBox::Yes | QMessageBox::No);
            return box.button(QMessageBox::Yes)->text();
        };
        QCOMPARE(yesText(), QStringLiteral("&Yes"));
        QVERIFY(harness.clickMenuItem("Languages1", "KoreanLanguage_Btn"));
        QVERIFY2(!yesText().contains(QStringLiteral("Yes")), qPrintable(yesText()));
        QVERIFY(harness.clickMenuItem("Languages1", "EnglishLanguage_Btn"));
        QCOMPARE(yesText(), QStringLiteral("&Yes"));
    }

    // The caption names the program once.
    void captionNamesTheProgramOnce()
    {
        QCOMPARE(window->windowTitle(), QStringLiteral("Halvora for MySQL " HALVORA_VERSION));
        QVERIFY(harness.connect(1));
        QCOMPARE(window->windowTitle().count(QStringLiteral("Halvora for MySQL")), 1);
        QVERIFY(QApplication::applicationDisplayName().isEmpty() ||
                !window->windowTitle().contains(QApplication::applicationDisplayName()) ||
                QApplication::applicationDisplayName() == window->windowTitle());
    }

    // The object browser's three tabs fit its default width in both languages.
    void browserTabsFit()
    {
        auto *tabs = window->findChild<QTabWidget *>(QStringLiteral("Object_PageControl"));
        QVERIFY(tabs);
        if (!tabs->isVisible())
            QTest::keyClick(window, Qt::Key_F11);
        QTRY_VERIFY(tabs->isVisible());
        for (const char *language : {"EnglishLanguage_Btn", "KoreanLanguage_Btn"}) {
            harness.clickMenuItem("Languages1", language);
            QTest::qWait(20);
            QTabBar *bar = tabs->tabBar();
            const int needed = bar->tabRect(bar->count() - 1).right();
            QVERIFY2(needed < bar->width(), qPrintable(QStringLiteral("%1: tabs need %2, bar %3").arg(language).arg(needed).arg(bar->width())));
        }
    }
};

QTEST_MAIN(TestWindowLayout)
#include "tst_windowlayout.moc"
