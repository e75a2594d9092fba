// The options dialog as a user meets it: Tools > Options, pages chosen by their tabs, options
// changed with clicks and keys, then Ok or Cancel. Ok writes myapp.ini and the open windows
// take the options at once (result grids, editors, the object browser, the language); Cancel
// writes and changes nothing.

#include "app/UOptions.h"
#include "app/Umain.h"
#include "platform/AppPaths.h"
#include "platform/Dialogs.h"
#include "platform/IniFile.h"
#include "sql/HalvDBGrid.h"
#include "sql/USQL.h"
#include "support/MainWindowHarness.h"
#include "support/WindowSteps.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <Qsci/qscilexersql.h>
#include <Qsci/qsciscintilla.h>

using namespace halvora;

namespace {

// A click where a user clicks: a check box or radio button on its box (the widget may be
// wider than its text), other controls in their middle.
void clickOn(QWidget *w)
{
    const bool box = qobject_cast<QCheckBox *>(w) || qobject_cast<QRadioButton *>(w);
    QTest::mouseClick(w, Qt::LeftButton, {}, box ? QPoint(6, w->height() / 2) : w->rect().center());
}

void showPage(TFOptions *d, const char *pageName)
{
    QWidget *page = d->findChild<QWidget *>(QString::fromLatin1(pageName));
    QVERIFY(page);
    QTabBar *bar = d->PageControl->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(d->PageControl->indexOf(page)).center());
    QCOMPARE(d->PageControl->currentWidget(), page);
}

QRadioButton *item(QGroupBox *group, int i)
{
    return group->findChildren<QRadioButton *>(Qt::FindDirectChildrenOnly).value(i);
}

// Replaces a field's text as a user does: select all, type.
void typeInto(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, text);
}

} // namespace

class TestOptions : public QObject {
    Q_OBJECT

    test::MainWindowHarness harness;
    TFmain *window = nullptr;

    QString iniPath() const { return AppPaths::settingsFile(); }
    QString stored(const char *key, const char *section = "system") const
    {
        return IniFile(iniPath()).readString(QString::fromLatin1(section), QString::fromLatin1(key), QStringLiteral("<none>"));
    }

    // Tools > Options with `steps` run in the dialog; the dialog is cancelled when the steps
    // leave it open. True when it opened.
    bool openOptions(std::function<void(TFOptions *)> steps)
    {
        auto opened = std::make_shared<bool>(false);
        test::inModal<TFOptions>([steps, opened](TFOptions *d) {
            *opened = true;
            steps(d);
        });
        QTest::qWait(10);
        if (!harness.clickMenuItem(QStringLiteral("Tools1"), QStringLiteral("ProgramOption1")))
            return false;
        return QTest::qWaitFor([opened] { return *opened; }, 3000);
    }

    TFSQL *runInSqlWindow(const QString &sql)
    {
        auto *w = qobject_cast<TFSQL *>(window->activeChild());
        if (w)
            test::runByKey(w, sql);
        return w;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(harness.server().valid(), "no test server");
        test::MainWindowHarness::setUpOnce();
    }

    void init()
    {
        QVERIFY((window = harness.start()));
        Dialogs::clearShown();
    }

    void cleanup() { harness.stop(); }

    // Ok on a missing file writes the dialog's defaults: the object browser is hidden (start
    // configuration without it), the string style is plain, the package colour green.
    void okAtOnceWritesTheDialogDefaults()
    {
        QFile::remove(iniPath());
        QVERIFY(window->Object_Panel->isVisible());
        const QString caption = window->windowTitle();
        QVERIFY(openOptions([](TFOptions *d) {
            QCOMPARE(d->Font_Edit->text(), QStringLiteral("Courier New,9 pt"));
            QVERIFY(item(d->StartDesktop_radio, 0)->isChecked());
            QCOMPARE(d->styleBox[int(HighlightKind::String)]->currentIndex(), 0);
            clickOn(d->OkBtn);
        }));
        QCOMPARE(stored("String_style"), QStringLiteral("0"));
        QCOMPARE(stored("Package_Color"), QStringLiteral("32768"));
        QCOMPARE(stored("edit_fontsize"), QStringLiteral("9"));
        QCOMPARE(stored("start_desktop"), QStringLiteral("0"));
        QCOMPARE(stored("language", "language"), QStringLiteral("English"));
        QVERIFY(!window->Object_Panel->isVisible());
        QCOMPARE(window->options.EditFontName, QStringLiteral("Courier New"));
        QCOMPARE(window->windowTitle(), caption);
    }

    // Options changed on several pages reach the file and the open SQL window: its result grid
    // takes multi-row selection and the grid font, its editor the keyword colour; the object
    // browser moves to the right; the window counters stay.
    void okAppliesToOpenWindows()
    {
        QVERIFY(harness.connect(1));
        TFSQL *sql = runInSqlWindow(QStringLiteral("SELECT 1 AS a, 2 AS b"));
        QVERIFY(sql);
        QTRY_VERIFY(!sql->findChildren<THalvDBGrid *>().isEmpty());
        THalvDBGrid *grid = sql->findChildren<THalvDBGrid *>().first();
        QVERIFY(!grid->multiSelectRows());
        const bool numbersBefore = sql->SQL_RichEdit->marginLineNumbers(0);
        const int nextSql = window->NextSQLNumber;
        const QString mono = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();

        QVERIFY(openOptions([mono](TFOptions *d) {
            // "Default": the object window, on the right.
            showPage(d, "Default_TabSheet");
            clickOn(item(d->StartDesktop_radio, 1));
            clickOn(item(d->Object_RadioGroup, 1));
            // "SQL Edit": start two SQL windows, one more line space, no line numbers.
            showPage(d, "SQLEdit_TabSheet");
            typeInto(d->StartTab_Edit, QStringLiteral("2"));
            clickOn(d->findChild<QToolButton *>(QStringLiteral("RxSpinButton1Top")));
            clickOn(d->LineNumber_CheckBox);
            // "Data Grid": several rows, a 14-point grid font chosen in the font dialog.
            showPage(d, "DataGrid_TabSheet");
            clickOn(d->MutiSelect_CheckBox);
            auto family = std::make_shared<QString>();
            test::whenModal([mono, family](QWidget *modal) {
                auto *fonts = qobject_cast<QFontDialog *>(modal);
                if (!fonts)
                    return false;
                fonts->setCurrentFont(QFont(mono, 14));
                *family = fonts->currentFont().family();
                fonts->accept();
                return true;
            });
            clickOn(d->Font2_Edit);
            QVERIFY(!family->isEmpty());
            QCOMPARE(d->Font2_Edit->text(), *family + QStringLiteral(",14 pt"));
            // "Highlighter": keywords in the next colour of the box, chosen with the keys.
            showPage(d, "Highlighter_TabSheet");
            QComboBox *keyword = d->colorBox[int(HighlightKind::Keyword)];
            keyword->setFocus();
            const int before = keyword->currentIndex();
            QTest::keyClick(keyword, Qt::Key_Down);
            QCOMPARE(keyword->currentIndex(), before + 1);
            // The preview shows it at once.
            const quint32 chosen = keyword->currentData().toUInt();
            QCOMPARE(d->previewHighlight()[int(HighlightKind::Keyword)].color, chosen);
            clickOn(d->OkBtn);
        }));

        QCOMPARE(stored("MultiSelect"), QStringLiteral("1"));
        QCOMPARE(stored("start_tab"), QStringLiteral("2"));
        QCOMPARE(stored("edit_rowspace"), QStringLiteral("1"));
        QCOMPARE(stored("LineNumber"), QStringLiteral("0"));
        QCOMPARE(stored("Grid_fontsize"), QStringLiteral("14"));
        QCOMPARE(stored("object_align"), QStringLiteral("1"));

        QVERIFY(grid->multiSelectRows());
        QCOMPARE(grid->font().pointSize(), 14);
        const quint32 keywordColor = window->options.highlight[int(HighlightKind::Keyword)].color;
        QCOMPARE(stored("keyword_Color"), QString::number(keywordColor));
        QCOMPARE(sql->SQL_RichEdit->lexer()->color(QsciLexerSQL::Keyword),
                 QColor::fromRgb(settingsColorToRgb(keywordColor)));
        // Line numbers take effect in windows opened later.
        QCOMPARE(sql->SQL_RichEdit->marginLineNumbers(0), numbersBefore);
        QVERIFY(window->Object_Panel->isVisible());
        QCOMPARE(window->DivSplitter->indexOf(window->Object_Panel), window->DivSplitter->count() - 1);
        QCOMPARE(window->NextSQLNumber, nextSql);

        window->New_BtnClick();
        auto *later = qobject_cast<TFSQL *>(window->activeChild());
        QVERIFY(later && later != sql);
        QVERIFY(!later->SQL_RichEdit->marginLineNumbers(0));
        QCOMPARE(later->windowNumber(), nextSql);
    }

    // The language page switches the open windows' texts.
    void languageSwitchTranslatesOpenWindows()
    {
        QVERIFY(harness.connect(1));
        QAction *newSql = window->action(QStringLiteral("New_Btn"));
        const QString english = newSql->text();
        QVERIFY(openOptions([](TFOptions *d) {
            showPage(d, "MySQL_TabSheet");
            clickOn(item(d->LanguageOption, 1));
            clickOn(d->OkBtn);
        }));
        QCOMPARE(stored("language", "language"), QStringLiteral("Korean"));
        QVERIFY(newSql->text() != english);
        QVERIFY(window->action(QStringLiteral("KoreanLanguage_Btn"))->isChecked());
        // The dialog opens in the language now in use.
        QVERIFY(openOptions([](TFOptions *d) {
            QCOMPARE(d->OkBtn->text(), QStringLiteral("확인(&O)"));
            QVERIFY(item(d->LanguageOption, 1)->isChecked());
        }));
    }

    // Cancel and Esc write nothing and apply nothing, whatever was changed.
    void cancelChangesNothing_data()
    {
        QTest::addColumn<bool>("byEscape");
        QTest::newRow("Cancel button") << false;
        QTest::newRow("Esc") << true;
    }

    void cancelChangesNothing()
    {
        QFETCH(bool, byEscape);
        IniFile(iniPath()).writeString(QStringLiteral("system"), QStringLiteral("MultiSelect"), QStringLiteral("0"));
        QFile before(iniPath());
        QVERIFY(before.open(QIODevice::ReadOnly));
        const QByteArray content = before.readAll();
        before.close();
        const MainOptions options = window->options;
        QVERIFY(openOptions([byEscape](TFOptions *d) {
            showPage(d, "DataGrid_TabSheet");
            clickOn(d->MutiSelect_CheckBox);
            showPage(d, "Default_TabSheet");
            clickOn(item(d->Object_RadioGroup, 1));
            if (byEscape)
                QTest::keyClick(d, Qt::Key_Escape);
            else
                clickOn(d->CancelBtn);
            QVERIFY(!d->isVisible());
        }));
        QFile after(iniPath());
        QVERIFY(after.open(QIODevice::ReadOnly));
        QCOMPARE(after.readAll(), content);
        QCOMPARE(window->options.MultiSelectRows, options.MultiSelectRows);
        QCOMPARE(window->options.objectAlign, options.objectAlign);
    }

    // A spin button on a field that holds no whole number reports it; the field stays.
    void spinOnTextThatIsNoNumber()
    {
        QVERIFY(openOptions([](TFOptions *d) {
            showPage(d, "SQLEdit_TabSheet");
            typeInto(d->StartTab_Edit, QStringLiteral("x"));
            clickOn(d->findChild<QToolButton *>(QStringLiteral("RxSpinButton3Top")));
            QCOMPARE(d->StartTab_Edit->text(), QStringLiteral("x"));
            QVERIFY(Dialogs::shownTexts().value(0).contains(QStringLiteral("'x'")));
            // A number that would not fit the field's two characters is not put in.
            typeInto(d->StartTab_Edit, QStringLiteral("99"));
            clickOn(d->findChild<QToolButton *>(QStringLiteral("RxSpinButton3Top")));
            QCOMPARE(d->StartTab_Edit->text(), QStringLiteral("99"));
            clickOn(d->findChild<QToolButton *>(QStringLiteral("RxSpinButton3Bottom")));
            QCOMPARE(d->StartTab_Edit->text(), QStringLiteral("98"));
        }));
    }

    // A settings file that cannot be written: Ok says so and the dialog stays open with the
    // user's choices; nothing is applied.
    void okWhenTheFileCannotBeWritten()
    {
        QFile::remove(iniPath());
        QVERIFY(QDir().mkpath(iniPath()));  // a folder where the file should be
        const bool multiSelect = window->options.MultiSelectRows;
        QVERIFY(openOptions([](TFOptions *d) {
            showPage(d, "DataGrid_TabSheet");
            clickOn(d->MutiSelect_CheckBox);
            clickOn(d->OkBtn);
            QVERIFY(d->isVisible());
            QVERIFY(d->MutiSelect_CheckBox->isChecked());
            QCOMPARE(Dialogs::shownTexts().size(), 1);
            QVERIFY(Dialogs::shownTexts().first().contains(AppPaths::settingsFile()));
        }));
        QCOMPARE(window->options.MultiSelectRows, multiSelect);
        QVERIFY(QDir().rmdir(iniPath()));
    }
};

QTEST_MAIN(TestOptions)
#include "tst_options.moc"
