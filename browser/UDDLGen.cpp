/*
 * Runs the table designer window over a grid with one row per column of the table. Mode 1 drafts a
 * new table: edits pass from the cell editors through DesignModel, which signals the window, and
 * the window reapplies the locking rules and finally turns the rows into a CREATE TABLE text to
 * show or execute. Mode 2 shows an existing table with its rows locked; changes go through
 * TFFieldInfor or a direct drop. FormShow must follow construction, since it fills the grid
 * according to the mode. Cells hold text: True for a set check, newlines between list values.
 */
#include "browser/UDDLGen.h"

#include "app/Umain.h"
#include "browser/UFieldInfor.h"
#include "browser/UForiegn.h"
#include "platform/Dialogs.h"
#include "platform/EditorFactory.h"
#include "platform/Localizer.h"
#include "platform/ProgramTitle.h"

#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <Qsci/qscilexer.h>
#include <Qsci/qsciscintilla.h>

namespace halvora {

using namespace DesignColumn;

namespace {

// Indexed by the DesignColumn values, so the order here must follow that enumeration; a caption
// moved on its own would head the wrong column.
const char *const kCaptions[Count] = {"Name",     "Data type",    "Size",    "Precision", "Primary Key",
                                      "Not Null", "Unique",       "AutoIncreament", "Unsigned", "ZeroFill",
                                      "Binary",   "Default Value", "Values",  "State"};

QString checkText(bool on) { return on ? QStringLiteral("True") : QStringLiteral("False"); }
// Only the exact text True counts as set. Empty cells, which loaded rows use for an absent
// attribute, read the same as False.
bool isSet(const QString &cell) { return cell == QLatin1String("True"); }
// Blank lines drop out: "a\n\nb" gives the two values a and b, and an empty cell gives an empty
// list.
QStringList valueLines(const QString &cell) { return cell.split(QLatin1Char('\n'), Qt::SkipEmptyParts); }

DesignRow newRow()
{
    DesignRow r;
    // Name and type are opened by the rules when the row is clicked.
    r.locked[Name] = r.locked[DataType] = true;
    return r;
}

} // namespace

// ------------------------------------------------------------------------------------------
// The grid's model

DesignModel::DesignModel(QObject *parent) : QAbstractTableModel(parent)
{
    for (int c = 0; c < Count; ++c)
        m_captions[c] = QString::fromLatin1(kCaptions[c]);
}

int DesignModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }
int DesignModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : Count; }

// These columns store True or False as text and appear as check boxes: data, setData and flags all
// branch on this test, so a new yes/no column has to be added here. State is included although the
// window hides it.
bool DesignModel::isCheckColumn(int c)
{
    return c == PrimaryKey || c == NotNull || c == Unique || c == AutoIncrement || c == Unsigned || c == ZeroFill ||
           c == Binary || c == State;
}

QVariant DesignModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const DesignRow &r = m_rows.at(index.row());
    const QString &cell = r.cells[index.column()];
    if (isCheckColumn(index.column())) {
        if (role == Qt::CheckStateRole)
            return isSet(cell) ? Qt::Checked : Qt::Unchecked;
        if (role == Qt::EditRole)
            return cell;
        return {};
    }
    // The stored newlines would break up the cell's line, so "a\nb" is shown as a,b while EditRole
    // still returns the text with its newlines.
    if (role == Qt::DisplayRole && index.column() == Values)
        return valueLines(cell).join(QLatin1Char(','));
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return cell;
    return {};
}

bool DesignModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Locked cells refuse here as well as in flags, so a late write, such as one from an editor
    // still open when the rules changed, is dropped.
    if (!index.isValid() || m_rows.at(index.row()).locked[index.column()])
        return false;
    if (role == Qt::CheckStateRole && isCheckColumn(index.column())) {
        // The new state is announced and not stored here. TFDDLGen::checkToggled receives it and
        // writes the cell with setCell, because one toggle may also change other cells of the row;
        // without that connection the box would not move.
        Q_EMIT checkToggled(index.row(), index.column(), value.toInt() == Qt::Checked);
        return true;
    }
    if (role != Qt::EditRole)
        return false;
    // The text is stored before the signal, since the slot reads the cell back from the row to
    // decide what to open or lock.
    setCell(index.row(), index.column(), value.toString());
    Q_EMIT cellEdited(index.row(), index.column());
    return true;
}

Qt::ItemFlags DesignModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (m_rows.at(index.row()).locked[index.column()])
        return f;
    // A check cell is never marked editable, so the view opens no text editor on it and the
    // current-cell handler in build() passes it by.
    return f | (isCheckColumn(index.column()) ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable);
}

QVariant DesignModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    return section >= 0 && section < Count ? QVariant(m_captions[section]) : QVariant();
}

bool DesignModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role)
{
    if (orientation != Qt::Horizontal || role != Qt::EditRole || section < 0 || section >= Count)
        return false;
    m_captions[section] = value.toString();
    Q_EMIT headerDataChanged(orientation, section, section);
    return true;
}

void DesignModel::clear()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

void DesignModel::appendRow(const DesignRow &row)
{
    // First and last inserted index are both the old size, as one row goes in at the end: with 12
    // rows the new one gets index 12. The rows may change only between the begin and end calls, or
    // attached views lose track of them.
    beginInsertRows({}, int(m_rows.size()), int(m_rows.size()));
    m_rows << row;
    endInsertRows();
}

void DesignModel::removeRowAt(int row)
{
    beginRemoveRows({}, row, row);
    m_rows.removeAt(row);
    endRemoveRows();
}

// Writes past the lock and without cellEdited, which lets the window set a cell as a side effect,
// such as Not Null after Primary Key, without starting the rules again. The row and column must
// exist.
void DesignModel::setCell(int row, int column, const QString &text)
{
    m_rows[row].cells[column] = text;
    const QModelIndex i = index(row, column);
    Q_EMIT dataChanged(i, i);
}

// Tells no view about the change; refreshRow does that for the whole row, once the wanted locks
// are set.
void DesignModel::setLocked(int row, int column, bool locked) { m_rows[row].locked[column] = locked; }

void DesignModel::refreshRow(int row) { Q_EMIT dataChanged(index(row, 0), index(row, Count - 1)); }

// ------------------------------------------------------------------------------------------
// Cell editors

QWidget *DesignDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The cast relies on the view using DesignModel directly; a proxy model in between would make
    // it invalid.
    const auto *m = static_cast<const DesignModel *>(index.model());
    const DesignRow &r = m->row(index.row());
    switch (index.column()) {
    case DataType: {
        auto *box = new QComboBox(parent);
        box->setObjectName(QStringLiteral("F_DataType"));
        box->addItem(QString());
        box->addItems(designTypes());
        box->setMaxVisibleItems(15);
        // A choice from the list applies at once.
        connect(box, &QComboBox::activated, this, [this, box] { Q_EMIT const_cast<DesignDelegate *>(this)->commitData(box); });
        return box;
    }
    case Size:
    case Precision: {
        auto *edit = new QLineEdit(parent);
        edit->setObjectName(index.column() == Size ? QStringLiteral("F_Size") : QStringLiteral("F_Pricesion"));
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,5}")), edit));
        return edit;
    }
    case DefaultValue: {
        auto *box = new QComboBox(parent);
        box->setObjectName(QStringLiteral("F_DefaultValue"));
        // With defaultListOnly the default must come from the list, so typing is turned off and a
        // blank entry is added to allow no default. Otherwise the list, if it holds anything, is a
        // suggestion beside free text.
        box->setEditable(!r.defaultListOnly);
        box->setMaxVisibleItems(15);
        if (r.defaultListOnly)
            box->addItem(QString());
        box->addItems(r.defaultList);
        return box;
    }
    case Values: {
        auto *memo = new QPlainTextEdit(parent);
        memo->setObjectName(QStringLiteral("Memo1"));
        memo->setToolTip(QStringLiteral("Seperate from line"));
        memo->setMinimumSize(200, 200);
        return memo;
    }
    default: {
        QWidget *w = QStyledItemDelegate::createEditor(parent, option, index);
        if (w && index.column() == Name)
            w->setObjectName(QStringLiteral("F_Name"));
        return w;
    }
    }
}

void DesignDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    const QString text = index.data(Qt::EditRole).toString();
    if (auto *box = qobject_cast<QComboBox *>(editor)) {
        const int i = box->findText(text);
        if (i >= 0)
            box->setCurrentIndex(i);
        else if (box->isEditable())
            box->setEditText(text);
        return;
    }
    if (auto *memo = qobject_cast<QPlainTextEdit *>(editor)) {
        memo->setPlainText(text);
        // The view fits an editor to its cell, which is too small for several lines, hence the
        // growth to at least 200 by 200.
        memo->resize(qMax(memo->width(), 200), qMax(memo->height(), 200));
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void DesignDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (auto *box = qobject_cast<QComboBox *>(editor)) {
        const QString text = box->currentText().trimmed();
        // Writing an equal text would still raise cellEdited, marking the window as edited and
        // rerunning the type rules. The test also absorbs a second commit from the type box, which
        // commits on a choice and may do so again when the editor closes.
        if (text != index.data(Qt::EditRole).toString())
            model->setData(index, text, Qt::EditRole);
        return;
    }
    if (auto *memo = qobject_cast<QPlainTextEdit *>(editor)) {
        // An empty memo changes nothing; otherwise one value a line.
        const QStringList lines = valueLines(memo->toPlainText());
        if (!lines.isEmpty())
            model->setData(index, lines.join(QLatin1Char('\n')), Qt::EditRole);
        return;
    }
    const QString before = index.data(Qt::EditRole).toString();
    QStyledItemDelegate::setModelData(editor, model, index);
    if (index.data(Qt::EditRole).toString() == before)
        return;
}

bool DesignDelegate::eventFilter(QObject *object, QEvent *event)
{
    auto *memo = qobject_cast<QPlainTextEdit *>(object);
    // Enter in a one-line editor keeps its text and moves on to the next cell in one press, as
    // Tab does (in the Values memo it starts the next value).
    if (!memo && event->type() == QEvent::KeyPress && object->isWidgetType()) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // The keypad's Enter carries KeypadModifier, which is masked out; with Shift, Ctrl or
        // another modifier held the key falls through to the base class.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && !(key->modifiers() & ~(Qt::KeypadModifier))) {
            auto *editor = static_cast<QWidget *>(object);
            // The commit must precede the close, because closing may destroy the editor whose text
            // is to be saved.
            Q_EMIT commitData(editor);
            Q_EMIT closeEditor(editor, QAbstractItemDelegate::EditNextItem);
            return true;
        }
    }
    if (memo && (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Shift is left out of this test because Shift+Tab has to pass: it arrives as Backtab, or
        // as Tab with Shift, and both move backwards.
        const bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        if (plain && (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)) {
            // Accepting the ShortcutOverride claims the key for this editor, so that it comes back
            // as a key press instead of firing a shortcut. The commit and the move happen on that
            // second event.
            if (event->type() == QEvent::ShortcutOverride) {
                event->accept();
                return true;
            }
            Q_EMIT commitData(memo);
            Q_EMIT closeEditor(memo, key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier)
                                         ? QAbstractItemDelegate::EditPreviousItem
                                         : QAbstractItemDelegate::EditNextItem);
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

void DesignView::keyPressEvent(QKeyEvent *event)
{
    // Enter moves on to the next cell, as Tab does.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !isEditing()) {
        // A synthetic Tab press goes to the base class, so Enter shares its cell navigation. While
        // an editor is open, the delegate's event filter deals with Enter instead.
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QTableView::keyPressEvent(&tab);
        return;
    }
    const QModelIndex current = currentIndex();
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (current.isValid() && !isEditing()) {
        // Space toggles a check cell, whatever editor the last cell left pending.
        if (event->key() == Qt::Key_Space && mods == Qt::NoModifier && DesignModel::isCheckColumn(current.column())) {
            // On a locked check cell Space is still consumed but changes nothing. Otherwise the
            // toggle goes through setData and so reaches checkToggled just as a click does.
            if (model()->flags(current) & Qt::ItemIsUserCheckable) {
                const bool checked = current.data(Qt::CheckStateRole).toInt() == Qt::Checked;
                model()->setData(current, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
            }
            return;
        }
        // F2 or Alt+Down opens the cell's editor with its list (or the values pop-up) shown.
        if ((event->key() == Qt::Key_F2 && mods == Qt::NoModifier) || (event->key() == Qt::Key_Down && mods == Qt::AltModifier)) {
            // edit() returns false where no editor opens, for example on a locked cell. A combo
            // box also drops its list down; other editors just open.
            if (edit(current, EditKeyPressed, event)) {
                if (auto *box = qobject_cast<QComboBox *>(indexWidget(current)))
                    box->showPopup();
            }
            return;
        }
    }
    QTableView::keyPressEvent(event);
}

void DesignView::contextMenuEvent(QContextMenuEvent *event)
{
    // The mouse's menu opens on the press; this is the keyboard's (Menu key, Shift+F10).
    if (event->reason() != QContextMenuEvent::Mouse)
        Q_EMIT rightPressed(event->globalPos());
}

void DesignView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        // The clicked cell becomes current before the menu opens, because the field commands in
        // the menu act on focusedRow(). A click outside the cells leaves the current one as it
        // was.
        const QModelIndex at = indexAt(event->position().toPoint());
        if (at.isValid())
            setCurrentIndex(at);
        Q_EMIT rightPressed(event->globalPosition().toPoint());
        return;
    }
    QTableView::mousePressEvent(event);
}

// ------------------------------------------------------------------------------------------
// The window

TFDDLGen::TFDDLGen(TFmain *main, int mode, const SessionRef &session, const TableRef &table, const QString &login)
    : ChildWindow(nullptr), Mode(mode), m_main(main), m_table(table), m_login(login)
{
    SessionTab = session;
    setFont(main->font());
    setWindowTitle(QStringLiteral("Table Generater"));
    build();
}

TFDDLGen::~TFDDLGen() = default;

void TFDDLGen::build()
{
    auto *layout = new QVBoxLayout(this);
    DDLPageControl = new QTabWidget(this);
    DDLPageControl->setObjectName(QStringLiteral("DDLPageControl"));
    DDLTabSheet = new QWidget(DDLPageControl);
    DDLTabSheet->setObjectName(QStringLiteral("DDLTabSheet"));
    SQLTabSheet = new QWidget(DDLPageControl);
    SQLTabSheet->setObjectName(QStringLiteral("SQLTabSheet"));
    DDLPageControl->addTab(DDLTabSheet, QStringLiteral("General"));
    DDLPageControl->addTab(SQLTabSheet, QStringLiteral("SQL"));
    layout->addWidget(DDLPageControl, 1);

    auto *general = new QVBoxLayout(DDLTabSheet);
    auto *options = new QGridLayout;
    const auto label = [this](const char *name, const char *text) {
        auto *l = new QLabel(QString::fromLatin1(text), DDLTabSheet);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    TableName_Edit = new QLineEdit(DDLTabSheet);
    TableName_Edit->setObjectName(QStringLiteral("TableName_Edit"));
    TableName_Edit->setReadOnly(true);
    TableType_Listbox = new QComboBox(DDLTabSheet);
    TableType_Listbox->setObjectName(QStringLiteral("TableType_Listbox"));
    // InnoDB before the obsolete ISAM, so that typing "I" picks it.
    TableType_Listbox->addItems({"MyISAM", "INNODB", "ISAM", "HEAP", "MRG_MyISAM", "BDB"});
    RowFormat_ListBox = new QComboBox(DDLTabSheet);
    RowFormat_ListBox->setObjectName(QStringLiteral("RowFormat_ListBox"));
    RowFormat_ListBox->addItems({"DEFAULT", "FIXED", "DYNAMIC", "COMPRESSED"});
    CheckSum_Check = new QCheckBox(QStringLiteral("CheckSum"), DDLTabSheet);
    CheckSum_Check->setObjectName(QStringLiteral("CheckSum_Check"));
    DelayKeyWrite_Check = new QCheckBox(QStringLiteral("Delay Key Write"), DDLTabSheet);
    DelayKeyWrite_Check->setObjectName(QStringLiteral("DelayKeyWrite_Check"));
    PackKeys_Check = new QCheckBox(QStringLiteral("Pack Keys"), DDLTabSheet);
    PackKeys_Check->setObjectName(QStringLiteral("PackKeys_Check"));
    const auto spin = [this](const char *name) {
        auto *e = new QLineEdit(QStringLiteral("0"), DDLTabSheet);
        e->setObjectName(QString::fromLatin1(name));
        // Up to 20 digits or nothing; ShowSQL_BtnClick passes the value on as text, so no number
        // range applies in this window.
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,20}")), e));
        e->setMaximumWidth(120);
        return e;
    };
    Minrows_Spin = spin("Minrows_Spin");
    MaxRows_Spin = spin("MaxRows_Spin");
    options->addWidget(label("TableName_Label", "Table Name"), 0, 0);
    options->addWidget(TableName_Edit, 0, 1);
    options->addWidget(label("TableType_Label", "Table Type"), 0, 2);
    options->addWidget(TableType_Listbox, 0, 3);
    options->addWidget(label("RowFormat_Label", "Row Format"), 0, 4);
    options->addWidget(RowFormat_ListBox, 0, 5);
    options->addWidget(CheckSum_Check, 1, 0);
    options->addWidget(DelayKeyWrite_Check, 1, 1);
    options->addWidget(PackKeys_Check, 1, 2);
    options->addWidget(label("Minrows_Label", "Min. Rows"), 1, 3);
    auto *rows = new QHBoxLayout;
    rows->addWidget(Minrows_Spin);
    rows->addWidget(label("MaxRows_Label", "Max. Rows"));
    rows->addWidget(MaxRows_Spin);
    options->addLayout(rows, 1, 4, 1, 2);
    general->addLayout(options);

    auto *band = label("Table_TreeListBand", "Create Table");
    band->setAlignment(Qt::AlignCenter);
    general->addWidget(band);
    model = new DesignModel(this);
    Table_TreeList = new DesignView(DDLTabSheet);
    Table_TreeList->setObjectName(QStringLiteral("Table_TreeList"));
    // The model goes in first: setModel gives the view a new selection model, so the
    // currentChanged connection further down would be lost if it were made earlier, and the State
    // column must exist before it can be hidden.
    Table_TreeList->setModel(model);
    Table_TreeList->setItemDelegate(new DesignDelegate(Table_TreeList));
    Table_TreeList->setEditTriggers(QAbstractItemView::AllEditTriggers);
    Table_TreeList->setSelectionBehavior(QAbstractItemView::SelectItems);
    Table_TreeList->setSelectionMode(QAbstractItemView::SingleSelection);
    Table_TreeList->horizontalHeader()->setSectionsMovable(true);
    // State marks rows read from the server. The rules need it in the model, but the user has no
    // use for it.
    Table_TreeList->setColumnHidden(State, true);
    Table_TreeList->verticalHeader()->setDefaultSectionSize(Table_TreeList->fontMetrics().height() + 8);
    setBands(Table_TreeList, {band});
    general->addWidget(Table_TreeList, 1);

    auto *sqlLayout = new QVBoxLayout(SQLTabSheet);
    memo = createSqlEditor(SQLTabSheet, EditorRole::Viewer);
    memo->setObjectName(QStringLiteral("memo"));
    memo->setReadOnly(true);
    QFont fixed(QStringLiteral("Courier New"));
    fixed.setStyleHint(QFont::TypeWriter);
    fixed.setPointSize(font().pointSize() > 0 ? font().pointSize() : 9);
    memo->setFont(fixed);
    // A lexer styles text with its own fonts and would otherwise override the one set on the
    // editor.
    if (memo->lexer())
        memo->lexer()->setFont(fixed);
    sqlLayout->addWidget(memo);

    auto *buttons = new QHBoxLayout;
    const auto button = [this](const char *name, const char *text) {
        auto *b = new QPushButton(QString::fromLatin1(text), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    AddField_Btn = button("AddField_Btn", "&Add Field");
    DropField_Btn = button("DropField_Btn", "&Drop Field");
    Modify_Btn = button("Modify_Btn", "&Modify Field");
    Foreignkey_Btn = button("Foreignkey_Btn", "&Foregn Key");
    ModifyIndex_Btn = button("ModifyIndex_Btn", "Modify &Index");
    Create_Btn = button("Create_Btn", "&Create");
    ShowSQL_Btn = button("ShowSQL_Btn", "&Show SQL");
    Close_Btn = button("Close_Btn", "Close(&X)");
    for (QPushButton *b : {AddField_Btn, DropField_Btn, Modify_Btn, Foreignkey_Btn, ModifyIndex_Btn})
        buttons->addWidget(b);
    buttons->addStretch();
    for (QPushButton *b : {Create_Btn, ShowSQL_Btn, Close_Btn})
        buttons->addWidget(b);
    layout->addLayout(buttons);

    Grid_PopupMenu = new QMenu(this);
    Grid_PopupMenu->setObjectName(QStringLiteral("Grid_PopupMenu"));
    const auto item = [this](const char *name, const char *text, void (TFDDLGen::*slot)()) {
        QAction *a = Grid_PopupMenu->addAction(QString::fromLatin1(text));
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    item("AddField_Menu", "Add Field", &TFDDLGen::AddField_BtnClick);
    item("ModifyField_Menu", "Modify Field", &TFDDLGen::Table_TreeListDblClick);
    item("DropField_Menu", "Drop Field", &TFDDLGen::DropField_BtnClick);
    Grid_PopupMenu->addSeparator();
    item("Createtable_Menu", "Create Table", &TFDDLGen::Create_BtnClick);
    Grid_PopupMenu->addSeparator();
    item("ShowSQL_Menu", "Show SQL", &TFDDLGen::ShowSQL_BtnClick);
    Grid_PopupMenu->addSeparator();
    item("Close_Menu", "Close", &TFDDLGen::Close_BtnClick);

    connect(AddField_Btn, &QPushButton::clicked, this, &TFDDLGen::AddField_BtnClick);
    connect(DropField_Btn, &QPushButton::clicked, this, &TFDDLGen::DropField_BtnClick);
    connect(Modify_Btn, &QPushButton::clicked, this, &TFDDLGen::Table_TreeListDblClick);
    connect(ModifyIndex_Btn, &QPushButton::clicked, this, &TFDDLGen::ModifyIndex_BtnClick);
    connect(Foreignkey_Btn, &QPushButton::clicked, this, &TFDDLGen::Foreignkey_BtnClick);
    connect(Create_Btn, &QPushButton::clicked, this, &TFDDLGen::Create_BtnClick);
    connect(ShowSQL_Btn, &QPushButton::clicked, this, &TFDDLGen::ShowSQL_BtnClick);
    connect(Close_Btn, &QPushButton::clicked, this, &TFDDLGen::Close_BtnClick);
    // Mode 1 edits in the cell itself, so a double click opens the field dialog in Mode 2 alone.
    connect(Table_TreeList, &QAbstractItemView::doubleClicked, this, [this] {
        if (Mode == 2)
            Table_TreeListDblClick();
    });
    connect(Table_TreeList, &DesignView::rightPressed, this, [this](const QPoint &at) { Grid_PopupMenu->popup(at); });
    connect(Table_TreeList->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) {
                if (!current.isValid())
                    return;
                // The locks are refreshed first because the flags read next depend on them. The
                // edit itself waits for the event loop, so that the view can finish changing its
                // current cell; by then another cell may be current or the view may be gone, hence
                // the tests inside the timer.
                applyEditingRules(current.row());
                // The editor opens at once on a cell the rules left open.
                if (Mode == 1 && (model->flags(current) & Qt::ItemIsEditable))
                    QTimer::singleShot(0, Table_TreeList, [view = QPointer<DesignView>(Table_TreeList), current] {
                        if (view && view->currentIndex() == current && !view->isEditing())
                            view->edit(current);
                    });
            });
    // A click on the cell that is already current raises no currentChanged, so the rules are
    // applied here as well.
    connect(Table_TreeList, &QAbstractItemView::clicked, this, [this](const QModelIndex &i) { applyEditingRules(i.row()); });
    connect(Table_TreeList->horizontalHeader(), &QHeaderView::sectionMoved, this, [this] {
        if (const int r = focusedRow(); r >= 0)
            applyEditingRules(r);
    });
    connect(model, &DesignModel::cellEdited, this, &TFDDLGen::cellEdited);
    connect(model, &DesignModel::checkToggled, this, &TFDDLGen::checkToggled);
    // textEdited fires for typing and not for setText, so filling in the name of an existing table
    // does not count as a change.
    connect(TableName_Edit, &QLineEdit::textEdited, this, [this] { Edited = -1; });
    // Opening the SQL page by its tab produces fresh text in Mode 1. The same command switches
    // pages itself, and blocks this signal while doing so to avoid running twice.
    connect(DDLPageControl, &QTabWidget::currentChanged, this, [this](int page) {
        if (DDLPageControl->widget(page) == SQLTabSheet && Mode == 1)
            ShowSQL_BtnClick();
    });
}

void TFDDLGen::FormShow()
{
    TableType_Listbox->setCurrentIndex(0);
    RowFormat_ListBox->setCurrentIndex(0);
    if (Mode == 1) {
        TableName_Edit->setReadOnly(false);
        // Twelve blank rows, indexes 0 to 11, give room to start; cellEdited adds one more
        // whenever the last row gets a name.
        for (int i = 0; i < 12; ++i)
            model->appendRow(newRow());
        ModifyIndex_Btn->hide();
        // newRow leaves name and type locked, so the first row is opened here without waiting for
        // a click.
        applyEditingRules(0);
        Table_TreeList->resizeColumnsToContents();
        TableName_Edit->setFocus();
        return;
    }
    TableName = m_table.table;
    TableName_Edit->setText(TableName);
    for (QWidget *w : {static_cast<QWidget *>(Create_Btn), static_cast<QWidget *>(ShowSQL_Btn)})
        w->hide();
    for (const char *name : {"Createtable_Menu", "ShowSQL_Menu"})
        if (auto *a = Grid_PopupMenu->findChild<QAction *>(QString::fromLatin1(name)))
            a->setVisible(false);
    DDLPageControl->setTabVisible(DDLPageControl->indexOf(SQLTabSheet), false);
    LoadTableFields();
    // Loading is not an edit, so the flag is reset once the name and grid are filled, and closing
    // an untouched table asks nothing.
    Edited = 0;
    for (QWidget *w : std::initializer_list<QWidget *>{TableType_Listbox, RowFormat_ListBox, CheckSum_Check,
                                                       DelayKeyWrite_Check, PackKeys_Check, Minrows_Spin, MaxRows_Spin})
        w->setEnabled(false);
}

QString TFDDLGen::quoteString(const QString &value) const
{
    if (Session *s = SessionTab.session())
        return s->quoteString(value);
    // Without a live session a shared offline Session does the quoting, so the SQL text can still
    // be shown. It is created on the first such call and kept for later ones.
    static Session offline;
    return offline.quoteString(value);
}

SqlQuoting TFDDLGen::quoting() const
{
    Session *s = SessionTab.session();
    return s ? s->quoting() : Session::offlineQuoting();
}

bool TFDDLGen::LoadTableFields()
{
    // The old rows go before the query runs, so a failed load leaves an empty grid and not stale
    // columns. The grid and m_loaded are then filled in the same order, which must stay so because
    // columnAt uses a grid row as an index into m_loaded.
    model->clear();
    m_loaded.clear();
    const QuoteString qs = [this](const QString &v) { return quoteString(v); };
    const auto rows = m_main->OpenSQLOn(SessionTab, tableColumnsSql(m_table, qs));
    if (!rows)
        return false;
    m_loaded = readColumnDefs(*rows);
    for (const ColumnDef &c : std::as_const(m_loaded)) {
        DesignRow r;
        r.cells[Name] = c.name;
        r.cells[DataType] = c.type;
        r.cells[Size] = c.size;
        r.cells[Precision] = c.precision;
        r.cells[PrimaryKey] = c.primaryKey ? checkText(true) : QString();
        r.cells[NotNull] = c.notNull ? checkText(true) : QString();
        r.cells[AutoIncrement] = c.autoIncrement ? checkText(true) : QString();
        r.cells[Unsigned] = c.isUnsigned ? checkText(true) : QString();
        r.cells[ZeroFill] = c.zeroFill ? checkText(true) : QString();
        r.cells[Binary] = c.binary ? checkText(true) : QString();
        r.cells[DefaultValue] = c.defaultValue;
        r.cells[Values] = c.values.join(QLatin1Char('\n'));
        // This value makes applyEditingRules keep the row locked from then on; the locks below
        // cover the time before the rules first visit it.
        r.cells[State] = checkText(true);
        for (bool &l : r.locked)
            l = true;
        model->appendRow(r);
    }
    Table_TreeList->resizeColumnsToContents();

    // The engine and row format of the row that names the table (LIKE matches other letter
    // cases, and "_" any character).
    Session *s = SessionTab.session();
    // From here on failures still return true: the columns are in place, and the engine and row
    // format simply keep their former selection.
    if (!s)
        return true;
    const auto status = m_main->OpenSQLOn(SessionTab, tableStatusSql(m_table.database, m_main->IdentQuote, s->escapeLike(m_table.table)));
    if (!status)
        return true;
    const int match = exactNameRow(*status, m_table.table);
    if (match < 0)
        return true;
    const auto select = [&](QComboBox *list, const QStringList &names) {
        // Takes the first of the given column names that the result has, as the engine column is
        // called Engine or Type depending on the server.
        int c = -1;
        for (const QString &n : names)
            if (c < 0)
                c = status->columnIndex(n);
        const QString value = c < 0 ? QString() : status->text(match, c);
        // MatchFixedString ignores case, so a reported InnoDB selects the entry INNODB, whose text
        // Foreignkey_BtnClick compares. A value not in the list gives -1 and leaves the box with
        // no selection.
        list->setCurrentIndex(list->findText(value, Qt::MatchFixedString));
    };
    select(TableType_Listbox, {QStringLiteral("Engine"), QStringLiteral("Type")});
    select(RowFormat_ListBox, {QStringLiteral("Row_format")});
    return true;
}

int TFDDLGen::rowCount() const { return model->rowCount(); }

int TFDDLGen::focusedRow() const
{
    const QModelIndex i = Table_TreeList->currentIndex();
    return i.isValid() ? i.row() : -1;
}

ColumnDef TFDDLGen::columnAt(int row) const
{
    // In Mode 2 the definition as read from the server is returned, since the grid cells are a
    // text copy of it. In Mode 1, or for an index beyond the loaded list, the cells are read back
    // instead, and a row outside the grid yields a default ColumnDef.
    if (Mode == 2 && row >= 0 && row < m_loaded.size())
        return m_loaded.at(row);
    ColumnDef c;
    if (row < 0 || row >= model->rowCount())
        return c;
    const DesignRow &r = model->row(row);
    c.name = r.cells[Name];
    c.type = r.cells[DataType].trimmed();
    c.size = r.cells[Size];
    c.precision = r.cells[Precision];
    c.primaryKey = isSet(r.cells[PrimaryKey]);
    c.notNull = isSet(r.cells[NotNull]);
    c.unique = isSet(r.cells[Unique]);
    c.autoIncrement = isSet(r.cells[AutoIncrement]);
    c.isUnsigned = isSet(r.cells[Unsigned]);
    c.zeroFill = isSet(r.cells[ZeroFill]);
    c.binary = isSet(r.cells[Binary]);
    c.defaultValue = r.cells[DefaultValue];
    c.values = valueLines(r.cells[Values]);
    c.loaded = isSet(r.cells[State]);
    return c;
}

QList<ColumnDef> TFDDLGen::columns() const
{
    QList<ColumnDef> out;
    for (int r = 0; r < model->rowCount(); ++r)
        out << columnAt(r);
    return out;
}

// ------------------------------------------------------------------------------------------
// Editing rules

void TFDDLGen::applyEditingRules(int row)
{
    if (row < 0 || row >= model->rowCount())
        return;
    // Three cases: a loaded row is locked from Name to Values; a new row with name and type gets
    // the rules of its type; a new row lacking either one opens those two and keeps the rest
    // locked. The loops rely on the column order, in which Size to Values are the attributes after
    // name and type.
    DesignRow &r = model->row(row);
    if (isSet(r.cells[State])) {
        for (int c = Name; c <= Values; ++c)
            r.locked[c] = true;
        r.defaultListOnly = true;
        model->refreshRow(row);
        return;
    }
    r.locked[Name] = r.locked[DataType] = false;
    if (!r.cells[Name].isEmpty() && !r.cells[DataType].trimmed().isEmpty()) {
        applyTypeRules(row, r.cells[DataType].trimmed());
        return;
    }
    for (int c = Size; c <= Values; ++c)
        r.locked[c] = true;
    r.defaultListOnly = true;
    model->refreshRow(row);
}

void TFDDLGen::applyTypeRules(int row, const QString &type)
{
    DesignRow &r = model->row(row);
    // Everything from the type on is opened before the rule locks what it forbids, so locks and
    // defaults left by the previous type do not linger.
    r.defaultList.clear();
    for (int c = DataType; c <= Values; ++c)
        r.locked[c] = false;
    r.defaultListOnly = false;
    const TypeRule rule = typeRule(type);
    for (int c : rule.locked) {
        r.locked[c] = true;
        // A value the new type cannot have is erased, so it does not slip into the SQL text from a
        // locked cell. With no type chosen the cells keep their content.
        if (!type.isEmpty())
            r.cells[c].clear();
    }
    if (type.isEmpty() || rule.defaultFromValues)
        r.defaultListOnly = true;
    // For such types the default has to be one of the listed values: with x and y in Values the
    // list offers x and y, and createEditor puts a blank entry before them.
    if (rule.defaultFromValues)
        r.defaultList = valueLines(r.cells[Values]);
    model->refreshRow(row);
}

void TFDDLGen::cellEdited(int row, int column)
{
    // Minus one marks unsaved work; queryClose takes 0 alone as unchanged.
    Edited = -1;
    DesignRow &r = model->row(row);
    if (column == Name) {
        if (!r.cells[Name].isEmpty()) {
            // Entering a name opens the type and attribute cells even before a type exists. If
            // there is one, its rules then narrow this again.
            for (int c = DataType; c <= Values; ++c)
                r.locked[c] = false;
            r.defaultListOnly = false;
            if (!r.cells[DataType].trimmed().isEmpty())
                applyTypeRules(row, r.cells[DataType].trimmed());
            // Naming the last row adds a blank one: naming index 11 of 12 rows makes 13. The
            // append may move the rows in memory, so r must not be used after it.
            if (row == model->rowCount() - 1)
                model->appendRow(newRow());
        } else {
            // Clearing the name shuts the attribute cells but keeps their text, and the type cell
            // is left as it was.
            for (int c = Size; c <= Values; ++c)
                r.locked[c] = true;
            r.defaultListOnly = true;
        }
        model->refreshRow(row);
    } else if (column == DataType) {
        applyTypeRules(row, r.cells[DataType].trimmed());
    } else if (column == Values) {
        // The default list holds the values, one each.
        model->row(row).defaultList = valueLines(r.cells[Values]);
    }
}

void TFDDLGen::checkToggled(int row, int column, bool checked)
{
    Edited = -1;
    DesignRow &r = model->row(row);
    if (column == PrimaryKey) {
        model->setCell(row, PrimaryKey, checkText(checked));
        // A primary key column cannot be null, so checking it sets Not Null too. Unchecking it
        // clears AutoIncrement, which needs a key, and leaves Not Null as it is.
        if (checked)
            model->setCell(row, NotNull, checkText(true));
        else
            model->setCell(row, AutoIncrement, checkText(false));
        return;
    }
    model->setCell(row, column, checkText(checked));
    if (column == NotNull && !checked && isSet(r.cells[PrimaryKey]))
        Dialogs::showMessage(this, m_main->message(62));
}

// ------------------------------------------------------------------------------------------
// Commands

void TFDDLGen::ShowSQL_BtnClick()
{
    // Emptied first because Create_BtnClick takes an empty memo as the sign that no SQL was made.
    memo->clear();
    const QString name = TableName_Edit->text();
    if (name.trimmed().isEmpty()) {
        Dialogs::showMessage(this, m_main->message(61));
        // The blocker keeps the page change from calling this method again through currentChanged.
        // A click on the SQL tab can lead here too, which is why the General page is brought back.
        const QSignalBlocker block(DDLPageControl);
        DDLPageControl->setCurrentWidget(DDLTabSheet);
        TableName_Edit->setFocus();
        return;
    }
    TableOptions o;
    // Index 0 passes no engine: with MyISAM selected o.engine keeps its initial value, while
    // INNODB at index 1 is passed on by name.
    if (TableType_Listbox->currentIndex() > 0)
        o.engine = TableType_Listbox->currentText();
    o.minRows = Minrows_Spin->text();
    o.maxRows = MaxRows_Spin->text();
    o.packKeys = PackKeys_Check->isChecked();
    o.checksum = CheckSum_Check->isChecked();
    o.delayKeyWrite = DelayKeyWrite_Check->isChecked();
    const QuoteString qs = [this](const QString &v) { return quoteString(v); };
    memo->setText(createTableText(name, m_table.database, m_login, programTitle(), columns(), o, m_main->IdentQuote, qs));
    const QSignalBlocker block(DDLPageControl);
    DDLPageControl->setCurrentWidget(SQLTabSheet);
}

void TFDDLGen::Create_BtnClick()
{
    if (Mode != 1)
        return;
    ShowSQL_BtnClick();
    // The text is read back from the memo, so what runs is what the SQL page shows. If it is
    // empty, the name was missing and the user has already been told.
    const QString sql = memo->text();
    if (sql.isEmpty())
        return;
    // On failure the window stays open with its rows and the SQL text, so the user can correct the
    // design and try again.
    if (!m_main->ExecSQLOn(SessionTab, sql))
        return;
    Dialogs::showMessage(this, m_main->message(63));
    m_main->reloadVisibleTree(m_table.database);
    // Everything typed has been applied: closing asks nothing.
    Edited = 0;
    Close_BtnClick();
}

void TFDDLGen::Close_BtnClick()
{
    if (QMdiSubWindow *sub = m_main->subWindowOf(this))
        sub->close();
    else
        close();
}

bool TFDDLGen::queryClose()
{
    // A refusal returns false and leaves the window open, with Edited untouched. An Ok is counted
    // in CloseCount, and a count above one passes without a question.
    if (CloseCount > 1 || Edited == 0)
        return true;
    const QString text = m_main->message(67) + QLatin1Char(' ') + TableName_Edit->text() + QLatin1Char(' ') + m_main->message(68);
    if (Dialogs::ask(this, text, Dialogs::Buttons::OkCancel) != Dialogs::Answer::Ok)
        return false;
    ++CloseCount;
    return true;
}

void TFDDLGen::AddField_BtnClick()
{
    if (Mode == 1) {
        model->appendRow(newRow());
        Table_TreeList->setFocus();
        return;
    }
    openFieldDialog(true, false);
}

void TFDDLGen::DropField_BtnClick()
{
    const int row = focusedRow();
    if (Mode == 1) {
        // The draft keeps at least one row: with 2 rows a drop leaves 1, and the next attempt gets
        // message 64.
        if (model->rowCount() < 2) {
            Dialogs::showMessage(this, m_main->message(64));
            return;
        }
        if (row >= 0)
            model->removeRowAt(row);
        return;
    }
    if (row < 0)
        return;
    const QString name = columnAt(row).name;
    const QString question = m_main->message(65) + m_main->quoteName(name) + m_main->message(66);
    if (Dialogs::ask(this, question, Dialogs::Buttons::YesNo) != Dialogs::Answer::Yes)
        return;
    // The grid is reloaded only after the statement has succeeded, so a failed drop leaves the
    // rows as they were.
    if (m_main->ExecSQLOn(SessionTab, dropColumnSql(m_table, name, m_main->IdentQuote)))
        LoadTableFields();
}

void TFDDLGen::Table_TreeListDblClick()
{
    if (Mode == 2 && focusedRow() >= 0)
        openFieldDialog(false, false);
}

void TFDDLGen::ModifyIndex_BtnClick()
{
    if (Mode == 2)
        openFieldDialog(false, true);
}

void TFDDLGen::openFieldDialog(bool add, bool indexPage)
{
    auto *dialog = new TFFieldInfor(this);
    if (m_main->LangSource)
        localize(dialog, *m_main->LangSource, dialog->objectName());
    // With no current cell focusedRow() gives -1 and the dialog is filled from row 0. The index
    // button can lead to this, as it does not ask for a selection.
    if (add)
        dialog->prepareAdd();
    else
        dialog->FillFieldDialog(qMax(0, focusedRow()));
    if (indexPage)
        dialog->showIndexPage();
    // exec() runs a nested event loop in which the designer, and with it this child dialog, may be
    // destroyed. The guard then turns null and the delete does nothing, where a plain pointer
    // would be freed twice. If FormShow returns false the dialog is not run but is still deleted.
    QPointer<TFFieldInfor> guard = dialog;
    if (dialog->FormShow())
        dialog->exec();
    delete guard.data();
}

void TFDDLGen::openForeignKeys()
{
    // On the designer's own session, for the table it shows.
    TFForiegn::open(this, m_table, SessionTab);
}

void TFDDLGen::Foreignkey_BtnClick()
{
    // The exact text of the list entry is compared, which works for a loaded table because
    // LoadTableFields selects an entry rather than copying the server's spelling. An empty
    // selection is refused as well.
    if (TableType_Listbox->currentText() != QLatin1String("INNODB")) {
        Dialogs::showMessage(this, m_main->message(129));
        return;
    }
    if (Mode == 1) {
        // A drafted table does not exist on the server yet, so there is nothing a foreign key
        // could be attached to.
        Dialogs::showMessage(this, m_main->message(130));
        return;
    }
    openForeignKeys();
}

} // namespace halvora
