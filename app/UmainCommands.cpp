// Commands of the main window that act on the active child window or on the active editor,
// and the enabling of the commands, recomputed when the state it reads changes.

#include "app/AppTexts.h"
#include "app/CommandEnabling.h"
#include "app/Umain.h"
#include "app/WindowNames.h"
#include "platform/Dialogs.h"
#include "platform/EditorFactory.h"
#include "platform/LanguageSource.h"
#include "sql/TextSearch.h"
#include "sql/UScript.h"
#include "sql/USQL.h"
#include "browser/UTable.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrinter>
#include <QTabBar>
#include <QTimer>

#include <Qsci/qsciscintilla.h>

namespace halvora {

namespace {
// The active child window as an SQL window, or null.
TFSQL *activeSql(const TFmain &main) { return qobject_cast<TFSQL *>(main.activeChild()); }
// The active child window as a script window, or null.
TFScript *activeScript(const TFmain &main) { return qobject_cast<TFScript *>(main.activeChild()); }
} // namespace

// ------------------------------------------------------------------------------------------
// Routed commands

void TFmain::Redo_BtnClick()
{
    if (TFSQL *sql = activeSql(*this))
        sql->redo_BtnClick();
    else if (TFScript *script = activeScript(*this))
        script->redo_BtnClick();
}

void TFmain::Save_BtnClick()
{
    if (TFSQL *sql = activeSql(*this))
        sql->Save_BtnClick();
    else if (TFScript *script = activeScript(*this))
        script->Save_BtnClick();
}

void TFmain::SaveAs_BtnClick()
{
    if (TFSQL *sql = activeSql(*this))
        sql->SaveAs_BtnClick();
    else if (TFScript *script = activeScript(*this))
        script->SaveAs_BtnClick();
}

void TFmain::Open_BtnClick()
{
    // A file always opens into a fresh SQL window; without a session, into the active one.
    New_BtnClick();
    if (TFSQL *sql = activeSql(*this))
        sql->Open_BtnClick();
    else if (TFScript *script = activeScript(*this))
        script->Open_BtnClick();
}

void TFmain::Linenumber_BtnClick()
{
    TFSQL *sql = activeSql(*this);
    if (!sql)
        return;
    QsciScintilla *e = sql->SQL_RichEdit;
    const bool shown = e->marginWidth(0) > 0;
    e->setMarginLineNumbers(0, !shown);
    if (shown)
        e->setMarginWidth(0, 0);
    else
        fitLineNumberGutter(e);
}

void TFmain::Uppercase_BtnClick()
{
    if (TFSQL *sql = activeSql(*this))
        sql->Upper_BtnClick();
    else if (TFScript *script = activeScript(*this))
        script->Upper_BtnClick();
}

void TFmain::Lowcase_btnClick()
{
    if (TFSQL *sql = activeSql(*this))
        sql->Lower_BtnClick();
    else if (TFScript *script = activeScript(*this))
        script->Lower_BtnClick();
}

void TFmain::Queryprint_BtnClick()
{
    if (TFSQL *sql = activeSql(*this))
        sql->Print_BtnClick();
    else if (auto *table = qobject_cast<TFTable *>(activeChild()))
        table->Print_BtnClick();
    else if (TFScript *script = activeScript(*this))
        script->Print_BtnClick();
}

void TFmain::GridView_BtnClick()
{
    if (TFSQL *sql = activeSql(*this))
        sql->GridView_BtnClick();
    else if (TFScript *script = activeScript(*this))
        script->GridView_BtnClick();
}

void TFmain::GridFocus_BtnClick()
{
    if (TFSQL *sql = activeSql(*this))
        sql->GridFocus_BtnClick();
}

void TFmain::CloseTab_BtnClick()
{
    if (QMdiSubWindow *sub = MDIArea->activeSubWindow())
        sub->close();
}

// ------------------------------------------------------------------------------------------
// Line commands on the active editor (guarded: a closed window's editor is null here)

void TFmain::GotoLine_BTnClick()
{
    QWidget *child = activeChild();
    if (!child)
        return;
    // The dialog opens 200 pixels right of and 100 below the active window's client origin.
    const auto entered = TFgoto::askLine(this, child->mapToGlobal(QPoint(200, 100)));
    if (!entered || entered->trimmed().isEmpty())
        return;
    bool ok = false;
    const int line = entered->trimmed().toInt(&ok);
    if (!ok) {
        Dialogs::showMessage(this, message(kNotAWholeNumberMessage).arg(*entered), Dialogs::Kind::Error);
        return;
    }
    // The caret moves at once, to the start of the line (limited to the text).
    if (line <= 0 || !ActiveEditor)
        return;
    const int target = qMin(line, ActiveEditor->lines()) - 1;
    ActiveEditor->setCursorPosition(target, 0);
    ActiveEditor->ensureLineVisible(target);
    ActiveEditor->setFocus();
}

void TFmain::DeleteSelectedline_BtnClick()
{
    if (!ActiveEditor || ActiveEditor->isReadOnly() || ActiveEditor->lines() < 1)
        return;
    ActiveEditor->SendScintilla(QsciScintilla::SCI_LINEDELETE);
}

void TFmain::SelectAll_BtnClick()
{
    if (ActiveEditor)
        ActiveEditor->selectAll(true);
}

void TFmain::ClearAll_BtnClick()
{
    if (!ActiveEditor || ActiveEditor->isReadOnly())
        return;
    ActiveEditor->selectAll(true);
    ActiveEditor->removeSelectedText();  // one undoable edit
}

QPrinter &TFmain::printer()
{
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *m_printer;
}

void TFmain::PrintSetup1Click()
{
    // The choice stays in the shared printer, so the next Print starts from it; a cancelled
    // set-up changes nothing.
    QPrinter choice(QPrinter::HighResolution);
    Dialogs::copyPrinterChoice(printer(), choice);
    if (Dialogs::choosePrinter(this, choice, true))
        Dialogs::copyPrinterChoice(choice, printer());
}

void TFmain::connectRoutedCommands()
{
    const auto on = [this](const char *name, void (TFmain::*slot)()) {
        if (QAction *a = action(QString::fromLatin1(name))) {
            a->setEnabled(true);
            connect(a, &QAction::triggered, this, slot);
        }
    };
    on("Redo_Btn", &TFmain::Redo_BtnClick);
    on("Save_Btn", &TFmain::Save_BtnClick);
    on("SaveAs_Btn", &TFmain::SaveAs_BtnClick);
    on("Open_Btn", &TFmain::Open_BtnClick);
    on("Linenumber_Btn", &TFmain::Linenumber_BtnClick);
    on("Uppercase_Btn", &TFmain::Uppercase_BtnClick);
    on("Lowcase_btn", &TFmain::Lowcase_btnClick);
    on("Queryprint_Btn", &TFmain::Queryprint_BtnClick);
    on("GridView_Btn", &TFmain::GridView_BtnClick);
    on("GridFocus_Btn", &TFmain::GridFocus_BtnClick);
    on("CloseTab_Btn", &TFmain::CloseTab_BtnClick);
    on("GotoLine_BTn", &TFmain::GotoLine_BTnClick);
    on("DeleteSelectedline_Btn", &TFmain::DeleteSelectedline_BtnClick);
    on("SelectAll_Btn", &TFmain::SelectAll_BtnClick);
    on("ClearAll_Btn", &TFmain::ClearAll_BtnClick);
    on("PrintSetup1", &TFmain::PrintSetup1Click);
    on("RunEdit_Btn", &TFmain::RunEdit_BtnClick);
    on("ExcutePlan_Btn", &TFmain::ExcutePlan_BtnClick);
    on("SaveXML_Btn", &TFmain::SaveXML_BtnClick);
    on("SaveHTML_Btn", &TFmain::SaveHTML_BtnClick);
    on("SaveExcel_Btn", &TFmain::SaveExcel_BtnClick);
    on("FieldListBox1", &TFmain::FieldListBox1Click);
    on("WindowCascade1", &TFmain::WindowCascade1Click);
    on("WindowTileHorizontal1", &TFmain::WindowTileHorizontal1Click);
    on("WindowTileVertical1", &TFmain::WindowTileVertical1Click);
    on("WindowMinimizeAll1", &TFmain::WindowMinimizeAll1Click);
    if (QAction *numbers = action(QStringLiteral("Linenumber_Btn"))) {
        numbers->setCheckable(true);
        numbers->setChecked(true);
    }
    // Undo, cut, copy and paste act on the focused edit control.
    const struct { const char *name; const char *slot; } standard[] = {
        {"UnDo_Btn", "undo"}, {"Cut_Btn", "cut"}, {"Copy_Btn", "copy"}, {"Paste_Btn", "paste"}};
    for (const auto &s : standard) {
        QAction *a = action(QString::fromLatin1(s.name));
        if (!a)
            continue;
        a->setEnabled(true);
        const QByteArray slot = s.slot;
        connect(a, &QAction::triggered, this, [slot] {
            if (QWidget *focus = QApplication::focusWidget())
                QMetaObject::invokeMethod(focus, slot.constData());
        });
    }
}

// ------------------------------------------------------------------------------------------
// Enabling

void TFmain::scheduleEnabling()
{
    if (!m_enablingInstalled || m_enablingQueued)
        return;
    m_enablingQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_enablingQueued = false;
        AppIdle();
    });
}

void TFmain::installEnabling()
{
    if (m_enablingInstalled)
        return;
    m_enablingInstalled = true;
    connect(qApp, &QApplication::focusChanged, this, &TFmain::scheduleEnabling);
    connect(MDIArea, &QMdiArea::subWindowActivated, this, &TFmain::scheduleEnabling);
    connect(Session_PageControl, &QTabBar::currentChanged, this, &TFmain::scheduleEnabling);
    if (DM) {
        connect(DM, &TDM::sessionConnected, this, &TFmain::scheduleEnabling);
        connect(DM, &TDM::sessionDisconnected, this, &TFmain::scheduleEnabling);
    }
    // Until now a command is enabled exactly when its feature is there to run it.
    for (QAction *a : std::as_const(m_actions)) {
        a->setProperty("handled", a->isEnabled());
        connect(a, &QAction::triggered, this, &TFmain::scheduleEnabling);
    }
    AppIdle();
}

void TFmain::AppIdle()
{
    EnablingSituation s;
    s.sessionConnected = ActiveSession && ActiveSession->connected();
    QWidget *child = activeChild();
    s.hasActiveChild = child != nullptr;
    s.activeChildName = child ? child->objectName() : QString();
    if (child && isKind(child->objectName(), kBuilderKind)) {
        QWidget *focus = child->focusWidget();
        s.builderEditorFocused = qobject_cast<QsciScintilla *>(focus) != nullptr;
    }
    const QHash<QString, bool> pass = commandEnabling(s);
    for (auto it = pass.cbegin(); it != pass.cend(); ++it) {
        QAction *a = action(it.key());
        if (!a)
            continue;
        // A command whose feature is not there yet stays disabled.
        const bool works = a->menu() || a->property("handled").toBool();
        a->setEnabled(it.value() && works);
    }
    updateSearchEnabling();
    // A run in progress keeps its own Run and Stop state, also while one of its dialogs (the
    // parameters, the errors) is active and the MDI area has no active window.
    for (QMdiSubWindow *sub : MDIArea->subWindowList()) {
        if (auto *sql = qobject_cast<TFSQL *>(sub->widget()); sql && sql->isRunning()) {
            setRunCommandsRunning(true);
            break;
        }
    }
}

} // namespace halvora
