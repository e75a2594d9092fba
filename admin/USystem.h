#pragma once
// The host-status window: the server variables and the process list of the active session,
// refreshed page by page; a process is killed from the list's pop-up menu (Del); the variables
// are copied to the clipboard as tab-separated text. Modal, opened from the Tools menu.

#include <QDialog>

class QAction;
class QMenu;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace halvora {

class TFSystem : public QDialog {
    Q_OBJECT
public:
    explicit TFSystem(QWidget *parent = nullptr);

    // Loads the list of the page in front; a failed load leaves the list as it was.
    void FormShow();
    void RefreshMenu_BtnClick();
    void Kill_btnClick();
    void Clipboard_BtnClick();
    // Sets the texts from the language file (captions, page and column titles).
    void translate();

    QTabWidget *Process_PageControl = nullptr;
    QWidget *Variable_TabSheet = nullptr, *Process_TabSheet = nullptr;
    QTableWidget *Variable_TreeList = nullptr;
    QTableWidget *Process_TreeList = nullptr;
    QPushButton *Refresh_Btn = nullptr, *Clipboard_Btn = nullptr, *Close_Btn = nullptr;
    QMenu *Host_PopupMenu = nullptr;
    QAction *Kill_btn = nullptr, *Refresh_MenuItem = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool m_shown = false;
};

} // namespace halvora
