#pragma once
// The login dialog: connects a new session in the first free slot of the pool (1 to 4), tests
// a connection on a session of its own, and keeps the connection history (LoginHistory), from
// which earlier logins are picked. Its result is Accepted after a successful connect and
// Rejected otherwise; after the third failed connect or test it closes by itself.

#include "app/LoginHistory.h"

#include <QDialog>

#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace halvora {

class Session;
struct ConnectParams;

class Tflogin : public QDialog {
    Q_OBJECT
public:
    explicit Tflogin(QWidget *parent = nullptr);
    ~Tflogin() override;

    static constexpr int kFieldLimit = 255;  // longer field texts are cut

    // Columns of the history list.
    enum Column { NumberColumn, LoginColumn, PasswordColumn, ServerColumn, PortColumn, DatabaseColumn };

    QLineEdit *edUsername = nullptr;
    QLineEdit *edPassword = nullptr;
    QComboBox *edServer = nullptr;
    QLineEdit *edPort = nullptr;
    QLineEdit *edSid = nullptr;
    QCheckBox *password_check = nullptr;
    QPushButton *Test_Btn = nullptr;
    QPushButton *Connect_Btn = nullptr;
    QPushButton *Cancel_Btn = nullptr;
    QPushButton *Help_Btn = nullptr;
    QPushButton *HistoryDelete_Btn = nullptr;
    QPushButton *LoginHistory_Band = nullptr;  // the "LOGIN HISTORY" band above the list
    QTreeWidget *Password_ListView = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *N1 = nullptr;  // delete selected rows
    QAction *N2 = nullptr;  // delete the passwords of the selected rows
    QAction *N4 = nullptr;  // delete all history

    // Failed connects and tests still allowed; the dialog closes when it reaches 0.
    int attemptsLeft() const { return m_attemptsLeft; }
    // The dialog's own connection of the last test (null before the first test).
    Session *testSession() const { return m_testSession.get(); }
    // The history entry key ("item_<n>") of a row of the list.
    static QString rowKey(const QTreeWidgetItem *row);

    void FormShow();
    void Connect_BtnClick();
    void Test_BtnClick();
    void Cancel_BtnClick();
    void Password_ListView1Click();
    void Password_ListViewDblClick();
    void Password_ListViewBandClick();
    void PopupMenu1Popup(const QPoint &pos);
    void N1Click();
    void N2Click();
    void HistoryDelete_BtnClick();
    void Help_BtnClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildForm();
    void translateColumns();
    QString formText(const QString &key, const QString &english) const;
    void fillHistoryList(bool applyItemSave);
    void fillHistoryList(const LoginHistory::Contents &history, bool applyItemSave);
    void applyDefaults();
    // The typed values as connection parameters; false with a message for a bad port.
    bool typedParams(ConnectParams *params, QString *error) const;
    LoginFields typedFields() const;
    void attemptFailed(const QString &text);
    void copyRowToFields(const QTreeWidgetItem *row);
    QStringList selectedKeys() const;
    void sortByColumn(int column);

    int m_attemptsLeft = 3;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    std::unique_ptr<Session> m_testSession;
    LoginHistory m_history;
};

} // namespace halvora
