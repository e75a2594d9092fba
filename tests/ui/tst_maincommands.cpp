// Main-window commands that act beside the active window: Goto Line's box and where it opens,
// the field-list box (F10, one window for the program), and the printer that "Print Setting"
// chooses for every Print.

#include "app/UDM.h"
#include "app/Umain.h"
#include "platform/Dialogs.h"
#include "sql/HalvDBGrid.h"
#include "sql/UFieldsList.h"
#include "sql/USQL.h"
#include "support/UiTestCase.h"
#include "support/WindowSteps.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QInputDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPageLayout>
#include <QPointer>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <QTimer>

#include <Qsci/qsciscintilla.h>

#include <memory>
#include <optional>

using namespace halvora;

class TestMainCommands : public test::UiTestCase {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(setUpProgram()); }

    void init() { QVERIFY(startWindow()); }
    void cleanup() { stopWindow(); }

    void gotoLineOpensBesideTheActiveWindow()
    {
        QVERIFY(harness.connect(1));
        TFSQL *sql = sqlWindow();
        QVERIFY(sql);
        sql->SQL_RichEdit->setText(QStringLiteral("SELECT 1;\nSELECT 2;\nSELECT 3;\nSELECT 4;"));
        sql->SQL_RichEdit->setCursorPosition(0, 4);

        // The goto dialog, answered as a user would.
        auto at = std::make_shared<QPoint>(-1, -1);
        test::answerGoto(QStringLiteral("3"), false, at);
        QAction *gotoLine = window->action("GotoLine_BTn");
        QTRY_VERIFY(gotoLine->isEnabled());
        gotoLine->trigger();

        QCOMPARE(*at, sql->mapToGlobal(QPoint(200, 100)));
        int line = -1, index = -1;
        sql->SQL_RichEdit->getCursorPosition(&line, &index);
        QCOMPARE(line, 2);
        QCOMPARE(index, 0);
    }

    static int fieldLists()
    {
        const QWidgetList all = QApplication::topLevelWidgets();
        return int(std::count_if(all.begin(), all.end(), [](QWidget *w) { return qobject_cast<TFFieldList *>(w) && w->isVisible(); }));
    }

    void fieldListBoxOpensOneWindow()
    {
        QAction *command = window->action("FieldListBox1");
        QVERIFY(command);
        QVERIFY(harness.connect(1));
        QTRY_VERIFY(command->isEnabled());  // the commands follow the session
        QTest::keyClick(test::focusedOr(window), Qt::Key_F10);
        QTRY_COMPARE(fieldLists(), 1);
        window->activateWindow();
        QTest::keyClick(test::focusedOr(window), Qt::Key_F10);  // open already: still one
        QCOMPARE(fieldLists(), 1);
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<TFFieldList *>(w))
                w->close();
    }

    void printSettingChoosesThePrinterOfPrint()
    {
        QVERIFY(harness.connect(1));
        TFSQL *sql = sqlWindow();
        QVERIFY(sql);
        sql->SQL_RichEdit->setText(QStringLiteral("SELECT 1;"));
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString pdf = dir.filePath(QStringLiteral("out.pdf"));

        // The user picks a PDF file and landscape pages in "Print Setting" ...
        Dialogs::queuePrinterChoices({[pdf](QPrinter &p) {
            p.setOutputFormat(QPrinter::PdfFormat);
            p.setOutputFileName(pdf);
            p.setPageOrientation(QPageLayout::Landscape);
        }});
        window->action("PrintSetup1")->trigger();
        // ... a cancelled set-up later keeps that choice ...
        window->action("PrintSetup1")->trigger();
        // ... and Print, confirmed as it stands, prints there.
        Dialogs::queuePrinterChoices({nullptr});
        QTRY_VERIFY(window->action("Queryprint_Btn")->isEnabled());
        window->action("Queryprint_Btn")->trigger();

        QFile file(pdf);
        QVERIFY2(file.open(QIODevice::ReadOnly), "Print did not use the printer chosen in Print Setting");
        const QByteArray bytes = file.readAll();
        const QRegularExpression box(QStringLiteral(R"(/MediaBox\s*\[\s*0\s+0\s+([\d.]+)\s+([\d.]+)\s*\])"));
        const QRegularExpressionMatch m = box.match(QString::fromLatin1(bytes));
        QVERIFY(m.hasMatch());
        QVERIFY2(m.captured(1).toDouble() > m.captured(2).toDouble(), "the page is not landscape");
    }
};

QTEST_MAIN(TestMainCommands)
#include "tst_maincommands.moc"
