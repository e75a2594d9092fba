#include "platform/DialogFrame.h"

#include <QDialog>
#include <QEvent>
#include <QLayout>

namespace halvora {

namespace {

// Fixes the dialog's size as it is about to be shown: by then the language file has set its
// texts, so the contents' needs are known.
class FixSizeOnShow : public QObject {
public:
    explicit FixSizeOnShow(QDialog *dialog) : QObject(dialog), m_dialog(dialog) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_dialog && event->type() == QEvent::Show && !m_done) {
            m_done = true;
            if (QLayout *layout = m_dialog->layout())
                layout->activate();
            const QSize wanted = m_dialog->testAttribute(Qt::WA_Resized) ? m_dialog->size() : m_dialog->sizeHint();
            m_dialog->setFixedSize(wanted.expandedTo(m_dialog->minimumSizeHint()));
        }
        return false;
    }

private:
    QDialog *m_dialog;
    bool m_done = false;
};

} // namespace

void makeFixedDialog(QDialog *dialog, FrameButtons buttons)
{
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (buttons == FrameButtons::Close)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    dialog->setWindowFlags(flags);
    dialog->setSizeGripEnabled(false);
    dialog->installEventFilter(new FixSizeOnShow(dialog));
}

} // namespace halvora
