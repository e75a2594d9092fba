// The main window's Code Convert commands (the SQL text of the active editor as host-language
// source on the clipboard) and the connection of this folder's other main-window commands:
// the table menu's snippets and generators, the code templates and the workspace files.

#include "app/Umain.h"
#include "app/WindowNames.h"
#include "platform/Dialogs.h"
#include "sql/HostSource.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>

#include <Qsci/qsciscintilla.h>

namespace halvora {

void TFmain::connectCodeCommands()
{
    const auto on = [this](const char *name, auto slot) {
        if (QAction *a = action(QString::fromLatin1(name))) {
            a->setEnabled(true);
            connect(a, &QAction::triggered, this, [this, slot] { (this->*slot)(); });
        }
    };
    on("Delphi_Btn", &TFmain::Delphi_BtnClick);
    on("basic_btn", &TFmain::basic_btnClick);
    on("asp_btn", &TFmain::asp_btnClick);
    on("php_btn", &TFmain::php_btnClick);
    on("jsp_btn", &TFmain::jsp_btnClick);
    on("pasteall_Btn", &TFmain::pasteall_BtnClick);
    on("Paste100_Btn", &TFmain::Paste100_BtnClick);
    on("PasteField_Btn", &TFmain::PasteField_BtnClick);
    on("ReplaceAll_Btn", &TFmain::ReplaceAll_BtnClick);
    on("Replace100_Btn", &TFmain::Replace100_BtnClick);
    on("ReplaceField_Btn", &TFmain::ReplaceField_BtnClick);
    on("Newall_Btn", &TFmain::Newall_BtnClick);
    on("New100_Btn", &TFmain::New100_BtnClick);
    on("NewField_Btn", &TFmain::NewField_BtnClick);
    on("InsertSQL_Btn", &TFmain::InsertSQL_BtnClick);
    on("UpdateSQL_Btn", &TFmain::UpdateSQL_BtnClick);
    on("DeleteSQL_Btn", &TFmain::DeleteSQL_BtnClick);
    on("DropSQL_Btn", &TFmain::DropSQL_BtnClick);
    on("OpenWork_Btn", &TFmain::OpenWork_BtnClick);
    on("SaveWork_Btn", &TFmain::SaveWork_BtnClick);
    on("SaveAsWork_Btn", &TFmain::SaveAsWork_BtnClick);
    on("CloseWork_Btn", &TFmain::CloseWork_BtnClick);
    on("CloseAllTab_Btn", &TFmain::CloseAllTab_BtnClick);
    buildTemplatePage();
}

void TFmain::copyAsHostSource(int language)
{
    // The active child window's focused control must be the SQL editor of an SQL, script or
    // query-builder window; a result grid or any other control does nothing.
    QWidget *child = activeChild();
    if (!child)
        return;
    const QString kind = windowKind(child->objectName());
    if (kind != kSqlKind && kind != kScriptKind && kind != kBuilderKind)
        return;
    QsciScintilla *editor = nullptr;
    for (QWidget *w = child->focusWidget(); w && w != child && !editor; w = w->parentWidget())
        editor = qobject_cast<QsciScintilla *>(w);
    if (!editor)
        return;
    QApplication::clipboard()->setText(hostSource(HostLanguage(language), editor->text()));
    Dialogs::showMessage(this, message(103));
}

void TFmain::Delphi_BtnClick() { copyAsHostSource(int(HostLanguage::Delphi)); }
void TFmain::basic_btnClick() { copyAsHostSource(int(HostLanguage::VisualBasic)); }
void TFmain::asp_btnClick() { copyAsHostSource(int(HostLanguage::Asp)); }
void TFmain::php_btnClick() { copyAsHostSource(int(HostLanguage::Php)); }
void TFmain::jsp_btnClick() { copyAsHostSource(int(HostLanguage::Jsp)); }

} // namespace halvora
