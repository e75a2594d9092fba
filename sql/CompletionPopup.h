#pragma once
// The completion pop-up of the SQL editors: a small frameless window under the caret with a
// centred title line and the list of code templates. The editor keeps the keyboard focus:
// the pop-up watches the editor's keys while it is open. Up, Down, PageUp and PageDown move
// in the list; Enter, Tab or a double click choose; Esc closes; typed text goes into the
// editor and narrows the list to the entries matching the word before the caret. Moving the
// caret out of that word, or the editor losing the focus, closes the pop-up.

#include <QFrame>
#include <QPointer>
#include <QStringList>

class QLabel;
class QListWidget;
class QsciScintilla;

namespace halvora {

class CompletionPopup : public QFrame {
    Q_OBJECT
public:
    explicit CompletionPopup(QWidget *parent = nullptr);

    QLabel *Title_Label = nullptr;
    QListWidget *List = nullptr;

    // Opens at `editor`'s caret over the item lines `items` (shown "description | shortcut"),
    // for the word before the caret: back to the line start or to one of "()[]. " or a tab.
    void open(QsciScintilla *editor, const QStringList &items);
    void dismiss();
    bool isOpenFor(const QsciScintilla *editor) const { return isVisible() && m_editor == editor; }
    QsciScintilla *editor() const { return m_editor; }
    // The editor position where the replaced word starts.
    long wordStart() const { return m_start; }

Q_SIGNALS:
    // Item line `entry` was chosen; the pop-up is already closed.
    void chosen(int entry);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void refilter();
    void choose();
    void place();
    QPointer<QsciScintilla> m_editor;
    QStringList m_items;
    long m_start = 0;
    bool m_typed = false;  // the editor took text since the list was last narrowed
};

} // namespace halvora
