#pragma once
// The user manager: the server's accounts with their global privileges (page "User") and the
// privileges of one account on databases, tables and columns (page "DB / Column Grant").
// Changes go to the server as account statements (CREATE/ALTER/RENAME/DROP USER, GRANT,
// REVOKE), never as writes into the grant tables, then the privileges are flushed once.
//
// The user list is read once into rows; the row being edited or added lives in an edit buffer
// beside the values as read, so the statements name exactly what changed.

#include "admin/AccountStatements.h"
#include "admin/AdminCatalog.h"

#include <QDialog>
#include <QList>

#include <optional>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QTableView;
class QTreeWidget;
class QTreeWidgetItem;

namespace halvora {

class UserListModel;

class TFUser : public QDialog {
    Q_OBJECT
public:
    explicit TFUser(QWidget *parent = nullptr);
    ~TFUser() override;

    // Reads the user list of the active session; on failure shows the server's message and
    // message 46 and gives false.
    bool OpenUsers();

    enum class RowState { Browse, Edit, Insert };
    RowState state() const { return m_state; }
    // The row shown in the property edits: the edit buffer while editing or inserting.
    const admin::UserRow &shownRow() const;
    const std::vector<admin::UserRow> &users() const { return m_users; }
    // The position of the current row in users(); -1 for none.
    int currentRow() const { return m_current; }

    void AddUser_BtnClick();
    void Ok_BtnClick();
    void DropUser_BtnClick();
    void Cancel_BtnClick();
    void AllPrivileges_CheckEditChange(bool checked);
    void LoadPrivilegeTree();
    void AllObject_TreeClick();

    // One privilege panel of the grant page (database, table or column).
    struct GrantPanel {
        admin::Level level = admin::Level::Database;
        QWidget *panel = nullptr;
        QStackedWidget *pages = nullptr;  // 0: insert page, 1: edit page
        QLabel *insertText = nullptr;
        QPushButton *addButton = nullptr;
        QList<QCheckBox *> boxes;
        QCheckBox *allBox = nullptr;
        QPushButton *grantButton = nullptr, *revokeButton = nullptr;
        bool insertMode = true;
        admin::GrantTarget target;   // the object of the node clicked (database as named)
        admin::PrivilegeRow row;     // what the account holds on it
    };
    GrantPanel &panel(admin::Level level);

    void Grant(admin::Level level);
    void Revoke(admin::Level level);
    void AddPrivileges(admin::Level level);

    // Widgets by their names.
    QTabWidget *Object_PageControl = nullptr;
    QWidget *User_TabSheet = nullptr, *Grant_TabSheet = nullptr;
    QTableView *User_DBGrid = nullptr;
    QLineEdit *Host_Edit = nullptr, *User_Edit = nullptr, *Password_Edit = nullptr, *ConfirmPW_Edit = nullptr;
    QList<QCheckBox *> dxDBCheckEdit;  // dxDBCheckEdit1 .. dxDBCheckEdit14
    QCheckBox *AllPrivileges_CheckEdit = nullptr, *Password_Check = nullptr;
    QWidget *AddUser_Panel = nullptr;
    QPushButton *AddUser_Btn = nullptr, *DropUser_Btn = nullptr, *Ok_Btn = nullptr, *Close_Btn = nullptr,
                *Cancel_Btn = nullptr, *GrantClose_Btn = nullptr;
    QTreeWidget *AllObject_Tree = nullptr;
    QLabel *Select_Label = nullptr, *Grant_Panel = nullptr;
    QStackedWidget *Privilege_Panels = nullptr;
    // The account the privilege tree was built for.
    std::optional<admin::Account> treeAccount() const { return m_treeAccount; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildUserPage();
    void buildGrantPage();
    void buildGrantPanel(GrantPanel &p, const char *prefix, const char *what);
    void translate();
    void currentRowChanged(int row);
    void beginEdit();
    void editChanged();
    void showRow();
    void updateStates();
    // Saves the row being edited or added; flushes when asked. True when it was saved (or
    // there was nothing to save).
    bool saveRow(bool flush);
    void discardRow();
    // Yes saves, No discards; then the privileges are flushed.
    void askSaveOrDiscard();
    // Reads the users again and selects the account just saved as the server stored it (else
    // the row at the same place).
    struct SavedAccount {
        admin::Account typed;  // as the edits held it
        admin::Account old;    // as it was before the save
    };
    bool reloadUsers(const std::optional<SavedAccount> &saved);
    // Resets the grid to the rows and the state, without taking it for a change of row.
    void refreshGrid();
    int rowOf(const admin::Account &account) const;
    std::optional<admin::Account> savedAccount() const;
    void readPanelRow(GrantPanel &p);
    void showPanelRow(GrantPanel &p);
    QString panelCaption(const GrantPanel &p) const;
    QStringList runStatements(const QStringList &statements, int *applied);

    std::vector<admin::UserRow> m_users;
    int m_current = -1;
    RowState m_state = RowState::Browse;
    admin::UserRow m_buffer;
    bool m_open = false;
    bool m_filling = false;   // the edits are being filled from a row, not edited
    bool m_askingRow = false;
    admin::AccountLengths m_lengths;
    UserListModel *m_model = nullptr;
    std::optional<admin::Account> m_treeAccount;
    const QTreeWidgetItem *m_nodeBeforePress = nullptr;  // compared, never followed
    GrantPanel m_db, m_table, m_column;
};

} // namespace halvora
