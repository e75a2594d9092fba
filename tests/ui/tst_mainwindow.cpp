// The main window as a user meets it: start-up with and without settings (damaged ones
// included: values at the int limits, bounds of another screen), the language switch and its
// English behind a short language file, the tab menu's texts, the toolbar check items, the
// Help commands and the Help toolbar, and the shutdown questions.

#include "app/ChildWindow.h"
#include "app/UAbout.h"
#include "app/UDM.h"
#include "app/UIngShow.h"
#include "app/Umain.h"
#include "platform/AppPaths.h"
#include "platform/Dialogs.h"
#include "platform/IniFile.h"
#include "platform/LanguageSource.h"
#include "sql/USQL.h"
#include "support/UiTestCase.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QTabWidget>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScreen>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

#include <climits>
#include <memory>

using namespace halvora;

namespace {

// A child window that answers the close question from a script and counts the questions.
class FakeChild : public ChildWindow {
    Q_OBJECT
public:
    explicit FakeChild(bool agree) : m_agree(agree) {}
    bool queryClose() override
    {
        // The count goes up before the answer is given, so a refusal counts too. That lets the
        // shutdown test tell one question from two, whatever the child answers.
        ++asked;
        return m_agree;
    }
    int asked = 0;

private:
    // Fixed at construction: the child gives the same answer however often it is asked.
    bool m_agree;
};

QString iniPath() { return AppPaths::settingsFile(); }

// Call it before start(), because the window reads its settings while it is being created.
void writeIni(const QByteArray &text) { test::writeText(iniPath(), text); }

// Returns the raw bytes, for checks on spelling. IniFile finds sections and keys in any letter
// case, so it can't show how a name is written in the file.
QByteArray readIni() { return test::readText(iniPath()); }

} // namespace

// Each test starts the window itself instead of leaving it to init(), because the settings file
// has to be written first. The usual path is writeIni(), start(), checks on the live window, then
// harness.stop(), whose close writes the settings, and last a new IniFile on the result. Tests
// that only look at the live window leave the closing to cleanup().
class TestMainWindow : public test::UiTestCase {
    Q_OBJECT

    // Creates the main window as the program does on the settings the test wrote, shows it
    // and lets the first paint run.
    TFmain *start()
    {
        // Null when the window could not be started. QVERIFY can't be used in a function that
        // returns a value, so each caller checks the pointer itself.
        TFmain *w = harness.startKeepingSettings();
        if (w)
            QTest::qWait(10);  // with the harness's own wait, time for the three first paints
        return w;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The window title and the About box are both compared with this name further down, so it
        // has to be set before the first window starts.
        QApplication::setApplicationDisplayName(QStringLiteral("Halvora for MySQL"));
        test::MainWindowHarness::setUpOnce();
    }

    void init()
    {
        // Closing a window writes settings, so without this each test would start on what the one
        // before it left behind. The list of shown messages outlives a test in the same way, and
        // some tests compare it as a whole.
        test::resetUserFolder();
        Dialogs::clearShown();
    }

    // Also runs after a failed check that left the test early, and after tests that have already
    // called harness.stop() themselves.
    void cleanup() { stopWindow(); }

    void firstStartWithoutSettings()
    {
        TFmain *w = start();
        QVERIFY(w);
        // The same 9 is what damagedSettingsStartUsable expects when a stored font size is out of
        // range.
        QCOMPARE(w->options.EditFontSize, 9);
        QCOMPARE(w->options.startDesktop, 1);
        QVERIFY(w->Object_Panel->isVisible());
        QCOMPARE(w->DivSplitter->indexOf(w->Object_Panel), 0);  // left
        QVERIFY(w->Monitor_Panel->isVisible());
        QCOMPARE(w->Session_PageControl->count(), 0);
        QCOMPARE(w->CharsetCode, 0);
        QVERIFY(w->action("EnglishLanguage_Btn")->isChecked());
        // Depends on the wait in start(): the paints need the event loop to run before they can be
        // counted.
        QCOMPARE(w->firstPaintCounter, 3);
        QVERIFY(w->isMaximized());  // no placement yet: the window opens maximized
        QVERIFY(w->windowTitle().startsWith(QLatin1String("Halvora for MySQL")));
        // Commands whose features are not there yet exist, disabled; the frame's own work.
        QVERIFY(w->action("Exit_Btn")->isEnabled());
        QVERIFY(w->action("Login_Btn")->isEnabled());
        QVERIFY(w->menu("Help1"));

        harness.stop();  // the close writes the settings
        IniFile ini(iniPath());
        // The exact list, so a section that the close adds or drops fails here. "postion" is the
        // spelling used in the file and has to stay as it is.
        QCOMPARE(ini.sections(), QStringList({QStringLiteral("language"), QStringLiteral("postion")}));
        QCOMPARE(ini.readString("language", "language"), QStringLiteral("English"));
        QVERIFY(ini.hasKey("postion", "status"));
        QVERIFY(ini.hasKey("postion", "width"));
    }

    void settingsInOtherLetterCaseAndPlacement()
    {
        // The names are written in a mix of cases, while the program and the reads below use their
        // own. start_desktop=0 hides the object panel and sqlresult=0 hides the monitor panel.
        writeIni("[SYSTEM]\nEDIT_FONTSIZE=13\nGrid_FontSize=11\nstart_desktop=0\nsqlresult=0\n"
                 "object_align=1\ncharset=2\nversion=2.5, beta\n"
                 "[Postion]\nStatus=2\nLeft=40\nTop=30\nWidth=700\nHeight=500\n"
                 "[SqlHistory]\nheight=120\n");
        TFmain *w = start();
        QVERIFY(w);
        QCOMPARE(w->options.EditFontSize, 13);
        QCOMPARE(w->options.GridFontSize, 11);
        QCOMPARE(w->options.VersionText, QStringLiteral("2.5, beta"));
        QCOMPARE(w->windowTitle(), QStringLiteral("Halvora for MySQL 2.5, beta"));
        // The stored charset is not the code itself: charset=2 in the file becomes CharsetCode 6.
        QCOMPARE(w->CharsetCode, 6);
        QVERIFY(!w->Object_Panel->isVisible());
        QVERIFY(!w->Monitor_Panel->isVisible());
        // With status=2 the window takes the four stored bounds as they are, where a start without
        // a placement opens maximized.
        QCOMPARE(w->geometry(), QRect(40, 30, 700, 500));

        // The width moves from 700 to 800, so reading 800 back proves that the close wrote the
        // file. The height stays at 500 and would match the old text as well.
        w->setGeometry(50, 60, 800, 500);
        harness.stop();  // the close writes the settings
        IniFile ini(iniPath());
        // The default of -1 is never a stored value here, so a missing key fails the comparison
        // instead of passing by accident.
        QCOMPARE(ini.readInteger("postion", "status", -1), 2);
        QCOMPARE(ini.readInteger("postion", "width", -1), 800);
        QCOMPARE(ini.readInteger("postion", "height", -1), 500);
        // The section keeps the spelling it had; the value with a comma survives.
        QVERIFY(readIni().contains("[SYSTEM]"));
        QCOMPARE(ini.readString("system", "version"), QStringLiteral("2.5, beta"));
    }

    void objectBrowserOnTheRight()
    {
        writeIni("[system]\nobject_align=1\n");
        TFmain *w = start();
        QVERIFY(w);
        // Index 1 is the second place in the splitter, the right-hand side; without the setting
        // the panel sits at index 0.
        QCOMPARE(w->DivSplitter->indexOf(w->Object_Panel), 1);
    }

    void languageSwitch()
    {
        TFmain *w = start();
        QVERIFY(w);
        // Fetched once and used through both switches: a language change puts new texts on the
        // existing menu and does not build another one.
        QMenu *file = w->menu("File1");
        QCOMPARE(file->title(), QStringLiteral("&File"));
        const QString englishMessage = w->message(0);

        w->action("KoreanLanguage_Btn")->trigger();
        QVERIFY(w->action("KoreanLanguage_Btn")->isChecked());
        QVERIFY(!w->action("EnglishLanguage_Btn")->isChecked());
        QCOMPARE(file->title(), QStringLiteral("파일(&F)"));
        QVERIFY(w->message(0) != englishMessage);
        // Read while the window is still open, so the choice must be stored at the switch itself
        // and not only at the close.
        QCOMPARE(IniFile(iniPath()).readString("language", "language"), QStringLiteral("Korean"));

        w->action("EnglishLanguage_Btn")->trigger();
        QCOMPARE(file->title(), QStringLiteral("&File"));
        QCOMPARE(w->message(0), englishMessage);

        // A click on the language already active changes nothing and writes nothing.
        QFile::remove(iniPath());
        w->action("EnglishLanguage_Btn")->trigger();
        QVERIFY(w->action("EnglishLanguage_Btn")->isChecked());
        // The file was deleted just before the click, so any write at all would have brought it
        // back.
        QVERIFY(!QFile::exists(iniPath()));
    }

    void koreanAtStart()
    {
        // Here the language comes from the file alone; no language command is triggered.
        writeIni("[language]\nlanguage=Korean\n");
        TFmain *w = start();
        QVERIFY(w);
        QVERIFY(w->action("KoreanLanguage_Btn")->isChecked());
        QCOMPARE(w->menu("File1")->title(), QStringLiteral("파일(&F)"));
    }

    void toolbarChecksFollowTheBars()
    {
        TFmain *w = start();
        QVERIFY(w);
        const QList<QPair<const char *, int>> checks = {
            {"FileToolbar1", 1}, {"EditToolbar1", 2}, {"QueryToolbar1", 4}};
        // The numbers are those toolbarByNumber() takes, and they are not consecutive: 1, 2 and 4.
        // The action's name is passed as the failure text, so a failing entry can be told from the
        // others.
        for (const auto &[name, bar] : checks) {
            QAction *check = w->action(name);
            QToolBar *tb = w->toolbarByNumber(bar);
            QVERIFY2(check && tb, name);
            QVERIFY(check->isChecked());
            check->trigger();  // unchecks it and hides the bar
            QVERIFY(!tb->isVisible());
            tb->show();        // the bar shown another way checks the item again
            QVERIFY(check->isChecked());
        }
    }

    void furtherStartWindowsNeedASession()
    {
        writeIni("[system]\nstart_tab=3\n");
        QVERIFY(start());
        // One message for each window after the first: start_tab=3 without a session gives 3 - 1 =
        // 2. With a single start window there is none, which the damaged-settings test relies on.
        QCOMPARE(Dialogs::shownTexts().size(), 2);
        QCOMPARE(Dialogs::shownTexts().at(0), harness.window()->message(0));
    }

    void damagedSettingsStartUsable_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QSize>("size");  // the saved size when the screen holds it, else empty
        // 2147483647 and -2147483648 are the ends of int, and $7FFFFFFF is the upper one in
        // hexadecimal. Adding left and width as stored would give 4294967294, which no longer fits
        // an int, so the bounds must be limited before they are added up.
        QTest::newRow("values at the int limits")
            << QByteArray("[system]\nstart_tab=1000000\nedit_fontsize=2147483647\ngrid_fontsize=-2147483648\n"
                          "edit_interval=$7FFFFFFF\nkeyword_Color=-5\n"
                          "[postion]\nstatus=2\nleft=2147483647\ntop=-2147483648\nwidth=2147483647\n"
                          "height=2147483647\n[sqlhistory]\nheight=2147483647\n[objectbrowse]\nwidth=2147483647\n")
            << QSize();
        // The right edge would be at 1500 + 2560 = 4060 and the bottom at 900 + 1440 = 2340. The
        // stored size is not expected to survive, hence the empty QSize.
        QTest::newRow("saved on a larger screen")
            << QByteArray("[postion]\nstatus=2\nleft=1500\ntop=900\nwidth=2560\nheight=1440\n") << QSize();
        // Only the corner is out of reach. The size fits, so it must come back unchanged while the
        // window is moved.
        QTest::newRow("saved on a screen now gone")
            << QByteArray("[postion]\nstatus=2\nleft=3000\ntop=-2000\nwidth=500\nheight=450\n") << QSize(500, 450);
    }

    void damagedSettingsStartUsable()
    {
        // A cancelled login on these settings: no message box, the window whole on the screen
        // with usable panels, and the close writes back bounds that start again.
        QFETCH(QByteArray, settings);
        QFETCH(QSize, size);
        writeIni(settings);
        TFmain *w = start();
        QVERIFY(w);
        QCOMPARE(Dialogs::shownTexts(), QStringList());
        // In the first row 1000000 is replaced by 1, not cut down to some upper limit. The other
        // rows have no start_tab, so for them 1 is the default.
        QCOMPARE(w->options.startTab, 1);
        QCOMPARE(w->options.EditFontSize, 9);
        QCOMPARE(w->options.GridFontSize, 9);
        // Whole on the screen: its size fits and its corner lies on it (the window system may
        // shift it by the frame).
        const QRect screen = w->screen()->availableGeometry();
        // expandedTo() takes the larger width and the larger height, so the result equals the
        // screen only if r fits both ways. On a 1024x768 screen, 700x500 gives 1024x768 and
        // passes, while 2560x1440 gives itself and fails.
        const auto onScreen = [&](const QRect &r) {
            return screen.size().expandedTo(r.size()) == screen.size() && screen.contains(r.topLeft());
        };
        QVERIFY2(onScreen(w->geometry()), qPrintable(QStringLiteral("%1,%2 %3x%4").arg(w->x()).arg(w->y())
                                                         .arg(w->width()).arg(w->height())));
        // A default QSize is -1 by -1 and so not valid; rows that carry it skip the comparison.
        if (size.isValid())
            QCOMPARE(w->size(), size);
        QVERIFY(w->Monitor_Panel->height() < w->height());
        QVERIFY(w->Object_Panel->width() < w->width());

        harness.stop();  // the close writes the placement
        const IniFile ini(iniPath());
        // A position missing from the file becomes INT_MIN, which lies off the screen, so
        // onScreen() fails for it.
        const QRect written(ini.readInteger("postion", "left", INT_MIN), ini.readInteger("postion", "top", INT_MIN),
                            ini.readInteger("postion", "width", 0), ini.readInteger("postion", "height", 0));
        QVERIFY(onScreen(written));
    }

    void helpCommandsOpenOnlyWebAndMail()
    {
        writeIni("[system]\nversion=1.0 & more\n[help]\nhomepage=file:///etc/passwd\n"
                 "helppage=https://docs.example.org/help\nbugmail=bugs@example.org\n");
        test::UrlCatcher catcher;
        QDesktopServices::setUrlHandler("https", &catcher, "open");
        QDesktopServices::setUrlHandler("mailto", &catcher, "open");
        // The file scheme is caught as well, although nothing should arrive there. If the homepage
        // command did open its address, the catcher would count it and no desktop program would
        // start.
        QDesktopServices::setUrlHandler("file", &catcher, "open");
        TFmain *w = start();
        QVERIFY(w);
        w->action("HelponThisProgram1")->trigger();
        w->action("HalvoraHomepage")->trigger();  // a file: address is refused
        w->action("SendBug_Btn")->trigger();
        // Unregistered ahead of the comparisons, because a failing one returns at once and would
        // leave the handlers in place for later tests.
        QDesktopServices::unsetUrlHandler("https");
        QDesktopServices::unsetUrlHandler("mailto");
        QDesktopServices::unsetUrlHandler("file");
        // Three commands but two addresses, in the order of the clicks: the help page first, then
        // the mail.
        QCOMPARE(catcher.urls.size(), 2);
        QCOMPARE(catcher.urls.at(0).toString(), QStringLiteral("https://docs.example.org/help"));
        const QUrl mail = catcher.urls.at(1);
        QCOMPARE(mail.scheme(), QStringLiteral("mailto"));
        QCOMPARE(mail.path(), QStringLiteral("bugs@example.org"));
        // The version "1.0 & more" has to arrive percent-encoded. A bare & would end the field in
        // the mail address, and the text after it would be lost.
        QVERIFY(mail.toString(QUrl::FullyEncoded).contains("1.0%20%26%20more"));
    }

    void helpToolbarOrder()
    {
        TFmain *w = start();
        QVERIFY(w);
        // Separators are written as "-", so the comparison covers the grouping as well as the
        // order.
        const auto names = [](const QList<QAction *> &actions) {
            QStringList out;
            for (QAction *a : actions)
                out << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
            return out;
        };
        QCOMPARE(names(w->toolbar("Help_Bar")->actions()),
                 (QStringList{"HelponThisProgram1", "HalvoraHomepage", "SendBug_Btn"}));
        // The menu keeps its own order.
        QCOMPARE(names(w->menu("Help1")->actions()),
                 (QStringList{"SendBug_Btn", "-", "SQL2", "HelponThisProgram1", "-", "HalvoraHomepage",
                              "HalvoraforBBS1", "-", "About1"}));
    }

    void tabMenuTexts_data()
    {
        QTest::addColumn<bool>("korean");
        QTest::addColumn<QStringList>("texts");  // Normal, Minimize, Maximize, the rename box
        // The & marks are part of the comparison. "Minimize" has none in either language.
        QTest::newRow("English") << false << QStringList{"&Normal", "Minimize", "Ma&xmize", "&Rename"};
        QTest::newRow("Korean") << true << QStringList{"보통 크기(&N)", "최소화", "최대화(&X)", "이름 바꾸기(&R)"};
    }

    void tabMenuTexts()
    {
        QFETCH(bool, korean);
        QFETCH(QStringList, texts);
        TFmain *w = start();
        QVERIFY(w);
        if (korean)
            w->action("KoreanLanguage_Btn")->trigger();
        // The rename entry is a label beside an edit box inside the menu, not the text of an
        // action, so it has to be looked up as a child widget.
        auto *label = w->Tab_PopupMenu->findChild<QLabel *>(QStringLiteral("Rename_Label"));
        QVERIFY(label);
        QCOMPARE((QStringList{w->action("TabNormal_Btn")->text(), w->action("TabMinimize_Btn")->text(),
                              w->action("TabMaxmize_Btn")->text(), label->text()}),
                 texts);
        // A QLabel acts on its & shortcut only when it has a buddy. Without one, the & would show
        // as plain text and Alt+R would not reach the box.
        QVERIFY(label->buddy() == w->Rename_Btn);
    }

    void shortLanguageFileFallsBackToEnglish()
    {
        // A language file that lacks most texts: after Korean, the texts it lacks show in
        // English, not in Korean.
        QTemporaryDir data;
        QVERIFY(data.isValid());
        QVERIFY(QDir(data.path()).mkpath(QStringLiteral("language")));
        // Holds a single text, marked "(short)" so that it can't be mistaken for the built-in
        // "&File".
        test::writeText(data.filePath(QStringLiteral("language/MySQL_English.lng")),
                        "[Fmain]\nFile1.Caption=\"&File (short)\"\n");
        // The copy comes before HALVORA_DATA_DIR changes, while dataFile() still finds the full
        // Korean file.
        QVERIFY(QFile::copy(AppPaths::dataFile(QStringLiteral("language/MySQL_korean.lng")),
                            data.filePath(QStringLiteral("language/MySQL_korean.lng"))));
        const QByteArray before = qgetenv("HALVORA_DATA_DIR");
        qputenv("HALVORA_DATA_DIR", data.path().toUtf8());
        TFmain *w = start();
        // Put back before the check on w, so that a failed start does not leave later tests on the
        // temporary folder. The switches below still show the short file's text, so its location
        // is settled at the start.
        qputenv("HALVORA_DATA_DIR", before);
        QVERIFY(w);

        // Going through Korean first is the point: every text is replaced, and a text missing from
        // the English file would stay Korean if nothing filled it in.
        w->action("KoreanLanguage_Btn")->trigger();
        QCOMPARE(w->menu("Edit1")->title(), QStringLiteral("편집(&E)"));
        QCOMPARE(w->action("TabNormal_Btn")->text(), QStringLiteral("보통 크기(&N)"));
        w->action("EnglishLanguage_Btn")->trigger();
        QCOMPARE(w->menu("File1")->title(), QStringLiteral("&File (short)"));
        QCOMPARE(w->menu("Edit1")->title(), QStringLiteral("&Edit"));
        QCOMPARE(w->action("TabNormal_Btn")->text(), QStringLiteral("&Normal"));
        QCOMPARE(w->message(0), LanguageSource::builtinEnglish().value(QStringLiteral("Fmain"),
                                                                        QStringLiteral("Ml.Items[0]")));
    }

    void shutdownAsksEachChildOnce_data()
    {
        QTest::addColumn<bool>("secondAgrees");
        // The flag is also the expected result: close() returns it, and the children are deleted
        // and the placement written only when it is true.
        QTest::newRow("a child refuses: the program keeps running") << false;
        QTest::newRow("all agree: each is asked once, then all close") << true;
    }

    void shutdownAsksEachChildOnce()
    {
        QFETCH(bool, secondAgrees);
        TFmain *w = start();
        QVERIFY(w);
        // QPointer turns null when its object is deleted, so the test can ask afterwards whether a
        // child is gone. The first child agrees in both rows, which shows that it stays open when
        // a later one refuses.
        QPointer<FakeChild> first = new FakeChild(true), second = new FakeChild(secondAgrees);
        first->setObjectName("FSQL");
        second->setObjectName("FSQL_1");
        w->MDIArea->addSubWindow(first)->show();
        w->MDIArea->addSubWindow(second)->show();

        QCOMPARE(w->close(), secondAgrees);
        QCOMPARE(w->isVisible(), !secondAgrees);
        // Holds in both rows. When all agree, closing the children must not put the question a
        // second time.
        QCOMPARE(second->asked, 1);
        QCOMPARE(first->asked, 1);
        QTest::qWait(10);  // closed sub-windows delete themselves
        QCOMPARE(first.isNull(), secondAgrees);
        QCOMPARE(second.isNull(), secondAgrees);
        // The placement is written only when the program really closes.
        QCOMPARE(IniFile(iniPath()).hasKey("postion", "status"), secondAgrees);
    }

    void busyWindowPaintsOverTheMainWindow()
    {
        TFmain *w = start();
        QVERIFY(w);
        FIngShow->setCaption(w->message(41));
        FIngShow->showNow();
        // Checked straight after the call, with no turn of the event loop between: showNow() and
        // closeNow() take effect before they return.
        QVERIFY(FIngShow->isVisible());
        QCOMPARE(FIngShow->parentWidget(), w);
        QVERIFY(w->rect().contains(FIngShow->geometry()));
        FIngShow->closeNow();
        QVERIFY(!FIngShow->isVisible());
    }

    void aboutBox_data()
    {
        QTest::addColumn<QString>("homePage");
        QTest::addColumn<bool>("opened");
        QTest::newRow("a web address opens") << "https://halvora.example.org/" << true;
        QTest::newRow("a local file is refused") << "file:///etc/passwd" << false;
        QTest::newRow("a script is refused") << "javascript:alert(1)" << false;
    }

    void aboutBox()
    {
        QFETCH(QString, homePage);
        QFETCH(bool, opened);
        writeIni("[system]\nversion=3.1 beta\n[help]\nhomepage=" + homePage.toUtf8() + "\n");
        test::UrlCatcher catcher;
        const QStringList schemes{"https", "file", "javascript"};
        // All three schemes are caught, so an address that should be refused would be counted here
        // if it were opened.
        for (const QString &scheme : schemes)
            QDesktopServices::setUrlHandler(scheme, &catcher, "open");
        TFmain *w = start();
        QVERIFY(w);

        // The box is modal: look at it from inside its own event loop, then close it with Esc.
        struct Seen {
            // Stays false if no About box turned up, so the test fails on that and not on empty
            // texts.
            bool found = false;
            QString caption, program, version, link;
            bool closed = false;
        };
        // Shared, because the callback takes its captures by value: its copy of the pointer leads
        // to the same Seen that is read after the box has closed.
        auto seen = std::make_shared<Seen>();
        // Set up before the command is triggered, since trigger() does not return while the box is
        // open.
        test::whenModal([seen](QWidget *modal) {
            auto *about = qobject_cast<TFAbout *>(modal);
            // Some other modal widget: false says that the box waited for has not been dealt with
            // yet.
            if (!about)
                return false;
            seen->found = true;
            seen->caption = about->windowTitle();
            seen->program = about->Version_Label->text();
            seen->version = about->VersionInfor_Label->text();
            seen->link = about->urlLabel->text();
            // The click comes first, while the box is still open; Esc then ends its event loop.
            QTest::mouseClick(about->urlLabel, Qt::LeftButton);
            QTest::keyClick(about, Qt::Key_Escape);
            seen->closed = !about->isVisible();
            return true;
        });
        w->action("About1")->trigger();  // returns when the box has closed
        for (const QString &scheme : schemes)
            QDesktopServices::unsetUrlHandler(scheme);

        QVERIFY(seen->found);
        QCOMPARE(seen->caption, QStringLiteral("About - Halvora for MySQL"));
        QCOMPARE(seen->program, QStringLiteral("Halvora for MySQL"));
        QCOMPARE(seen->version, QStringLiteral("3.1 beta"));
        // The address is shown as text even when opening it is refused.
        QCOMPARE(seen->link, homePage);
        QVERIFY(seen->closed);
        QCOMPARE(catcher.urls.size(), opened ? 1 : 0);
        if (opened)
            QCOMPARE(catcher.urls.constFirst(), QUrl(homePage));
    }

    void languageSwitchWithThreeSqlWindows()
    {
        TFmain *w = start();
        QVERIFY(w);
        QVERIFY(harness.connect(1));  // opens the first SQL window
        w->New_BtnClick();
        w->New_BtnClick();
        QList<TFSQL *> sql;
        // childWindows() can hold other kinds of windows, so only the SQL windows are collected.
        for (QWidget *c : w->childWindows())
            if (auto *s = qobject_cast<TFSQL *>(c))
                sql << s;
        QCOMPARE(sql.size(), 3);
        const QStringList titles{sql[0]->windowTitle(), sql[1]->windowTitle(), sql[2]->windowTitle()};

        w->action("KoreanLanguage_Btn")->trigger();
        // Every open SQL window has to follow the switch, not just the active one.
        for (TFSQL *s : sql) {
            QCOMPARE(s->SQL_PageControl->tabText(0), QStringLiteral("데이터"));
            QCOMPARE(s->SQL_PageControl->tabText(2), QStringLiteral("메시지"));
        }
        w->action("EnglishLanguage_Btn")->trigger();
        // Same list and order as when the titles were taken, so titles[i] belongs to sql[i].
        for (int i = 0; i < sql.size(); ++i) {
            QCOMPARE(sql[i]->SQL_PageControl->tabText(0), QStringLiteral("Data"));
            QCOMPARE(sql[i]->windowTitle(), titles[i]);  // captions are the windows' own
        }
    }
};

// The moc file is included below because the classes with Q_OBJECT are defined in this .cpp and
// not in a header.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
