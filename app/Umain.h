#pragma once
// The main window: menus and toolbars, the object browser panel, the MDI area with its window
// tab bar, the monitor panel and the session tab bar. Its members live in the folders of the
// features that own them; this file declares the shell and the program's life cycle.

#include "app/AppOptions.h"
#include "app/UDM.h"
#include "platform/mysql/ResultSet.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <memory>
#include <optional>

class QAction;
class QComboBox;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QSplitter;
class QStackedWidget;
class QTabBar;
class QToolBar;
class QTreeWidget;
class QsciScintilla;

namespace halvora {

class IniFile;
class LanguageSource;


class TFmain : public QMainWindow {
    Q_OBJECT
public:
    explicit TFmain(QWidget *parent = nullptr);
    ~TFmain() override;

    // --- life cycle --------------------------------------------------------------------
    // The start-up step: reads and applies the settings. Runs at creation and again after the
    // options dialog's OK; the steps of the first run happen once.
    void FormCreate();
    void FormShow();
    void FormDestroy();

    // --- commands ----------------------------------------------------------------------
    QAction *action(const QString &name) const;   // by object name, letter case ignored
    QMenu *menu(const QString &name) const;
    QToolBar *toolbar(const QString &name) const;
    QList<QToolBar *> toolbars() const { return m_toolbars; }
    QToolBar *toolbarByNumber(int barNumber) const;

    void Exit_BtnClick();
    void New_BtnClick();
    void Login_BtnClick();
    void EnglishLanguage_BtnClick(QAction *button);
    void HelponThisProgram1Click();
    void SQL2Click();
    void HalvoraHomepageClick();
    void HalvoraforBBS1Click();
    void SendBug_BtnClick();
    void About1Click();
    void ToolbarCheckClick(QAction *check);
    void MainMenuBarVisibleChange(QToolBar *bar);
    void UserObjectList1Click();

    // Re-translates the open child windows after a language change.
    void LangSourceLanguageChanged();

    // The text of message N of the catalogue.
    QString message(int n) const;

    // --- state -------------------------------------------------------------------------
    QStringList ErrorList;
    int firstPaintCounter = 0;
    int NextSQLNumber = 0, NextScriptNumber = 0, NextFilterNumber = 0, NextBuilderNumber = 0,
        NextTableNumber = 0, NextCreateNumber = 0;
    MainOptions options;
    int CharsetCode = 0;
    LanguageSource *LangSource = nullptr;

    // Widgets the features reach by name.
    QMdiArea *MDIArea = nullptr;
    QTabBar *MDITab = nullptr;
    QWidget *Object_Panel = nullptr;
    QWidget *Database_Panel = nullptr;
    QComboBox *DatabaseComboBox = nullptr;
    QTreeWidget *Object_Tree = nullptr;
    QSplitter *DivSplitter = nullptr;
    QSplitter *Monitor_Splitter = nullptr;
    QStackedWidget *Monitor_Panel = nullptr;
    QList<QsciScintilla *> monitorPanes;  // Monitor1_Synedit .. Monitor5_Synedit
    QWidget *bottom_Panel = nullptr;
    QTabBar *Session_PageControl = nullptr;

    // The header and footer that every Print command uses.
    struct PrintPart { int line; Qt::Alignment alignment; QString text; bool bold, italic; int pointSize; };
    QList<PrintPart> printHeader, printFooter;

    // The addresses the Help menu opens (settings).
    HelpAddresses helpAddresses;

    // The child windows of the MDI area, first to last.
    QList<QWidget *> childWindows() const;
    QWidget *activeChild() const;

    // --- sessions ------------------------------------------------------------------------
    // The session of the active session tab; null before the first login.
    QPointer<SessionSlot> ActiveSession;
    // The quote put around names in built SQL: a backquote, or empty for a 3.22 server.
    QString IdentQuote;
    bool hasActiveSession() const;
    // The active session when it is connected, else null.
    Session *activeConnection() const;
    // A name between identifier quotes, a quote inside it doubled.
    QString quoteName(const QString &name) const;

    void updateSessionCaption();
    int sessionTabIndex(const SessionSlot *slot) const;
    SessionSlot *sessionOfTab(int index) const;
    void addSessionTab(SessionSlot *slot);
    void removeSessionTab(SessionSlot *slot);
    QString sessionTabHint() const;          // of the active tab
    void setSessionTabHint(const QString &database);
    void Session_PageControlChange();
    void ShowSessionMonitor();
    void appendToMonitor(int slotNumber, const QString &text);
    void Disconnect_BtnClick();
    void Commit_BtnClick();
    void RollBack_BtnClick();
    void DatabaseComboBoxChange();
    void closeWindowsOfSession(SessionSlot *slot);

    // --- object browser ----------------------------------------------------------------
    void LoadDatabaseList();
    void LoadObjectTree();
    void clearObjectBrowser();
    // The object tree's cache in the session folder: saved for the login@host it shows,
    // loaded back when its session becomes active again; false when there is none to load.
    void saveObjectTreeCache(const QString &folder);
    bool loadObjectTreeCache(const QString &file);

    // --- statement helpers --------------------------------------------------------------
    // Each runs one statement on the active session; a failure is shown in the error window
    // and gives false (or no result). Each returns its own result to its caller.
    bool ExecSQLText(QObject *sender, const QString &sql);
    std::optional<ResultSet> OpenSQLText(QObject *sender, const QString &sql);
    bool ExecQueryAndFlush(QObject *sender, const QString &sql);
    std::optional<ResultSet> OpenQuery(QObject *sender, const QString &sql);
    // The Flush submenu: "FLUSH " + the item's keyword ("Hosts", "Privileges", ...), then
    // message 27 on success. PrivilegesFlush_BtnClick is its "Privileges" item.
    void HostFlush_BtnClick(const QString &keyword);
    void PrivilegesFlush_BtnClick();
    // Shows the error window with these lines, modally.
    void showErrorWindow(const QStringList &lines);

Q_SIGNALS:
    // After the first paint's work, when the login dialog has closed.
    void firstPaintDone();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildShell();          // menus, toolbars, panels
    void buildMenusAndToolbars();
    void buildPanels();
    void connectCommands();
    void applyPlacement(const IniFile &ini);
    void applyPanelSizes(const IniFile &ini);
    void applyMonitorVisibility();
    void fillPrintHeaderFooter();
    void FormPaint();           // the work of the first paint, queued after the first show
    bool openLoginDialog();     // false when the dialog could not be created or shown
    void AppDeactivate();
    void openAddress(const QString &address);
    void translateWindow(QWidget *window, const QString &kindSection);
    void setLanguageChecks(bool korean);

    QHash<QString, QAction *> m_actions;  // by lower-case object name
    QHash<QString, QMenu *> m_menus;
    QList<QToolBar *> m_toolbars;
    QMenu *Session_PopupMenu = nullptr;
    bool m_firstShowDone = false;
    bool m_closing = false;
};

extern TFmain *Fmain;

} // namespace halvora
