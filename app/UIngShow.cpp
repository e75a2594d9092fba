#include "app/UIngShow.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>

namespace halvora {

TFIngShow *FIngShow = nullptr;

TFIngShow::TFIngShow(QWidget *mainWindow) : QFrame(mainWindow)
{
    setObjectName(QStringLiteral("FIngShow"));
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    auto *lay = new QHBoxLayout(this);
    auto *bar = new QProgressBar(this);
    bar->setRange(0, 0);
    bar->setFixedWidth(60);
    bar->setTextVisible(false);
    m_label = new QLabel(QStringLiteral("Data loading.."), this);
    m_label->setObjectName(QStringLiteral("Caption_Label"));
    lay->addWidget(bar);
    lay->addWidget(m_label, 1);
    resize(300, 60);
    hide();
}

void TFIngShow::setCaption(const QString &text) { m_label->setText(text); }

QString TFIngShow::caption() const { return m_label->text(); }

void TFIngShow::showNow()
{
    if (QWidget *p = parentWidget()) {
        adjustSize();
        resize(qMax(width(), 300), height());
        move((p->width() - width()) / 2, (p->height() - height()) / 2);
    }
    raise();
    show();
    repaint();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TFIngShow::closeNow()
{
    hide();
    if (QWidget *p = parentWidget())
        p->repaint();
}

} // namespace halvora
