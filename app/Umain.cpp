// The main window's life cycle: the start-up step, the first show and paint, the keys of its
// own, the language switch, the Help commands, and the shutdown.

#include "app/Umain.h"
#include "app/AppTexts.h"
#include "app/KeyboardSupport.h"
#include "app/ChildWindow.h"
#include "app/UDM.h"
#include "app/HelpLinks.h"
#include "app/UAbout.h"
#include "app/UIngShow.h"
#include "app/UOptions.h"
#include "app/Ulogin.h"
#include "app/UpdateSwap.h"
#include "platform/AppPaths.h"
#include "platform/ApplicationIcon.h"
#include "platform/Dialogs.h"
#include "platform/EditorFactory.h"
#include "platform/IniFile.h"
#include "platform/LanguageSource.h"
#include "platform/Localizer.h"
#include "platform/ProgramTitle.h"
#include "platform/ToolkitTranslation.h"
#include "sql/USQL.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QKeyEvent>
#include <QPrinter>
#include <QScreen>
#include <QShortcut>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

#include <Qsci/qsciscintilla.h>

namespace halvora {

TFmain *Fmain = nullptr;

namespace {

constexpr int kEnglishTag = 81;

// The kinds of child window that are translated again when the language changes.
constexpr const char *kTranslatedKinds[] = {"FSQL", "FScript", "FTable", "FQueryBuilder", "FFilterBox"};

IniFile settings() { return IniFile(AppPaths::settingsFile()); }

} // namespace

TFmain::TFmain(QWidget *parent) : QMainWindow(parent)
{
    Fmain = this;
    setObjectName(QStringLiteral("Fmain"));
    setWindowIcon(applicationIcon());
    LangSource = new LanguageSource(this);
    LangSource->setObjectName(QStringLiteral("LangSource"));
    LanguageSource::setCurrent(LangSource);
    buildShell();
    new KeyboardSupport(menuBar());  // pop-up menus, F10 and Alt from the keyboard
    connectCommands();
    connectRoutedCommands();
    connectAdminCommands();
    connectTableCommands();
    connectFilterCommands();
    connectBuilderCommands();
    connectSchemaCommands();
    connectTransferCommands();
    connectCodeCommands();
    buildWindowNavigation();
    connect(this, &TFmain::firstPaintDone, this, &TFmain::installEnabling);
    resize(1024, 810);
    move(226, 111);
    FormCreate();
}

TFmain::~TFmain()
{
    m_destroying = true;  // the child windows go with the MDI area: no tab bookkeeping
    // From here on nothing may call into this window: while the widgets below are torn down,
    // the MDI area still reports activations, the tab bars report tab changes, the child
    // windows report their destruction and qApp reports focus changes. Every connection into
    // this window goes, from its own widgets (the child windows among them) and from the
    // objects outside it.
    disconnect(qApp, nullptr, this, nullptr);
    if (DM)
        disconnect(DM, nullptr, this, nullptr);
    const QList<QObject *> inside = findChildren<QObject *>();
    for (QObject *o : inside)
        disconnect(o, nullptr, this, nullptr);
    if (Fmain == this)
        Fmain = nullptr;
}

QAction *TFmain::action(const QString &name) const { return m_actions.value(name.toLower()); }

QMenu *TFmain::menu(const QString &name) const { return m_menus.value(name.toLower()); }

QToolBar *TFmain::toolbar(const QString &name) const
{
    for (QToolBar *b : m_toolbars)
        if (b->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return b;
    return nullptr;
}

QString TFmain::message(int n) const { return LangSource->message(n); }

QList<QWidget *> TFmain::childWindows() const
{
    QList<QWidget *> out;
    const auto subs = MDIArea->subWindowList(QMdiArea::CreationOrder);
    for (QMdiSubWindow *s : subs)
        if (s->widget())
            out << s->widget();
    return out;
}

QWidget *TFmain::activeChild() const
{
    QMdiSubWindow *s = MDIArea->activeSubWindow();
    return s ? s->widget() : nullptr;
}

// ------------------------------------------------------------------------------------------
// Commands

void TFmain::connectCommands()
{
    const auto on = [this](const char *name, auto slot) {
        if (QAction *a = action(QString::fromLatin1(name))) {
            a->setEnabled(true);
            connect(a, &QAction::triggered, this, slot);
        }
    };
    on("Exit_Btn", &TFmain::Exit_BtnClick);
    on("New_Btn", &TFmain::New_BtnClick);
    on("plsqlNew_Btn", &TFmain::plsqlNew_BtnClick);
    on("Find_Btn", &TFmain::Find_BtnClick);
    on("DeleteOpenFile_Btn", &TFmain::DeleteOpenFile_BtnClick);
    on("Replace_Btn", &TFmain::Replace_BtnClick);
    on("FindNext_Btn", &TFmain::actSearchNextExecute);
    on("FindPrior_Btn", &TFmain::actSearchPrevExecute);
    on("Login_Btn", &TFmain::Login_BtnClick);
    on("HelponThisProgram1", &TFmain::HelponThisProgram1Click);
    on("SQL2", &TFmain::SQL2Click);
    on("HalvoraHomepage", &TFmain::HalvoraHomepageClick);
    on("HalvoraforBBS1", &TFmain::HalvoraforBBS1Click);
    on("SendBug_Btn", &TFmain::SendBug_BtnClick);
    on("About1", &TFmain::About1Click);
    on("ProgramOption1", &TFmain::ProgramOption1Click);
    on("Disconnect_Btn", &TFmain::Disconnect_BtnClick);
    on("Excute_Btn", &TFmain::Excute_BtnClick);
    on("Stop_Btn", &TFmain::Stop_BtnClick);
    on("Commit_Btn", &TFmain::Commit_BtnClick);
    on("RollBack_Btn", &TFmain::RollBack_BtnClick);

    // The Flush submenu: one routine; each item sends its own keyword, whatever caption the
    // language file gives it.
    static constexpr std::pair<const char *, const char *> kFlushKeywords[] = {
        {"HostFlush_Btn", "Hosts"},
        {"LogsFlush_Btn", "Logs"},
        {"PrivilegesFlush_Btn", "Privileges"},
        {"TablesFlush_Btn", "Tables"},
        {"TablesWithReadlockFlush_Btn", "Tables with read lock"},
        {"statusflush_Btn", "Status"},
    };
    for (const auto &[name, keyword] : kFlushKeywords) {
        if (QAction *a = action(QString::fromLatin1(name))) {
            a->setEnabled(true);
            const QString word = QString::fromLatin1(keyword);
            connect(a, &QAction::triggered, this, [this, word] { HostFlush_BtnClick(word); });
        }
    }

    // The language buttons form a group: a click on the checked one keeps it checked.
    auto *languages = new QActionGroup(this);
    languages->setExclusive(true);
    for (const char *name : {"EnglishLanguage_Btn", "KoreanLanguage_Btn"}) {
        if (QAction *a = action(QString::fromLatin1(name))) {
            a->setCheckable(true);
            a->setEnabled(true);
            languages->addAction(a);
            connect(a, &QAction::triggered, this, [this, a] { EnglishLanguage_BtnClick(a); });
        }
    }

    // The View menu's toolbar check items show, hide and follow the bar whose number is
    // their tag.
    for (QAction *check : std::as_const(m_actions)) {
        const int tag = check->property("Tag").toInt();
        if (tag <= 0 || tag >= kEnglishTag || !check->isCheckable())
            continue;
        QToolBar *bar = toolbarByNumber(tag);
        if (!bar)
            continue;
        check->setEnabled(true);
        check->setChecked(true);
        connect(check, &QAction::triggered, this, [this, check] { ToolbarCheckClick(check); });
        connect(bar, &QToolBar::visibilityChanged, this, [this, bar] { MainMenuBarVisibleChange(bar); });
    }

    // Keys of the main window that are not menu commands (F12, F2): it looks at every key
    // pressed in its own controls and lets the control have it too.
    qApp->installEventFilter(this);

    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
        if (s != Qt::ApplicationActive)
            AppDeactivate();
    });
    connect(LangSource, &LanguageSource::languageChanged, this, [this] {
        // The toolkit's standard buttons (Yes, No, Cancel, OK) follow the chosen language.
        const bool korean = LangSource->languages().value(LangSource->activeIndex()).name == QLatin1String("Korean");
        useToolkitTranslation(korean ? QStringLiteral("ko") : QString());
        translateWindow(this, QString());
        if (FIngShow)
            translateWindow(FIngShow, QString());
        LangSourceLanguageChanged();
    });
    connect(DatabaseComboBox, &QComboBox::activated, this, [this] { DatabaseComboBoxChange(); });
    // The object browser: F11, its buttons, trees, lists and pop-up menus.
    connectObjectBrowser();
    connect(Session_PageControl, &QTabBar::currentChanged, this, [this] { Session_PageControlChange(); });
    Session_PageControl->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Session_PageControl, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        if (Session_PopupMenu)
            Session_PopupMenu->popup(Session_PageControl->mapToGlobal(pos));
    });
    buildMonitorCommands();
}

void TFmain::Exit_BtnClick() { close(); }

bool TFmain::openLoginDialog()
{
    Tflogin *dialog = nullptr;
    try {
        dialog = new Tflogin(this);
    } catch (...) {
        return false;
    }
    translateWindow(dialog, QString());
    if (Dialogs::isScripted()) {
        // Tests answer every box from a script and never block: the dialog opens without a
        // modal loop of its own, and the test drives and closes it.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->show();
        return true;
    }
    dialog->exec();
    delete dialog;
    return true;
}

void TFmain::Login_BtnClick()
{
    if (!openLoginDialog())
        Dialogs::showMessage(this, message(9), Dialogs::Kind::Error);
}

QToolBar *TFmain::toolbarByNumber(int barNumber) const
{
    for (QToolBar *b : m_toolbars)
        if (b->property("barNumber").toInt() == barNumber)
            return b;
    return nullptr;
}

void TFmain::ToolbarCheckClick(QAction *check)
{
    if (QToolBar *bar = toolbarByNumber(check->property("Tag").toInt()))
        bar->setVisible(check->isChecked());
}

void TFmain::MainMenuBarVisibleChange(QToolBar *bar)
{
    const int number = bar->property("barNumber").toInt();
    for (QAction *check : std::as_const(m_actions))
        if (check->isCheckable() && check->property("Tag").toInt() == number)
            check->setChecked(bar->isVisible());
}

void TFmain::AppDeactivate()
{
    QWidget *child = activeChild();
    if (!child)
        return;
    while (QWidget *popup = QApplication::activePopupWidget()) {
        if (!child->isAncestorOf(popup) && popup->parentWidget() && !child->isAncestorOf(popup->parentWidget()))
            break;
        popup->close();
    }
}

// ------------------------------------------------------------------------------------------
// Languages

void TFmain::setLanguageChecks(bool korean)
{
    if (QAction *en = action(QStringLiteral("EnglishLanguage_Btn")))
        en->setChecked(!korean);
    if (QAction *ko = action(QStringLiteral("KoreanLanguage_Btn")))
        ko->setChecked(korean);
}

void TFmain::EnglishLanguage_BtnClick(QAction *button)
{
    if (!button || !button->isChecked())
        return;
    const int tag = button->property("Tag").toInt();
    const int position = tag - kEnglishTag;
    if (position < 0 || position >= LangSource->languages().size())
        return;
    // A click on the language already active changes nothing and writes nothing.
    if (position == LangSource->activeIndex())
        return;
    setLanguageChecks(tag != kEnglishTag);
    LangSource->setActive(position);
    // Written after the switch, so that a failure is told in the language now shown.
    IniFile ini = settings();
    const bool written = writeLanguage(ini, tag != kEnglishTag);
    settingsWriteResult(this, ini.path(), written, ini.lastError());
}

void TFmain::translateWindow(QWidget *window, const QString &kindSection)
{
    // Built-in English first, so that a short language file leaves no text untranslated.
    const QString own = window->objectName();
    for (const QString &section : {kindSection, own}) {
        if (section.isEmpty())
            continue;
        localize(window, *LangSource, section);
    }
}

void TFmain::LangSourceLanguageChanged()
{
    const QList<QWidget *> children = childWindows();
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        QWidget *w = *it;
        for (const char *kind : kTranslatedKinds) {
            // "FSQL" must not match "FSQL..."-like names of other kinds; the kinds are distinct
            // prefixes except FScript, which does not contain "FSQL".
            if (w->objectName().contains(QLatin1String(kind))) {
                translateWindow(w, QString::fromLatin1(kind));
                break;
            }
        }
        if (auto *child = qobject_cast<ChildWindow *>(w))
            child->languageChanged();
    }
}

// ------------------------------------------------------------------------------------------
// Help

void TFmain::openAddress(const QString &address)
{
    const QUrl url(address);
    if (isOpenableAddress(url))
        QDesktopServices::openUrl(url);
}

void TFmain::HelponThisProgram1Click() { openAddress(helpAddresses.helpPage); }

void TFmain::SQL2Click()
{
    const QString file = AppPaths::dataFile(QStringLiteral("mysql.chm"));
    if (QFileInfo::exists(file))
        QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}

void TFmain::HalvoraHomepageClick() { openAddress(helpAddresses.homePage); }

void TFmain::HalvoraforBBS1Click() { openAddress(helpAddresses.bugBoard); }

void TFmain::SendBug_BtnClick()
{
    const QUrl url = bugReportMailUrl(helpAddresses.bugMail, options.VersionText);
    if (isOpenableAddress(url))
        QDesktopServices::openUrl(url);
}

void TFmain::About1Click()
{
    TFAbout about(this, options.VersionText, helpAddresses.homePage);
    translateWindow(&about, QString());
    about.exec();
}

void TFmain::ProgramOption1Click()
{
    TFOptions dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    FormCreate();
}

// ------------------------------------------------------------------------------------------
// Life cycle

void TFmain::applyPlacement(const IniFile &ini)
{
    WindowPlacement current;
    current.left = x();
    current.top = y();
    current.width = width();
    current.height = height();
    const WindowPlacement p = readPlacement(ini, current);
    // The normal bounds, from the file or as designed, lie on the screen they point at (or the
    // window's own): a window saved on a larger or a since removed screen opens whole, and a
    // maximized one returns to reachable bounds.
    const QRect wanted(p.left, p.top, p.width, p.height);
    QScreen *screen = QGuiApplication::screenAt(wanted.center());
    if (!screen)
        screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QRect bounds = screen ? fitOnScreen(wanted, screen->availableGeometry()) : wanted;
    switch (p.status) {
    case 0:
        setGeometry(bounds);
        setWindowState(windowState() | Qt::WindowMaximized);
        break;
    case 1:
        setGeometry(bounds);
        setWindowState(windowState() | Qt::WindowMinimized);
        break;
    case 2:
        setWindowState(Qt::WindowNoState);
        setGeometry(bounds);
        break;
    default: setGeometry(bounds); break;  // other values leave the window as designed
    }
    m_placedBounds = bounds;
}

void TFmain::keepFrameOnScreen()
{
    if (m_frameKeptOnScreen || windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen))
        return;
    const QRect inside = geometry();
    const QRect outside = frameGeometry();
    const QMargins frame(inside.left() - outside.left(), inside.top() - outside.top(),
                         outside.right() - inside.right(), outside.bottom() - inside.bottom());
    // Only the placement read at start is looked at again: a place or size the user gave the
    // window since then is the user's. (A window manager may have put the frame where the
    // inside was asked to be: that is still the program's placement.)
    if (!stillAsPlaced(m_placedBounds, inside, frame)) {
        m_frameKeptOnScreen = true;
        return;
    }
    QScreen *screen = this->screen();
    if (frame.isNull() || !screen)
        return;  // not framed yet: the next look may find the frame
    m_frameKeptOnScreen = true;
    const QRect bounds = fitOnScreen(inside, screen->availableGeometry(), frame);
    if (bounds.size() != inside.size())
        resize(bounds.size());
    // Moved by the frame's corner: where a window manager puts the frame at the place asked
    // for, a move of the inside would leave the bottom a title bar lower than meant.
    const QPoint corner = bounds.topLeft() - QPoint(frame.left(), frame.top());
    if (corner != outside.topLeft())
        move(corner);
}

void TFmain::applyPanelSizes(const IniFile &ini)
{
    const int monitorHeight = qMax(0, readMonitorHeight(ini));
    const int browserWidth = qMax(0, readObjectBrowserWidth(ini));
    Monitor_Panel->setProperty("designHeight", monitorHeight);
    Object_Panel->setProperty("designWidth", browserWidth);
    const int total = qMax(height(), monitorHeight + 200);
    Monitor_Splitter->setSizes({total - monitorHeight, monitorHeight});
    const int totalW = qMax(width(), browserWidth + 200);
    if (DivSplitter->indexOf(Object_Panel) == 0)
        DivSplitter->setSizes({browserWidth, totalW - browserWidth});
    else
        DivSplitter->setSizes({totalW - browserWidth, browserWidth});
}

void TFmain::applyMonitorVisibility()
{
    Monitor_Panel->setVisible(options.ShowSQLHistory);
    bottom_Panel->show();
}

void TFmain::FormCreate()
{
    const bool firstRun = firstPaintCounter == 0 && NextSQLNumber == 0;
    IniFile ini = settings();
    if (!isVisible())
        applyPlacement(ini);
    if (firstRun) {
        firstPaintCounter = 1;
        ErrorList.clear();
        LangSource->addLanguage(QStringLiteral("English"), AppPaths::dataFile(QStringLiteral("language/MySQL_English.lng")));
        LangSource->addLanguage(QStringLiteral("Korean"), AppPaths::dataFile(QStringLiteral("language/MySQL_korean.lng")));
        NextSQLNumber = NextScriptNumber = NextFilterNumber = NextBuilderNumber = NextTableNumber =
            NextCreateNumber = 1;
    }
    options = readOptions(ini, DefaultsOf::StartUp);
    helpAddresses = readHelpAddresses(ini);
    setWindowTitle(programTitleWithVersion(options.VersionText));
    applyPanelSizes(ini);

    EditorLook look;
    look.editorFont = resolveFixedFont(options.EditFontName, options.EditFontSize);
    look.lineNumbers = options.LineNumbersOn;
    look.highlight = options.highlight;
    setEditorLook(look);
    restyleAllEditors();

    CharsetCode = charsetCodeFor(options.charset, CharsetCode);

    const bool korean = readKoreanLanguage(ini);
    setLanguageChecks(korean);
    EnglishLanguage_BtnClick(action(korean ? QStringLiteral("KoreanLanguage_Btn") : QStringLiteral("EnglishLanguage_Btn")));

    applyMonitorVisibility();
    LoadCodeTemplates();
    // Applied again after the options dialog: the browser's side and whether it shows.
    if (!firstRun)
        applyObjectBrowserOptions();

    // When the step runs again, the open child windows take the new options.
    const QList<QWidget *> children = childWindows();
    if (!children.isEmpty()) {
        if (FIngShow)
            FIngShow->showNow();
        for (auto it = children.crbegin(); it != children.crend(); ++it)
            if (auto *child = qobject_cast<ChildWindow *>(*it))
                child->applyOptions(options);
        if (FIngShow)
            FIngShow->closeNow();
        repaint();
    }
}

void TFmain::fillPrintHeaderFooter()
{
    const QString title = programTitle();
    printHeader = {
        {1, Qt::AlignLeft, title + QLatin1Char(' '), true, false, 0},
        {1, Qt::AlignRight, QStringLiteral("Page: $PAGENUM$ of $PAGECOUNT$"), false, false, 0},
        {2, Qt::AlignLeft, QStringLiteral("SQL Print"), false, false, 0},
        {2, Qt::AlignRight, QStringLiteral("Print Date: $DATE$. Time: $TIME$"), false, false, 6},
    };
    printFooter = {
        {1, Qt::AlignRight, QStringLiteral("$PAGENUM$/$PAGECOUNT$"), false, false, 0},
        {1, Qt::AlignLeft, helpAddresses.homePage, true, true, 8},
    };
}

void TFmain::FormShow()
{
    if (auto *lay = Database_Panel->layout())
        lay->setContentsMargins(0, 0, 5, 0);
    fillPrintHeaderFooter();
    const QFileInfo program(QCoreApplication::applicationFilePath());
    finishUpdateSwap(program.absolutePath(), program.fileName());  // failures are silent
    if (options.startDesktop == 1)
        UserObjectList1Click();
    else
        Object_Panel->hide();
}

void TFmain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (m_firstShowDone)
        return;
    m_firstShowDone = true;
    FormShow();
    // The first paint's work opens a modal dialog: run it after the window has shown, from the
    // event loop, never from inside a paint event.
    QTimer::singleShot(0, this, &TFmain::FormPaint);
    // The window system frames the window a moment after it shows (and tells no event).
    for (const int ms : {250, 1000})
        QTimer::singleShot(ms, this, &TFmain::keepFrameOnScreen);
}

void TFmain::FormPaint()
{
    if (firstPaintCounter != 1)
        return;
    ++firstPaintCounter;
    LoadRecentFiles();
    if (!openLoginDialog()) {
        Dialogs::showMessage(this, message(23), Dialogs::Kind::Error);
        QCoreApplication::exit(1);
        return;
    }
    for (int i = 1; i < options.startTab; ++i)
        New_BtnClick();
    ++firstPaintCounter;
    Q_EMIT firstPaintDone();
}

bool TFmain::eventFilter(QObject *watched, QEvent *event)
{
    // A key event goes up from the focused control through its parents: look at it once, at
    // the control itself.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() && watched == QApplication::focusWidget()) {
        auto *control = static_cast<QWidget *>(watched);
        if (control->window() == this && disabledCommandKey(static_cast<QKeyEvent *>(event)))
            return true;
        // Keys of the child windows are theirs.
        if (control->window() == this && !MDIArea->isAncestorOf(control))
            FormKeyDown(control, static_cast<QKeyEvent *>(event));
    }
    return QMainWindow::eventFilter(watched, event);
}

bool TFmain::disabledCommandKey(const QKeyEvent *event)
{
    // The key of a disabled command reaches the focused control: two of them still answer.
    // Ctrl+N without a session says so (New SQL Window's message), and F5 in an SQL window
    // whose session is gone tells why nothing runs and how to go on.
    const QKeySequence pressed(event->keyCombination());
    QAction *newWindow = action(QStringLiteral("New_Btn"));
    if (newWindow && !newWindow->isEnabled() && newWindow->shortcuts().contains(pressed)) {
        New_BtnClick();
        return true;
    }
    QAction *run = action(QStringLiteral("Excute_Btn"));
    if (run && !run->isEnabled() && run->shortcuts().contains(pressed) && qobject_cast<TFSQL *>(activeChild())) {
        Excute_BtnClick();
        return true;
    }
    return false;
}

void TFmain::FormKeyDown(QWidget *control, const QKeyEvent *event)
{
    // With any of Shift, Ctrl and Alt; the control still gets the key.
    switch (event->key()) {
    case Qt::Key_F12:
        if (QWidget *child = activeChild(); child && child->objectName().contains(QLatin1String("FSQL")))
            if (auto *editor = child->findChild<QWidget *>(QStringLiteral("SQL_RichEdit")))
                editor->setFocus(Qt::ShortcutFocusReason);
        break;
    case Qt::Key_F2:
        if (control == Object_Tree || control == AllObject_Tree)
            renameTableFromTree(static_cast<QTreeWidget *>(control));
        break;
    default:
        break;
    }
}

void TFmain::closeEvent(QCloseEvent *event)
{
    // Every child window is asked once; one refusal keeps the program running.
    const QList<QWidget *> children = childWindows();
    for (QWidget *w : children) {
        if (auto *child = qobject_cast<ChildWindow *>(w); child && !child->queryClose()) {
            event->ignore();
            return;
        }
    }
    // The sessions' uncommitted changes, after the windows (a table window may have posted
    // its row) and before anything closes.
    for (int n = 1; n <= TDM::kSlots; ++n) {
        if (DM && !settleTransaction(DM->OraSession(n))) {
            event->ignore();
            return;
        }
    }
    // The open workspace is offered for saving while every window is still there; a save
    // that failed keeps the program running, with the texts it was to keep.
    if (!offerWorkspaceSave()) {
        event->ignore();
        return;
    }
    // Then the children close without a second question.
    for (QWidget *w : children) {
        if (auto *child = qobject_cast<ChildWindow *>(w))
            child->setCloseConfirmed(true);
        if (auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget()))
            sub->close();
        else
            w->close();
    }
    FormDestroy();
    event->accept();
}

void TFmain::FormDestroy()
{
    WindowPlacement p;
    const Qt::WindowStates s = windowState();
    p.status = (s & Qt::WindowMaximized) ? 0 : (s & Qt::WindowMinimized) ? 1 : 2;
    const QRect g = geometry();
    p.left = g.x();
    p.top = g.y();
    p.width = g.width();
    p.height = g.height();
    IniFile ini = settings();
    writePlacement(ini, p);
}

} // namespace halvora
