/*
 * Asks the user for the values of a statement's parameters and gives back the statement with them
 * bound. askAndBind scans the text, adds one row per name, runs the dialog and reads the rows
 * afterwards. While the dialog is open, each change of a value rebuilds the preview, and closing
 * it stores the values for the next time. A parameter without a value is std::nullopt from the
 * table cell to the binding, apart from an empty text. In scripted runs a queued function takes
 * the user's place.
 */
#include "sql/UParam.h"

#include "app/Umain.h"
#include "platform/AppPaths.h"
#include "platform/Dialogs.h"
#include "platform/EditorFactory.h"
#include "platform/IniFile.h"
#include "platform/LanguageSource.h"
#include "platform/Localizer.h"
#include "platform/mysql/Session.h"

#include <QDebug>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include <Qsci/qsciscintilla.h>

#include <deque>

namespace halvora {

namespace {

// The first name is a section of the language source, the second one of the settings file.
const QString kParamSection = QStringLiteral("FParam");
const QString kIniSection = QStringLiteral("Param");
constexpr int kNameColumn = 0;
constexpr int kValueColumn = 1;

// Built on first use, so it can be filled from any other static initialisation. Scripts are added
// at the back and taken from the front.
std::deque<TFParam::Script> &scripts()
{
    static std::deque<TFParam::Script> queue;
    return queue;
}
int g_scriptedShown = 0;

// The English text stands in when there is no main window, no language source or no entry for the
// key.
QString formText(const QString &key, const QString &english)
{
    const QString t = Fmain && Fmain->LangSource ? Fmain->LangSource->text(kParamSection, key) : QString();
    return t.isEmpty() ? english : t;
}

QLabel *captionBar(QWidget *parent, const char *name, const char *text)
{
    auto *bar = new QLabel(QString::fromLatin1(text), parent);
    bar->setObjectName(QString::fromLatin1(name));
    bar->setFrameShape(QFrame::Panel);
    bar->setFrameShadow(QFrame::Raised);
    bar->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    bar->setAutoFillBackground(true);
    bar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    bar->setMinimumHeight(bar->sizeHint().height() + 4);
    return bar;
}

QsciScintilla *queryEditor(QWidget *parent, const char *name)
{
    QsciScintilla *e = createSqlEditor(parent, EditorRole::Viewer);
    e->setObjectName(QString::fromLatin1(name));
    // No gutter.
    e->setMarginLineNumbers(0, false);
    e->setMarginWidth(0, 0);
    e->setMarginWidth(1, 0);
    // The dialog is narrow: long statements wrap rather than scroll sideways.
    e->setWrapMode(QsciScintilla::WrapWord);
    // The scroll width starts at one pixel and tracking lets it grow with the text. Scintilla's
    // wide default would offer a horizontal scroll bar for short statements too.
    e->SendScintilla(QsciScintillaBase::SCI_SETSCROLLWIDTH, 1);
    e->SendScintilla(QsciScintillaBase::SCI_SETSCROLLWIDTHTRACKING, 1);
    if (Fmain && Fmain->ActiveEditor)
        e->setFont(Fmain->ActiveEditor->font());
    return e;
}

} // namespace

// The in-place value editor: a line edit whose keys the dialog sees first, and which writes
// back only text the user typed, so that passing through a row never turns "no value" (NULL)
// into an empty text.
class ParamValueDelegate : public QStyledItemDelegate {
public:
    // The dialog is the delegate's parent and frees it, since a view does not take ownership of a
    // delegate.
    explicit ParamValueDelegate(TFParam *dialog) : QStyledItemDelegate(dialog), m_dialog(dialog) {}

    // Notes the new editor and its row, which is how the dialog later finds text that is not yet
    // in the table. Each keystroke refreshes the preview through the textChanged connection.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        auto *edit = new QLineEdit(parent);
        edit->setObjectName(QStringLiteral("ValueEditor"));
        edit->setFrame(false);
        m_editor = edit;
        m_editorRow = index.row();
        QObject::connect(edit, &QLineEdit::textChanged, m_dialog, [d = m_dialog] { d->dxTreeList1Column2Change(); });
        return edit;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *edit = static_cast<QLineEdit *>(editor);
        // Loading the cell's text is not a change by the user, so it must not rebuild the preview.
        const QSignalBlocker block(edit);
        edit->setText(index.data(Qt::EditRole).toString());
        // From here on isModified() means that the user typed something, which setModelData
        // depends on.
        edit->setModified(false);
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        auto *edit = static_cast<QLineEdit *>(editor);
        // An untouched cell without a value stays without one. If the user types "a" and deletes
        // it again, the edit is modified and an empty text is stored. A cell that already has a
        // value is written in either case.
        if (edit->isModified() || index.data(Qt::EditRole).isValid())
            model->setData(index, edit->text(), Qt::EditRole);
    }

    // The editor while it is open (a closed one is hidden before it is deleted later).
    QLineEdit *openEditor() const { return m_editor && !m_editor->isHidden() ? m_editor.data() : nullptr; }
    // With no editor open the answer is -1, which matches no row of the table.
    int editorRow() const { return openEditor() ? m_editorRow : -1; }

    // The view answers commitData by calling setModelData, so the typed text is in the table when
    // this returns. The editor stays open.
    void commit()
    {
        if (QLineEdit *e = openEditor())
            Q_EMIT commitData(e);
    }

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            bool handled = false;
            // The dialog gets the key before the base class does, whose own handling of Enter and
            // Escape would only close the editor. Keys it does not handle go on as usual.
            m_dialog->editorKey(qobject_cast<QWidget *>(object), static_cast<QKeyEvent *>(event)->key(), &handled);
            if (handled)
                return true;
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    TFParam *m_dialog;
    // The view deletes editors on its own, hence the QPointer; both fields are mutable because
    // createEditor is const.
    mutable QPointer<QLineEdit> m_editor;
    mutable int m_editorRow = -1;
};

// Creates an empty form. The query and the rows have to be added before it is shown, because
// FormShow fills in and previews what is there at that moment.
TFParam::TFParam(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FParam"));
    setWindowTitle(QStringLiteral("Query Params Check"));
    // FormCreate: the main window's font; the editors take the current editor's font.
    if (Fmain)
        setFont(Fmain->font());
    buildForm();
    translateColumns();
    resize(417, 524);
    QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        // Centred in the usable part of the screen: on an area 1920 wide starting at 0, the left
        // edge is (1920 - 417) / 2 = 751.
        move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2);
    }
}

TFParam::~TFParam() = default;

void TFParam::buildForm()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    Splitter1 = new QSplitter(Qt::Vertical, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setChildrenCollapsible(false);
    outer->addWidget(Splitter1, 1);

    // Stacks a caption bar on a body widget and adds both to the splitter as one pane. The bar
    // goes into the member passed by reference, and the body moves to the new box whatever parent
    // it had.
    const auto pane = [this](QLabel *&bar, const char *name, const char *text, QWidget *body) {
        auto *box = new QWidget(Splitter1);
        auto *v = new QVBoxLayout(box);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(0);
        bar = captionBar(box, name, text);
        v->addWidget(bar);
        body->setParent(box);
        v->addWidget(body, 1);
        Splitter1->addWidget(box);
    };

    Param_TreeList = new QTableWidget(0, 2);
    Param_TreeList->setObjectName(QStringLiteral("Param_TreeList"));
    Param_TreeList->setShowGrid(true);
    Param_TreeList->verticalHeader()->setVisible(true);  // the row indicator
    Param_TreeList->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    Param_TreeList->horizontalHeader()->setStretchLastSection(true);
    Param_TreeList->setColumnWidth(kNameColumn, 150);
    Param_TreeList->setSelectionMode(QAbstractItemView::SingleSelection);
    Param_TreeList->setSelectionBehavior(QAbstractItemView::SelectItems);
    // CurrentChanged opens the editor as soon as a cell becomes current, so moving to a row is
    // enough to start typing.
    Param_TreeList->setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked
                                    | QAbstractItemView::DoubleClicked | QAbstractItemView::AnyKeyPressed);
    Param_TreeList->setTabKeyNavigation(true);
    // Other methods cast this column's delegate to ParamValueDelegate without a check, so the
    // column must keep this type.
    Param_TreeList->setItemDelegateForColumn(kValueColumn, new ParamValueDelegate(this));
    // The delegate sees keys only while an editor is open; this filter covers the table itself.
    Param_TreeList->installEventFilter(this);
    pane(Panel3, "Panel3", "   Parameter List", Param_TreeList);

    Old_Query = queryEditor(this, "Old_Query");
    pane(Panel2, "Panel2", "   Original Query", Old_Query);
    New_Query = queryEditor(this, "New_Query");
    pane(Panel8, "Panel8", "   Changed Query", New_Query);
    Splitter1->setSizes({170, 150, 150});

    auto *bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("Bottom_Panel"));
    auto *buttons = new QHBoxLayout(bottom);
    buttons->setContentsMargins(6, 6, 6, 6);
    buttons->addStretch(1);
    Connect_Btn = new QPushButton(QStringLiteral("&Ok (F5)"), bottom);
    Connect_Btn->setObjectName(QStringLiteral("Connect_Btn"));
    // Buttons in a QDialog would otherwise answer Enter, which here steps through the rows in
    // editorKey.
    Connect_Btn->setAutoDefault(false);
    Cancel_Btn = new QPushButton(QStringLiteral("&Close"), bottom);
    Cancel_Btn->setObjectName(QStringLiteral("Cancel_Btn"));
    Cancel_Btn->setAutoDefault(false);
    buttons->addWidget(Connect_Btn);
    buttons->addWidget(Cancel_Btn);
    outer->addWidget(bottom);

    connect(Connect_Btn, &QPushButton::clicked, this, &TFParam::Connect_BtnClick);
    connect(Cancel_Btn, &QPushButton::clicked, this, &TFParam::Cancel_BtnClick);
    // Covers values that reach the table by a commit as well as those set by setRowValue.
    connect(Param_TreeList, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (item->column() == kValueColumn)
            dxTreeList1Column2Change();
    });
    connect(Param_TreeList, &QTableWidget::currentCellChanged, this, [this] { dxTreeList1Column2Change(); });
}

void TFParam::translateColumns()
{
    Param_TreeList->setHorizontalHeaderLabels(
        {formText(QStringLiteral("Param_TreeList.Columns[0].Caption"), QStringLiteral("Parameter Name")),
         formText(QStringLiteral("Param_TreeList.Columns[1].Caption"), QStringLiteral("Pameter Value"))});
}

// Keeps the statement and its scan for the preview. The same quoting goes to the scanner and to
// both editors, so that they agree on where strings begin and end.
void TFParam::setQuery(const QString &sql, SqlQuoting quoting)
{
    m_sql = sql;
    m_params = ScanQueryParams(sql, quoting);
    setEditorQuoting(Old_Query, quoting);
    setEditorQuoting(New_Query, quoting);
    Old_Query->setText(sql);
    New_Query->setText(sql);
}

void TFParam::clearRows() { Param_TreeList->setRowCount(0); }

void TFParam::addRow(const QString &name)
{
    // The preview is not rebuilt for each added row; FormShow does it once for all of them.
    const QSignalBlocker block(Param_TreeList);
    const int row = Param_TreeList->rowCount();
    Param_TreeList->insertRow(row);
    auto *nameItem = new QTableWidgetItem(name);
    // Not enabled, so that neither Tab nor a click stops in it; drawn in black on silver.
    nameItem->setFlags(Qt::NoItemFlags);
    nameItem->setBackground(QColor(192, 192, 192));
    nameItem->setForeground(QColor(Qt::black));
    Param_TreeList->setItem(row, kNameColumn, nameItem);
    auto *valueItem = new QTableWidgetItem;  // no value until one is entered
    valueItem->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
    Param_TreeList->setItem(row, kValueColumn, valueItem);
}

int TFParam::rowCount() const { return Param_TreeList->rowCount(); }

QString TFParam::rowName(int row) const
{
    const QTableWidgetItem *item = Param_TreeList->item(row, kNameColumn);
    return item ? item->text() : QString();
}

// An invalid QVariant means no value was entered and gives nullopt; an empty string is a value and
// is returned as one.
std::optional<QString> TFParam::rowValue(int row) const
{
    const QTableWidgetItem *item = Param_TreeList->item(row, kValueColumn);
    if (!item)
        return std::nullopt;
    const QVariant v = item->data(Qt::EditRole);
    if (!v.isValid())
        return std::nullopt;
    return v.toString();
}

// Passing nullopt takes the value away again. The change also refreshes the preview through
// itemChanged, and a row that does not exist is ignored.
void TFParam::setRowValue(int row, const std::optional<QString> &value)
{
    QTableWidgetItem *item = Param_TreeList->item(row, kValueColumn);
    if (!item)
        return;
    item->setData(Qt::EditRole, value ? QVariant(*value) : QVariant());
}

// Element i belongs to row i, and so to the i-th scanned name, because askAndBind adds the rows in
// that order.
ParamValues TFParam::values() const
{
    ParamValues out;
    for (int row = 0; row < rowCount(); ++row)
        out << rowValue(row);
    return out;
}

QWidget *TFParam::valueEditor() const
{
    auto *delegate = static_cast<ParamValueDelegate *>(Param_TreeList->itemDelegateForColumn(kValueColumn));
    return delegate ? delegate->openEditor() : nullptr;
}

void TFParam::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window
    // returns. Running FormShow then would put remembered values over what the user has typed.
    if (!event->spontaneous())
        FormShow();
}

void TFParam::FormShow()
{
    // A dialog shown again must store its values again when it closes.
    m_closed = false;
    const IniFile ini(AppPaths::settingsFile());
    for (int row = 0; row < rowCount(); ++row) {
        const QString name = rowName(row);
        if (!IsRememberableParamName(name))
            continue;
        // An empty entry counts as nothing remembered, so the row keeps having no value.
        const QString remembered = ini.readString(kIniSection, name);
        if (!remembered.isEmpty())
            setRowValue(row, remembered);
    }
    dxTreeList1Column2Change();
    if (rowCount() == 0)
        return;
    // The focused row's empty cell becomes an empty text; the caret goes into its value.
    int row = Param_TreeList->currentRow();
    if (row < 0)
        row = 0;
    // With three rows and nothing remembered, row 0 starts with an empty text while rows 1 and 2
    // stay without a value.
    setRowValue(row, rowValue(row).value_or(QString()));
    Param_TreeList->setFocus();
    editRow(row);
}

void TFParam::editRow(int row)
{
    const QModelIndex index = Param_TreeList->model()->index(row, kValueColumn);
    Param_TreeList->setCurrentIndex(index);
    auto *delegate = static_cast<ParamValueDelegate *>(Param_TreeList->itemDelegateForColumn(kValueColumn));
    // Making the cell current may already have opened the editor through the CurrentChanged
    // trigger. If the cell was current before, nothing happened and edit() has to open it.
    if (delegate->editorRow() != row)
        Param_TreeList->edit(index);
}

// Text being typed goes before the stored value, so the preview follows each key without a commit.
// An empty editor looks the same over an empty text and over no value, so there the cell decides.
std::optional<QString> TFParam::previewValue(int row) const
{
    auto *delegate = static_cast<ParamValueDelegate *>(Param_TreeList->itemDelegateForColumn(kValueColumn));
    if (delegate && delegate->editorRow() == row && !delegate->openEditor()->text().isEmpty())
        return delegate->openEditor()->text();
    return rowValue(row);
}

void TFParam::dxTreeList1Column2Change()
{
    if (!New_Query)
        return;
    // The rows by name: the preview fills in each occurrence of a name with its row's value.
    QHash<QString, int> rowByName;
    // Names are matched without regard to case: a row named Id also serves ID, as both fold to id.
    for (int row = 0; row < rowCount(); ++row)
        rowByName.insert(rowName(row).toCaseFolded(), row);
    ParamValues values;
    // The list gets one entry per scanned name, in scan order; a name without a row gets nullopt.
    for (const QString &name : std::as_const(m_params.names)) {
        const int row = rowByName.value(name.toCaseFolded(), -1);
        values << (row >= 0 ? previewValue(row) : std::nullopt);
    }
    const QString preview = PreviewQueryParams(m_sql, m_params, values);
    // An unchanged text is not set again, which would reset the caret of the preview for nothing.
    if (preview != New_Query->text())
        New_Query->setText(preview);
}

// Replaces the whole section, so parameters of earlier statements are forgotten. A row without a
// value is treated as an empty text here.
void TFParam::FormClose()
{
    IniFile ini(AppPaths::settingsFile());
    QList<IniFile::Entry> entries;
    for (int row = 0; row < rowCount(); ++row) {
        const QString name = rowName(row);
        const QString value = rowValue(row).value_or(QString());
        // A name or value the file cannot hold as one line that reads back the same is not
        // remembered.
        if (IsRememberableParamName(name) && IsRememberableParamValue(value))
            entries.append({kIniSection, name, value});
    }
    // Nothing is written if the old section could not be erased, and an empty list needs no write.
    // A failure is only logged, so the dialog still closes.
    if (!ini.eraseSection(kIniSection) || (!entries.isEmpty() && !ini.writeMany(entries)))
        qWarning() << "parameter values not remembered:" << ini.lastError();
}

// OK, Close and Escape all end up here, so the values are remembered after a cancel too. m_closed
// keeps a second call from storing them twice.
void TFParam::done(int result)
{
    if (!m_closed) {
        m_closed = true;
        // Text still in the value editor counts as entered.
        if (auto *delegate = static_cast<ParamValueDelegate *>(Param_TreeList->itemDelegateForColumn(kValueColumn)))
            delegate->commit();
        // Reads the table and therefore has to follow the commit above.
        FormClose();
    }
    QDialog::done(result);
}

void TFParam::Connect_BtnClick() { accept(); }

void TFParam::Cancel_BtnClick() { reject(); }

// Handles the dialog's keys for both the value editor and the table, which passes a null editor. A
// handled key must not be passed on, as the dialog may already be closed.
void TFParam::editorKey(QWidget *editor, int key, bool *handled)
{
    *handled = false;
    switch (key) {
    case Qt::Key_F5:
        *handled = true;
        Connect_BtnClick();
        break;
    case Qt::Key_Escape:
        *handled = true;
        Cancel_BtnClick();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        *handled = true;
        auto *delegate = static_cast<ParamValueDelegate *>(Param_TreeList->itemDelegateForColumn(kValueColumn));
        const int row = editor && delegate ? delegate->editorRow() : Param_TreeList->currentRow();
        // With three rows, Enter in row 0 moves to row 1, and in row 2 it accepts, as 2 >= 3 - 1.
        // An empty table has current row -1 and accepts as well, as -1 >= -1.
        if (row >= rowCount() - 1) {
            Connect_BtnClick();
        } else {
            if (delegate)
                delegate->commit();
            // Reached after the commit, so the text just typed is in the table before the editor
            // changes rows.
            editRow(row + 1);
        }
        break;
    }
    default:
        break;
    }
}

bool TFParam::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Param_TreeList && event->type() == QEvent::KeyPress) {
        bool handled = false;
        editorKey(nullptr, static_cast<QKeyEvent *>(event)->key(), &handled);
        if (handled)
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

// --- scripted runs -------------------------------------------------------------------------

void TFParam::queueScript(Script script) { scripts().push_back(std::move(script)); }

void TFParam::queueValues(const QList<std::optional<QString>> &values, bool ok)
{
    // The values are captured by copy because the script runs later, when a dialog is shown.
    queueScript([values, ok](TFParam &dialog) {
        // Surplus values are ignored, and rows beyond the list keep what FormShow gave them: two
        // values for three rows leave row 2 alone.
        for (int row = 0; row < dialog.rowCount() && row < values.size(); ++row)
            dialog.setRowValue(row, values.at(row));
        if (ok)
            dialog.Connect_Btn->click();
        else
            dialog.Cancel_Btn->click();
    });
}

void TFParam::clearScripts() { scripts().clear(); }

int TFParam::scriptedShownCount() { return g_scriptedShown; }

std::optional<TFParam::Script> TFParam::takeScript()
{
    if (scripts().empty())
        return std::nullopt;
    // Moved out and removed before it runs, so each script serves one dialog.
    Script s = std::move(scripts().front());
    scripts().pop_front();
    return s;
}

// --- the caller's side -----------------------------------------------------------------------

std::optional<QString> askAndBind(QWidget *parent, const QString &sql, Session &session)
{
    const SqlQuoting quoting = session.quoting();
    const QueryParams params = ScanQueryParams(sql, quoting);
    // A statement without parameters comes back as it is and no dialog appears; nullopt is kept
    // for a dialog that was cancelled or destroyed.
    if (params.isEmpty())
        return sql;

    // The parent may be destroyed while exec() runs its own event loop, taking the dialog with it.
    // The QPointer then reads null, which the checks below depend on.
    QPointer<TFParam> dialog = new TFParam(parent);
    if (Fmain && Fmain->LangSource)
        localize(dialog, *Fmain->LangSource, dialog->objectName());
    dialog->clearRows();
    dialog->setQuery(sql, quoting);
    for (const QString &name : params.names)
        dialog->addRow(name);

    bool ok = false;
    if (Dialogs::isScripted()) {
        ++g_scriptedShown;
        // show() returns at once but has already run FormShow, so a script finds the remembered
        // values in place and can overwrite them.
        dialog->show();
        if (auto script = TFParam::takeScript())
            (*script)(*dialog);
        // Also ends the dialog when no script was queued, so a scripted run never waits for a
        // user.
        if (dialog && dialog->isVisible())
            dialog->reject();  // a script that leaves the dialog open cancels it
        ok = dialog && dialog->result() == QDialog::Accepted;
    } else {
        ok = dialog->exec() == QDialog::Accepted;
    }
    if (!dialog)
        return std::nullopt;
    // Copied out before the dialog and its table are deleted.
    const ParamValues values = dialog->values();
    delete dialog.data();
    if (!ok)
        return std::nullopt;
    // The session does the quoting, so the literals follow the rules of the connection the
    // statement is meant for.
    return BindQueryParams(sql, params, values, [&session](const QString &v) { return session.quoteString(v); });
}

} // namespace halvora
