/*
 * Edits one column or the indexes of an existing table by turning the fields into SQL and running
 * it on the designer's session. FillFieldDialog (change) or prepareAdd (add) sets up the Fields
 * page, and FormShow then checks the session and loads the indexes. Modify_BtnClick serves both
 * pages: a column statement reloads the designer and closes the dialog, while an index statement
 * reloads the index list and leaves it open. The Index page keeps its state in two combo boxes
 * filled in step, the visible names and a hidden flag for each, and in m_indexes as last read.
 */
#include "browser/UFieldInfor.h"

#include "app/Umain.h"
#include "browser/UDDLGen.h"
#include "platform/Dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

namespace halvora {

namespace {
// An index column's prefix length and direction travel as data on its list item, so they survive a
// move from one list to the other and back.
constexpr int kSubPartRole = Qt::UserRole + 1;
constexpr int kDescendingRole = Qt::UserRole + 2;
// Blank lines are dropped: "a", an empty line and "b" give two values, and an empty text gives an
// empty list.
QStringList lines(const QString &text) { return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts); }
} // namespace

TFFieldInfor::TFFieldInfor(TFDDLGen *designer) : QDialog(designer), m_designer(designer)
{
    setObjectName(QStringLiteral("FFieldInfor"));
    setWindowTitle(QStringLiteral("Field Properties"));
    setFont(designer->font());
    TableName = designer->tableRef().table;
    build();
}

QString TFFieldInfor::message(int n) const { return m_designer->mainWindow()->message(n); }

void TFFieldInfor::build()
{
    auto *layout = new QVBoxLayout(this);
    Fields_PageControl = new QTabWidget(this);
    Fields_PageControl->setObjectName(QStringLiteral("Fields_PageControl"));
    Fields_TabSheet = new QWidget(Fields_PageControl);
    Fields_TabSheet->setObjectName(QStringLiteral("Fields_TabSheet"));
    Index_TabSheet = new QWidget(Fields_PageControl);
    Index_TabSheet->setObjectName(QStringLiteral("Index_TabSheet"));
    Fields_PageControl->addTab(Fields_TabSheet, QStringLiteral("Fields"));
    Fields_PageControl->addTab(Index_TabSheet, QStringLiteral("Index"));
    layout->addWidget(Fields_PageControl);

    // Returns the same widget as a plain QWidget, which is why the callers cast it back to the
    // type they have just created.
    const auto named = [](QWidget *w, const char *name) {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };
    const auto label = [&](QWidget *parent, const char *name, const char *text) {
        return static_cast<QLabel *>(named(new QLabel(QString::fromLatin1(text), parent), name));
    };
    // The Fields page.
    auto *form = new QGridLayout(Fields_TabSheet);
    F_Name = static_cast<QLineEdit *>(named(new QLineEdit(Fields_TabSheet), "F_Name"));
    F_DataType = static_cast<QComboBox *>(named(new QComboBox(Fields_TabSheet), "F_DataType"));
    F_DataType->setEditable(true);
    F_DataType->addItems(designTypes());
    F_DataType->setInsertPolicy(QComboBox::NoInsert);
    // Allows nothing or up to five digits: "12345" can be typed, a sixth digit cannot. The
    // validator limits typing only; setText from FillFieldDialog can still show a longer value.
    const auto digits = [](QLineEdit *e) {
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,5}")), e));
    };
    F_Size = static_cast<QLineEdit *>(named(new QLineEdit(Fields_TabSheet), "F_Size"));
    F_Pricesion = static_cast<QLineEdit *>(named(new QLineEdit(Fields_TabSheet), "F_Pricesion"));
    digits(F_Size);
    digits(F_Pricesion);
    F_DefaultValue = static_cast<QComboBox *>(named(new QComboBox(Fields_TabSheet), "F_DefaultValue"));
    F_DefaultValue->setEditable(true);
    F_DefaultValue->setInsertPolicy(QComboBox::NoInsert);
    F_DefaultValue->setMaxVisibleItems(15);
    F_Values = static_cast<QPlainTextEdit *>(named(new QPlainTextEdit(Fields_TabSheet), "F_Values"));
    F_Values->setToolTip(QStringLiteral("Seperate from line"));
    F_Values->setTabChangesFocus(true);
    F_Values->setMinimumSize(241, 80);
    const struct {
        const char *label, *caption;
        QWidget *field;
    } rows[] = {{"L_Name", "Name", F_Name},          {"L_DataType", "Data type", F_DataType},
                {"L_Size", "Size", F_Size},          {"L_Pricesion", "Precision", F_Pricesion},
                {"L_DefaultValue", "Default Value", F_DefaultValue}, {"L_Values", "Values", F_Values}};
    // The six fields take grid rows 0 to 5. The attribute group below spans those six, the
    // position takes row 6 and the step buttons row 7, so another field here means moving these
    // numbers too.
    int line = 0;
    for (const auto &r : rows) {
        form->addWidget(label(Fields_TabSheet, r.label, r.caption), line, 0);
        form->addWidget(r.field, line++, 1);
    }
    Attribute_Group = static_cast<QGroupBox *>(named(new QGroupBox(QStringLiteral(" Attribute "), Fields_TabSheet), "Attribute_Group"));
    auto *checks = new QVBoxLayout(Attribute_Group);
    // Each entry holds the address of a member pointer, so the loop can store the new check box in
    // the member itself.
    const struct {
        QCheckBox **box;
        const char *name, *text;
    } attributes[] = {{&F_NotNull, "F_NotNull", "Not Null"},       {&F_AutoIncrement, "F_AutoIncrement", "AutoIncrement"},
                      {&F_Unsigned, "F_Unsigned", "Unsigned"},     {&F_ZeroFill, "F_ZeroFill", "ZeroFill"},
                      {&F_Binary, "F_Binary", "Binary"}};
    for (const auto &a : attributes) {
        *a.box = new QCheckBox(QString::fromLatin1(a.text), Attribute_Group);
        named(*a.box, a.name);
        checks->addWidget(*a.box);
    }
    form->addWidget(Attribute_Group, 0, 2, 6, 1);
    L_Position = label(Fields_TabSheet, "L_Position", "Position");
    F_Position = static_cast<QComboBox *>(named(new QComboBox(Fields_TabSheet), "F_Position"));
    F_Position->setEditable(true);
    F_Position->setInsertPolicy(QComboBox::NoInsert);
    // These two must stay at indexes 0 and 1: Modify_BtnClick compares the chosen position with
    // them by index, and prepareAdd removes only what follows them.
    F_Position->addItems({QStringLiteral("At End of Table"), QStringLiteral("At Beginning of Table")});
    form->addWidget(L_Position, 6, 0);
    form->addWidget(F_Position, 6, 1);
    // The position matters only for a new column; prepareAdd shows both again.
    L_Position->hide();
    F_Position->hide();
    auto *steps = new QHBoxLayout;
    Prior_Btn = static_cast<QPushButton *>(named(new QPushButton(QStringLiteral("Prior"), Fields_TabSheet), "Prior_Btn"));
    Next_Btn = static_cast<QPushButton *>(named(new QPushButton(QStringLiteral("Next"), Fields_TabSheet), "Next_Btn"));
    steps->addWidget(Prior_Btn);
    steps->addWidget(Next_Btn);
    steps->addStretch();
    form->addLayout(steps, 7, 0, 1, 3);

    // The Index page.
    auto *index = new QGridLayout(Index_TabSheet);
    IndexName_PickEdit = static_cast<QComboBox *>(named(new QComboBox(Index_TabSheet), "IndexName_PickEdit"));
    IndexName_PickEdit->setEditable(true);
    IndexName_PickEdit->setInsertPolicy(QComboBox::NoInsert);
    IndexName_PickEdit1 = static_cast<QComboBox *>(named(new QComboBox(Index_TabSheet), "IndexName_PickEdit1"));
    // Never shown: its entry at each index says whether the name at the same index in
    // IndexName_PickEdit is on the server ("0") or was only added here ("1"). Both boxes must be
    // filled and cleared together.
    IndexName_PickEdit1->hide();
    AddPk_Btn = static_cast<QPushButton *>(named(new QPushButton(QStringLiteral("Add Primary Key"), Index_TabSheet), "AddPk_Btn"));
    // Stays off until the index list has been read and is known to hold no primary key.
    AddPk_Btn->setEnabled(false);
    AddIndex_Btn = static_cast<QPushButton *>(named(new QPushButton(QStringLiteral("Add"), Index_TabSheet), "AddIndex_Btn"));
    Delete_Btn = static_cast<QPushButton *>(named(new QPushButton(QStringLiteral("Delete"), Index_TabSheet), "Delete_Btn"));
    Unique_Check = static_cast<QCheckBox *>(named(new QCheckBox(QStringLiteral("Unique"), Index_TabSheet), "Unique_Check"));
    FullText_Check = static_cast<QCheckBox *>(named(new QCheckBox(QStringLiteral("Fulltext"), Index_TabSheet), "FullText_Check"));
    DstList = static_cast<QListWidget *>(named(new QListWidget(Index_TabSheet), "DstList"));
    SrcList = static_cast<QListWidget *>(named(new QListWidget(Index_TabSheet), "SrcList"));
    for (QListWidget *l : {DstList, SrcList})
        l->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The used columns are on the left, so the arrows pointing left include and those pointing
    // right exclude.
    const struct {
        QPushButton **button;
        const char *name, *text;
    } moveButtons[] = {{&IncludeBtn, "IncludeBtn", "<"}, {&IncAllBtn, "IncAllBtn", "<<"},
                       {&ExcludeBtn, "ExcludeBtn", ">"}, {&ExAllBtn, "ExAllBtn", ">>"}};
    for (const auto &m : moveButtons) {
        *m.button = new QPushButton(QString::fromLatin1(m.text), Index_TabSheet);
        named(*m.button, m.name);
        (*m.button)->setAutoDefault(false);
    }
    ExcludeBtn->setEnabled(false);
    ExAllBtn->setEnabled(false);
    index->addWidget(label(Index_TabSheet, "L_IndexName", "Index Name"), 0, 0);
    index->addWidget(IndexName_PickEdit, 0, 1);
    index->addWidget(AddPk_Btn, 0, 2);
    index->addWidget(AddIndex_Btn, 0, 3);
    index->addWidget(Delete_Btn, 0, 4);
    index->addWidget(Unique_Check, 1, 1);
    index->addWidget(FullText_Check, 1, 2);
    index->addWidget(label(Index_TabSheet, "L_DstList", "Columns Used:"), 2, 0, 1, 2);
    index->addWidget(label(Index_TabSheet, "L_SrcList", "Avaliable Column:"), 2, 3, 1, 2);
    index->addWidget(DstList, 3, 0, 4, 2);
    auto *moves = new QVBoxLayout;
    for (QPushButton *b : {IncludeBtn, IncAllBtn, ExcludeBtn, ExAllBtn})
        moves->addWidget(b);
    index->addLayout(moves, 3, 2, 4, 1);
    index->addWidget(SrcList, 3, 3, 4, 2);

    SQL_memo = static_cast<QPlainTextEdit *>(named(new QPlainTextEdit(this), "SQL_memo"));
    // Hidden, it holds the last statement built, whether or not that statement succeeded.
    SQL_memo->hide();
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    Modify_Btn = static_cast<QPushButton *>(named(new QPushButton(QStringLiteral("Update Field"), this), "Modify_Btn"));
    // Enter presses this button, so the others have auto-default switched off; otherwise one with
    // the focus would take over that role.
    Modify_Btn->setDefault(true);
    Close_Btn = static_cast<QPushButton *>(named(new QPushButton(QStringLiteral("&Close"), this), "Close_Btn"));
    Close_Btn->setAutoDefault(false);
    buttons->addWidget(Modify_Btn);
    buttons->addWidget(Close_Btn);
    layout->addLayout(buttons);
    for (QPushButton *b : {Prior_Btn, Next_Btn, AddPk_Btn, AddIndex_Btn, Delete_Btn})
        b->setAutoDefault(false);

    // Connected after the type list was filled, so filling it does not run the handler on a
    // half-built dialog.
    connect(F_DataType, &QComboBox::currentTextChanged, this, &TFFieldInfor::F_DataTypeChange);
    connect(Modify_Btn, &QPushButton::clicked, this, &TFFieldInfor::Modify_BtnClick);
    connect(Close_Btn, &QPushButton::clicked, this, &QDialog::reject);
    connect(Prior_Btn, &QPushButton::clicked, this, &TFFieldInfor::Prior_BtnClick);
    connect(Next_Btn, &QPushButton::clicked, this, &TFFieldInfor::Next_BtnClick);
    connect(IndexName_PickEdit, &QComboBox::currentTextChanged, this, &TFFieldInfor::IndexName_PickEditChange);
    connect(IncludeBtn, &QPushButton::clicked, this, &TFFieldInfor::IncludeBtnClick);
    connect(IncAllBtn, &QPushButton::clicked, this, &TFFieldInfor::IncAllBtnClick);
    connect(ExcludeBtn, &QPushButton::clicked, this, &TFFieldInfor::ExcludeBtnClick);
    connect(ExAllBtn, &QPushButton::clicked, this, &TFFieldInfor::ExAllBtnClick);
    connect(AddIndex_Btn, &QPushButton::clicked, this, &TFFieldInfor::AddIndex_BtnClick);
    connect(AddPk_Btn, &QPushButton::clicked, this, &TFFieldInfor::AddPk_BtnClick);
    connect(Delete_Btn, &QPushButton::clicked, this, &TFFieldInfor::Delete_BtnClick);
    connect(Fields_PageControl, &QTabWidget::currentChanged, this, &TFFieldInfor::Fields_PageControlChange);
    F_Values->installEventFilter(this);
    connect(F_Values, &QPlainTextEdit::textChanged, this, [this] {
        // The default list follows the values as they are typed.
        const QString current = F_DefaultValue->currentText();
        // For other types the list does not come from the values and is left alone.
        if (!typeRule(F_DataType->currentText().trimmed()).defaultFromValues)
            return;
        // Clearing the list also empties the edit text, so the text saved above is put back. With
        // the default "b" and the values "a" and "b", the list is rebuilt and "b" stays. The
        // blocker hides the steps between.
        const QSignalBlocker block(F_DefaultValue);
        F_DefaultValue->clear();
        F_DefaultValue->addItems(lines(F_Values->toPlainText()));
        F_DefaultValue->setEditText(current);
    });
}

// ------------------------------------------------------------------------------------------
// The Fields page

void TFFieldInfor::F_DataTypeChange(const QString &typed)
{
    // Runs for each change of the text, also for every letter typed, so a stored default must be
    // set after the type and not before.
    const QString type = typed.trimmed();
    F_DefaultValue->clear();
    F_DefaultValue->setEditText(QString());
    // All fields are unlocked first, or the locks of the previous type would stay on for a type
    // that uses them.
    for (QWidget *w : std::initializer_list<QWidget *>{F_Name, F_DataType, F_Size, F_Pricesion, F_DefaultValue, F_Values,
                                                       F_NotNull, F_AutoIncrement, F_Unsigned, F_ZeroFill, F_Binary})
        w->setEnabled(true);
    // An empty type leaves everything unlocked; FillFieldDialog passes through this state on
    // purpose.
    if (type.isEmpty())
        return;
    const TypeRule rule = typeRule(type);
    using namespace DesignColumn;
    // A locked field is emptied as well as disabled, because definition() reads disabled fields
    // too. Without that, a size typed for the earlier type would still reach the statement. Grid
    // columns with no field to lock here fall to the default branch.
    for (int c : rule.locked) {
        switch (c) {
        case Size: F_Size->clear(); F_Size->setEnabled(false); break;
        case Precision: F_Pricesion->clear(); F_Pricesion->setEnabled(false); break;
        case AutoIncrement: F_AutoIncrement->setChecked(false); F_AutoIncrement->setEnabled(false); break;
        case Unsigned: F_Unsigned->setChecked(false); F_Unsigned->setEnabled(false); break;
        case ZeroFill: F_ZeroFill->setChecked(false); F_ZeroFill->setEnabled(false); break;
        case Binary: F_Binary->setChecked(false); F_Binary->setEnabled(false); break;
        case DefaultValue: F_DefaultValue->setEditText(QString()); F_DefaultValue->setEnabled(false); break;
        case Values: F_Values->clear(); F_Values->setEnabled(false); break;
        default: break;
        }
    }
    if (rule.defaultFromValues)
        F_DefaultValue->addItems(lines(F_Values->toPlainText()));
}

bool TFFieldInfor::eventFilter(QObject *watched, QEvent *event)
{
    // Only looks on: the event still goes to the base class, so the editor handles the loss of
    // focus as usual.
    if (watched == F_Values && event->type() == QEvent::FocusOut)
        F_ValuesExit();
    return QDialog::eventFilter(watched, event);
}

void TFFieldInfor::F_ValuesExit()
{
    // Tidies the list when the user leaves it: the text is written back without blank lines and
    // the default list is refilled from the same values. With no values at all, text and default
    // stay untouched.
    const QStringList values = lines(F_Values->toPlainText());
    if (values.isEmpty())
        return;
    // Read before clear() below, which would lose it.
    const QString current = F_DefaultValue->currentText();
    F_Values->setPlainText(values.join(QLatin1Char('\n')));
    F_DefaultValue->clear();
    F_DefaultValue->addItems(values);
    F_DefaultValue->setEditText(current);
}

void TFFieldInfor::FillFieldDialog(int row)
{
    // A row outside the grid changes nothing; the dialog keeps the column it shows.
    if (row < 0 || row >= m_designer->rowCount())
        return;
    m_addMode = false;
    RowIndex = row;
    // Kept whole, because definition() starts from it and overwrites only what has a field.
    m_column = m_designer->columnAt(row);
    // The name the server knows. A rename needs it after F_Name has been edited.
    OldName = m_column.name;
    TableName = m_designer->tableRef().table;
    F_Name->setText(m_column.name);
    {
        // The rules lock what the type does not use, but a value the server holds is shown
        // and written back as it is.
        F_DataType->setCurrentText(QString());
        // currentTextChanged is silent when the text stays the same, so the type is emptied first.
        // Stepping from one INT column to another would otherwise skip the handler and keep the
        // old locks. The other fields are filled below because the handler clears the locked ones.
        F_DataType->setCurrentText(m_column.type);
    }
    F_Size->setText(m_column.size);
    F_Pricesion->setText(m_column.precision);
    F_Values->setPlainText(m_column.values.join(QLatin1Char('\n')));
    // Goes in after the type and the values, since the first clears the default and the second may
    // rebuild its list.
    F_DefaultValue->setEditText(m_column.defaultValue);
    F_NotNull->setChecked(m_column.notNull);
    F_AutoIncrement->setChecked(m_column.autoIncrement);
    F_Unsigned->setChecked(m_column.isUnsigned);
    F_Binary->setChecked(m_column.binary);
    F_ZeroFill->setChecked(m_column.zeroFill);
    // With three rows, row 0 has only Next, row 1 has both, and row 2 has only Prior.
    Prior_Btn->setEnabled(row > 0);
    Next_Btn->setEnabled(row < m_designer->rowCount() - 1);
}

void TFFieldInfor::prepareAdd()
{
    m_addMode = true;
    // Starts from an empty definition, so nothing of a column shown earlier gets into the new one.
    m_column = ColumnDef();
    TableName = m_designer->tableRef().table;
    Prior_Btn->hide();
    Next_Btn->hide();
    L_Position->show();
    F_Position->show();
    // Removes the AFTER entries of an earlier call; the two fixed positions stay.
    while (F_Position->count() > 2)
        F_Position->removeItem(2);
    for (const ColumnDef &c : m_designer->columns())
        F_Position->addItem(QStringLiteral("AFTER ") + c.name);
    F_Position->setCurrentIndex(0);
    F_Name->setText(QStringLiteral("NewField"));
    // The type comes before the size: its handler may clear and lock fields, and would wipe a size
    // set earlier.
    F_DataType->setCurrentText(QStringLiteral("CHAR"));
    F_Size->setText(QStringLiteral("10"));
    Modify_Btn->setText(message(113));
}

void TFFieldInfor::showIndexPage() { Fields_PageControl->setCurrentWidget(Index_TabSheet); }

bool TFFieldInfor::FormShow()
{
    // Tested before the index list is read, as that needs the server. On false the dialog has not
    // been made ready.
    if (!m_designer->session().alive()) {
        Dialogs::showMessage(this, message(13));
        return false;
    }
    if (!loadIndexList())
        return false;
    // Called directly because currentChanged does not fire for a page that is already current, and
    // the button's caption depends on the page and the mode.
    Fields_PageControlChange();
    if (Fields_PageControl->currentWidget() == Fields_TabSheet)
        F_Name->setFocus();
    return true;
}

ColumnDef TFFieldInfor::definition() const
{
    // Begins with the column as read, so whatever has no field in the dialog is carried over
    // unchanged. The type is trimmed; the name is taken exactly as typed.
    ColumnDef c = m_column;
    c.name = F_Name->text();
    c.type = F_DataType->currentText().trimmed();
    c.size = F_Size->text();
    c.precision = F_Pricesion->text();
    c.values = lines(F_Values->toPlainText());
    c.defaultValue = F_DefaultValue->currentText();
    c.notNull = F_NotNull->isChecked();
    c.autoIncrement = F_AutoIncrement->isChecked();
    c.isUnsigned = F_Unsigned->isChecked();
    c.zeroFill = F_ZeroFill->isChecked();
    c.binary = F_Binary->isChecked();
    return c;
}

bool TFFieldInfor::runColumnStatement(const QString &sql)
{
    // Stored before it runs, so the text is there after a failure too. A failed statement leaves
    // the dialog open with the user's entries; a successful one reloads the grid and closes it.
    SQL_memo->setPlainText(sql);
    if (!m_designer->mainWindow()->ExecSQLOn(m_designer->session(), sql))
        return false;
    m_designer->LoadTableFields();
    accept();
    return true;
}

void TFFieldInfor::Modify_BtnClick()
{
    TFmain *main = m_designer->mainWindow();
    if (Fields_PageControl->currentWidget() == Index_TabSheet) {
        const QString name = IndexName_PickEdit->currentText();
        // Compares the whole name with its case: "idx_a" does not find "IDX_A". A name typed into
        // the box but never added gives -1, so it is neither known nor existing.
        const int at = IndexName_PickEdit->findText(name, Qt::MatchFixedString | Qt::MatchCaseSensitive);
        IndexChange change;
        change.name = name;
        change.known = at >= 0;
        change.existing = at >= 0 && IndexName_PickEdit1->itemText(at) == QLatin1String("0");
        // A disabled box counts as off, whatever it shows; both boxes are disabled for the primary
        // key.
        change.unique = Unique_Check->isEnabled() && Unique_Check->isChecked();
        change.fulltext = FullText_Check->isEnabled() && FullText_Check->isChecked();
        // The order of the list is the order of the columns in the index. An item without stored
        // data gives an empty prefix length and an ascending column.
        for (int i = 0; i < DstList->count(); ++i)
            change.columns << IndexColumn{DstList->item(i)->text(), DstList->item(i)->data(kSubPartRole).toString(),
                                          DstList->item(i)->data(kDescendingRole).toBool()};
        // The extras have no field on the page, so they are taken from the index as read. A new
        // index has none to carry over.
        for (const IndexInfo &index : std::as_const(m_indexes))
            if (change.existing && index.name == name)
                change.extras = index.extras;
        const QuoteString qs = [this](const QString &v) { return m_designer->quoteString(v); };
        const QString sql = indexChangeSql(m_designer->tableRef(), change, main->IdentQuote, qs);
        // An empty text means there is no statement to run; the user is told and the page stays as
        // it is.
        if (sql.isEmpty()) {
            Dialogs::showMessage(this, message(70));
            return;
        }
        SQL_memo->setPlainText(sql);
        if (!main->ExecSQLOn(m_designer->session(), sql))
            return;
        Dialogs::showMessage(this, name + message(69));
        // Reloading selects the first index, so the one just changed is selected again afterwards.
        loadIndexList();
        selectIndex(name);
        return;
    }
    const QuoteString qs = [this](const QString &v) { return m_designer->quoteString(v); };
    const ColumnDef def = definition();
    if (m_addMode) {
        QStringList names;
        for (const ColumnDef &c : m_designer->columns())
            names << c.name;
        // The two fixed positions are passed as the box shows them, so the comparison holds
        // whatever wording they have. The names serve the AFTER form.
        const auto position = readPosition(F_Position->currentText(), F_Position->itemText(0), F_Position->itemText(1), names);
        if (!position) {
            // A position that cannot be read stops here, before any SQL is built, with the focus
            // on the field to correct.
            Dialogs::showMessage(this, message(137).arg(F_Position->currentText()));
            F_Position->setFocus();
            return;
        }
        runColumnStatement(addColumnSql(m_designer->tableRef(), def, *position, main->IdentQuote, qs, m_designer->quoting()));
        return;
    }
    // OldName finds the column and the definition carries the new name, so one statement can
    // rename and change it.
    runColumnStatement(changeColumnSql(m_designer->tableRef(), OldName, def, main->IdentQuote, qs, m_designer->quoting()));
}

void TFFieldInfor::Prior_BtnClick()
{
    // Moving to another row fills the fields again from the designer; entries not yet applied are
    // dropped.
    if (RowIndex > 0)
        FillFieldDialog(RowIndex - 1);
}

void TFFieldInfor::Next_BtnClick()
{
    if (RowIndex + 1 < m_designer->rowCount())
        FillFieldDialog(RowIndex + 1);
}

void TFFieldInfor::Fields_PageControlChange()
{
    // The caption names what the button will do: 81 for an index, 113 for a new column, 80 for a
    // changed one.
    if (Fields_PageControl->currentWidget() == Index_TabSheet)
        Modify_Btn->setText(message(81));
    else
        Modify_Btn->setText(message(m_addMode ? 113 : 80));
}

// ------------------------------------------------------------------------------------------
// The Index page

bool TFFieldInfor::loadIndexList()
{
    TFmain *main = m_designer->mainWindow();
    // On failure the function returns before touching anything, so the earlier list and m_indexes
    // stay in step.
    const auto rows = main->OpenSQLOn(m_designer->session(), showKeysSql(m_designer->tableRef(), main->IdentQuote));
    if (!rows)
        return false;
    m_indexes = readIndexes(*rows);
    {
        // Filling the box would otherwise call IndexName_PickEditChange while the hidden flags are
        // still missing or out of step.
        const QSignalBlocker block(IndexName_PickEdit);
        IndexName_PickEdit->clear();
        IndexName_PickEdit1->clear();
        DstList->clear();
        SrcList->clear();
        for (const IndexInfo &i : std::as_const(m_indexes)) {
            IndexName_PickEdit->addItem(i.name);
            IndexName_PickEdit1->addItem(QStringLiteral("0"));
        }
        IndexName_PickEdit->setCurrentIndex(-1);
        IndexName_PickEdit->setEditText(QString());
    }
    if (!m_indexes.isEmpty())
        IndexName_PickEdit->setCurrentIndex(0);
    // Needed for a table without indexes, where no selection changes and no signal comes. A second
    // run after the signal does no harm, since the handler rebuilds everything from scratch.
    IndexName_PickEditChange();
    return true;
}

void TFFieldInfor::IndexName_PickEditChange()
{
    // The text may be a listed name or one being typed. In the second case `at` is -1, and the
    // hidden box is left without a selection too.
    const QString name = IndexName_PickEdit->currentText();
    const int at = IndexName_PickEdit->findText(name, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    IndexName_PickEdit1->setCurrentIndex(at);
    bool hasPrimary = false;
    // Counts a PRIMARY that was added here but not yet created, so the button cannot add a second
    // one.
    for (int i = 0; i < IndexName_PickEdit->count(); ++i)
        hasPrimary = hasPrimary || isPrimaryName(IndexName_PickEdit->itemText(i));
    AddPk_Btn->setEnabled(!hasPrimary);
    const bool primary = isPrimaryName(name);
    Unique_Check->setEnabled(!primary);
    FullText_Check->setEnabled(!primary);
    Unique_Check->setChecked(false);
    FullText_Check->setChecked(false);

    // Both lists are built anew on each change of the name, so columns moved but not applied are
    // lost when another index is chosen.
    SrcList->clear();
    DstList->clear();
    for (const ColumnDef &c : m_designer->columns())
        SrcList->addItem(c.name);
    for (const IndexInfo &index : std::as_const(m_indexes)) {
        // Only an index the server holds has columns to load. For a new or a typed name, all
        // columns stay available and none is used.
        if (index.name != name || at < 0 || IndexName_PickEdit1->itemText(at) != QLatin1String("0"))
            continue;
        Unique_Check->setChecked(index.unique);
        FullText_Check->setChecked(index.fulltext);
        // Follows the index's own column order. With the table columns id, name, city and an index
        // on (city, id), DstList gets city, id and SrcList keeps name.
        for (const IndexColumn &col : index.columns) {
            for (int i = 0; i < SrcList->count(); ++i) {
                if (SrcList->item(i)->text().compare(col.name, Qt::CaseInsensitive) != 0)
                    continue;
                // takeItem gives up ownership and addItem hands it to the other list, so a column
                // is in just one of them. The search stops here because the rows have shifted.
                QListWidgetItem *item = SrcList->takeItem(i);
                item->setData(kSubPartRole, col.subPart);
                item->setData(kDescendingRole, col.descending);
                DstList->addItem(item);
                break;
            }
        }
    }
    setMoveButtons();
}

void TFFieldInfor::setMoveButtons()
{
    IncludeBtn->setEnabled(SrcList->count() > 0);
    IncAllBtn->setEnabled(SrcList->count() > 0);
    ExcludeBtn->setEnabled(DstList->count() > 0);
    ExAllBtn->setEnabled(DstList->count() > 0);
}

void TFFieldInfor::moveSelected(QListWidget *from, QListWidget *to)
{
    QList<int> selected;
    for (int i = 0; i < from->count(); ++i)
        if (from->item(i)->isSelected())
            selected << i;
    // Taking a row moves the later ones up: with rows 1 and 3 selected, removing 1 first would
    // turn row 3 into row 2. The order therefore comes from moveOrder, not from the list as
    // collected.
    for (int row : moveOrder(selected)) {
        QListWidgetItem *item = from->takeItem(row);
        item->setSelected(false);
        to->addItem(item);
    }
    from->setFocus();
    from->clearSelection();
    // A negative result means there is no row to select, so the list is left without a selection.
    if (const int next = selectionAfterMove(selected, from->count()); next >= 0) {
        from->setCurrentRow(next);
        from->item(next)->setSelected(true);
    }
    setMoveButtons();
}

void TFFieldInfor::moveAll(QListWidget *from, QListWidget *to)
{
    // Taking from the front each time keeps the order, and the moved columns follow those already
    // in the target.
    while (from->count() > 0) {
        QListWidgetItem *item = from->takeItem(0);
        item->setSelected(false);
        to->addItem(item);
    }
    from->setFocus();
    setMoveButtons();
}

void TFFieldInfor::IncludeBtnClick() { moveSelected(SrcList, DstList); }
void TFFieldInfor::ExcludeBtnClick() { moveSelected(DstList, SrcList); }
void TFFieldInfor::IncAllBtnClick() { moveAll(SrcList, DstList); }
void TFFieldInfor::ExAllBtnClick() { moveAll(DstList, SrcList); }

void TFFieldInfor::addIndexName(const QString &name)
{
    {
        // The first item added to an empty box becomes current and would call the handler before
        // its flag exists; the blocker holds that back until both boxes are filled.
        const QSignalBlocker block(IndexName_PickEdit);
        IndexName_PickEdit->addItem(name);
        IndexName_PickEdit1->addItem(QStringLiteral("1"));
    }
    selectIndex(name);
}

void TFFieldInfor::selectIndex(const QString &name)
{
    const int at = IndexName_PickEdit->findText(name, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    {
        const QSignalBlocker block(IndexName_PickEdit);
        IndexName_PickEdit->setCurrentIndex(at);
    }
    // Called by hand because the signal is blocked, and because it would not come at all if the
    // index were already selected.
    IndexName_PickEditChange();
}

void TFFieldInfor::AddIndex_BtnClick()
{
    const auto answer = Dialogs::inputText(this, message(74), message(75), message(76));
    if (!answer)
        return;
    // Includes names added here but not yet created, so the same name cannot be added twice.
    QStringList names;
    for (int i = 0; i < IndexName_PickEdit->count(); ++i)
        names << IndexName_PickEdit->itemText(i);
    switch (checkNewIndexName(*answer, names)) {
    case NewIndexName::Primary: Dialogs::showMessage(this, message(71)); return;
    case NewIndexName::Exists:
        Dialogs::showMessage(this, message(72) + m_designer->mainWindow()->quoteName(*answer) + message(73));
        return;
    // An empty name is treated like a cancelled prompt, without a message.
    case NewIndexName::Empty: return;
    case NewIndexName::Accepted: break;
    }
    // Only adds the name to the list. The index is created when the user has chosen its columns
    // and presses the modify button.
    addIndexName(*answer);
}

// Skips the name check, which turns down a typed primary name; the button is enabled only while no
// primary key is listed.
void TFFieldInfor::AddPk_BtnClick() { addIndexName(QStringLiteral("PRIMARY")); }

void TFFieldInfor::Delete_BtnClick()
{
    const QString name = IndexName_PickEdit->currentText();
    if (name.isEmpty())
        return;
    // The primary key has a question of its own, message 77; for other indexes the quoted name
    // stands between 78 and 79.
    const QString question = isPrimaryName(name) ? message(77) : message(78) + QLatin1Char('\'') + name + QLatin1Char('\'') + message(79);
    if (Dialogs::ask(this, question, Dialogs::Buttons::YesNo) != Dialogs::Answer::Yes)
        return;
    TFmain *main = m_designer->mainWindow();
    const QString sql = dropIndexSql(m_designer->tableRef(), name, main->IdentQuote);
    SQL_memo->setPlainText(sql);
    // After a successful drop the list is read again and its first index shown; after a failure
    // the page stays as it was.
    if (main->ExecSQLOn(m_designer->session(), sql))
        loadIndexList();
}

} // namespace halvora
