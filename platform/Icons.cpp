#include "platform/Icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace halvora {

QIcon themeIcon(const QString &name, const QString &caption)
{
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor"))
        QIcon::setThemeName(QStringLiteral("Tango"));
    if (!name.isEmpty()) {
        QIcon icon = QIcon::fromTheme(name);
        if (!icon.isNull())
            return icon;
    }
    QString letter = caption;
    letter.remove(QLatin1Char('&'));
    letter = letter.trimmed().left(1);
    if (letter.isEmpty())
        letter = name.left(1);
    // A small lettered square stands in for a missing theme icon.
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QColor(70, 90, 120));
    p.setBrush(QColor(220, 228, 240));
    p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
    QFont f = p.font();
    f.setPixelSize(10);
    f.setBold(true);
    p.setFont(f);
    p.drawText(pm.rect(), Qt::AlignCenter, letter.toUpper());
    return QIcon(pm);
}

QIcon keyIcon(bool primary)
{
    // Kept for the program's life, never destroyed after the application object.
    static auto *cache = new QIcon[2];
    QIcon &icon = cache[primary ? 1 : 0];
    if (!icon.isNull())
        return icon;
    const QColor fill = primary ? QColor(230, 180, 30) : QColor(170, 175, 185);
    const QColor edge = primary ? QColor(120, 85, 0) : QColor(80, 85, 95);
    for (const int size : {16, 22, 32}) {
        QPixmap pm(size, size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(size / 16.0, size / 16.0);
        QPainterPath key;
        key.addEllipse(QRectF(1, 4.5, 7, 7));           // the bow
        key.addRect(QRectF(7, 7, 8, 2));                // the shank
        key.addRect(QRectF(11, 9, 1.6, 2.5));           // two bits
        key.addRect(QRectF(13.4, 9, 1.6, 3.5));
        key.setFillRule(Qt::WindingFill);
        QPainterPath hole;
        hole.addEllipse(QRectF(2.8, 6.3, 3.4, 3.4));
        p.setPen(QPen(edge, 0.9));
        p.setBrush(fill);
        p.drawPath(key.simplified().subtracted(hole));
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}

} // namespace halvora
