#pragma once
// The DDL print dialog: the schema scripts of every table of the current database into one
// new SQL window, with or without DROP statements.

#include <QDialog>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace halvora {

class TFingDDL : public QDialog {
    Q_OBJECT
public:
    explicit TFingDDL(QWidget *parent = nullptr);

    QLabel *Ing_Label = nullptr;
    QCheckBox *drop_CheckBox = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QPushButton *PreviewBtn = nullptr;
    QPushButton *CloseBtn = nullptr;

    // Builds the scripts and opens them in a new SQL window; the dialog closes.
    void PreviewBtnClick();

protected:
    void showEvent(QShowEvent *event) override;
};

} // namespace halvora
