// Workspace files in the main window: the open SQL and script windows saved to an XML file
// (sql/WorkspaceXml) and restored from it; closing the workspace and all windows.

#include "app/AppTexts.h"
#include "app/Umain.h"
#include "app/WindowNames.h"
#include "platform/Dialogs.h"
#include "sql/UScript.h"
#include "sql/USQL.h"
#include "sql/WorkspaceXml.h"

#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSaveFile>

#include <Qsci/qsciscintilla.h>

namespace halvora {

namespace {

const QString kWorkspaceFilter = QStringLiteral("SQLWorkSpace (*.xml);;All Files (*)");
constexpr int kUnwritableTextMessage = 142;
constexpr int kFileNotReadMessage = 147;

// The child windows front first: the active window, then the others from the one used last.
QList<QWidget *> windowsFrontFirst(const QMdiArea *area)
{
    QList<QWidget *> out;
    const QList<QMdiSubWindow *> history = area->subWindowList(QMdiArea::ActivationHistoryOrder);
    for (auto it = history.crbegin(); it != history.crend(); ++it)
        if ((*it)->widget())
            out << (*it)->widget();
    return out;
}

bool isRecorded(const QWidget *w) { return isKind(w->objectName(), kSqlKind) || isKind(w->objectName(), kScriptKind); }

// What a workspace records of an SQL or script window.
WorkspaceWindow recordOf(QWidget *w)
{
    WorkspaceWindow r;
    r.caption = w->windowTitle();
    r.kind = windowKind(w->objectName());
    if (auto *sql = qobject_cast<TFSQL *>(w)) {
        r.documentName = sql->documentName();
        r.number = sql->windowNumber();
    } else if (auto *script = qobject_cast<TFScript *>(w)) {
        r.documentName = script->documentName();
        r.number = script->windowNumber();
    }
    if (auto *lower = w->findChild<QWidget *>(QStringLiteral("SQL_PageControl")))
        r.gridHeight = lower->height();
    if (auto *editor = w->findChild<QsciScintilla *>(QStringLiteral("SQL_RichEdit")))
        r.text = editor->text();
    return r;
}

int numberOf(QWidget *w)
{
    if (auto *sql = qobject_cast<TFSQL *>(w))
        return sql->windowNumber();
    if (auto *script = qobject_cast<TFScript *>(w))
        return script->windowNumber();
    return 0;
}

} // namespace

bool TFmain::writeWorkspace(const QString &path)
{
    QList<WorkspaceWindow> windows;
    for (QWidget *w : windowsFrontFirst(MDIArea)) {
        if (!isRecorded(w))
            continue;
        windows << recordOf(w);
        // A text the file cannot hold would make a workspace that never opens again.
        if (WorkspaceXml::holdsUnwritableCharacter(windows.last())) {
            Dialogs::showMessage(this, message(kUnwritableTextMessage).arg(windows.last().caption),
                                 Dialogs::Kind::Error);
            return false;
        }
    }
    QSaveFile file(path);
    const QByteArray bytes = WorkspaceXml::write(windows);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !commitSaveFile(file)) {
        Dialogs::showMessage(this, message(kFileNotSavedMessage).arg(path + QStringLiteral(": ") + fileFailureText(path, true, file)),
                             Dialogs::Kind::Error);
        return false;
    }
    return true;
}

bool TFmain::SaveWork_BtnClick()
{
    if (WorkspaceFile.isEmpty())
        return SaveAsWork_BtnClick();
    return writeWorkspace(WorkspaceFile);
}

bool TFmain::SaveAsWork_BtnClick()
{
    const auto path = Dialogs::getSaveFileName(this, action(QStringLiteral("SaveAsWork_Btn"))->text(), WorkspaceFile,
                                               kWorkspaceFilter, QStringLiteral("xml"));
    if (!path)
        return false;
    WorkspaceFile = *path;
    return writeWorkspace(WorkspaceFile);
}

bool TFmain::offerWorkspaceSave()
{
    if (WorkspaceFile.isEmpty())
        return true;
    if (Dialogs::ask(this, message(26) + WorkspaceFile) == Dialogs::Answer::Yes && !SaveWork_BtnClick())
        return false;  // the reason has been shown
    WorkspaceFile.clear();
    return true;
}

void TFmain::closeChildWindowsLastFirst()
{
    // Each window's own question (save the text, post a row) can keep it open.
    const QList<QWidget *> windows = windowsFrontFirst(MDIArea);
    for (auto it = windows.crbegin(); it != windows.crend(); ++it)
        if (QMdiSubWindow *sub = subWindowOf(*it))
            sub->close();
}

bool TFmain::CloseWork_BtnClick()
{
    if (!offerWorkspaceSave())
        return false;
    closeChildWindowsLastFirst();
    return childWindows().isEmpty();
}

bool TFmain::CloseAllTab_BtnClick() { return CloseWork_BtnClick(); }

void TFmain::OpenWork_BtnClick()
{
    if (!offerWorkspaceSave())
        return;  // the open workspace could not be saved: nothing is closed or opened
    closeChildWindowsLastFirst();
    const auto path = Dialogs::getOpenFileName(this, action(QStringLiteral("OpenWork_Btn"))->text(), QString(),
                                               kWorkspaceFilter);
    if (!path)
        return;
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly)) {
        Dialogs::showMessage(this, message(kFileNotReadMessage).arg(*path, fileFailureText(*path, false, file)), Dialogs::Kind::Error);
        return;
    }
    // The whole file is checked first: a file that is not a workspace opens nothing, and is
    // never made the open workspace (which Save would overwrite with a partial set).
    QString fault;
    auto windows = WorkspaceXml::read(file.readAll(), &fault);
    if (!windows) {
        Dialogs::showMessage(this, fault.isEmpty() ? message(25) : message(25) + QLatin1Char('\n') + fault);
        return;
    }
    WorkspaceFile = *path;
    // Two windows never share a number (and with it their run state): a repeated number, or
    // one of a window that stayed open, is replaced.
    QSet<int> usedSql, usedScript;
    for (QWidget *w : childWindows()) {
        if (isKind(w->objectName(), kSqlKind))
            usedSql.insert(numberOf(w));
        else if (isKind(w->objectName(), kScriptKind))
            usedScript.insert(numberOf(w));
    }
    WorkspaceXml::renumber(*windows, usedSql, usedScript);

    for (const WorkspaceWindow &w : *windows) {
        const bool created = w.kind == kSqlKind ? CreateSQLWindow(w.caption, w.documentName, w.number)
                                                : CreateScriptWindow(w.caption, w.documentName, w.number);
        // Without a session no window can be created: the factory said so once.
        if (!created)
            return;
        if (auto *editor = activeChild()->findChild<QsciScintilla *>(QStringLiteral("SQL_RichEdit"))) {
            // A text kept only in the workspace is marked changed, so that closing its window
            // asks first; one that its file also holds is not. The editor takes a text it is
            // given as unchanged: writing the text over itself once marks it (an undo of that
            // gives the same text back).
            editor->setText(w.text);
            if (w.text.isEmpty() || WorkspaceXml::textIsInFile(w.documentName, w.text)) {
                editor->setModified(false);
            } else {
                editor->selectAll();
                editor->replaceSelectedText(w.text);
                editor->setCursorPosition(0, 0);
            }
        }
    }
}

} // namespace halvora
