#pragma once
// The code-template dialog: the shortcut and the description of a template. OK is enabled
// exactly while the shortcut is not empty.

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace halvora {

class TFCodeInsight : public QDialog {
    Q_OBJECT
public:
    explicit TFCodeInsight(QWidget *parent = nullptr);

    QLineEdit *Shot_Edit = nullptr;
    QLineEdit *Desc_Edit = nullptr;
    QPushButton *OK_Btn = nullptr;
    QPushButton *Cancel_Btn = nullptr;

    void Shot_EditChange();
};

} // namespace halvora
