/*
 * Offers the item lines that match the word before the caret, while the editor keeps the focus and
 * its events are watched through an event filter. open() fixes where the word starts, and
 * refilter() then reads from there to the caret and rebuilds the list, closing the pop-up when
 * nothing fits. A key either steers the list or goes on to the editor, followed by a delayed
 * refilter() if it was text. choose() closes the pop-up and emits a position in the full item
 * list, which differs from the row number once the list is narrowed.
 */
#include "sql/CompletionPopup.h"

#include "sql/CodeTemplates.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <Qsci/qsciscintilla.h>

namespace halvora {

namespace {

// The list is as wide as the one the templates were written for, and shows eight lines.
constexpr int kPopupWidth = 262;
// Sets the height of the pop-up and also the page step, which is one row less.
constexpr int kLinesShown = 8;

// Characters that end the word the completion replaces.
bool endsWord(char c) { return QByteArrayView("()[]. \t\r\n").contains(c); }

} // namespace

// The window flags, the attribute and the focus policies together leave the focus in the editor,
// so that keystrokes keep arriving where eventFilter picks them up.
CompletionPopup::CompletionPopup(QWidget *parent)
    : QFrame(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(QStringLiteral("scpHalv"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    // This already triggers changeEvent while Title_Label is still null, hence the check there.
    setWindowTitle(QStringLiteral("Code completion"));
    Title_Label = new QLabel(windowTitle(), this);
    Title_Label->setObjectName(QStringLiteral("Title_Label"));
    Title_Label->setAlignment(Qt::AlignCenter);
    Title_Label->setAutoFillBackground(true);
    Title_Label->setBackgroundRole(QPalette::Highlight);
    Title_Label->setForegroundRole(QPalette::HighlightedText);
    Title_Label->setContentsMargins(2, 1, 2, 1);
    layout->addWidget(Title_Label);
    List = new QListWidget(this);
    List->setObjectName(QStringLiteral("List"));
    List->setFocusPolicy(Qt::NoFocus);
    List->setFrameShape(QFrame::NoFrame);
    List->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    List->setUniformItemSizes(true);
    layout->addWidget(List);
    connect(List, &QListWidget::itemDoubleClicked, this, [this] { choose(); });
}

void CompletionPopup::open(QsciScintilla *editor, const QStringList &items)
{
    // Key events reach the editor and mouse presses its viewport, so both are watched. The filters
    // stay installed after the pop-up closes, and eventFilter ignores events while it is hidden.
    if (m_editor && m_editor != editor) {
        m_editor->removeEventFilter(this);
        m_editor->viewport()->removeEventFilter(this);
    }
    if (m_editor != editor) {
        editor->installEventFilter(this);
        editor->viewport()->installEventFilter(this);
    }
    m_editor = editor;
    m_items = items;
    const long caret = editor->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    const long line = editor->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, caret);
    long start = caret;
    for (const long first = editor->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line); start > first;) {
        // Steps by whole characters, so the start never lands inside a multi-byte one. In "select
        // (se" with the caret at 10, the walk stops at the "(" at 7 and the word starts at 8.
        const long before = editor->SendScintilla(QsciScintillaBase::SCI_POSITIONBEFORE, start);
        if (endsWord(char(editor->SendScintilla(QsciScintillaBase::SCI_GETCHARAT, before))))
            break;
        start = before;
    }
    m_start = start;
    // Needs m_editor, m_items and m_start to be set already. It closes the pop-up when nothing
    // matches, and then there is nothing to place.
    refilter();
    if (!isVisible())
        return;
    place();
}

void CompletionPopup::dismiss()
{
    hide();
    List->clear();
}

void CompletionPopup::place()
{
    QsciScintilla *e = m_editor;
    const long caret = e->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    // The left edge follows the start of the word, not the caret. Only open() calls this, so the
    // pop-up stays put while the list narrows.
    const int x = int(e->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, m_start));
    const int y = int(e->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, caret));
    const int lineHeight = int(e->SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, 0UL));
    const int row = List->sizeHintForRow(0) > 0 ? List->sizeHintForRow(0) : fontMetrics().height();
    resize(kPopupWidth, Title_Label->sizeHint().height() + row * kLinesShown + 2 * frameWidth() + 4);
    QPoint at = e->viewport()->mapToGlobal(QPoint(x, y + lineHeight));
    // Kept on the screen: above the line when there is no room below.
    if (const QScreen *screen = e->screen()) {
        const QRect room = screen->availableGeometry();
        // With the line's top at 980, a line height of 20, a pop-up 180 high and a screen bottom
        // of 1079, 1000 + 180 does not fit, so the pop-up goes to 800 and ends where the line
        // begins.
        if (at.y() + height() > room.bottom())
            at.setY(e->viewport()->mapToGlobal(QPoint(x, y)).y() - height());
        // The inner qMax keeps the upper bound from falling below the lower one on a screen
        // narrower than the pop-up.
        at.setX(qBound(room.left(), at.x(), qMax(room.left(), room.right() - width())));
    }
    move(at);
}

void CompletionPopup::refilter()
{
    // Cleared first, since this run sees all the text so far; a refilter still queued by
    // eventFilter then does nothing.
    m_typed = false;
    QsciScintilla *e = m_editor;
    if (!e)
        return dismiss();
    const long caret = e->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    // Deleting back past the start of the word closes the pop-up; the length below would otherwise
    // be negative.
    if (caret < m_start)
        return dismiss();
    // One byte more than the word, because Scintilla ends the text it copies with a NUL; the chop
    // removes it again.
    QByteArray word(qsizetype(caret - m_start) + 1, '\0');
    e->SendScintilla(QsciScintillaBase::SCI_GETTEXTRANGE, m_start, caret, word.data());
    word.chop(1);
    for (char c : word)
        if (endsWord(c))
            return dismiss();
    const CodeTemplateFiles::CompletionMatch match = CodeTemplateFiles::completionMatches(m_items, QString::fromUtf8(word));
    if (match.entries.isEmpty())
        return dismiss();
    List->clear();
    for (int entry : match.entries) {
        auto *row = new QListWidgetItem(QString(m_items.at(entry)).replace(QLatin1Char('\t'), QStringLiteral("  |  ")), List);
        // With the entries 0 and 4 kept, row 1 carries 4, which is the number choose() hands out.
        row->setData(Qt::UserRole, entry);
    }
    // Rows are added in the order of `entries`, so `current` serves directly as a row number.
    List->setCurrentRow(match.current);
    List->scrollToItem(List->currentItem());
    if (!isVisible()) {
        show();
        raise();
    }
}

void CompletionPopup::choose()
{
    const QListWidgetItem *row = List->currentItem();
    // Read before dismiss(), which clears the list and deletes the row. Closing before the signal
    // lets a receiver open the pop-up again.
    const int entry = row ? row->data(Qt::UserRole).toInt() : -1;
    dismiss();
    if (entry >= 0)
        Q_EMIT chosen(entry);
}

void CompletionPopup::changeEvent(QEvent *event)
{
    QFrame::changeEvent(event);
    // The title line shows the window's title, which the language files set.
    if (event->type() == QEvent::WindowTitleChange && Title_Label)
        Title_Label->setText(windowTitle());
    // A window manager that activates the pop-up on a click: the editor gets the keys back.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_editor) {
        m_editor->activateWindow();
        m_editor->setFocus();
    }
}

bool CompletionPopup::eventFilter(QObject *watched, QEvent *event)
{
    if (!isVisible() || !m_editor || (watched != m_editor && watched != m_editor->viewport()))
        return false;
    switch (event->type()) {
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        // Keypad keys carry a modifier of their own; without it, the keypad's Enter and arrows
        // count as plain keys.
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        const bool plain = mods == Qt::NoModifier;
        const int k = key->key();
        const bool ours = plain && (k == Qt::Key_Up || k == Qt::Key_Down || k == Qt::Key_PageUp ||
                                    k == Qt::Key_PageDown || k == Qt::Key_Return || k == Qt::Key_Enter ||
                                    k == Qt::Key_Tab || k == Qt::Key_Escape);
        // Accepting the override makes Qt deliver the key as a KeyPress instead of running a
        // shortcut bound to it. Returning here also keeps the steps below from running twice for
        // one key.
        if (event->type() == QEvent::ShortcutOverride) {
            if (ours)
                event->accept();
            return ours;
        }
        if (ours && m_typed) {
            refilter();  // the text typed before this key, when the list has not yet seen it
            // The newer text matched nothing, so the key goes to the editor as an ordinary one.
            if (!isVisible())
                return false;
        }
        if (ours) {
            const int n = List->count();
            // Seven rows, so that one row of the old page stays in view.
            const int page = kLinesShown - 1;
            int row = List->currentRow();
            switch (k) {
            case Qt::Key_Up: row = qMax(0, row - 1); break;
            case Qt::Key_Down: row = qMin(n - 1, row + 1); break;
            case Qt::Key_PageUp: row = qMax(0, row - page); break;
            case Qt::Key_PageDown: row = qMin(n - 1, row + page); break;
            case Qt::Key_Escape: dismiss(); return true;
            default: choose(); return true;
            }
            List->setCurrentRow(row);
            List->scrollToItem(List->currentItem());
            return true;
        }
        // Text and Backspace go into the editor, which then narrows the list; any other key
        // (caret moves, commands) closes it first.
        const bool typing = k == Qt::Key_Backspace || (!key->text().isEmpty() && key->text().at(0).isPrint() &&
                                                       !(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)));
        if (!typing) {
            dismiss();
            return false;
        }
        m_typed = true;
        QPointer<CompletionPopup> self(this);
        // The filter runs before the editor has handled the key, so the list is narrowed once
        // control is back in the event loop and the text is in place.
        QTimer::singleShot(0, this, [self] {
            if (self && self->isVisible() && self->m_typed)
                self->refilter();
        });
        return false;
    }
    case QEvent::FocusOut:
        // The pop-up itself never keeps the focus (see changeEvent).
        if (QApplication::activeWindow() == this)
            return false;
        dismiss();
        return false;
    // The event still goes through, so a click that closes the pop-up also moves the caret.
    case QEvent::Hide:
    case QEvent::MouseButtonPress:
        dismiss();
        return false;
    default:
        return false;
    }
}

} // namespace halvora
