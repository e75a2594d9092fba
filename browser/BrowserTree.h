#pragma once
// The tree lists of the object browser: the object tree, the All Object tree and the column
// and property lists. A QTreeWidget that reports Ctrl+C, focus in and out to the main window
// (which owns the rules), keeps Ctrl+C for itself even when a window-wide Copy command has the
// same key, and drags its nodes as text.
//
// Every node keeps its image index (the tree image list's number) in a data role; the icon
// shown is the picture of that index.

#include <QTreeWidget>

class QLabel;

namespace halvora {

struct CachedTreeNode;

namespace BrowserRole {
constexpr int Image = Qt::UserRole + 10;
constexpr int SelectedImage = Qt::UserRole + 11;
// On the root node: the session the tree was loaded for.
constexpr int Login = Qt::UserRole + 12;
constexpr int Host = Qt::UserRole + 13;
constexpr int Port = Qt::UserRole + 14;
} // namespace BrowserRole

class BrowserTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit BrowserTree(QWidget *parent = nullptr);

Q_SIGNALS:
    void copyRequested();
    void entered();
    void exited();

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    QMimeData *mimeData(const QList<QTreeWidgetItem *> &items) const override;
};

// The picture of an image index of the tree image list.
QIcon treeImageIcon(int image);
// Sets both image indexes of a node (they are always equal) and its icon.
void setNodeImage(QTreeWidgetItem *node, int image);
int nodeImage(const QTreeWidgetItem *node);
// The number of a node's ancestors; -1 for none.
int nodeLevel(const QTreeWidgetItem *node);

// A node and its descendants as the cache file keeps them, and back.
CachedTreeNode toCachedNode(const QTreeWidgetItem *node);
QTreeWidgetItem *fromCachedNode(const CachedTreeNode &node);

// Empties a column or property list: its rows and its column sorting.
void clearBrowserList(QTreeWidget *list);

// Header captions that the language files can set: one hidden action per column, named
// `<list>_<suffix>`, whose text is the column's caption.
void addHeaderCaptions(QTreeWidget *list, const QStringList &suffixes, const QStringList &captions);

// The band above a column list: its design caption (from the language files) until a node's
// text is shown there.
QLabel *addBand(QWidget *parent, const QString &name, const QString &caption);
void setBandText(QLabel *band, const QString &nodeText);

} // namespace halvora
