#include "platform/Icons.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>
#include <QStandardPaths>

namespace halvora {

namespace {

// The numbered images. One number may stand for one picture only; where two commands share a
// number they share the picture.
constexpr ImageIconSpec kImageIcons[] = {
    // Commands, window tabs and result tabs.
    {ImageList::Commands, 5, "process-stop"},                  // Kill Process
    {ImageList::Commands, 6, "document-edit"},                 // SQL text untitled or changed
    {ImageList::Commands, 7, "table"},                         // table window
    {ImageList::Commands, 10, "text-x-script"},                // script window
    {ImageList::Commands, 23, "media-playback-start"},         // Run, a run in progress
    {ImageList::Commands, 32, "document-save"},                // text saved and unchanged
    {ImageList::Commands, 56, "view-process-tree"},            // Explain (the plan)
    {ImageList::Commands, 61, "primarykey_constraint"},        // primary key column
    {ImageList::Commands, 63, "document-edit"},                // script text changed
    {ImageList::Commands, 68, "text-x-sql"},                   // SQL window
    {ImageList::Commands, 69, "text-x-script"},                // script window command
    {ImageList::Commands, 71, "dialog-information"},           // Message
    {ImageList::Commands, 74, "document-export-table"},        // Export Table, table designer
    {ImageList::Commands, 75, "system-users"},                 // User Manager
    {ImageList::Commands, 76, "halvora-query-builder"},        // Query Builder
    {ImageList::Commands, 80, "view-filter"},                  // Query Filter
    {ImageList::Commands, 81, "halvora-export-database"},      // Export Tables/DB
    // The database trees.
    {ImageList::Tree, 70, "object-columns"},                   // a column
    {ImageList::Tree, 76, "network-server"},                   // login@host
    {ImageList::Tree, 80, "table"},                            // a table
    {ImageList::Tree, 81, "server-database"},                  // a database (user manager)
    {ImageList::Tree, 88, "network-server-database"},          // picker database, user root
    {ImageList::Tree, 92, "server-database"},                  // a database
    {ImageList::Tree, 93, "table"},                            // an InnoDB table (marked)
};

bool paletteIsDark()
{
    if (!qApp)
        return false;
    const QPalette pal = QApplication::palette();
    return pal.color(QPalette::Window).lightness() < pal.color(QPalette::WindowText).lightness();
}

} // namespace

std::span<const ImageIconSpec> imageIconTable()
{
    return kImageIcons;
}

QString imageIconName(int index, ImageList list)
{
    for (const ImageIconSpec &s : kImageIcons)
        if (s.list == list && s.index == index)
            return QString::fromLatin1(s.name);
    return {};
}

QIcon imageIcon(int index, ImageList list)
{
    const QString name = imageIconName(index, list);
    return name.isEmpty() ? QIcon() : themeIcon(name);
}

void useProgramIcons()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    const bool dark = paletteIsDark();
    // Outside a desktop (no platform theme) the toolkit looks in none of the system's icon
    // folders: the data folders' "icons" join the search.
    QStringList paths = QIcon::themeSearchPaths();
    for (const QString &data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        const QString icons = QDir(data).filePath(QStringLiteral("icons"));
        if (!paths.contains(icons) && QFileInfo(icons).isDir())
            paths << icons;
    }
    QIcon::setThemeSearchPaths(paths);
    // The desktop's theme (or none, outside a desktop) may lack most of what a database
    // program shows; breeze has it. hicolor stays the fallback of every theme.
    QIcon::setThemeName(dark ? QStringLiteral("breeze-dark") : QStringLiteral("breeze"));
    QIcon::setFallbackThemeName(QStringLiteral("hicolor"));
    // The program's own icons are found by name like the theme's, after them.
    QIcon::setFallbackSearchPaths({dark ? QStringLiteral(":/icons/dark") : QStringLiteral(":/icons/light")});
}

QIcon themeIcon(const QString &name)
{
    useProgramIcons();
    if (name.isEmpty())
        return {};
    return QIcon::fromTheme(name);
}

bool isNamedIcon(const QIcon &icon)
{
    return !icon.isNull() && !icon.name().isEmpty();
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
