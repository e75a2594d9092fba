#include "app/UIngShow.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>

namespace halvora {

TFIngShow *FIngShow = nullptr;

namespace {
constexpr int kLabelMargin = (TFIngShow::kWidth - TFIngShow::kLabelWidth) / 2;
}

TFIngShow::TFIngShow(QWidget *mainWindow) : QFrame(mainWindow)
{
    setObjectName(QStringLiteral("FIngShow"));
    // No border of a window; the raised bevel is the box's own frame.
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    setLineWidth(2);
    setAutoFillBackground(true);
    if (mainWindow)
        setFont(mainWindow->font());
    Label1 = new QLabel(QStringLiteral("Data loading.."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    resize(kWidth, kHeight);
    fitCaption();
    hide();
}

void TFIngShow::setCaption(const QString &text)
{
    Label1->setText(text);
    fitCaption();
}

QString TFIngShow::caption() const { return Label1->text(); }

void TFIngShow::fitCaption()
{
    // The design's size, wider when the caption (a translated one, say) needs the room.
    const int textWidth = QFontMetrics(Label1->font()).horizontalAdvance(Label1->text()) + 8;
    const int labelWidth = qMax(kLabelWidth, textWidth);
    const int boxWidth = qMax(kWidth, labelWidth + 2 * kLabelMargin);
    const int labelHeight = qMin(kHeight - 4, Label1->sizeHint().height());
    resize(boxWidth, kHeight);
    Label1->setGeometry((boxWidth - labelWidth) / 2, (kHeight - labelHeight) / 2, labelWidth, labelHeight);
}

void TFIngShow::showNow()
{
    fitCaption();  // the language file may have changed the caption since the last call
    if (QWidget *p = parentWidget())
        move(p->width() / 2 - width() / 2, p->height() / 2 - height() / 2);
    raise();
    show();
    repaint();
    // Let the display take the painted box before the caller blocks; no user input runs here.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TFIngShow::closeNow()
{
    hide();
    if (QWidget *p = parentWidget())
        p->repaint();
}

BusyShown::BusyShown(const QString &text)
{
    if (FIngShow) {
        FIngShow->setCaption(text);
        FIngShow->showNow();
    }
}

BusyShown::~BusyShown()
{
    if (FIngShow)
        FIngShow->closeNow();
}

} // namespace halvora
