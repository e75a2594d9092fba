// What the user can do with a monitor pane: its menu (run or copy the selection into a new
// SQL window, clear, copy, select all, save, close the area), Ctrl+Enter on a logged line, a
// click in the gutter; and the two splitters, whose positions are stored once per drag.

#include "app/Umain.h"
#include "platform/AppPaths.h"
#include "platform/Dialogs.h"
#include "platform/EditorFactory.h"
#include "platform/Icons.h"
#include "platform/IniFile.h"
#include "platform/LanguageSource.h"
#include "sql/EditorCommands.h"
#include "sql/EditorDocument.h"
#include "sql/SqlTextFile.h"
#include "sql/USQL.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QSplitter>
#include <QStackedWidget>

#include <Qsci/qsciscintilla.h>

#include <functional>
#include <optional>

namespace halvora {

namespace {

// Watches a pane's keys (Ctrl+Enter) and a splitter handle's mouse release.
class MonitorWatcher : public QObject {
public:
    // The watcher is a child of the main window and is destroyed with it. Both callbacks start out
    // empty, so eventFilter tests each one before calling it.
    explicit MonitorWatcher(TFmain *main) : QObject(main) {}
    std::function<void(QsciScintilla *)> ctrlEnter;
    std::function<void(QObject *)> released;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Press and release of Ctrl+Enter are both swallowed, so the editor never handles the key
        // itself. The run starts on the release.
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
            auto *key = static_cast<QKeyEvent *>(event);
            const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
            // Only these four modifiers count. Enter on the number pad also carries the keypad
            // modifier, which would make the comparison with plain Ctrl fail. Ctrl+Shift+Enter
            // doesn't match and goes on to the editor.
            const Qt::KeyboardModifiers mods =
                key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
            if (enter && mods == Qt::ControlModifier) {
                // A held key can send repeated releases. Skipping the auto-repeated ones gives one
                // run per keystroke.
                if (event->type() == QEvent::KeyRelease && !key->isAutoRepeat() && ctrlEnter)
                    ctrlEnter(qobject_cast<QsciScintilla *>(watched));
                return true;
            }
        } else if (event->type() == QEvent::MouseButtonRelease && released) {
            // The release is only observed: the filter returns false, so the splitter handle still
            // gets the event and ends its drag.
            released(watched);
        }
        return false;
    }
};

} // namespace

// The pane whose menu was opened counts like the focused one. With neither, the current page of
// the stack is taken, which gives null when that page is no editor, so callers test the result.
QsciScintilla *TFmain::focusedMonitorPane() const
{
    for (QsciScintilla *pane : monitorPanes)
        if (pane->hasFocus() || pane == m_menuPane)
            return pane;
    return qobject_cast<QsciScintilla *>(Monitor_Panel->currentWidget());
}

// Needs monitorPanes filled and both splitters populated: only the panes and handles present now
// are wired up, and handle(1) must exist. A second call would build another menu and connect
// everything twice.
void TFmain::buildMonitorCommands()
{
    Monitor_PopupMenu = new QMenu(this);
    Monitor_PopupMenu->setObjectName(QStringLiteral("Monitor_PopupMenu"));
    const auto item = [this](const char *name, const char *caption, auto handler) {
        auto *a = new QAction(QString::fromUtf8(caption), Monitor_PopupMenu);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, handler);
        Monitor_PopupMenu->addAction(a);
        return a;
    };
    QAction *run = item("mSelectEditRun_Btn", "Run", [this] { mSelectEditRun_BtnClick(); });
    run->setIcon(imageIcon(23));
    Monitor_PopupMenu->addSeparator();
    item("mClear_Btn", "C&lear", [this] { mClear_BtnClick(); });
    item("mCopy_Btn", "Copy", [this] {
        if (QsciScintilla *pane = focusedMonitorPane())
            pane->copy();
    });
    item("mSelectAll_Btn", "Select &All", [this] {
        if (QsciScintilla *pane = focusedMonitorPane())
            pane->selectAll(true);
    });
    QAction *copyTo = item("mSelectEdit_Btn", "Copy To SQL &Window", [this] { mSelectEdit_BtnClick(); });
    Monitor_PopupMenu->addSeparator();
    item("mSave_Btn", "&Save ", [this] { mSave_BtnClick(); });
    Monitor_PopupMenu->addSeparator();
    item("Closehistory_Btn", "Close", [this] { Closehistory_BtnClick(); });
    // Run and Copy To SQL Window need selected text, so their state is worked out anew at each
    // opening. The context menu handler sets m_menuPane before the popup, so the pane asked about
    // here is the one that was clicked.
    connect(Monitor_PopupMenu, &QMenu::aboutToShow, this, [this, run, copyTo] {
        QsciScintilla *pane = focusedMonitorPane();
        const bool selection = pane && hasSelection(pane) && !pane->selectedText().isEmpty();
        run->setEnabled(selection);
        copyTo->setEnabled(selection);
    });
    connect(Monitor_PopupMenu, &QMenu::aboutToHide, this, [this] {
        // The commands of the menu run after it hides: forget the pane a turn later.
        QMetaObject::invokeMethod(this, [this] { m_menuPane = nullptr; }, Qt::QueuedConnection);
    });

    auto *watcher = new MonitorWatcher(this);
    watcher->ctrlEnter = [this](QsciScintilla *pane) {
        if (pane)
            runMonitorLine(pane);
    };
    for (QsciScintilla *pane : std::as_const(monitorPanes)) {
        pane->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(pane, &QWidget::customContextMenuRequested, this, [this, pane] {
            m_menuPane = pane;
            Monitor_PopupMenu->popup(QCursor::pos());
        });
        // The editor reports clicks only for a sensitive margin; without this, marginClicked would
        // not fire for the gutter.
        pane->setMarginSensitivity(0, true);
        connect(pane, &QsciScintilla::marginClicked, this,
                [pane](int, int line, Qt::KeyboardModifiers) { selectEditorLine(pane, line); });
        pane->installEventFilter(watcher);
        // The hidden style draws nothing. The indicator merely marks ranges of text, which
        // refuseMaskedText looks up later.
        pane->SendScintilla(QsciScintilla::SCI_INDICSETSTYLE, static_cast<unsigned long>(kMaskedIndicator),
                            long(QsciScintilla::INDIC_HIDDEN));
    }

    // The splitters store their position once per drag, when the mouse lets go.
    watcher->released = [this](QObject *handle) {
        IniFile ini(AppPaths::settingsFile());
        // The handle is looked up at the time of the release. Any other watched object counts as
        // belonging to the object browser, whose width is stored only if the panel exists.
        if (handle == Monitor_Splitter->handle(1))
            ini.writeInteger(QStringLiteral("sqlhistory"), QStringLiteral("height"), Monitor_Panel->height());
        else if (Object_Panel)
            ini.writeInteger(QStringLiteral("objectbrowse"), QStringLiteral("width"), Object_Panel->width());
    };
    Monitor_Splitter->handle(1)->installEventFilter(watcher);
    // Every handle, also the first widget's hidden one: a handle goes with its widget, so
    // when the object browser moves to the right its handle becomes the one between the two.
    for (int i = 0; i < DivSplitter->count(); ++i)
        DivSplitter->handle(i)->installEventFilter(watcher);
}

void TFmain::mClear_BtnClick()
{
    QsciScintilla *pane = focusedMonitorPane();
    if (!pane)
        return;
    flushMonitorPanes();  // what was logged before the command goes too
    pane->clear();
    // Clearing is an edit that Undo could take back; emptying the undo buffer makes it final.
    pane->SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
    pane->setModified(false);
}

bool TFmain::openInNewSqlWindow(const QString &text)
{
    // New_BtnClick returns no result, so the counter tells whether a window was opened. If it was
    // 4 and is still 4, the active child is an older window, and its text must stay untouched.
    const int before = NextSQLNumber;
    New_BtnClick();
    auto *window = qobject_cast<TFSQL *>(activeChild());
    if (NextSQLNumber == before || !window)
        return false;
    window->SQL_RichEdit->insert(text);
    window->SQL_RichEdit->setFocus();
    return true;
}

// Shows the message and returns true if any of the text from `from` up to, but not including, `to`
// is marked. Both are Scintilla byte positions, and an empty range is never refused.
bool TFmain::refuseMaskedText(QsciScintilla *pane, long from, long to)
{
    constexpr int kMaskedTextMessage = 187;  // the text shows **** in place of a password
    // The indicator's runs: each is marked all through or not at all.
    for (long pos = from; pos < to;) {
        if (pane->SendScintilla(QsciScintilla::SCI_INDICATORVALUEAT, static_cast<unsigned long>(kMaskedIndicator), pos)) {
            Dialogs::showMessage(this, message(kMaskedTextMessage));
            return true;
        }
        // Jumps to the end of the unmarked run. For the range 10 to 30 with a mark starting at 18,
        // position 10 is unmarked, the run ends at 18, and the test there refuses the text.
        const long next =
            pane->SendScintilla(QsciScintilla::SCI_INDICATOREND, static_cast<unsigned long>(kMaskedIndicator), pos);
        // An end that doesn't lie beyond pos would keep the loop on the same spot forever.
        if (next <= pos)
            break;
        pos = next;
    }
    return false;
}

std::optional<QString> TFmain::monitorSelectionToUse()
{
    QsciScintilla *pane = focusedMonitorPane();
    const QString text = pane ? pane->selectedText() : QString();
    if (text.isEmpty()) {
        Dialogs::showMessage(this, message(133));
        return std::nullopt;
    }
    // The pane can't be null here: without one the text is empty, and the function has already
    // returned.
    if (refuseMaskedText(pane, pane->SendScintilla(QsciScintilla::SCI_GETSELECTIONSTART),
                         pane->SendScintilla(QsciScintilla::SCI_GETSELECTIONEND)))
        return std::nullopt;
    return text;
}

void TFmain::mSelectEdit_BtnClick()
{
    if (const auto text = monitorSelectionToUse())
        openInNewSqlWindow(*text);
}

void TFmain::mSelectEditRun_BtnClick()
{
    // Runs only when a new window really opened; otherwise the command would reach whichever
    // window was active before.
    if (const auto text = monitorSelectionToUse(); text && openInNewSqlWindow(*text))
        Excute_BtnClick();
}

void TFmain::runMonitorLine(QsciScintilla *pane)
{
    int line = 0, index = 0;
    pane->getCursorPosition(&line, &index);
    // The line comes with its line break, which may be two characters: "select 1\r\n" loses first
    // the \n, then the \r.
    QString text = pane->text(line);
    while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    if (text.isEmpty()) {
        Dialogs::showMessage(this, message(133));
        return;
    }
    // The mask check needs byte positions in the whole document, not the line and index pair of
    // the cursor. The end position leaves out the line break.
    const long lineStart = pane->SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    if (refuseMaskedText(pane, lineStart,
                         pane->SendScintilla(QsciScintilla::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line))))
        return;
    if (!openInNewSqlWindow(text))
        return;
    // The flag is set only while Excute_BtnClick runs; whatever that call leaves for later sees it
    // false again.
    CtrlEnterRun = true;
    Excute_BtnClick();
    CtrlEnterRun = false;
    // Opening the window moved the focus to its editor. Giving it back lets the user go on with
    // Ctrl+Enter in the pane.
    pane->setFocus();
}

// Returns true only once the file is written. A missing pane or a cancelled dialog gives false
// silently, a failed write gives false after an error message. The whole pane is saved, whatever
// is selected.
bool TFmain::mSave_BtnClick()
{
    QsciScintilla *pane = focusedMonitorPane();
    if (!pane)
        return false;
    QString question = LangSource->text(QStringLiteral("Fmain"), QStringLiteral("OverwriteQuestion"));
    if (question.isEmpty())
        question = QStringLiteral("OK to overwrite %1");
    const std::optional<QString> path = askSqlSavePath(
        this, LangSource->text(QStringLiteral("Fmain"), QStringLiteral("SaveDialog.Title")), QString(), question);
    if (!path)
        return false;
    QString error;
    if (SqlTextFile::write(*path, pane->text(), &error))
        return true;
    Dialogs::showMessage(this, message(7) + error, Dialogs::Kind::Error);
    return false;
}

// The choice is changed in memory and stored at once. The stored key has another name than the
// option: ShowSQLHistory is kept as sqlresult in the section system.
void TFmain::Closehistory_BtnClick()
{
    options.ShowSQLHistory = false;
    applyMonitorVisibility();
    IniFile(AppPaths::settingsFile()).writeBool(QStringLiteral("system"), QStringLiteral("sqlresult"), false);
}

} // namespace halvora
