#pragma once
// The table-status window: the status of every table of the current database in fifteen
// columns, copied to the clipboard as tab-separated lines on request.

#include <QDialog>

class QPushButton;
class QTableWidget;

namespace halvora {

class TFmain;

class TFTableStatus : public QDialog {
    Q_OBJECT
public:
    explicit TFTableStatus(TFmain *main);
    // Reads the status of the current database's tables into the list; false (the list
    // empty) when the statement failed, which the error window has shown.
    bool FormShow();
    void Clipboard_BtnClick();

    QTableWidget *TableState_TreeList = nullptr;
    QPushButton *Clipboard_Btn = nullptr, *Close_Btn = nullptr;

private:
    TFmain *m_main;
};

} // namespace halvora
