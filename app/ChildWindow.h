#pragma once
// Base of the main window's child windows. A child may refuse to close (it offers to save its
// text, to post a row, ...); the main window's shutdown asks every child once through
// queryClose() and then closes them all with the answer already given.

#include "app/AppOptions.h"
#include "app/UDM.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;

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

    // How many times the close question was answered in the current close: above 1 the
    // window closes without asking again. A refused close starts over at 1.
    int CloseCount = 1;

    // The window's document name (the name the close question uses and workspace files
    // record), kept as the tool tip of the widget setDocumentHolder gave.
    QString documentName() const;
    void setDocumentName(const QString &name);

    // The text of a status panel (empty for a panel number the window does not have).
    QString statusText(int panel) const;
    void setStatusText(int panel, const QString &text);
    // A status text made from the language file: made again when the language changes.
    void setStatusText(int panel, const std::function<QString()> &make);

    // The language changed and the window's texts were translated again: texts the window
    // made itself (the status panels set from a maker) follow.
    virtual void languageChanged();

protected:
    void closeEvent(QCloseEvent *event) override;

    // The close question of a window that holds a text: with the text unchanged, or once the
    // question was answered in this close, the window may close. Otherwise `question` is asked
    // with Yes, No and Cancel: Yes runs `save` (a failed save keeps the window open), No
    // closes without saving, Cancel keeps the window open.
    bool askToSaveOnClose(bool modified, const QString &question, const std::function<bool()> &save);

    void setDocumentHolder(QWidget *holder) { m_documentHolder = holder; }
    // The status panels, in panel order.
    void setStatusPanels(const QList<QLabel *> &panels) { m_statusPanels = panels; }
    QLabel *statusPanel(int panel) const { return m_statusPanels.value(panel); }

private:
    bool m_closeConfirmed = false;
    QPointer<QWidget> m_documentHolder;
    QList<QLabel *> m_statusPanels;
    QHash<int, std::function<QString()>> m_statusMakers;
};

} // namespace halvora
