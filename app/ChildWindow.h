#pragma once
// Base of the main window's child windows. A child may refuse to close (it offers to save its
// text, to post a row, ...); the main window's shutdown asks every child once through
// queryClose() and then closes them all with the answer already given.

#include "app/AppOptions.h"
#include "app/UDM.h"

#include <QWidget>

namespace halvora {

class ChildWindow : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    // Asks the user whether the window may close; false keeps it open. Called once per close.
    virtual bool queryClose() { return true; }

    // The start-up step ran again after the options dialog: take the new options.
    virtual void applyOptions(const MainOptions &) {}

    // The session this window was opened on (the active session tab at its creation).
    SessionRef SessionTab;

    // Set when the question was already answered (shutdown): the next close asks nothing.
    void setCloseConfirmed(bool on) { m_closeConfirmed = on; }
    bool closeConfirmed() const { return m_closeConfirmed; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    bool m_closeConfirmed = false;
};

} // namespace halvora
