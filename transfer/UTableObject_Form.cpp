/*
 * Lets the user pick a table from a tree of server, databases and tables. The constructor has
 * FormShow list the databases and open one of them; the tables of another are fetched by
 * Tableobject_Tree1Click when its node is clicked or opened by key. Each node carries its level in
 * a data role, and the handlers decide by it what an action means. Choosing a table node stores
 * the names in picked and pickedName and accepts the dialog, while closing it leaves both unset by
 * this code.
 */
#include "transfer/UTableObject_Form.h"

#include "app/WindowTexts.h"
#include "app/Umain.h"
#include "browser/BrowserTree.h"
#include "platform/DialogFrame.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace halvora {

using namespace Qt::StringLiterals;

namespace {
// A node without this role reads as 0 and is treated like the root, so new kinds of node need
// their level set.
constexpr int kLevelRole = Qt::UserRole + 1;  // 0 root, 1 database, 2 table
// Set on database and table nodes alike. The names are kept apart from the shown "database.table"
// text, which could not be split reliably if a name contained a dot.
constexpr int kPickerDatabaseRole = Qt::UserRole + 2;
constexpr int kTableRole = Qt::UserRole + 3;
constexpr int kPickerDatabaseImage = 88;  // the picker draws its databases with their own image
} // namespace

TFTableObject_Form::TFTableObject_Form(QWidget *parent) : QDialog(parent)
{
    setObjectName(u"FTableObject_Form"_s);
    setWindowTitle(u"Select table"_s);
    if (Fmain)
        setFont(Fmain->font());
    resize(400, 440);
    makeFixedDialog(this);
    auto *outer = new QVBoxLayout(this);
    Tableobject_Tree1 = new QTreeWidget(this);
    Tableobject_Tree1->setObjectName(u"Tableobject_Tree1"_s);
    Tableobject_Tree1->setHeaderHidden(true);
    Tableobject_Tree1->setColumnCount(1);
    // Long "database.table" texts widen the column and scroll rather than being cut.
    Tableobject_Tree1->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // A stretched last section overrides its resize mode, and the only column is also the last, so
    // fitting it to its contents needs this switched off.
    Tableobject_Tree1->header()->setStretchLastSection(false);
    outer->addWidget(Tableobject_Tree1, 1);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    CloseBtn = rowButton(this, row, "CloseBtn", "&Close");
    outer->addLayout(row);
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(Tableobject_Tree1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *n) { Tableobject_Tree1Click(n); });
    connect(Tableobject_Tree1, &QTreeWidget::itemDoubleClicked, this, &TFTableObject_Form::Tableobject_Tree1DblClick);
    // The filter sees key presses before the tree does, which is how eventFilter can take Enter
    // and Space away from it.
    Tableobject_Tree1->installEventFilter(this);
    translateWindowTexts(this, {}, {});
    // Comes last because it fills the tree built above. A constructor returns nothing, so a failed
    // query is remembered in m_failed.
    m_failed = !FormShow();
}

// Returns false only when a query failed. Having no session is no failure: the tree just stays
// empty.
bool TFTableObject_Form::FormShow()
{
    Session *s = Fmain ? Fmain->activeConnection() : nullptr;
    if (!s || !Fmain->ActiveSession)
        return true;
    Tableobject_Tree1->clear();
    auto *root = new QTreeWidgetItem(Tableobject_Tree1, {Fmain->ActiveSession->login() + u'@' + Fmain->ActiveSession->host()});
    root->setData(0, kLevelRole, 0);
    root->setIcon(0, treeImageIcon(TreeImage::Root));
    std::optional<ResultSet> rs = s->open(u" SHOW DATABASES           "_s);
    if (!rs)
        return false;
    const QString current = Fmain->DatabaseComboBox ? Fmain->DatabaseComboBox->currentText() : QString();
    QTreeWidgetItem *first = nullptr, *match = nullptr;
    for (int r = 0; r < rs->rowCount(); ++r) {
        auto *db = new QTreeWidgetItem(root, {rs->text(r, 0)});
        db->setData(0, kLevelRole, 1);
        db->setData(0, kPickerDatabaseRole, rs->text(r, 0));
        db->setIcon(0, treeImageIcon(kPickerDatabaseImage));
        if (!first)
            first = db;
        if (!match && rs->text(r, 0) == current)
            match = db;
    }
    // Prefers the database selected in the main window, compared exactly, and otherwise takes the
    // first one listed. With a, shop and test listed and "shop" selected, shop is opened.
    QTreeWidgetItem *open = match ? match : first;
    root->setExpanded(true);
    if (!open)
        return true;
    Tableobject_Tree1->setCurrentItem(open);
    // Making an item current does not emit itemClicked, so the tables are loaded by a direct call.
    const bool ok = Tableobject_Tree1Click(open);
    open->setExpanded(true);
    return ok;
}

// Loads a database's tables on first use; existing children mean that it was done before. A
// database without tables is therefore asked again on each click. Other nodes are ignored and
// count as success.
bool TFTableObject_Form::Tableobject_Tree1Click(QTreeWidgetItem *node)
{
    if (!node || node->data(0, kLevelRole).toInt() != 1 || node->childCount() > 0)
        return true;
    Session *s = Fmain ? Fmain->activeConnection() : nullptr;
    if (!s)
        return true;
    const QString db = node->data(0, kPickerDatabaseRole).toString();
    std::optional<ResultSet> rs = s->open(u" SHOW TABLES FROM "_s + Session::quoteIdentifier(db));
    if (!rs)
        return false;
    for (int r = 0; r < rs->rowCount(); ++r) {
        auto *t = new QTreeWidgetItem(node, {db + u'.' + rs->text(r, 0)});
        t->setData(0, kLevelRole, 2);
        t->setData(0, kPickerDatabaseRole, db);
        t->setData(0, kTableRole, rs->text(r, 0));
        t->setIcon(0, treeImageIcon(TreeImage::Table));
    }
    return true;
}

bool TFTableObject_Form::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != Tableobject_Tree1 || event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    QTreeWidgetItem *node = Tableobject_Tree1->currentItem();
    // Keys of the numeric pad carry KeypadModifier, so it is masked out to let that Enter work
    // too. Any other modifier leaves the key to the tree.
    if (!node || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    const int level = node->data(0, kLevelRole).toInt();
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (level == 1 && (enter || key->key() == Qt::Key_Right)) {
        // The tables have to be there before Right is passed on, or the tree would have nothing to
        // open.
        Tableobject_Tree1Click(node);
        if (enter) {
            node->setExpanded(true);
            return true;  // not the dialog's default button
        }
        return false;  // Right opens the node as usual
    }
    if (level == 2 && (enter || key->key() == Qt::Key_Space)) {
        Tableobject_Tree1DblClick(node);
        return true;
    }
    return enter;  // Enter elsewhere neither picks nor closes
}

// Also called for Enter and Space on a table. Double clicks on the root or a database are ignored
// here. The names are stored before accept() closes the dialog, so they are ready when the caller
// continues.
void TFTableObject_Form::Tableobject_Tree1DblClick(QTreeWidgetItem *node)
{
    if (!node || node->data(0, kLevelRole).toInt() != 2)
        return;
    pickedName = node->text(0);
    picked = {node->data(0, kPickerDatabaseRole).toString(), node->data(0, kTableRole).toString()};
    accept();
}

} // namespace halvora
