#pragma once
// The filter window: builds a SELECT on one table without typing SQL. The user picks a table
// of the database listed at first show, ticks the columns to show, marks columns for sorting,
// adds row conditions, and runs the statement into a read-only grid or shows its text.
//
// The window runs its statements on the session that was active when the table was chosen;
// once that connection is gone it refuses to run (message 13). The table is kept as
// {database, table}, so the statements name it qualified whatever database is current later.

#include "app/ChildWindow.h"
#include "browser/FilterStatement.h"

#include <QHash>
#include <QPointer>

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSplitter;
class QStatusBar;
class QToolButton;
class QTreeWidget;
class QVBoxLayout;

namespace halvora {

class THalvDBGrid;

// The condition editor: rows of field, operator, value and AND/OR, and a prompt button
// below them that adds a row.
class FilterConditionEditor : public QWidget {
    Q_OBJECT
public:
    explicit FilterConditionEditor(QWidget *parent = nullptr);

    void setFields(const QStringList &fields);
    void setPrompt(const QString &text);
    QString prompt() const;
    void clearConditions();
    QList<FilterCondition> conditions() const;
    int rowCount() const;
    // Adds a row on the first field; returns its widget (named "Condition_<n>").
    QWidget *addCondition();

    QPushButton *Prompt_Btn = nullptr;

private:
    void removeRow(QWidget *row);
    QVBoxLayout *m_rows = nullptr;
    QStringList m_fields;
    int m_made = 0;
};

class TFFilterBox : public ChildWindow {
    Q_OBJECT
public:
    // Status panels, numbered from 0.
    enum StatusPanel { RecordPanel = 0, LoginPanel, DatabasePanel, TablePanel, MessagePanel };
    static constexpr int kStatusPanels = 5;

    explicit TFFilterBox(QWidget *parent = nullptr);
    ~TFFilterBox() override;

    int windowNumber() const { return m_windowNumber; }
    void setWindowNumber(int number) { m_windowNumber = number; }

    // --- components ------------------------------------------------------------------------
    QComboBox *TableComboBox = nullptr;
    QLineEdit *FieldStr_Edit = nullptr;      // the ticked column names; its button opens Field_Panel
    QToolButton *FieldStr_Btn = nullptr;
    QFrame *Field_Panel = nullptr;           // pop-up: tick-all box above the column list
    QCheckBox *AllField_CheckEdit = nullptr;
    QTreeWidget *Field_TreeList = nullptr;   // View (tick), Field Name, Sort
    FilterConditionEditor *GriddPSCFltBox = nullptr;
    QPushButton *RunSQL_Btn = nullptr;
    QPushButton *ViewSQL_Btn = nullptr;
    QSplitter *Filter_Splitter = nullptr;
    THalvDBGrid *All_DBGrid = nullptr;
    QStatusBar *SQL_StatusBar = nullptr;
    QMenu *Grid_PopupMenu = nullptr;

    // --- state -----------------------------------------------------------------------------
    // The table chosen and the database whose tables the list shows.
    TableRef table() const { return m_table; }
    QString listedDatabase() const { return m_listedDatabase; }
    QList<FilterColumn> columns() const;
    // The statement of the current choices (what Run runs and Show SQL shows).
    QString statement() const;
    QString statusText(int panel) const;
    QAction *command(const QString &name) const;

    // --- handlers --------------------------------------------------------------------------
    void FormShow();
    // Chooses a table of the listed database (the list's change).
    void TableComboBoxChange();
    // Chooses a table by {database, table}: lists the tables of its database when that is
    // not the one listed.
    bool chooseTable(const TableRef &table);
    void RunSQL_BtnClick();
    void ViewSQL_BtnClick();
    void AllField_CheckEditChange();
    void showFieldPanel();
    void rebuildColumnText();

    void ppmCopyClick();
    void CopyRow_BtnClick();
    void CopyAll_BtnClick();
    void SaveXML_BtnClick();
    void SaveHTML_BtnClick();
    void SaveExcel_BtnClick();
    void gridexport_btnClick();
    void AutoSize_BtnClick();
    void PreviewDetail1Click();

protected:
    void showEvent(QShowEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void buildCommands();
    bool loadTableList(const QString &database);
    // Opens `sql` into the grid on the window's session; false (and the error shown) when it
    // fails, the grid then empty.
    bool openIntoGrid(const QString &sql);
    void fillColumns();
    QString text(const char *key, const QString &fallback) const;
    QString message(int n) const;

    int m_windowNumber = 0;
    bool m_firstShowDone = false;
    QString m_listedDatabase;
    TableRef m_table;
    SessionRef m_session;       // where the chosen table's statements run
    QString m_openStatement;    // the statement of the grid's result
    QHash<QString, QAction *> m_commands;
    QLabel *m_status[kStatusPanels] = {};
};

} // namespace halvora
