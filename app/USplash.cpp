/*
 * Draws a fixed-size, frameless banner with the program's title and a line about the client,
 * centred on the primary screen; painting needs no picture file.
 */
#include "app/USplash.h"
#include "platform/ProgramTitle.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>

namespace halvora {

TFSplash::TFSplash() : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("FSplash"));
    setFixedSize(584, 259);
    // With no primary screen the position is left to the window system.
    if (QScreen *s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
}

void TFSplash::paintEvent(QPaintEvent *)
{
    // The title picture: a plain banner with the program's name.
    QPainter p(this);
    QLinearGradient g(0, 0, width(), height());
    g.setColorAt(0, QColor(22, 60, 110));
    g.setColorAt(1, QColor(40, 120, 170));
    p.fillRect(rect(), g);
    p.setPen(Qt::white);
    QFont f = font();
    f.setPixelSize(34);
    f.setBold(true);
    p.setFont(f);
    // Taking 40 pixels off the bottom centres the title 20 pixels above the middle, clear of the
    // line below.
    p.drawText(rect().adjusted(30, 0, -30, -40), Qt::AlignLeft | Qt::AlignVCenter,
               programTitle());
    f.setPixelSize(13);
    f.setBold(false);
    p.setFont(f);
    p.drawText(rect().adjusted(32, 0, -30, -20), Qt::AlignLeft | Qt::AlignBottom,
               QStringLiteral("MySQL / MariaDB client"));
}

} // namespace halvora
