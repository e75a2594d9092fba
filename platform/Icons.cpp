#include "platform/Icons.h"

#include <QPainter>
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

} // namespace halvora
