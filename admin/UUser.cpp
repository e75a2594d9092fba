/*
 * Shows the accounts of a MySQL session, edits one row at a time and grants or revokes rights on
 * databases, tables and columns. On the first page a change in an edit or box goes through
 * editChanged() into m_buffer, saveRow() turns the buffer into statements, and reloadUsers() reads
 * the list again. The grid model and the edits both draw on shownRow(), which m_state and
 * m_current steer. On the second page the highlighted tree node sets a panel's target,
 * readPanelRow() fetches its row, and Grant() and Revoke() work from that row. OpenUsers() must
 * have succeeded before a row can be edited.
 */
#include "admin/UUser.h"

#include "app/WindowTexts.h"
#include "app/Umain.h"
#include "browser/BrowserTree.h"
#include "platform/Dialogs.h"
#include "platform/Icons.h"
#include "platform/mysql/Session.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace halvora {

using admin::Level;

namespace {

// Serves both as the section the texts are looked up in and as the object name of the window.
const QString kUserSection = QStringLiteral("FUser");

// Images of the privilege tree.
constexpr int kAccountImage = 88;
constexpr int kDatabaseImage = 81;
constexpr int kColumnImage = 70;

// Privilege columns follow these, so grid column 5 shows privilege 2 of the global list.
constexpr int kFixedColumns = 3;  // Host, User, Password

// Catalogue messages of this window beyond the ones its questions share with others.
constexpr int kNoUserNameMessage = 181;      // an account without a name is refused
constexpr int kNoPasswordMessage = 182;      // %1: the account; asked before saving it without a password
constexpr int kNothingToGrantMessage = 183;  // Grant with no privilege checked

QString text(const char *key, const char *english)
{
    return windowText(kUserSection, QString::fromLatin1(key), QString::fromLatin1(english));
}

// A node's image index (kept as the browser's trees keep theirs) and its picture.
void setImage(QTreeWidgetItem *node, int image)
{
    node->setData(0, BrowserRole::Image, image);
    node->setData(0, BrowserRole::SelectedImage, image);
    node->setIcon(0, imageIcon(image, ImageList::Tree));
}

// An empty list counts as not all set. It contains no false either, so without the first test a
// row without flags would tick All Privileges.
bool allSet(const admin::PrivilegeFlags &flags)
{
    return !flags.isEmpty() && !flags.contains(false);
}

} // namespace

// ------------------------------------------------------------------------------------------
// The grid's model: the rows as read, with the edit buffer in place of the row being edited
// and after the last row while a new one is added.

class UserListModel : public QAbstractTableModel {
public:
    explicit UserListModel(TFUser *owner) : QAbstractTableModel(owner), m_owner(owner) {}

    int rowCount(const QModelIndex &parent = {}) const override
    {
        if (parent.isValid())
            return 0;
        // The row being added is not in users() yet: with 4 accounts the stored rows are 0 to 3
        // and the edit buffer appears as row 4.
        return int(m_owner->users().size()) + (m_owner->state() == TFUser::RowState::Insert ? 1 : 0);
    }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : kFixedColumns + int(admin::privileges(Level::Global).size());
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid())
            return {};
        const admin::UserRow &row = rowAt(index.row());
        const int c = index.column();
        if (c >= kFixedColumns) {
            // Privilege cells answer for the check state alone and have no text. value() gives
            // false past the end of the flags, so a row with fewer flags than there are columns
            // shows unchecked boxes.
            if (role == Qt::CheckStateRole)
                return row.privileges.value(c - kFixedColumns) ? Qt::Checked : Qt::Unchecked;
            return {};
        }
        if (role != Qt::DisplayRole)
            return {};
        switch (c) {
        case 0: return row.host;
        case 1: return row.user;
        default: break;
        }
        // A typed password is never shown; a stored one is the server's hash.
        return isTyped(index.row()) ? QString(row.password.size(), QLatin1Char('*')) : row.password;
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return QAbstractTableModel::headerData(section, orientation, role);
        if (section < kFixedColumns)
            return captions.value(section);
        return admin::privileges(Level::Global).value(section - kFixedColumns).name;
    }
    // Call this after the rows or the state changed in number. A reset drops the view's current
    // index, so the caller has to highlight a row again.
    void refresh()
    {
        beginResetModel();
        endResetModel();
    }
    void rowChanged(int row) { Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1)); }

    QStringList captions{QStringLiteral("Host"), QStringLiteral("User"), QStringLiteral("Password")};

private:
    // Tells whether a grid row is drawn from the edit buffer: the row after the last stored one in
    // Insert, the current row in Edit, none in Browse.
    bool editedRow(int row) const
    {
        return (m_owner->state() == TFUser::RowState::Insert && row == int(m_owner->users().size())) ||
               (m_owner->state() == TFUser::RowState::Edit && row == m_owner->currentRow());
    }
    // In Edit the buffer starts as a copy of the stored row, so a password that differs from the
    // stored one must have been typed. Changing just the host therefore leaves the hash visible,
    // while typing a new password turns the cell into asterisks.
    bool isTyped(int row) const
    {
        if (!editedRow(row))
            return false;
        if (m_owner->state() == TFUser::RowState::Insert)
            return true;
        return m_owner->shownRow().password != m_owner->users()[size_t(row)].password;
    }
    // The reference points into the window's own buffer or list and is good only until these are
    // replaced. A row that is not being edited must be below users().size(), as nothing is checked
    // here.
    const admin::UserRow &rowAt(int row) const
    {
        if (editedRow(row))
            return m_owner->shownRow();
        return m_owner->users()[size_t(row)];
    }
    TFUser *m_owner;
};

// ------------------------------------------------------------------------------------------

TFUser::TFUser(QWidget *parent) : QDialog(parent)
{
    setObjectName(kUserSection);
    setWindowTitle(QStringLiteral("User Manager"));
    if (Fmain)
        setFont(Fmain->font());
    resize(860, 600);
    // The levels have to be set before buildGrantPage(): buildGrantPanel() picks the privileges
    // for its boxes by p.level and copies the level into its button handlers.
    m_db.level = Level::Database;
    m_table.level = Level::Table;
    m_column.level = Level::Column;

    auto *outer = new QVBoxLayout(this);
    Object_PageControl = new QTabWidget(this);
    Object_PageControl->setObjectName(QStringLiteral("Object_PageControl"));
    outer->addWidget(Object_PageControl);
    buildUserPage();
    buildGrantPage();
    // The tree is filled when its page comes to the front, so opening the window costs no query
    // for it. LoadPrivilegeTree() decides itself whether the tree on show still fits the account.
    connect(Object_PageControl, &QTabWidget::currentChanged, this, [this] {
        if (Object_PageControl->currentWidget() == Grant_TabSheet)
            LoadPrivilegeTree();
    });
    // Both pages must exist by now, since the tab widget, the tree and the grid's model are all
    // used in there.
    translate();
    updateStates();
    User_DBGrid->setFocus(Qt::OtherFocusReason);  // the keys start in the list of accounts
}

TFUser::~TFUser()
{
    // The grid outlives this object's members while QDialog's destructor hides it, and a hidden
    // header still asks the model for rows: take the model away first.
    User_DBGrid->setModel(nullptr);
    // The viewport is deleted later, by the base class destructors, and must not pass its events
    // to an object whose members are already gone.
    AllObject_Tree->viewport()->removeEventFilter(this);
}

void TFUser::buildUserPage()
{
    User_TabSheet = new QWidget;
    User_TabSheet->setObjectName(QStringLiteral("User_TabSheet"));
    Object_PageControl->addTab(User_TabSheet, QStringLiteral("User"));
    auto *layout = new QVBoxLayout(User_TabSheet);

    m_model = new UserListModel(this);
    User_DBGrid = new QTableView(User_TabSheet);
    User_DBGrid->setObjectName(QStringLiteral("User_DBGrid"));
    User_DBGrid->setModel(m_model);
    User_DBGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    User_DBGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    User_DBGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    User_DBGrid->setTabKeyNavigation(false);  // the rows are read, not edited here: Tab leaves the list
    User_DBGrid->verticalHeader()->setDefaultSectionSize(User_DBGrid->fontMetrics().height() + 6);
    layout->addWidget(User_DBGrid, 1);
    // setModel() gives the view a new selection model, so this connection has to come after it.
    // Setting another model later would leave the handler tied to the old selection.
    connect(User_DBGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &now) { currentRowChanged(now.row()); });

    auto *properties = new QWidget(User_TabSheet);
    properties->setObjectName(QStringLiteral("Property_Panel"));
    auto *grid = new QGridLayout(properties);
    auto *caption = new QLabel(QStringLiteral("   User Properties"), properties);
    caption->setObjectName(QStringLiteral("Property_Label"));
    caption->setFrameShape(QFrame::Panel);
    caption->setFrameShadow(QFrame::Raised);
    grid->addWidget(caption, 0, 0, 1, 8);

    // Builds one captioned line of the property grid. The label's object name comes from the
    // edit's name, so "Host_Edit" gets a label called "Host_Label".
    const auto edit = [properties, grid](const char *name, const char *label, int row, bool masked) {
        auto *l = new QLabel(QString::fromLatin1(label), properties);
        l->setObjectName(QString::fromLatin1(name).replace(QLatin1String("_Edit"), QLatin1String("_Label")));
        auto *e = new QLineEdit(properties);
        e->setObjectName(QString::fromLatin1(name));
        if (masked)
            e->setEchoMode(QLineEdit::Password);
        l->setBuddy(e);
        grid->addWidget(l, row, 0);
        grid->addWidget(e, row, 1);
        return e;
    };
    Host_Edit = edit("Host_Edit", "Host", 1, false);
    User_Edit = edit("User_Edit", "User", 2, false);
    Password_Edit = edit("Password_Edit", "Password", 3, true);

    AddUser_Panel = new QWidget(properties);
    AddUser_Panel->setObjectName(QStringLiteral("AddUser_Panel"));
    auto *confirm = new QHBoxLayout(AddUser_Panel);
    confirm->setContentsMargins(0, 0, 0, 0);
    auto *confirmLabel = new QLabel(QStringLiteral("Confirm \nPassword"), AddUser_Panel);
    confirmLabel->setObjectName(QStringLiteral("ConfirmPW_Label"));
    ConfirmPW_Edit = new QLineEdit(AddUser_Panel);
    ConfirmPW_Edit->setObjectName(QStringLiteral("ConfirmPW_Edit"));
    ConfirmPW_Edit->setEchoMode(QLineEdit::Password);
    confirmLabel->setBuddy(ConfirmPW_Edit);
    confirm->addWidget(confirmLabel);
    confirm->addWidget(ConfirmPW_Edit, 1);
    grid->addWidget(AddUser_Panel, 4, 0, 1, 2);

    Password_Check = new QCheckBox(QStringLiteral("Use Password() Function"), properties);
    Password_Check->setObjectName(QStringLiteral("Password_Check"));
    Password_Check->setChecked(true);
    grid->addWidget(Password_Check, 5, 0, 1, 2);

    const QList<admin::Privilege> &privs = admin::privileges(Level::Global);
    for (int i = 0; i < privs.size(); ++i) {
        auto *box = new QCheckBox(privs.at(i).name, properties);
        box->setObjectName(QStringLiteral("dxDBCheckEdit%1").arg(i + 1));
        // Four boxes to a row, starting at row 1, column 2, to the right of the edits: box 5 lands
        // in row 2, column 3.
        grid->addWidget(box, 1 + i / 4, 2 + i % 4);
        dxDBCheckEdit << box;
        // clicked() is not emitted by setChecked(), so filling the boxes from a row does not start
        // an edit; toggled() would fire there too.
        connect(box, &QCheckBox::clicked, this, [this] { editChanged(); });
    }
    AllPrivileges_CheckEdit = new QCheckBox(QStringLiteral("All Privileges"), properties);
    AllPrivileges_CheckEdit->setObjectName(QStringLiteral("AllPrivileges_CheckEdit"));
    grid->addWidget(AllPrivileges_CheckEdit, 5, 2, 1, 2);
    connect(AllPrivileges_CheckEdit, &QCheckBox::clicked, this, &TFUser::AllPrivileges_CheckEditChange);
    // textEdited() reports typing but not setText(), so showing a row is not taken for a change.
    // The confirmation edit is left out because its text is not part of the row: saveRow() reads
    // it directly.
    for (QLineEdit *e : {Host_Edit, User_Edit, Password_Edit})
        connect(e, &QLineEdit::textEdited, this, [this] { editChanged(); });
    layout->addWidget(properties);

    auto *buttons = new QHBoxLayout;
    const auto button = [this, buttons](const char *name, const char *caption) {
        return rowButton(this, buttons, name, caption);
    };
    AddUser_Btn = button("AddUser_Btn", "Add User");
    DropUser_Btn = button("DropUser_Btn", "Drop User");
    buttons->addStretch(1);
    Ok_Btn = button("Ok_Btn", "Ok");
    Cancel_Btn = button("Cancel_Btn", "Cancel");
    Close_Btn = button("Close_Btn", "&Close");
    layout->addLayout(buttons);

    connect(AddUser_Btn, &QPushButton::clicked, this, &TFUser::AddUser_BtnClick);
    connect(DropUser_Btn, &QPushButton::clicked, this, &TFUser::DropUser_BtnClick);
    connect(Ok_Btn, &QPushButton::clicked, this, &TFUser::Ok_BtnClick);
    connect(Cancel_Btn, &QPushButton::clicked, this, &TFUser::Cancel_BtnClick);
    connect(Close_Btn, &QPushButton::clicked, this, &QDialog::close);
}

// Builds the two pages of one level's panel: first the page offering to add privileges, then the
// one with the boxes. The order is fixed, as showPanelRow(), AddPrivileges() and Revoke() select
// them by index 0 and 1. p.level must be set, and Privilege_Panels must exist to take the panel.
void TFUser::buildGrantPanel(GrantPanel &p, const char *prefix, const char *what)
{
    const QString pre = QString::fromLatin1(prefix);
    p.panel = new QWidget;
    p.panel->setObjectName(pre + QStringLiteral("_Panel"));
    auto *layout = new QVBoxLayout(p.panel);
    layout->setContentsMargins(0, 0, 0, 0);
    p.pages = new QStackedWidget(p.panel);
    p.pages->setObjectName(pre + QStringLiteral("_PageControl"));
    layout->addWidget(p.pages);

    auto *insertPage = new QWidget;
    insertPage->setObjectName(pre + QStringLiteral("Insert_TabSheet"));
    auto *il = new QVBoxLayout(insertPage);
    // One arg() call is enough for both places, because it replaces every occurrence of %1.
    p.insertText = new QLabel(QStringLiteral("No %1 Privileges\nClick [Add %1 Privileges] ").arg(QString::fromLatin1(what)),
                              insertPage);
    p.insertText->setObjectName(pre + QStringLiteral("Insert_Label"));
    p.insertText->setAlignment(Qt::AlignCenter);
    p.addButton = new QPushButton(QStringLiteral("Add %1 Privileges").arg(QString::fromLatin1(what)), insertPage);
    p.addButton->setObjectName(pre + QStringLiteral("AddPrivileges_Btn"));
    // Push buttons in a dialog are auto-default, so without this the Enter key could press the
    // button.
    p.addButton->setAutoDefault(false);
    il->addStretch(1);
    il->addWidget(p.insertText);
    il->addWidget(p.addButton, 0, Qt::AlignHCenter);
    il->addStretch(2);
    p.pages->addWidget(insertPage);

    auto *editPage = new QWidget;
    editPage->setObjectName(pre + QStringLiteral("Edit_TabSheet"));
    auto *el = new QGridLayout(editPage);
    auto *caption = new QLabel(QStringLiteral("Privileges"), editPage);
    caption->setObjectName(pre + QStringLiteral("Privileges_Label"));
    el->addWidget(caption, 0, 0, 1, 2);
    const QList<admin::Privilege> &privs = admin::privileges(p.level);
    for (int i = 0; i < privs.size(); ++i) {
        auto *box = new QCheckBox(privs.at(i).name, editPage);
        box->setObjectName(QString::fromLatin1(p.level == Level::Column ? "Column" : p.level == Level::Table ? "Table" : "DB") +
                           privs.at(i).name + QStringLiteral("_Check"));
        el->addWidget(box, 1 + i / 2, i % 2);
        p.boxes << box;
    }
    // The first grid row below the boxes, which stand two to a row from row 1. With 5 privileges
    // the last box is in row 3 and this gives 4; with 4 privileges they are 2 and 3.
    const int after = 2 + int(privs.size() - 1) / 2;
    p.allBox = new QCheckBox(QStringLiteral("All Privileges"), editPage);
    p.allBox->setObjectName(QStringLiteral("All%1Grant_Check").arg(pre));
    el->addWidget(p.allBox, after, 0, 1, 2);
    auto *buttons = new QHBoxLayout;
    p.grantButton = new QPushButton(QStringLiteral("Grant"), editPage);
    p.grantButton->setObjectName(pre + QStringLiteral("Grant_Btn"));
    p.revokeButton = new QPushButton(QStringLiteral("Revoke"), editPage);
    p.revokeButton->setObjectName(pre + QStringLiteral("Revoke_Btn"));
    for (QPushButton *b : {p.grantButton, p.revokeButton}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    el->addLayout(buttons, after + 1, 0, 1, 2);
    el->setRowStretch(after + 2, 1);
    p.pages->addWidget(editPage);
    Privilege_Panels->addWidget(p.panel);

    // The handlers keep a copy of the level and look the panel up through panel() when they run,
    // so they hold no reference to the parameter p.
    const Level level = p.level;
    connect(p.addButton, &QPushButton::clicked, this, [this, level] { AddPrivileges(level); });
    connect(p.grantButton, &QPushButton::clicked, this, [this, level] { Grant(level); });
    connect(p.revokeButton, &QPushButton::clicked, this, [this, level] { Revoke(level); });
    // Only the boxes change here; nothing reaches the server until Grant is clicked.
    connect(p.allBox, &QCheckBox::clicked, this, [this, level](bool on) {
        for (QCheckBox *box : std::as_const(panel(level).boxes))
            box->setChecked(on);
    });
}

void TFUser::buildGrantPage()
{
    Grant_TabSheet = new QWidget;
    Grant_TabSheet->setObjectName(QStringLiteral("Grant_TabSheet"));
    Object_PageControl->addTab(Grant_TabSheet, QStringLiteral("DB / Column Grant"));
    auto *layout = new QVBoxLayout(Grant_TabSheet);
    auto *split = new QSplitter(Grant_TabSheet);
    layout->addWidget(split, 1);

    AllObject_Tree = new QTreeWidget(split);
    AllObject_Tree->setObjectName(QStringLiteral("AllObject_Tree"));
    AllObject_Tree->setColumnCount(1);
    AllObject_Tree->setHeaderLabels({QStringLiteral("Tables")});
    // The panel follows the highlighted node, whether the keys or the mouse moved it there; a
    // click on the node already highlighted reads its privileges again.
    connect(AllObject_Tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *now) {
        if (now)
            AllObject_TreeClick();
    });
    connect(AllObject_Tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) {
        if (item == m_nodeBeforePress)
            AllObject_TreeClick();
    });
    // Mouse presses in an item view arrive at its viewport, not at the tree widget itself, so the
    // filter has to sit there.
    AllObject_Tree->viewport()->installEventFilter(this);

    auto *right = new QWidget(split);
    auto *rl = new QVBoxLayout(right);
    Select_Label = new QLabel(QStringLiteral("Select Database,Table or Column"), right);
    Select_Label->setObjectName(QStringLiteral("Select_Label"));
    Select_Label->setAlignment(Qt::AlignCenter);
    Grant_Panel = new QLabel(right);
    Grant_Panel->setObjectName(QStringLiteral("Grant_Panel"));
    Grant_Panel->setFrameShape(QFrame::Panel);
    Grant_Panel->setFrameShadow(QFrame::Raised);
    Privilege_Panels = new QStackedWidget(right);
    Privilege_Panels->setObjectName(QStringLiteral("Privilege_Panels"));
    rl->addWidget(Select_Label);
    rl->addWidget(Grant_Panel);
    rl->addWidget(Privilege_Panels, 1);
    // The panels go into Privilege_Panels, which therefore has to be created first.
    buildGrantPanel(m_db, "DB", "Database");
    buildGrantPanel(m_table, "Table", "Table");
    buildGrantPanel(m_column, "Column", "Column");
    Grant_Panel->hide();
    Privilege_Panels->hide();
    split->setStretchFactor(1, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    GrantClose_Btn = new QPushButton(QStringLiteral("&Close"), Grant_TabSheet);
    GrantClose_Btn->setObjectName(QStringLiteral("GrantClose_Btn"));
    GrantClose_Btn->setAutoDefault(false);
    buttons->addWidget(GrantClose_Btn);
    layout->addLayout(buttons);
    connect(GrantClose_Btn, &QPushButton::clicked, this, &QDialog::close);
}

bool TFUser::eventFilter(QObject *watched, QEvent *event)
{
    // The filter runs before the tree handles the press, so currentItem() is still the node
    // highlighted until then. A press on another node moves the highlight, and currentItemChanged
    // loads the panel; the itemClicked that follows finds a different remembered node and does not
    // load it twice. The pointer is only compared, not followed.
    if (event->type() == QEvent::MouseButtonPress && AllObject_Tree && watched == AllObject_Tree->viewport())
        m_nodeBeforePress = AllObject_Tree->currentItem();
    return QDialog::eventFilter(watched, event);
}

void TFUser::translate()
{
    translateWindowTexts(this, {Object_PageControl}, {AllObject_Tree});
    // The key for column 1 is "User_DBGrid.Columns[1].Caption". The caption now in place is passed
    // along, as text() does with its English wording.
    for (int c = 0; c < kFixedColumns; ++c)
        m_model->captions[c] = windowText(kUserSection, QStringLiteral("User_DBGrid.Columns[%1].Caption").arg(c),
                                                 m_model->captions[c]);
}

// Anything other than Table or Column gets the database panel, so there is always a panel to
// return.
TFUser::GrantPanel &TFUser::panel(Level level)
{
    switch (level) {
    case Level::Table: return m_table;
    case Level::Column: return m_column;
    default: break;
    }
    return m_db;
}

// ------------------------------------------------------------------------------------------
// The user list

bool TFUser::OpenUsers()
{
    // Reads the accounts and highlights the first one. On failure it reports the error itself and
    // only clears m_open: m_users and the grid keep their contents, and a caller that wants them
    // empty must see to it. While m_open is false, the Add, Drop, Ok and Cancel buttons call this
    // to try again instead of doing their own work.
    Session *session = Fmain ? Fmain->activeConnection() : nullptr;
    SqlError err;
    std::optional<ResultSet> rows;
    if (session)
        rows = session->open(admin::userListSql(), &err);
    else
        err.text = Fmain ? Fmain->message(13) : QString();
    if (!rows) {
        m_open = false;
        // Over the main window while this one is not shown yet (it may never be).
        Dialogs::showMessage(isVisible() || !parentWidget() ? this : parentWidget(), err.text + QStringLiteral("\n\n") + (Fmain ? Fmain->message(46) : QString()),
                             Dialogs::Kind::Error);
        return false;
    }
    // The edits take names as long as the server's grant tables do.
    if (const auto lengths = session->open(admin::accountColumnLengthsSql()))
        m_lengths = admin::readAccountLengths(*lengths);
    // If the query for the lengths failed, m_lengths keeps its earlier values. setMaxLength() cuts
    // longer text, so the limits are in place before currentRowChanged() fills the edits.
    Host_Edit->setMaxLength(m_lengths.host);
    User_Edit->setMaxLength(m_lengths.user);
    m_users = admin::readUsers(*rows);
    m_open = true;
    // The state has to change before the grid is refreshed, because the model counts an extra row
    // in Insert and draws the edited row from the buffer.
    m_state = RowState::Browse;
    refreshGrid();
    User_DBGrid->resizeColumnsToContents();
    if (!m_users.empty()) {
        // The highlight moves silently, so that the call of currentRowChanged() below is the only
        // one. That call is also needed for an empty list, where -1 blanks the edits.
        QSignalBlocker block(User_DBGrid->selectionModel());
        User_DBGrid->setCurrentIndex(m_model->index(0, 0));
    }
    currentRowChanged(m_users.empty() ? -1 : 0);
    return true;
}

// Resets the model with the selection's signals held back, so that losing the current row is not
// mistaken for the user leaving it. The caller then highlights a row and calls showRow() as
// needed.
void TFUser::refreshGrid()
{
    QSignalBlocker block(User_DBGrid->selectionModel());
    m_model->refresh();
}

// Loads the list again and finds a row to stand on. The old position and rows are copied first,
// since OpenUsers() replaces both. If loading fails, the list is emptied, so that no outdated
// account can be edited or dropped.
bool TFUser::reloadUsers(const std::optional<SavedAccount> &saved)
{
    const int previous = m_current;
    const std::vector<admin::UserRow> before = m_users;
    m_state = RowState::Browse;
    if (!OpenUsers()) {
        m_users.clear();
        m_current = -1;
        refreshGrid();
        showRow();
        return false;
    }
    int row = saved ? admin::savedAccountRow(before, m_users, saved->typed, saved->old) : -1;
    // Without a saved account, or when it is not found, the old position is kept as far as the
    // list reaches. Dropping row 4 of 5 accounts leaves rows 0 to 3, so row 3 is taken; an empty
    // list gives -1.
    if (row < 0)
        row = qMin(previous, int(m_users.size()) - 1);
    if (row >= 0)
        User_DBGrid->setCurrentIndex(m_model->index(row, 0));
    // setCurrentIndex() signals nothing if that row is current already, so the row is shown
    // explicitly. When the signal did come, this second call merely fills the edits again, as the
    // state is Browse.
    currentRowChanged(row);
    return true;
}

// Row numbers do not survive a reload, so an account is found again by its user and host. Returns
// -1 if it is gone.
int TFUser::rowOf(const admin::Account &account) const
{
    for (size_t i = 0; i < m_users.size(); ++i)
        if (m_users[i].account() == account)
            return int(i);
    return -1;
}

// The one place that decides which row the edits and the grid's edited line display: the buffer
// while editing, else the current stored row, else an empty row. The empty row is static so that
// the returned reference stays valid.
const admin::UserRow &TFUser::shownRow() const
{
    static const admin::UserRow empty;
    if (m_state != RowState::Browse)
        return m_buffer;
    if (m_current >= 0 && m_current < int(m_users.size()))
        return m_users[size_t(m_current)];
    return empty;
}

// The account under the name last read from the server. During an edit this is still the stored
// name, not the typed one, so the privilege page does not work with a rename that has not been
// sent. A row being added has no account yet.
std::optional<admin::Account> TFUser::savedAccount() const
{
    if (m_state == RowState::Insert || m_current < 0 || m_current >= int(m_users.size()))
        return std::nullopt;
    return m_users[size_t(m_current)].account();
}

void TFUser::currentRowChanged(int row)
{
    // Saving from the question reloads the list and moves the highlight, which calls back into
    // this method. Those calls are ignored; the outer call sets m_current once the question is
    // settled.
    if (m_askingRow)
        return;
    // The row the buffer belongs to. With 4 accounts a new one sits at row 4, and coming back to
    // exactly that row is not leaving it.
    const int edited = m_state == RowState::Insert ? int(m_users.size()) : m_current;
    if (m_state != RowState::Browse && row != edited) {
        // Leaving a changed row: save it or drop the changes first, as the user says.
        const std::optional<admin::Account> wanted =
            row >= 0 && row < int(m_users.size()) ? std::optional(m_users[size_t(row)].account()) : std::nullopt;
        m_askingRow = true;
        askSaveOrDiscard();
        m_askingRow = false;
        if (m_state != RowState::Browse) {  // not saved: stay on the edited row
            // The highlight goes back silently, or this method would run again for the edited row.
            QSignalBlocker block(User_DBGrid->selectionModel());
            User_DBGrid->setCurrentIndex(m_model->index(m_state == RowState::Insert ? int(m_users.size()) : m_current, 0));
            return;
        }
        // A save may have reloaded the list in another order, so the row the user wanted is looked
        // up by its account and not by its old number.
        row = wanted ? rowOf(*wanted) : -1;
        QSignalBlocker block(User_DBGrid->selectionModel());
        if (row >= 0)
            User_DBGrid->setCurrentIndex(m_model->index(row, 0));
    }
    // Only stored rows count as current; any other number, such as that of the line for a new
    // account, becomes -1.
    m_current = row >= 0 && row < int(m_users.size()) ? row : -1;
    showRow();
}

// Fills the edits and boxes from shownRow(). m_filling tells editChanged() that these changes do
// not come from the user; without it, a half-filled form could be copied into the buffer.
void TFUser::showRow()
{
    const admin::UserRow &row = shownRow();
    m_filling = true;
    Host_Edit->setText(row.host);
    User_Edit->setText(row.user);
    Password_Edit->setText(row.password);
    // The confirmation is not part of the row, so during an insert its text is left alone.
    // AddUser_BtnClick() clears it when a new row begins.
    if (m_state != RowState::Insert)
        ConfirmPW_Edit->clear();
    for (int i = 0; i < dxDBCheckEdit.size(); ++i)
        dxDBCheckEdit.at(i)->setChecked(row.privileges.value(i));
    AllPrivileges_CheckEdit->setChecked(allSet(row.privileges));
    m_filling = false;
    updateStates();
}

void TFUser::updateStates()
{
    const bool editing = m_state != RowState::Browse;
    Ok_Btn->setEnabled(editing);
    AddUser_Panel->setVisible(m_state == RowState::Insert);
    // Stays enabled during an edit, even with no current row: DropUser_BtnClick() then asks
    // whether to save or discard and drops nothing.
    DropUser_Btn->setEnabled(m_open && (editing || m_current >= 0));
}

// Copies the current row into the buffer on the first change. It does nothing when a row is
// already being edited or added, so it can be called for every change, and it leaves the state at
// Browse when there is no row.
void TFUser::beginEdit()
{
    if (m_state != RowState::Browse || m_current < 0)
        return;
    m_buffer = m_users[size_t(m_current)];
    m_state = RowState::Edit;
}

void TFUser::editChanged()
{
    if (m_filling)
        return;
    beginEdit();
    if (m_state == RowState::Browse) {  // no row to edit: the edits show nothing
        showRow();
        return;
    }
    m_buffer.host = Host_Edit->text();
    m_buffer.user = User_Edit->text();
    m_buffer.password = Password_Edit->text();
    // Writing by index does not lengthen the list, so the buffer's flags must already have an
    // entry for each box.
    for (int i = 0; i < dxDBCheckEdit.size(); ++i)
        m_buffer.privileges[i] = dxDBCheckEdit.at(i)->isChecked();
    m_filling = true;
    AllPrivileges_CheckEdit->setChecked(allSet(m_buffer.privileges));
    m_filling = false;
    m_model->rowChanged(m_state == RowState::Insert ? int(m_users.size()) : m_current);
    updateStates();
}

void TFUser::AllPrivileges_CheckEditChange(bool checked)
{
    if (!m_open || m_filling)
        return;
    // The boxes change under the flag and editChanged() runs once at the end, so the buffer takes
    // over the whole set in one step.
    m_filling = true;
    for (QCheckBox *box : std::as_const(dxDBCheckEdit))
        box->setChecked(checked);
    m_filling = false;
    editChanged();
}

void TFUser::AddUser_BtnClick()
{
    if (!m_open) {
        OpenUsers();
        return;
    }
    // An unfinished edit is settled first and no row is added by this click; the user clicks again
    // to add one.
    if (m_state != RowState::Browse) {
        askSaveOrDiscard();
        return;
    }
    // Buffer and state come before refreshGrid(), as the model shows the extra line only in Insert
    // and reads it from the buffer.
    m_buffer = admin::UserRow{};
    m_state = RowState::Insert;
    refreshGrid();
    {
        // With the signal blocked, m_current keeps the row that was highlighted before, and
        // discardRow() returns to it if the new account is given up.
        QSignalBlocker block(User_DBGrid->selectionModel());
        User_DBGrid->setCurrentIndex(m_model->index(int(m_users.size()), 0));
    }
    ConfirmPW_Edit->clear();
    showRow();
    Host_Edit->setFocus();
}

// Yes saves the edited row, any other answer discards it. saveRow() is told not to flush because
// the flush follows here for both answers. A save that fails returns early, so the caller has to
// look at m_state to learn whether the row was settled.
void TFUser::askSaveOrDiscard()
{
    if (m_state == RowState::Browse || !Fmain)
        return;
    const QString question = Fmain->message(47) + QLatin1Char('\'') + m_buffer.user + QLatin1Char('\'') + Fmain->message(48);
    if (Dialogs::ask(this, question) == Dialogs::Answer::Yes) {
        if (!saveRow(false))
            return;
    } else {
        discardRow();
    }
    Fmain->PrivilegesFlush_BtnClick();
}

void TFUser::Ok_BtnClick()
{
    if (!m_open) {
        OpenUsers();
        return;
    }
    saveRow(true);
}

// True means that no unsaved change is left, also when there was none. The checks and questions
// come first and nothing is sent until they have passed; a false from them leaves the row in edit
// with its text.
bool TFUser::saveRow(bool flush)
{
    if (m_state == RowState::Browse)
        return true;
    // Only a new account is compared with the confirmation, since that edit is visible only in
    // Insert.
    if (m_state == RowState::Insert && Password_Edit->text() != ConfirmPW_Edit->text()) {
        Dialogs::showMessage(this, Fmain->message(49), Dialogs::Kind::Warning);
        Password_Edit->setFocus();
        return false;
    }
    const bool inserting = m_state == RowState::Insert;
    // A copy, because reloadUsers() below replaces m_users while the old account is still needed.
    const admin::UserRow before = inserting ? admin::UserRow{} : m_users[size_t(m_current)];
    // An account without a name takes the logins of every name that has no account of its
    // own: refused for a new account and for a rename (an existing one may still be edited).
    if (m_buffer.user.isEmpty() && (inserting || !before.user.isEmpty())) {
        Dialogs::showMessage(this, Fmain->message(kNoUserNameMessage), Dialogs::Kind::Warning);
        User_Edit->setFocus();
        return false;
    }
    // Asked only if the empty password is new. An account that was stored without one can have its
    // host or privileges changed without the question, as before.password is empty too.
    if (m_buffer.password.isEmpty() && (inserting || before.password != m_buffer.password) &&
        Dialogs::askNoByDefault(this, Fmain->message(kNoPasswordMessage).arg(admin::accountLabel(m_buffer.account()))) !=
            Dialogs::Answer::Yes) {
        Password_Edit->setFocus();
        return false;
    }
    Session *session = Fmain ? Fmain->activeConnection() : nullptr;
    if (!session) {
        Dialogs::showMessage(this, Fmain ? Fmain->message(13) : QString(), Dialogs::Kind::Error);
        return false;
    }
    // Ticked, the text counts as a password as typed; unticked, as a hash that is ready to store.
    const admin::PasswordForm form = Password_Check->isChecked() ? admin::PasswordForm::Typed : admin::PasswordForm::Hash;
    const QStringList statements = inserting ? admin::createUserStatements(*session, m_buffer, form)
                                             : admin::changeUserStatements(*session, before, m_buffer, form);
    // Account statements commit the session's open transaction.
    if (!Fmain->confirmCommitOfPending(session))
        return false;
    // The server hashes a typed password from the bytes it receives: they go in the set the
    // program logs in with, also after a SET NAMES of the user's own.
    std::optional<Session::CharsetSpan> loginSet;
    // The optional opens no character set span when there is nothing to send. Once filled, it
    // lives until the method returns and so covers the whole loop of statements.
    if (!statements.isEmpty())
        loginSet.emplace(*session, session->params().charset);
    if (loginSet && !loginSet->ok()) {
        Dialogs::showMessage(this, loginSet->error().text, Dialogs::Kind::Error);
        return false;
    }
    int applied = 0;
    SqlError err;
    for (const QString &sql : statements) {
        if (!session->exec(sql, &err))
            break;
        ++applied;
    }
    // Sending stops at the first failure: if the second of 3 statements fails, applied is 1 and ok
    // is false although the server has changed. An empty list gives 0 of 0 and counts as ok.
    const bool ok = applied == int(statements.size());
    if (!ok) {
        // The server's message alone: the statement may carry the password.
        Dialogs::showMessage(this, err.text, Dialogs::Kind::Error);
        if (applied == 0)
            return false;  // nothing changed: the row stays as it is being edited
    }
    if (applied > 0 && flush)
        Fmain->PrivilegesFlush_BtnClick();
    // A failure of the first statement has returned above, so here the list was empty: the buffer
    // holds no difference to send and can be dropped.
    if (applied == 0) {  // nothing to send
        discardRow();
        return true;
    }
    // Read again, so the row shows what the server holds now (under the name it stored, or
    // the old one when the rename was not reached).
    const admin::UserRow edits = m_buffer;
    reloadUsers(SavedAccount{edits.account(), inserting ? edits.account() : before.account()});
    if (!ok && m_current >= 0) {
        // Part of the change is on the server, the rest is not: the row stays in edit with
        // everything the user typed, so that Ok sends what is still missing.
        const admin::UserRow &stored = m_users[size_t(m_current)];
        m_buffer = edits;
        // If the rename went through and a later statement failed, the buffer takes the stored
        // name, and the next Ok does not rename again. If the rename itself was not reached, the
        // stored name equals the old one and the typed name stays in the buffer to be tried again.
        if (inserting || stored.account() != before.account()) {  // the name as the server keeps it now
            m_buffer.user = stored.user;
            m_buffer.host = stored.host;
        }
        // Edit also after an insert, so the next Ok sends changes to the stored row instead of
        // creating the account a second time.
        m_state = RowState::Edit;
        m_model->rowChanged(m_current);
        showRow();
    }
    return ok;
}

void TFUser::discardRow()
{
    // Back to Browse before the grid is refreshed, so that the extra line of an insert disappears
    // and the stored values show again.
    m_state = RowState::Browse;
    m_buffer = admin::UserRow{};
    refreshGrid();
    if (m_current >= 0) {
        QSignalBlocker block(User_DBGrid->selectionModel());
        User_DBGrid->setCurrentIndex(m_model->index(m_current, 0));
    }
    showRow();
}

void TFUser::Cancel_BtnClick()
{
    if (!m_open) {
        OpenUsers();
        return;
    }
    if (m_state == RowState::Browse)
        return;
    if (Dialogs::ask(this, Fmain->message(50)) == Dialogs::Answer::Yes)
        discardRow();
}

void TFUser::DropUser_BtnClick()
{
    if (!m_open) {
        OpenUsers();
        return;
    }
    if (m_state != RowState::Browse) {
        askSaveOrDiscard();  // nothing is dropped
        return;
    }
    if (m_current < 0)
        return;
    // Copied, since the account is still needed after the question and the reload replaces the
    // list.
    const admin::UserRow row = m_users[size_t(m_current)];
    // The question names the whole account: one user name may have several hosts.
    if (Dialogs::ask(this, Fmain->message(51) + admin::accountLabel(row.account()) + Fmain->message(52)) !=
        Dialogs::Answer::Yes)
        return;
    Session *session = Fmain->activeConnection();
    if (!Fmain->confirmCommitOfPending(session))
        return;
    SqlError err;
    if (!session || !session->exec(admin::dropUserStatement(*session, row.account()), &err)) {
        Dialogs::showMessage(this, session ? err.text : Fmain->message(13), Dialogs::Kind::Error);
        return;
    }
    Fmain->PrivilegesFlush_BtnClick();
    reloadUsers(std::nullopt);
}

// ------------------------------------------------------------------------------------------
// The privilege tree and its panels

void TFUser::LoadPrivilegeTree()
{
    // The tree belongs to m_treeAccount and is kept, with its opened nodes, as long as that
    // account is the current one. Otherwise it is emptied and built anew, with the databases as
    // first level.
    const std::optional<admin::Account> account = savedAccount();
    if (account && m_treeAccount && *account == *m_treeAccount)
        return;
    {
        // clear() would otherwise report a change of the current item while the nodes are being
        // deleted.
        QSignalBlocker block(AllObject_Tree);
        AllObject_Tree->clear();
    }
    Grant_Panel->hide();
    Privilege_Panels->hide();
    Select_Label->show();
    m_treeAccount = account;
    if (!account || !Fmain || !Fmain->activeConnection())
        return;
    const auto rows = Fmain->OpenQuery(this, QStringLiteral(" show databases           "));
    if (!rows) {
        // Forgetting the account makes the next visit to the page try again instead of keeping an
        // empty tree.
        m_treeAccount.reset();
        return;
    }
    auto *root = new QTreeWidgetItem(AllObject_Tree, {account->user + QLatin1Char('@') + account->host});
    setImage(root, kAccountImage);
    const int column = rows->columnIndex(QStringLiteral("Database"));
    for (int r = 0; r < rows->rowCount(); ++r) {
        auto *node = new QTreeWidgetItem(root, {rows->text(r, column < 0 ? 0 : column)});
        setImage(node, kDatabaseImage);
    }
    root->setExpanded(true);
    {
        // Highlighting the root silently avoids a second run of AllObject_TreeClick(), which is
        // called directly below.
        QSignalBlocker block(AllObject_Tree);
        AllObject_Tree->setCurrentItem(root);
    }
    AllObject_TreeClick();
}

// The depth of the node picks the panel: the root shows only the hint, level 1 is a database,
// level 2 a table, and deeper nodes are columns. The names of the target are read from the node
// and its parents. Children are loaded when their node is visited, and read afresh on each visit.
void TFUser::AllObject_TreeClick()
{
    QTreeWidgetItem *node = AllObject_Tree->currentItem();
    if (!node || !Fmain || !Fmain->activeConnection() || !m_treeAccount)
        return;
    const int level = nodeLevel(node);
    if (level <= 0) {
        Grant_Panel->hide();
        Privilege_Panels->hide();
        Select_Label->show();
        return;
    }
    Select_Label->hide();
    GrantPanel *p = nullptr;
    if (level == 1) {
        p = &m_db;
        p->target = {Level::Database, node->text(0), {}, {}};
        // The old children go first, or each visit would list the tables once more. The node
        // itself is the current item, so deleting what is below it does not move the highlight.
        qDeleteAll(node->takeChildren());
        SqlError err;
        if (!Fmain->LoadTableNodes(node->text(0), node, &err))
            Dialogs::showMessage(this, err.text, Dialogs::Kind::Error);
        node->setExpanded(true);
    } else if (level == 2) {
        p = &m_table;
        p->target = {Level::Table, node->parent()->text(0), node->text(0), {}};
        qDeleteAll(node->takeChildren());
        const QString sql = QStringLiteral(" show fields from ") + admin::onClause(p->target);
        if (const auto fields = Fmain->OpenQuery(this, sql)) {
            const int field = fields->columnIndex(QStringLiteral("Field"));
            for (int r = 0; r < fields->rowCount(); ++r)
                setImage(new QTreeWidgetItem(node, {fields->text(r, field < 0 ? 0 : field)}), kColumnImage);
        }
        node->setExpanded(true);
    } else {
        p = &m_column;
        p->target = {Level::Column, node->parent()->parent()->text(0), node->parent()->text(0), node->text(0)};
    }
    readPanelRow(*p);
    showPanelRow(*p);
}

void TFUser::readPanelRow(GrantPanel &p)
{
    // Emptied before anything can fail, so that without a session or after a failed query the
    // panel does not go on showing the privileges of the node visited before.
    p.row = admin::PrivilegeRow{};
    p.row.held = admin::noPrivileges(p.level);
    Session *session = Fmain ? Fmain->activeConnection() : nullptr;
    if (!session || !m_treeAccount)
        return;
    const admin::GrantTarget &t = p.target;
    QString sql;
    switch (p.level) {
    case Level::Database: sql = admin::databaseRowSql(*session, *m_treeAccount, t.database); break;
    case Level::Table: sql = admin::tableRowSql(*session, *m_treeAccount, t.database, t.table); break;
    default: sql = admin::columnRowSql(*session, *m_treeAccount, t.database, t.table, t.column); break;
    }
    const auto rows = Fmain->OpenQuery(this, sql);
    if (!rows)
        return;
    switch (p.level) {
    case Level::Database: p.row = admin::readDatabaseRow(*rows, t.database); break;
    case Level::Table: p.row = admin::readTableRow(*rows); break;
    default: p.row = admin::readColumnRow(*rows); break;
    }
}

QString TFUser::panelCaption(const GrantPanel &p) const
{
    static const char *const keys[3][2] = {{"NoDatabase", "ModifyDatabase"}, {"NoTable", "ModifyTable"},
                                           {"NoColumn", "ModifyColumn"}};
    static const char *const english[3][2] = {
        {"No Privileges  of %1 Database", "Modify Privileges of %1 Database"},
        {"No Privileges  of %1 Table", "Modify Privileges of %1 Table"},
        {"No Privileges  of %1 Column", "Modify Privileges of %1 Column"}};
    const int i = p.level == Level::Database ? 0 : p.level == Level::Table ? 1 : 2;
    const int j = p.row.found ? 1 : 0;
    // The first index is the level, the second whether a row was found: a table with a row uses
    // "ModifyTable" and the English text "Modify Privileges of %1 Table".
    return text(keys[i][j], english[i][j]).arg(admin::objectLabel(p.target));
}

void TFUser::showPanelRow(GrantPanel &p)
{
    Privilege_Panels->setCurrentWidget(p.panel);
    Privilege_Panels->show();
    Grant_Panel->setText(panelCaption(p));
    Grant_Panel->show();
    p.insertMode = !p.row.found;
    // Page 1 has the boxes and page 0 the offer to add privileges. The boxes are set in either
    // case, so they are already clear when AddPrivileges() turns to page 1.
    p.pages->setCurrentIndex(p.row.found ? 1 : 0);
    for (int i = 0; i < p.boxes.size(); ++i)
        p.boxes.at(i)->setChecked(p.row.held.value(i));
    p.allBox->setChecked(allSet(p.row.held));
}

// Only turns the page; nothing is sent. p.row still says that no row was found, so a following
// Grant() compares the boxes with no privileges held.
void TFUser::AddPrivileges(Level level)
{
    GrantPanel &p = panel(level);
    p.pages->setCurrentIndex(1);
    p.insertMode = true;
    // The button pressed is gone with its page: the keys go on at the first privilege.
    if (!p.boxes.isEmpty())
        p.boxes.first()->setFocus(Qt::OtherFocusReason);
}

// The target as the statements name it: a database by the spelling of the row found, or
// escaped so that "_" and "%" name themselves.
static admin::GrantTarget statementTarget(const TFUser::GrantPanel &p)
{
    admin::GrantTarget t = p.target;
    // In a GRANT on a database "_" and "%" are wildcards: a bare shop_1 would also cover shopX1.
    // For a row that exists its own spelling is used, since the server keeps the pattern as it was
    // written and a REVOKE has to name the same one.
    if (p.level == Level::Database)
        t.database = p.row.found ? p.row.spelling : admin::escapeDatabaseForGrant(p.target.database);
    return t;
}

// Returns the statements that did not take effect, starting with the failed one; an empty list
// means success. If the second of 3 fails, *applied is 1 and the last two come back.
QStringList TFUser::runStatements(const QStringList &statements, int *applied)
{
    *applied = 0;
    for (const QString &sql : statements) {
        // A failure is shown in the error window with its statement and stops the sequence.
        if (!Fmain->ExecSQLText(this, sql))
            return statements.mid(*applied);
        ++*applied;
    }
    return {};
}

void TFUser::Grant(Level level)
{
    GrantPanel &p = panel(level);
    Session *session = Fmain ? Fmain->activeConnection() : nullptr;
    if (!session || !m_treeAccount)
        return;
    admin::PrivilegeFlags wanted;
    for (QCheckBox *box : std::as_const(p.boxes))
        wanted << box->isChecked();
    // The row as last read is the base of the comparison, so the statements cover what differs
    // between it and the boxes.
    const admin::PrivilegeFlags held = p.row.found ? p.row.held : admin::noPrivileges(level);
    const QStringList statements = admin::grantChanges(*session, statementTarget(p), *m_treeAccount, held, wanted);
    // The message is for an empty choice only. If the ticked boxes match what is held already,
    // there is nothing to send either, and the method ends quietly at the test of applied.
    if (statements.isEmpty() && !wanted.contains(true)) {
        Dialogs::showMessage(this, Fmain->message(kNothingToGrantMessage));
        return;
    }
    int applied = 0;
    runStatements(statements, &applied);
    if (applied == 0)
        return;  // nothing changed: boxes, page and mode stay
    // Runs after a partial success too. The row is then read again, so the boxes show what the
    // server holds rather than what was asked for.
    Fmain->PrivilegesFlush_BtnClick();
    readPanelRow(p);
    showPanelRow(p);
}

void TFUser::Revoke(Level level)
{
    GrantPanel &p = panel(level);
    Session *session = Fmain ? Fmain->activeConnection() : nullptr;
    if (!session || !m_treeAccount)
        return;
    int applied = 0;
    const QStringList statements = admin::revokeAll(*session, statementTarget(p), *m_treeAccount, p.row.held, p.row.found);
    const bool ok = runStatements(statements, &applied).isEmpty();
    if (applied > 0)
        Fmain->PrivilegesFlush_BtnClick();
    if (!ok) {
        // Some privileges are gone and others are left, so the panel is read again to show the
        // rest. If the first statement failed, the boxes stay as they are.
        if (applied > 0) {
            readPanelRow(p);
            showPanelRow(p);
        }
        return;
    }
    // Reached also when there was nothing to revoke, as an empty list counts as success. The row
    // is read again so that the caption and the next Grant() start from the present state, and the
    // panel returns to the page that offers to add privileges.
    readPanelRow(p);
    Grant_Panel->setText(panelCaption(p));
    p.insertMode = true;
    p.pages->setCurrentIndex(0);
    for (QCheckBox *box : std::as_const(p.boxes))
        box->setChecked(false);
    p.allBox->setChecked(false);
}

} // namespace halvora
