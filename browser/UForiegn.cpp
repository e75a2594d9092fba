/*
 * Collects foreign keys for one table as rows of a grid and turns each row into one statement, to
 * be shown or executed. The first show reads the table's columns and the other tables of its
 * database; choosing a reference table then reads that table's columns. The grid is the sole store
 * of the keys: keyRows() reads the cells back, and the duplicate check, the SQL text and the
 * creation all start from its result. Creation marks the status cell of each row it runs, so a
 * repeated run skips what has already succeeded. Queries and statements alike go to the session
 * passed in at construction.
 */
#include "browser/UForiegn.h"

#include "app/Umain.h"
#include "browser/UDDLSQL.h"
#include "platform/Dialogs.h"
#include "platform/Localizer.h"
#include "platform/DialogFrame.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace halvora {

namespace {

// The "State" column: a pick list of the two delete actions.
class StateDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The texts come from deleteActionText(), which also fills the cell of a new row, so the
    // editor finds the cell's text again and keyRows() can turn it back into an action.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *box = new QComboBox(parent);
        box->setObjectName(QStringLiteral("StatePick"));
        box->addItems({deleteActionText(DeleteAction::Cascade), deleteActionText(DeleteAction::SetNull)});
        return box;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *box = static_cast<QComboBox *>(editor);
        // findText() gives -1 for a text that is not in the list; qMax() raises that to 0, so the
        // box opens on Cascade and not blank.
        box->setCurrentIndex(qMax(0, box->findText(index.data().toString())));
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        // The text is stored, not the index, because keyRows() derives the delete action from the
        // cell's text.
        model->setData(index, static_cast<QComboBox *>(editor)->currentText());
    }
};

QTreeWidget *columnList(QWidget *parent, const char *name)
{
    auto *list = new QTreeWidget(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Type")});
    list->setRootIsDecorated(false);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    // With this policy the list emits a signal on a right click; the constructor answers it with
    // PopupMenu1.
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    return list;
}

QPushButton *button(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    // Push buttons in a QDialog are auto-default, so Enter would click one of them. Switched off,
    // Enter does not add a key or start the creation by accident.
    b->setAutoDefault(false);
    return b;
}

} // namespace

// Builds the widgets but sends no query; the reading waits for the first show. The identifier
// quote is taken once, here, with a backtick when there is no main window.
TFForiegn::TFForiegn(const TableRef &table, const SessionRef &session, QWidget *parent)
    : QDialog(parent), m_table(table), m_session(session), m_quote(Fmain ? Fmain->IdentQuote : QStringLiteral("`"))
{
    setObjectName(QStringLiteral("FForiegn"));
    setWindowTitle(QStringLiteral("Foreign Key"));
    if (Fmain)
        setFont(Fmain->font());

    Original_ComboBox = new QLineEdit(table.table, this);
    Original_ComboBox->setObjectName(QStringLiteral("Original_ComboBox"));
    Original_ComboBox->setReadOnly(true);
    Original_TreeList = columnList(this, "Original_TreeList");
    Primary_ComboBox = new QComboBox(this);
    Primary_ComboBox->setObjectName(QStringLiteral("Primary_ComboBox"));
    Primary_ComboBox->setMaxVisibleItems(10);
    Reference_TreeList = columnList(this, "Reference_TreeList");

    // The five columns follow the order of the KeyColumn enum. The last one, with the blank
    // header, is StatusColumn, which Create_BtnClick() fills.
    Forign_TreeList = new QTableWidget(0, 5, this);
    Forign_TreeList->setObjectName(QStringLiteral("Forign_TreeList"));
    Forign_TreeList->setHorizontalHeaderLabels({QStringLiteral("Field Name"), QStringLiteral("Reference Table"),
                                                QStringLiteral("Reference Field Name"), QStringLiteral("State"),
                                                QString()});
    Forign_TreeList->setSelectionBehavior(QAbstractItemView::SelectRows);
    Forign_TreeList->setSelectionMode(QAbstractItemView::SingleSelection);
    // These triggers hold for the whole table, yet only State cells open an editor, because
    // Ok_BtnClick() takes the editable flag from the others.
    Forign_TreeList->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                                     QAbstractItemView::EditKeyPressed);
    // The view does not take ownership of a delegate, so the table is given as its parent to free
    // it.
    Forign_TreeList->setItemDelegateForColumn(StateColumn, new StateDelegate(Forign_TreeList));
    Forign_TreeList->horizontalHeader()->setStretchLastSection(true);
    Forign_TreeList->setColumnWidth(StateColumn, 160);
    Forign_TreeList->setContextMenuPolicy(Qt::CustomContextMenu);

    Ok_Btn = button(this, "Ok_Btn", QStringLiteral("&Add"));
    Delete_Btn = button(this, "Delete_Btn", QStringLiteral("&Delete"));
    ShowSQL_Btn = button(this, "ShowSQL_Btn", QStringLiteral("&Show SQL"));
    Create_Btn = button(this, "Create_Btn", QStringLiteral("&Create"));
    Close_Btn = button(this, "Close_Btn", QStringLiteral("Close(&X)"));

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Delete1 = PopupMenu1->addAction(QStringLiteral("Delete"));
    Delete1->setObjectName(QStringLiteral("Delete1"));

    auto *originalLabel = new QLabel(QStringLiteral("Original Table"), this);
    originalLabel->setObjectName(QStringLiteral("Original_Label"));
    auto *referenceLabel = new QLabel(QStringLiteral("Reference Table"), this);
    referenceLabel->setObjectName(QStringLiteral("Reference_Label"));

    auto *lists = new QGridLayout;
    lists->addWidget(originalLabel, 0, 0);
    lists->addWidget(Original_ComboBox, 1, 0);
    lists->addWidget(Original_TreeList, 2, 0);
    lists->addWidget(referenceLabel, 0, 2);
    lists->addWidget(Primary_ComboBox, 1, 2);
    lists->addWidget(Reference_TreeList, 2, 2);
    auto *middle = new QVBoxLayout;
    middle->addStretch(1);
    middle->addWidget(Ok_Btn);
    middle->addStretch(1);
    lists->addLayout(middle, 2, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Delete_Btn);
    buttons->addStretch(1);
    buttons->addWidget(ShowSQL_Btn);
    buttons->addWidget(Create_Btn);
    buttons->addWidget(Close_Btn);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(lists, 3);
    layout->addWidget(Forign_TreeList, 2);
    layout->addLayout(buttons);
    resize(720, 520);
    makeFixedDialog(this);

    connect(Primary_ComboBox, &QComboBox::activated, this, [this] { Primary_ComboBoxChange(); });
    connect(Ok_Btn, &QPushButton::clicked, this, &TFForiegn::Ok_BtnClick);
    connect(Delete_Btn, &QPushButton::clicked, this, &TFForiegn::Delete1Click);
    connect(Delete1, &QAction::triggered, this, &TFForiegn::Delete1Click);
    connect(ShowSQL_Btn, &QPushButton::clicked, this, &TFForiegn::ShowSQL_BtnClick);
    connect(Create_Btn, &QPushButton::clicked, this, &TFForiegn::Create_BtnClick);
    connect(Close_Btn, &QPushButton::clicked, this, &QDialog::reject);
    // The pop-up menu of all three lists acts on the key rows.
    for (QWidget *list : {static_cast<QWidget *>(Original_TreeList), static_cast<QWidget *>(Reference_TreeList),
                          static_cast<QWidget *>(Forign_TreeList)})
        connect(list, &QWidget::customContextMenuRequested, this, [this, list](const QPoint &pos) {
            // Scroll areas report the position in the coordinates of their viewport. Mapping it
            // from the list itself would shift the menu by the header and the frame.
            QWidget *area = qobject_cast<QAbstractScrollArea *>(list) ? static_cast<QAbstractScrollArea *>(list)->viewport() : list;
            PopupMenu1->popup(area->mapToGlobal(pos));
        });

    // The object name set at the top doubles as the language section. The call comes after the
    // captions are set and before the header widths are measured, so the widths fit the texts
    // finally shown.
    if (Fmain && Fmain->LangSource)
        localize(this, *Fmain->LangSource, objectName());
    // The key list's headers in the language shown are read whole: each column is at least as
    // wide as its header.
    QHeaderView *header = Forign_TreeList->horizontalHeader();
    // Covers the three columns before State, which keeps its 160. A column 100 wide with a header
    // needing 130 becomes 130; with one needing 80 it stays at 100.
    for (int c = 0; c < StateColumn; ++c)
        Forign_TreeList->setColumnWidth(c, std::max(Forign_TreeList->columnWidth(c), header->sectionSizeHint(c)));
}

void TFForiegn::open(QWidget *parent, const TableRef &table, const SessionRef &session)
{
    // The result of exec() is dropped, so the caller does not learn whether keys were created.
    TFForiegn dialog(table, session, parent);
    dialog.exec();
}

// Without a main window there are no texts, and the bare number is shown instead.
QString TFForiegn::message(int n) const { return Fmain ? Fmain->message(n) : QString::number(n); }

void TFForiegn::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Show events come again when a hidden dialog reappears; the lists are read once, so the
    // user's choices are not reset.
    if (m_started)
        return;
    // Set before the queries, since an error box in Start_BtnClick() runs its own event loop, in
    // which another show event could arrive.
    m_started = true;
    Start_BtnClick();
}

// Reads the columns of a table in the dialog's own database into the given list. On a failure it
// shows the error, returns false and leaves the list as it was, because the clearing waits for a
// successful read.
bool TFForiegn::fillColumns(QTreeWidget *list, const QString &table)
{
    Session *s = m_session.session();
    if (!s) {
        Dialogs::showMessage(this, message(13));
        return false;
    }
    SqlError err;
    const auto rows = s->open(fieldListSql({m_table.database, table}, m_quote), &err);
    if (!rows) {
        Dialogs::showMessage(this, message(7) + err.text, Dialogs::Kind::Error);
        return false;
    }
    list->clear();
    for (const FieldEntry &f : readFieldEntries(*rows))
        new QTreeWidgetItem(list, {f.name, f.type});
    // Ok_BtnClick() works on the current items, so the first column is made current and Add can be
    // used at once.
    if (list->topLevelItemCount() > 0)
        list->setCurrentItem(list->topLevelItem(0));
    return true;
}

void TFForiegn::Start_BtnClick()
{
    if (!fillColumns(Original_TreeList, m_table.table))
        return;
    // fillColumns() returned true, so a session was there a moment ago. Without its early return a
    // closed session would be dereferenced here.
    Session *s = m_session.session();
    SqlError err;
    // The database name is passed in the place of the table, with no database before it, so that
    // the helper for table names does the quoting.
    const auto tables = s->open(QStringLiteral("SHOW TABLES FROM ") + qualifiedTableName({QString(), m_table.database}, m_quote), &err);
    if (!tables) {
        Dialogs::showMessage(this, message(7) + err.text, Dialogs::Kind::Error);
        return;
    }
    QStringList names;
    for (int r = 0; r < tables->rowCount(); ++r)
        names << tables->text(r, 0);
    Primary_ComboBox->clear();
    Primary_ComboBox->addItems(referenceTables(names, m_table.table));
    // With no other table there is nothing to reference: no column query is sent.
    Reference_TreeList->clear();
    if (Primary_ComboBox->count() == 0)
        return;
    Primary_ComboBox->setCurrentIndex(0);
    // The activated signal is not sent for a choice made by code, so the columns of the first
    // table are requested directly.
    Primary_ComboBoxChange();
}

void TFForiegn::Primary_ComboBoxChange()
{
    // Cleared before the read: if that fails, the list stays empty and Add refuses with message
    // 126, instead of pairing this table with a column of the previous one.
    Reference_TreeList->clear();
    if (Primary_ComboBox->currentIndex() < 0)
        return;
    fillColumns(Reference_TreeList, Primary_ComboBox->currentText());
}

QList<ForeignKeyRow> TFForiegn::keyRows() const
{
    // Element r of the result is row r of the grid, which Create_BtnClick() relies on to find the
    // status cell. A missing cell reads as empty text.
    QList<ForeignKeyRow> rows;
    for (int r = 0; r < Forign_TreeList->rowCount(); ++r) {
        const auto cell = [&](int c) { return Forign_TreeList->item(r, c) ? Forign_TreeList->item(r, c)->text() : QString(); };
        rows << ForeignKeyRow{cell(FieldColumn), cell(ReferenceTableColumn), cell(ReferenceFieldColumn),
                              deleteActionFromText(cell(StateColumn))};
    }
    return rows;
}

void TFForiegn::Ok_BtnClick()
{
    QTreeWidgetItem *field = Original_TreeList->currentItem();
    QTreeWidgetItem *reference = Reference_TreeList->currentItem();
    if (!field || !reference || Primary_ComboBox->currentIndex() < 0) {
        Dialogs::showMessage(this, message(126));
        return;
    }
    const QString table = Primary_ComboBox->currentText();
    // The delete action is not part of the comparison. A column already pointing at the same
    // reference column is refused whatever State its row has; the user changes that row's State
    // instead.
    if (containsForeignKey(keyRows(), field->text(0), table, reference->text(0))) {
        Dialogs::showMessage(this, message(125));
        return;
    }
    const int r = Forign_TreeList->rowCount();
    Forign_TreeList->insertRow(r);
    const QStringList cells{field->text(0), table, reference->text(0), deleteActionText(DeleteAction::Cascade), QString()};
    // The status cell is created too, though empty, because Create_BtnClick() uses that item
    // without testing it for null.
    for (int c = 0; c < cells.size(); ++c) {
        auto *item = new QTableWidgetItem(cells.at(c));
        if (c != StateColumn)
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        Forign_TreeList->setItem(r, c, item);
    }
    Forign_TreeList->setCurrentCell(r, FieldColumn);
}

// Takes the row out of the list only; a key already created on the server stays there. With no
// current row the index is -1 and nothing happens.
void TFForiegn::Delete1Click()
{
    const int r = Forign_TreeList->currentRow();
    if (r >= 0)
        Forign_TreeList->removeRow(r);
}

QString TFForiegn::statementsText() const
{
    QString text;
    // Rows already created are included, so the text shows the whole list and not just what Create
    // would still send.
    for (const ForeignKeyRow &row : keyRows())
        text += foreignKeyStatement(m_table, row, m_quote) + QLatin1Char('\n');
    return text;
}

void TFForiegn::ShowSQL_BtnClick()
{
    const QString text = statementsText();
    if (text.isEmpty()) {
        Dialogs::showMessage(this, message(131));
        return;
    }
    TFDDLSQL::showSql(this, text);
}

// Runs the rows from top to bottom, one statement each. If the second of three fails and the user
// goes on, the marks read done, failed, done and the dialog stays open; the next Create sends the
// second row alone.
void TFForiegn::Create_BtnClick()
{
    const QList<ForeignKeyRow> rows = keyRows();
    if (rows.isEmpty()) {
        Dialogs::showMessage(this, message(131));
        return;
    }
    if (!Fmain)
        return;
    int errors = 0;
    for (int r = 0; r < rows.size(); ++r) {
        QTableWidgetItem *status = Forign_TreeList->item(r, StatusColumn);
        // A new cell has no data under this role, which reads as 0 and matches neither mark, so
        // the row runs. The number is compared, not the text, because the text depends on the
        // language.
        if (status->data(Qt::UserRole).toInt() == kDoneMessage)
            continue;  // ran in an earlier Create
        // On the session the lists were read on: the designer's, which need not be the active
        // one (from the object browser it is).
        const bool ok = Fmain->ExecSQLOn(m_session, foreignKeyStatement(m_table, rows.at(r), m_quote));
        const int mark = ok ? kDoneMessage : kFailedMessage;
        status->setData(Qt::UserRole, mark);
        status->setText(message(mark));
        if (ok)
            continue;
        ++errors;
        // The question makes sense only while a row follows: with three rows and r = 2, 3 < 3 is
        // false and the loop simply ends.
        if (r + 1 < rows.size() && Dialogs::ask(this, message(124)) != Dialogs::Answer::Yes)
            break;
    }
    // Errors are counted for this run alone. A run that finds its remaining rows good, or all rows
    // done already, reports success and closes the dialog.
    if (errors == 0) {
        Dialogs::showMessage(this, message(100));
        accept();
    }
}

} // namespace halvora
