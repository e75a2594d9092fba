/*
 * Shows one column of a grid's focused row in a memo and passes typed text back to the grid's
 * model. showFor() decides whether a viewer opens and creates it; bindGrid() ties it to a grid,
 * and a row change there runs load(), which fills the memo. Typing runs store(), which merges the
 * edit into m_value and hands that to the model. The navigator is bracketed by the same pair:
 * store() before it acts, load() after. m_value and m_shown must always describe the same text,
 * because store() works out an edit by comparing the memo with m_shown.
 */
#include "sql/UText.h"
#include "app/AppTexts.h"

#include "app/Umain.h"
#include "platform/Dialogs.h"
#include "platform/Icons.h"
#include "platform/LanguageSource.h"
#include "platform/Localizer.h"
#include "sql/DataNavigator.h"
#include "sql/EditableResult.h"
#include "sql/HalvDBGrid.h"
#include "sql/ResultModel.h"
#include "sql/TextSplice.h"
#include "sql/writers/ExportSource.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QScreen>
#include <QTextDocument>
#include <QToolBar>
#include <QVBoxLayout>

#include <mysql.h>

namespace halvora {

TFText::TFText(THalvDBGrid *grid, int column, QWidget *parent) : QDialog(parent), m_grid(grid), m_column(column)
{
    setObjectName(QStringLiteral("FText"));
    setWindowTitle(QStringLiteral("Text"));
    if (Fmain)
        setFont(Fmain->font());
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    New_Btn1 = ToolBar1->addAction(themeIcon(QStringLiteral("document-new")),
                                   QStringLiteral("&New"));
    New_Btn1->setObjectName(QStringLiteral("New_Btn1"));
    Open_Btn1 = ToolBar1->addAction(themeIcon(QStringLiteral("document-open")),
                                    QStringLiteral("&Open"));
    Open_Btn1->setObjectName(QStringLiteral("Open_Btn1"));
    Save_Btn1 = ToolBar1->addAction(themeIcon(QStringLiteral("document-save")),
                                    QStringLiteral("&Save"));
    Save_Btn1->setObjectName(QStringLiteral("Save_Btn1"));
    ToolBar1->addSeparator();
    DBNavigator_1 = new DataNavigator(this, {DataNavigator::First, DataNavigator::Prior, DataNavigator::Next,
                                             DataNavigator::Last, DataNavigator::Edit, DataNavigator::Post,
                                             DataNavigator::Cancel, DataNavigator::Refresh});
    DBNavigator_1->setObjectName(QStringLiteral("DBNavigator_1"));
    ToolBar1->addWidget(DBNavigator_1);
    DBMemo1 = new QPlainTextEdit(this);
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    DBMemo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    DBMemo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    DBMemo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    layout->addWidget(DBMemo1, 1);
    resize(520, 360);

    connect(Save_Btn1, &QAction::triggered, this, [this] { Save_Btn1Click(); });
    // Typing puts the row into edit at once (Post and Cancel enable), as in the grid's cells.
    connect(DBMemo1, &QPlainTextEdit::textChanged, this, &TFText::store);
    // An edit has to reach the model before the navigator posts or moves, and the memo has to be
    // read again afterwards, because the row or its value may then be another.
    connect(DBNavigator_1, &DataNavigator::aboutToAct, this, &TFText::store);
    connect(DBNavigator_1, &DataNavigator::acted, this, &TFText::load);
    if (grid)
        DBMemo1->setFont(grid->font());
    // bindGrid() comes before load(), which relies on m_bytes to choose how the value is decoded
    // and whether it can be edited.
    bindGrid(grid);
    if (Fmain && Fmain->LangSource)
        localize(this, *Fmain->LangSource, objectName());
    load();
}

// Can be called again with another grid: the old row connection is dropped first, so that a grid
// left behind no longer reloads the memo. m_column stays the same, while m_bytes is worked out
// anew from the new result; the column range is tested before field() is asked for it.
void TFText::bindGrid(THalvDBGrid *grid)
{
    disconnect(m_rowConnection);
    m_grid = grid;
    m_bytes = grid && grid->hasResult() && m_column >= 0 && m_column < grid->resultModel()->columnCount() &&
              cellKind(grid->result()->field(m_column)) == CellKind::Bytes;
    DBNavigator_1->setGrid(grid);
    if (grid)
        m_rowConnection = connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &TFText::load);
}

// Lets the viewer's navigator borrow the session and the refresh of the window's navigator.
// m_owner is a QPointer, so both callbacks test it when they run, and the refresh tests it again
// after the call, during which the owner may have gone.
void TFText::follow(DataNavigator *owner)
{
    m_owner = owner;
    DBNavigator_1->setSession([this]() -> Session * {
        return m_owner ? m_owner->session() : nullptr;
    });
    DBNavigator_1->setRefresh([this] {
        if (!m_owner || !m_owner->refresh())
            return;
        // The run replaced the grid; the same column of the new rows, if the result still has it.
        THalvDBGrid *grid = m_owner ? m_owner->grid() : nullptr;
        // Columns count from 0: a viewer on column 3 closes when the new result has only three
        // columns, 0 to 2.
        if (!grid || !grid->hasResult() || m_column >= grid->resultModel()->columnCount()) {
            close();
            return;
        }
        bindGrid(grid);
        load();
    });
    DBNavigator_1->updateButtons();
}

// The focused row is a position in the view, so sourceRow() turns it into a record number first.
// An editable result is read through its edit object, otherwise the fetched result is read
// directly. NULL and "no focused row" both give an empty view. The view owns no bytes;
// valueBytes() makes the copy.
QByteArrayView TFText::rawValue() const
{
    if (!m_grid || !m_grid->hasResult() || !m_grid->currentIndex().isValid())
        return QByteArrayView();
    ResultModel *model = m_grid->resultModel();
    const int record = model->sourceRow(m_grid->currentIndex().row());
    if (const auto &edit = model->editable())
        return edit->isNull(record, m_column) ? QByteArrayView() : edit->raw(record, m_column);
    return m_grid->result()->isNull(record, m_column) ? QByteArrayView() : m_grid->result()->raw(record, m_column);
}

QByteArray TFText::valueBytes() const { return rawValue().toByteArray(); }

void TFText::load()
{
    if (!m_grid || !m_grid->hasResult())
        return;
    // setPlainText() emits textChanged, which is connected to store(); the flag keeps a value that
    // is just being read from going back to the model as an edit.
    m_loading = true;
    const QModelIndex focus = m_grid->currentIndex();
    // The row follows the grid's focus but the column is the viewer's own, so moving the focus
    // sideways in the grid does not change what is shown.
    const QModelIndex cell = focus.isValid() ? m_grid->model()->index(focus.row(), m_column) : QModelIndex();
    // Read in place; a value too long for the memo shows its first part, read-only.
    const QByteArrayView raw = rawValue();
    m_whole = fitsMemo(raw);
    if (!m_whole)
        m_value = m_bytes ? memoHead(raw) : m_grid->result()->codec().decode(raw.first(kMemoHeadBytes));
    else if (m_bytes)
        m_value = QString::fromUtf8(raw);  // shown only; saved as bytes
    else
        m_value = cell.isValid() ? m_grid->resultModel()->cellText(cell.row(), m_column) : QString();
    m_shown = memoText(m_value);
    DBMemo1->setPlainText(m_shown);
    DBMemo1->document()->setModified(false);
    // Bytes and cut-off values are never writable: storing the memo's text would replace the whole
    // value with a converted or shortened one.
    const bool writable = m_whole && !m_bytes && cell.isValid() && (m_grid->model()->flags(cell) & Qt::ItemIsEditable);
    DBMemo1->setReadOnly(!writable);
    DBMemo1->setToolTip(m_whole ? QString()
                                : DataNavigator::text("BlobTooLarge", QStringLiteral("%1 bytes; the first %2 are shown."))
                                      .arg(raw.size())
                                      .arg(kMemoHeadBytes));
    m_loading = false;
}

void TFText::store()
{
    if (m_loading || !m_grid || DBMemo1->isReadOnly() || !DBMemo1->document()->isModified())
        return;
    const QModelIndex focus = m_grid->currentIndex();
    if (!focus.isValid())
        return;
    // Only the stretch the user changed is new: every other character keeps its code.
    const QString now = memoContent(DBMemo1);
    // With m_value "a\r\nb" the memo holds "a\nb"; typing c makes it "a\nbc", and the splice gives
    // "a\r\nbc", so the carriage return survives.
    m_value = spliceMemoEdit(m_value, m_shown, now);
    m_shown = now;
    m_grid->model()->setData(m_grid->model()->index(focus.row(), m_column), m_value, Qt::EditRole);
    // Marks the edit as delivered: a store() from the navigator or Escape with no typing in
    // between then returns early and does not put the row into edit.
    DBMemo1->document()->setModified(false);
}

// toPlainText() would turn U+00A0 into an ordinary space, and the comparison in store() would take
// that for a change by the user.
QString TFText::memoContent(const QPlainTextEdit *memo)
{
    QString text = memo->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text;
}

bool TFText::saveTo(const QString &path)
{
    // The whole value, also when the memo shows only its first part.
    const QByteArray bytes = m_bytes ? valueBytes()
                             : m_whole ? m_value.toUtf8()
                                       : m_grid->resultModel()->cellText(m_grid->currentIndex().row(), m_column).toUtf8();
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // open or a short write leaves an existing file as it was.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && commitSaveFile(file))
        return true;
    Dialogs::showMessage(this, DataNavigator::text("SaveFailed", QStringLiteral("The file %1 could not be written: %2"))
                                   .arg(path, fileFailureText(path, true, file)),
                         Dialogs::Kind::Error);
    return false;
}

bool TFText::Save_Btn1Click()
{
    const std::optional<QString> path = Dialogs::getSaveFileName(
        this, windowTitle(), QString(), QStringLiteral("TEXT Files (*.txt);;All Files (*)"),
        m_bytes ? QString() : QStringLiteral("txt"));
    if (!path || path->isEmpty())
        return false;
    return saveTo(*path);
}

void TFText::keyPressEvent(QKeyEvent *event)
{
    // Escape does not discard typed text: it goes to the grid's model before the window closes.
    if (event->key() == Qt::Key_Escape) {
        store();
        close();
        return;
    }
    if (event->key() == Qt::Key_A && (event->modifiers() & Qt::ControlModifier)) {
        DBMemo1->selectAll();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFText::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    New_Btn1->setEnabled(false);
    Open_Btn1->setEnabled(false);
    DBMemo1->setFocus();
}

// Returns null when no viewer opens. The viewer deletes itself on closing, so a caller must not
// delete it or keep a plain pointer beyond that.
TFText *TFText::showFor(THalvDBGrid *grid, QWidget *parent, DataNavigator *owner)
{
    if (!grid)
        return nullptr;
    const QModelIndex focus = grid->currentIndex();
    if (!focus.isValid())
        return nullptr;
    if (grid->hasResult()) {
        const int type = grid->result()->field(focus.column()).type;
        if (type == MYSQL_TYPE_DATETIME || type == MYSQL_TYPE_DATETIME2 || type == MYSQL_TYPE_TIMESTAMP ||
            type == MYSQL_TYPE_TIMESTAMP2 || type == MYSQL_TYPE_TIME || type == MYSQL_TYPE_TIME2)
            return nullptr;
    }
    if (!grid->hasResult()) {
        const QString version = Fmain ? Fmain->options.VersionText : QString();
        Dialogs::showMessage(parent, version + QLatin1Char(' ') + (Fmain ? Fmain->message(33) : QString()));
        return nullptr;
    }
    auto *viewer = new TFText(grid, focus.column(), parent);
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    // Only a navigator that works on this very grid is followed; another one's Refresh would bring
    // the rows of a different grid into the viewer.
    if (owner && owner->grid() == grid)
        viewer->follow(owner);
    viewer->open();
    if (const QScreen *screen = viewer->screen())
        viewer->move(screen->availableGeometry().center() - viewer->rect().center());
    return viewer;
}

} // namespace halvora
