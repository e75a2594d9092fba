#pragma once
// The table designer: a child window that designs a new table (mode 1: a grid of column
// definitions, table options, the generated CREATE TABLE on its SQL tab) or shows the columns
// of an existing table (mode 2: read-only grid; columns and indexes change through the field
// dialog, a column is dropped directly). Every statement goes to the session the window was
// opened on, and a table is named with the database captured at opening.

#include "app/ChildWindow.h"
#include "browser/TableDesignRules.h"

#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <QTableView>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QsciScintilla;

namespace halvora {

class TFmain;

// One grid row: the fourteen cells as text (checks "True"/"False"/empty, Values one value a
// line), which cells are locked, and the Default Value list.
struct DesignRow {
    QString cells[DesignColumn::Count];
    bool locked[DesignColumn::Count] = {};
    bool defaultListOnly = true;
    QStringList defaultList;
};

class DesignModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DesignModel(QObject *parent);
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role) override;

    static bool isCheckColumn(int column);
    void clear();
    void appendRow(const DesignRow &row = {});
    void removeRowAt(int row);
    DesignRow &row(int r) { return m_rows[r]; }
    const DesignRow &row(int r) const { return m_rows[r]; }
    // Writes a cell without the edit signals (rules and interlocks).
    void setCell(int row, int column, const QString &text);
    void setLocked(int row, int column, bool locked);
    void refreshRow(int row);

Q_SIGNALS:
    // A user's edit of a text cell ended, or a check cell was toggled to `checked`.
    void cellEdited(int row, int column);
    void checkToggled(int row, int column, bool checked);

private:
    QList<DesignRow> m_rows;
    QString m_captions[DesignColumn::Count];
};

class DesignDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

protected:
    // Tab and Shift+Tab in the Values editor end the edit and move to the next or previous
    // cell, as in every other cell: Enter there starts the next value, and a tab is never part
    // of one.
    bool eventFilter(QObject *object, QEvent *event) override;
};

class DesignView : public QTableView {
    Q_OBJECT
public:
    using QTableView::QTableView;
    bool isEditing() const { return state() == EditingState; }
Q_SIGNALS:
    void rightPressed(const QPoint &globalPos);
protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
};

class TFDDLGen : public ChildWindow {
    Q_OBJECT
public:
    // `table`: the table of mode 2, or (mode 1) the database the new table goes into.
    TFDDLGen(TFmain *main, int mode, const SessionRef &session, const TableRef &table, const QString &login);
    ~TFDDLGen() override;

    void FormShow();
    bool queryClose() override;

    // Empties the grid and reads the table's columns and status again (mode 2).
    bool LoadTableFields();
    void ShowSQL_BtnClick();
    void Create_BtnClick();
    void AddField_BtnClick();
    void DropField_BtnClick();
    void Table_TreeListDblClick();
    void ModifyIndex_BtnClick();
    void Foreignkey_BtnClick();
    void Close_BtnClick();

    int mode() const { return Mode; }
    const TableRef &tableRef() const { return m_table; }
    const SessionRef &session() const { return SessionTab; }
    TFmain *mainWindow() const { return m_main; }
    // The grid's rows as column definitions; loaded rows with what the server said.
    QList<ColumnDef> columns() const;
    ColumnDef columnAt(int row) const;
    int rowCount() const;
    int focusedRow() const;
    QString quoteString(const QString &value) const;
    // How the designer's session reads quotes now (the default mode without one).
    SqlQuoting quoting() const;

    int Mode = 1;
    QString TableName;
    int CloseCount = 1;
    int Edited = 0;

    QTabWidget *DDLPageControl = nullptr;
    QWidget *DDLTabSheet = nullptr, *SQLTabSheet = nullptr;
    QLineEdit *TableName_Edit = nullptr;
    QComboBox *TableType_Listbox = nullptr, *RowFormat_ListBox = nullptr;
    QCheckBox *CheckSum_Check = nullptr, *DelayKeyWrite_Check = nullptr, *PackKeys_Check = nullptr;
    QLineEdit *Minrows_Spin = nullptr, *MaxRows_Spin = nullptr;
    DesignView *Table_TreeList = nullptr;
    DesignModel *model = nullptr;
    QsciScintilla *memo = nullptr;
    QPushButton *AddField_Btn = nullptr, *DropField_Btn = nullptr, *Modify_Btn = nullptr, *Foreignkey_Btn = nullptr,
                *ModifyIndex_Btn = nullptr, *Create_Btn = nullptr, *ShowSQL_Btn = nullptr, *Close_Btn = nullptr;
    QMenu *Grid_PopupMenu = nullptr;

private:
    void build();
    void applyEditingRules(int row);
    void applyTypeRules(int row, const QString &type);
    void cellEdited(int row, int column);
    void checkToggled(int row, int column, bool checked);
    void openFieldDialog(bool add, bool indexPage);
    void openForeignKeys();

    TFmain *m_main;
    TableRef m_table;
    QString m_login;
    QList<ColumnDef> m_loaded;  // mode 2: the rows as read, in grid order
};

} // namespace halvora
