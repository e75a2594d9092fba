#pragma once
// The copy-table dialog: the new table's name and whether the rows are copied too.

#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace halvora {

class TFCopyTable : public QDialog {
    Q_OBJECT
public:
    explicit TFCopyTable(QWidget *parent);
    // OK: an empty name is refused and the name edit keeps the focus.
    void ok_btnClick();
    bool withData() const;

    QLabel *Copy_Label = nullptr;
    QLineEdit *Rename_Edit = nullptr;
    QGroupBox *option_RadioGroup = nullptr;
    QRadioButton *StructureOnly_Radio = nullptr, *WithData_Radio = nullptr;
    QPushButton *ok_btn = nullptr, *Cancel_Btn = nullptr;
};

} // namespace halvora
