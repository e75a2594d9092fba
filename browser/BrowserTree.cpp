/*
 * Implements the browser's list widget and the helpers that work on its nodes. The widget turns
 * the copy key and focus changes into signals and describes a dragged node as text, plus a
 * database and table pair for table rows. A node's picture is stored as a number in item data and
 * the icon is derived from it through a shared cache, so trees can be turned into cached nodes and
 * rebuilt from the numbers alone. Header and band captions live in hidden actions, whose change
 * signal updates the visible text.
 */
#include "browser/BrowserTree.h"
#include "browser/ObjectBrowserRules.h"
#include "browser/ObjectTreeCache.h"
#include "platform/Icons.h"
#include "sql/QueryDiagram.h"

#include <QAction>
#include <QFocusEvent>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPainter>

namespace halvora {

namespace {

bool isCopyKey(const QKeyEvent *e)
{
    // Ctrl held and the key C; other modifier keys do not matter.
    return e->key() == Qt::Key_C && (e->modifiers() & Qt::ControlModifier);
}

// The theme's icon with a small mark in its lower right corner.
QIcon markedIcon(const QIcon &base, const QColor &mark, bool faded)
{
    QIcon out;
    // Each size is drawn separately, so the mark keeps its proportion at all three.
    for (const int size : {16, 22, 32}) {
        QPixmap pm(size, size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        if (faded)
            p.setOpacity(0.55);
        base.paint(&p, pm.rect());
        p.setOpacity(1.0);
        if (mark.isValid()) {
            // The mark is half the icon wide. At size 16, d is 8 and the circle spans 7.5 to 15.5,
            // which leaves half a pixel for the one-pixel outline.
            const int d = size / 2;
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(Qt::white, 1));
            p.setBrush(mark);
            p.drawEllipse(QRectF(size - d - 0.5, size - d - 0.5, d, d));
        }
        // Painting has to end before the pixmap is copied into the icon.
        p.end();
        out.addPixmap(pm);
    }
    return out;
}

} // namespace

BrowserTree::BrowserTree(QWidget *parent) : QTreeWidget(parent)
{
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setUniformRowHeights(true);
}

bool BrowserTree::event(QEvent *event)
{
    // Ctrl+C copies what this list shows, also while a window-wide command has that key.
    if (event->type() == QEvent::ShortcutOverride && isCopyKey(static_cast<QKeyEvent *>(event))) {
        // Accepting the override makes Qt deliver the key as an ordinary key press, which then
        // reaches keyPressEvent below instead of triggering a shortcut.
        event->accept();
        return true;
    }
    return QTreeWidget::event(event);
}

void BrowserTree::keyPressEvent(QKeyEvent *event)
{
    if (isCopyKey(event)) {
        Q_EMIT copyRequested();
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void BrowserTree::focusInEvent(QFocusEvent *event)
{
    QTreeWidget::focusInEvent(event);
    Q_EMIT entered();
}

void BrowserTree::focusOutEvent(QFocusEvent *event)
{
    QTreeWidget::focusOutEvent(event);
    Q_EMIT exited();
}

QMimeData *BrowserTree::mimeData(const QList<QTreeWidgetItem *> &items) const
{
    QMimeData *data = QTreeWidget::mimeData(items);
    if (data && !items.isEmpty()) {
        // Only the first dragged item is described; the base class may return null, hence the test
        // above.
        QTreeWidgetItem *node = items.first();
        data->setText(node->text(0));
        // A table row also carries {database, table}, which the query builder takes.
        if (nodeLevel(node) == TreeLevel::Table && node->parent())
            data->setData(QString::fromLatin1(kTableMimeType), encodeTableDrag({node->parent()->text(0), node->text(0)}));
    }
    return data;
}

QIcon treeImageIcon(int image)
{
    // Kept for the program's life, never destroyed after the application object.
    static auto *cache = new QHash<int, QIcon>;
    if (const auto it = cache->constFind(image); it != cache->cend())
        return *it;
    QIcon icon;
    icon = imageIcon(image, ImageList::Tree);
    // A table that can take foreign keys: the table picture with a green mark.
    if (image == TreeImage::InnoDBTable)
        icon = markedIcon(icon, QColor(40, 150, 60), false);
    cache->insert(image, icon);
    return icon;
}

void setNodeImage(QTreeWidgetItem *node, int image)
{
    node->setData(0, BrowserRole::Image, image);
    node->setData(0, BrowserRole::SelectedImage, image);
    node->setIcon(0, treeImageIcon(image));
}

int nodeImage(const QTreeWidgetItem *node)
{
    // A node that never had an image set yields 0, because an empty variant converts to 0; -1 is
    // returned for a null node only.
    return node ? node->data(0, BrowserRole::Image).toInt() : -1;
}

int nodeLevel(const QTreeWidgetItem *node)
{
    if (!node)
        return -1;
    // A top-level node has level 0 and its grandchild level 2.
    int level = 0;
    for (const QTreeWidgetItem *p = node->parent(); p; p = p->parent())
        ++level;
    return level;
}

// Copies column 0 and the two image numbers, recursively. The session roles kept on a root node
// are not part of the result, so they have to be set again after a reload.
CachedTreeNode toCachedNode(const QTreeWidgetItem *node)
{
    CachedTreeNode out;
    out.text = node->text(0);
    out.image = node->data(0, BrowserRole::Image).toInt();
    out.selectedImage = node->data(0, BrowserRole::SelectedImage).toInt();
    out.children.reserve(node->childCount());
    for (int i = 0; i < node->childCount(); ++i)
        out.children << toCachedNode(node->child(i));
    return out;
}

// The returned item has no parent, so the caller owns it until it is put into a tree; deleting it
// deletes its descendants too.
QTreeWidgetItem *fromCachedNode(const CachedTreeNode &node)
{
    auto *item = new QTreeWidgetItem(QStringList{node.text});
    item->setData(0, BrowserRole::Image, node.image);
    item->setData(0, BrowserRole::SelectedImage, node.selectedImage);
    item->setIcon(0, treeImageIcon(node.image));
    for (const CachedTreeNode &c : node.children)
        item->addChild(fromCachedNode(c));
    return item;
}

void clearBrowserList(QTreeWidget *list)
{
    list->clear();
    // Section -1 means no sort column. Without this, rows filled in next would be ordered by the
    // column the user last clicked.
    list->header()->setSortIndicator(-1, Qt::AscendingOrder);
}

void addHeaderCaptions(QTreeWidget *list, const QStringList &suffixes, const QStringList &captions)
{
    list->setColumnCount(int(captions.size()));
    list->setHeaderLabels(captions);
    // Suffixes and captions are paired by position, and the list's object name must already be set
    // because it becomes the action's prefix.
    for (int i = 0; i < suffixes.size() && i < captions.size(); ++i) {
        auto *caption = new QAction(captions.at(i), list);
        caption->setObjectName(list->objectName() + QLatin1Char('_') + suffixes.at(i));
        QObject::connect(caption, &QAction::changed, list, [list, caption, i] {
            list->headerItem()->setText(i, caption->text());
        });
    }
}

QLabel *addBand(QWidget *parent, const QString &name, const QString &caption)
{
    auto *band = new QLabel(caption, parent);
    band->setObjectName(name + QStringLiteral("Label"));
    band->setContentsMargins(4, 2, 4, 2);
    QFont f = band->font();
    f.setBold(true);
    band->setFont(f);
    band->setFrameShape(QFrame::StyledPanel);
    // Node names are shown literally, even if they contain something that looks like markup.
    band->setTextFormat(Qt::PlainText);
    // The caption lives in a hidden action, so that a language change reaches the band
    // without replacing the text of the node shown there.
    auto *design = new QAction(caption, band);
    design->setObjectName(name);
    band->setProperty("designCaption", caption);
    QObject::connect(design, &QAction::changed, band, [band, design] {
        band->setProperty("designCaption", design->text());
        // A caption change is always remembered but shows at once only while no node text occupies
        // the band; setBandText brings it out later.
        if (band->property("nodeText").toString().isEmpty())
            band->setText(design->text());
    });
    return band;
}

void setBandText(QLabel *band, const QString &nodeText)
{
    band->setProperty("nodeText", nodeText);
    band->setText(nodeText.isEmpty() ? band->property("designCaption").toString() : nodeText);
}

} // namespace halvora
