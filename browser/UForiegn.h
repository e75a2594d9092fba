#pragma once
// The foreign-key dialog: adds foreign keys to one table. The user picks a column of the
// table, a table of the same database and one of its columns, as many times as wanted, with
// the delete action of each key; then looks at the statements or runs them one by one.

#include "app/UDM.h"
#include "browser/ForeignKeyRules.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableWidget;
class QTreeWidget;

namespace halvora {

class TFForiegn : public QDialog {
    Q_OBJECT
public:
    // Status column of a key row: its statement ran, or failed.
    static constexpr int kDoneMessage = 127;
    static constexpr int kFailedMessage = 128;
    enum KeyColumn { FieldColumn, ReferenceTableColumn, ReferenceFieldColumn, StateColumn, StatusColumn };

    TFForiegn(const TableRef &table, const SessionRef &session, QWidget *parent = nullptr);

    // Opens the dialog for `table` on `session`, modally, and frees it when it closes.
    static void open(QWidget *parent, const TableRef &table, const SessionRef &session);

    QLineEdit *Original_ComboBox = nullptr;
    QTreeWidget *Original_TreeList = nullptr;
    QComboBox *Primary_ComboBox = nullptr;
    QTreeWidget *Reference_TreeList = nullptr;
    QTableWidget *Forign_TreeList = nullptr;
    QPushButton *Ok_Btn = nullptr, *Delete_Btn = nullptr, *ShowSQL_Btn = nullptr, *Create_Btn = nullptr,
                *Close_Btn = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *Delete1 = nullptr;

    // Fills the column list of the table and the reference tables; chooses the first.
    void Start_BtnClick();
    void Primary_ComboBoxChange();
    void Ok_BtnClick();
    void Delete1Click();
    void ShowSQL_BtnClick();
    void Create_BtnClick();

    QList<ForeignKeyRow> keyRows() const;
    // The statements of the key rows, one a line.
    QString statementsText() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool fillColumns(QTreeWidget *list, const QString &table);
    QString message(int n) const;

    TableRef m_table;
    SessionRef m_session;
    QString m_quote;
    bool m_started = false;
};

} // namespace halvora
