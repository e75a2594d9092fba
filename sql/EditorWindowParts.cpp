/*
 * Builds the widgets of an editor window and wires their signals. Each widget is created with a Qt
 * parent that owns it, so the returned pointers are not to be deleted by the caller. The panes
 * stack in the order of creation, so newEditorIn has to run before newEditorPages for the editor
 * to be on top; layOutEditorWindow then puts the splitter and the status bar into the window.
 */
#include "sql/EditorWindowParts.h"

#include "sql/EditorCommands.h"

#include <QEvent>
#include <QProgressBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <Qsci/qsciscintilla.h>

namespace halvora {

QSplitter *newEditorSplitter(QWidget *window)
{
    auto *splitter = new QSplitter(Qt::Vertical, window);
    splitter->setObjectName(QStringLiteral("SQL_Splitter"));
    splitter->setChildrenCollapsible(false);
    return splitter;
}

QsciScintilla *newEditorIn(QSplitter *splitter, EditorRole role)
{
    // Naming the splitter as parent already inserts the holder as its next pane; no addWidget call
    // is needed.
    auto *holder = new QWidget(splitter);
    holder->setObjectName(QStringLiteral("SQL_Toolbar"));
    auto *box = new QVBoxLayout(holder);
    box->setContentsMargins(0, 0, 0, 0);
    QsciScintilla *editor = createSqlEditor(holder, role);
    editor->setObjectName(QStringLiteral("SQL_RichEdit"));
    box->addWidget(editor);
    editor->SendScintilla(QsciScintillaBase::SCI_SETEXTRAASCENT, 1);
    editor->SendScintilla(QsciScintillaBase::SCI_SETEXTRADESCENT, 1);
    // Without sensitivity the margin emits no marginClicked, and the line selection set up in
    // connectEditor would not work.
    editor->setMarginSensitivity(0, true);
    // This policy makes Qt emit customContextMenuRequested, which connectEditor passes to the
    // contextMenu handler.
    editor->setContextMenuPolicy(Qt::CustomContextMenu);
    return editor;
}

void connectEditor(QsciScintilla *editor, QObject *context, const EditorSignals &handlers)
{
    // The lambdas hold copies of the handlers, so `handlers` may be a temporary. The three
    // functions must be set: calling an empty std::function throws.
    QObject::connect(editor, &QsciScintilla::cursorPositionChanged, context, [f = handlers.caretMoved] { f(); });
    QObject::connect(editor, &QsciScintilla::modificationChanged, context, [f = handlers.modificationChanged] { f(); });
    QObject::connect(editor, &QsciScintilla::marginClicked, context,
                     [editor](int, int line, Qt::KeyboardModifiers) { selectEditorLine(editor, line); });
    QObject::connect(editor, &QWidget::customContextMenuRequested, context, [f = handlers.contextMenu] { f(); });
}

QTabWidget *newEditorPages(QSplitter *splitter)
{
    auto *pages = new QTabWidget(splitter);
    pages->setObjectName(QStringLiteral("SQL_PageControl"));
    pages->setTabPosition(QTabWidget::South);
    pages->setDocumentMode(true);
    return pages;
}

void followPageCaption(QTabWidget *pages, QObject *watched, const QEvent *event)
{
    if (event->type() != QEvent::WindowTitleChange || !pages)
        return;
    if (auto *w = qobject_cast<QWidget *>(watched)) {
        // indexOf gives -1 for a widget that is not a page, so title changes of other watched
        // objects are ignored.
        const int i = pages->indexOf(w);
        if (i >= 0)
            pages->setTabText(i, w->windowTitle());
    }
}

QProgressBar *newStatusGauge(QStatusBar *bar, const QString &name, int width, int maximum)
{
    auto *gauge = new QProgressBar(bar);
    gauge->setObjectName(name);
    gauge->setRange(0, maximum);
    // A range of 0 to 0 is Qt's busy indicator, which has no start value to set.
    if (maximum > 0)
        gauge->setValue(0);
    gauge->setTextVisible(false);
    gauge->setFixedWidth(width);
    gauge->setMaximumHeight(14);
    gauge->setEnabled(false);
    bar->addWidget(gauge);
    return gauge;
}

void layOutEditorWindow(QWidget *window, QSplitter *splitter, QStatusBar *bar)
{
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(splitter, 1);
    layout->addWidget(bar);
}

} // namespace halvora
