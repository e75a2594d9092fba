/*
 * Runs the close question and the status panels of a child window. A close goes through closeEvent
 * to queryClose, where a window that holds a text can call askToSaveOnClose; CloseCount carries
 * the answer through that close. A status text is either fixed or comes from a maker that
 * languageChanged runs again.
 */
#include "app/ChildWindow.h"
#include "platform/Dialogs.h"

#include <QCloseEvent>
#include <QLabel>
#include <QTimer>

namespace halvora {

void ChildWindow::closeEvent(QCloseEvent *event)
{
    if (!m_closeConfirmed && !queryClose()) {
        event->ignore();
        CloseCount = 1;
        return;
    }
    // The confirmation covers one close; a later one asks again.
    m_closeConfirmed = false;
    event->accept();
}

bool ChildWindow::askToSaveOnClose(bool modified, const QString &question, const std::function<bool()> &save)
{
    if (CloseCount > 1 || !modified)
        return true;
    switch (Dialogs::ask(this, question, Dialogs::Buttons::YesNoCancel, Dialogs::Kind::Warning)) {
    case Dialogs::Answer::Yes:
        if (!save()) {
            CloseCount = 1;
            return false;
        }
        break;
    case Dialogs::Answer::No:
        break;
    default:
        CloseCount = 1;
        return false;
    }
    // The count is now 2, so a second question in the same close returns true at once.
    ++CloseCount;
    // When another window refuses the same close (the main window's shutdown), this one stays
    // open: the next close asks again.
    QTimer::singleShot(0, this, [this] { CloseCount = 1; });
    return true;
}

QString ChildWindow::documentName() const
{
    return m_documentHolder ? m_documentHolder->toolTip() : QString();
}

void ChildWindow::setDocumentName(const QString &name)
{
    if (m_documentHolder)
        m_documentHolder->setToolTip(name);
}

QString ChildWindow::statusText(int panel) const
{
    return panel >= 0 && panel < m_statusPanels.size() && m_statusPanels.at(panel) ? m_statusPanels.at(panel)->text()
                                                                                    : QString();
}

void ChildWindow::setStatusText(int panel, const QString &text)
{
    // A fixed text drops the panel's maker, or the next language change would overwrite it.
    m_statusMakers.remove(panel);
    if (panel >= 0 && panel < m_statusPanels.size() && m_statusPanels.at(panel))
        m_statusPanels.at(panel)->setText(text);
}

void ChildWindow::setStatusText(int panel, const std::function<QString()> &make)
{
    setStatusText(panel, make());
    // Inserted after the call above, which removes the panel's maker.
    m_statusMakers.insert(panel, make);
}

void ChildWindow::languageChanged()
{
    // Iterates over a copy, because setStatusText removes and inserts entries of m_statusMakers.
    const auto makers = m_statusMakers;
    for (auto it = makers.cbegin(); it != makers.cend(); ++it)
        setStatusText(it.key(), it.value());
}

} // namespace halvora
