#pragma once
// The field and index dialog of the table designer (existing tables): one column's definition
// changed (CHANGE) or a new one added at a position (ADD), and the table's indexes: choose
// one, edit its columns, add an index or the primary key, delete one. Statements go to the
// designer's own session; after a column statement the designer reloads its grid.

#include "browser/TableDesignRules.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace halvora {

class TFDDLGen;

class TFFieldInfor : public QDialog {
    Q_OBJECT
public:
    explicit TFFieldInfor(TFDDLGen *designer);

    // Change mode: the designer's row `row` into the dialog.
    void FillFieldDialog(int row);
    // Add mode: a fresh definition and the position list.
    void prepareAdd();
    void showIndexPage();
    // The opening steps; false when one failed (the dialog is then not shown).
    bool FormShow();

    void F_DataTypeChange(const QString &type);
    void F_ValuesExit();
    void Modify_BtnClick();
    void Prior_BtnClick();
    void Next_BtnClick();
    bool loadIndexList();
    void IndexName_PickEditChange();
    void IncludeBtnClick();
    void IncAllBtnClick();
    void ExcludeBtnClick();
    void ExAllBtnClick();
    void AddIndex_BtnClick();
    void AddPk_BtnClick();
    void Delete_BtnClick();
    void Fields_PageControlChange();

    QString TableName, OldName;
    int RowIndex = -1;

    QTabWidget *Fields_PageControl = nullptr;
    QWidget *Fields_TabSheet = nullptr, *Index_TabSheet = nullptr;
    QLineEdit *F_Name = nullptr, *F_Size = nullptr, *F_Pricesion = nullptr;
    QComboBox *F_DataType = nullptr, *F_DefaultValue = nullptr, *F_Position = nullptr;
    QPlainTextEdit *F_Values = nullptr;
    QGroupBox *Attribute_Group = nullptr;
    QCheckBox *F_NotNull = nullptr, *F_AutoIncrement = nullptr, *F_Unsigned = nullptr, *F_ZeroFill = nullptr,
              *F_Binary = nullptr;
    QPushButton *Prior_Btn = nullptr, *Next_Btn = nullptr;
    QLabel *L_Position = nullptr;
    QComboBox *IndexName_PickEdit = nullptr, *IndexName_PickEdit1 = nullptr;
    QPushButton *AddPk_Btn = nullptr, *AddIndex_Btn = nullptr, *Delete_Btn = nullptr;
    QCheckBox *Unique_Check = nullptr, *FullText_Check = nullptr;
    QListWidget *DstList = nullptr, *SrcList = nullptr;
    QPushButton *IncludeBtn = nullptr, *IncAllBtn = nullptr, *ExcludeBtn = nullptr, *ExAllBtn = nullptr;
    QPushButton *Modify_Btn = nullptr, *Close_Btn = nullptr;
    QPlainTextEdit *SQL_memo = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    ColumnDef definition() const;
    bool runColumnStatement(const QString &sql);
    void setMoveButtons();
    void moveSelected(QListWidget *from, QListWidget *to);
    void moveAll(QListWidget *from, QListWidget *to);
    void addIndexName(const QString &name);
    void selectIndex(const QString &name);
    QString message(int n) const;

    TFDDLGen *m_designer;
    bool m_addMode = false;
    ColumnDef m_column;
    QList<IndexInfo> m_indexes;
};

} // namespace halvora
