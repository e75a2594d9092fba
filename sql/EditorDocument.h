#pragma once
// The file behind the editor of an SQL or a script window: opening a file into the editor,
// Save, Save As with the file dialog and the overwrite question, and the messages of a read
// or write that failed, each text from the window's own section of the language file. The
// window keeps what differs between the kinds: its save mark (told through
// saveStateChanged), its close question and its commands.

#include <QString>

#include <functional>
#include <optional>

class QWidget;
class QsciScintilla;

namespace halvora {

class ChildWindow;

// The save dialog for an SQL text (default suffix "sql") starting at `start`, then, for a file
// that exists, `overwriteQuestion` (%1: the path) with Yes, No and Cancel: the path to write,
// or nothing when the dialog was cancelled or the answer was not Yes.
std::optional<QString> askSqlSavePath(QWidget *parent, const QString &title, const QString &start,
                                      const QString &overwriteQuestion);

class EditorDocument {
public:
    struct Setup {
        // The window's section of the language file: OpenDialog.Title, OpenFailed,
        // SaveDialog.Title, SaveFailed and OverwriteQuestion are read from it.
        QString section;
        // Opening a file also gives its caption to the window's entry in the windows list
        // (the window tab and the title follow in any case).
        bool openRenamesListEntry = true;
        // Save As of an untitled text offers the document name ("PLSQL1") as the file name;
        // otherwise the dialog starts with no name.
        bool untitledSaveAsOffersName = false;
    };

    // `fileName` is the window's field that holds the path of the file last opened or saved
    // (empty while untitled); the document changes it only when an open or a save succeeded.
    EditorDocument(ChildWindow *window, QsciScintilla *editor, QString &fileName, Setup setup);

    bool isUntitled() const { return m_fileName.isEmpty(); }
    bool isModified() const;

    // Called after the file name or the modified state changed through the document.
    std::function<void()> saveStateChanged;
    // Called after a file was loaded into the editor.
    std::function<void(const QString &path)> loaded;

    // The open dialog (starting in the folder of the current file), then load(); false when
    // cancelled or failed.
    bool open();
    // Replaces the editor's text with the file's (one undo step); on failure a message says
    // why and nothing changes.
    bool load(const QString &path);
    // Writes to the current file, or asks for one (saveAs) while untitled.
    bool save();
    // The save dialog (default suffix "sql"), the overwrite question for an existing file,
    // then the write; the file becomes the document's only when the write succeeded.
    bool saveAs();
    // Writes `text` to `path`; when that fails, the window's SaveFailed message says why.
    bool write(const QString &path, const QString &text) const;

private:
    QString text(const char *key, const QString &english) const;
    // The text is now the file at `path`, unchanged: name, captions and mark follow.
    void takeFile(const QString &path, bool listEntry);

    ChildWindow *m_window;
    QsciScintilla *m_editor;
    QString &m_fileName;
    Setup m_setup;
};

} // namespace halvora
