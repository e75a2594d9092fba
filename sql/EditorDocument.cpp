/*
 * Ties an editor to the file behind it. A path comes from a dialog or the caller, SqlTextFile
 * reads or writes the text, and takeFile then makes that path the current one. The path itself
 * lives in the window's own string, held here by reference, so that string must outlive this
 * object. A cancelled dialog or a failed read or write returns false before takeFile is reached,
 * which leaves name, mark and captions as they were.
 */
#include "sql/EditorDocument.h"

#include "app/AppTexts.h"
#include "app/ChildWindow.h"
#include "platform/Dialogs.h"
#include "sql/EditorCommands.h"
#include "sql/SqlTextFile.h"

#include <QFileInfo>

#include <Qsci/qsciscintilla.h>

#include <utility>

namespace halvora {

namespace {
const QString kSqlFilter = QStringLiteral("SQL Files (*.sql);;All Files (*)");
} // namespace

std::optional<QString> askSqlSavePath(QWidget *parent, const QString &title, const QString &start,
                                      const QString &overwriteQuestion)
{
    const std::optional<QString> path = Dialogs::getSaveFileName(parent, title, start, kSqlFilter, QStringLiteral("sql"));
    // No value and an empty path both count as cancelled, so callers need to test just the
    // optional.
    if (!path || path->isEmpty())
        return std::nullopt;
    if (QFileInfo::exists(*path) &&
        Dialogs::ask(parent, overwriteQuestion.arg(*path), Dialogs::Buttons::YesNoCancel) != Dialogs::Answer::Yes)
        return std::nullopt;
    return path;
}

EditorDocument::EditorDocument(ChildWindow *window, QsciScintilla *editor, QString &fileName, Setup setup)
    : m_window(window), m_editor(editor), m_fileName(fileName), m_setup(std::move(setup))
{
}

bool EditorDocument::isModified() const { return m_editor->isModified(); }

QString EditorDocument::text(const char *key, const QString &english) const
{
    return windowText(m_setup.section, QString::fromLatin1(key), english);
}

bool EditorDocument::open()
{
    // The folder is left empty while untitled, because QFileInfo of an empty name would yield the
    // current directory.
    const QString folder = isUntitled() ? QString() : QFileInfo(m_fileName).absolutePath();
    const std::optional<QString> path =
        Dialogs::getOpenFileName(m_window, text("OpenDialog.Title", QStringLiteral("Open")), folder, kSqlFilter);
    if (!path || path->isEmpty())
        return false;
    return load(*path);
}

bool EditorDocument::load(const QString &path)
{
    SqlTextFile::Decoded file;
    QString error;
    // Reads into a local first: the editor is touched only after the whole file has been decoded.
    if (!SqlTextFile::read(path, &file, &error)) {
        Dialogs::showMessage(m_window,
                             text("OpenFailed", QStringLiteral("The file %1 could not be read: %2")).arg(path, error),
                             Dialogs::Kind::Error);
        return false;
    }
    // Replacing the text can mark the editor as modified, so takeFile, which clears that mark, has
    // to come after it.
    replaceEditorText(m_editor, file.text);
    takeFile(path, m_setup.openRenamesListEntry);
    if (loaded)
        loaded(path);
    return true;
}

bool EditorDocument::write(const QString &path, const QString &text) const
{
    QString error;
    if (SqlTextFile::write(path, text, &error))
        return true;
    Dialogs::showMessage(m_window,
                         this->text("SaveFailed", QStringLiteral("The file %1 could not be written: %2")).arg(path, error),
                         Dialogs::Kind::Error);
    return false;
}

bool EditorDocument::save()
{
    if (isUntitled())
        return saveAs();
    if (!write(m_fileName, m_editor->text()))
        return false;
    m_editor->setModified(false);
    if (saveStateChanged)
        saveStateChanged();
    return true;
}

bool EditorDocument::saveAs()
{
    // With a file the dialog starts at its path; the Setup flag matters only while untitled.
    const QString start = !isUntitled()                   ? m_fileName
                          : m_setup.untitledSaveAsOffersName ? m_window->documentName()
                                                             : QString();
    const std::optional<QString> path =
        askSqlSavePath(m_window, text("SaveDialog.Title", QStringLiteral("Save As")), start,
                       text("OverwriteQuestion", QStringLiteral("OK to overwrite %1")));
    if (!path || !write(*path, m_editor->text()))
        return false;
    takeFile(*path, true);
    return true;
}

void EditorDocument::takeFile(const QString &path, bool listEntry)
{
    // The path is set before the mark is cleared, so handlers run by setModified or
    // saveStateChanged already see the new name.
    m_fileName = path;
    m_editor->setModified(false);
    if (saveStateChanged)
        saveStateChanged();
    m_window->setDocumentName(path);
    setChildCaption(m_window, fileCaption(m_window, path), listEntry);
}

} // namespace halvora
