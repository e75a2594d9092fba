/*
 * Mirrors a grid's columns as rows of a small tool window and writes the user's choices back. Row
 * i always stands for column i: fill copies visibility and sort marks into the rows, clicks change
 * only the rows, and Ok_BtnClick carries them to the grid by the same positions. One box serves
 * all grids; open creates it when needed and refills it for the grid it is given.
 */
#include "sql/UFieldsList.h"

#include "app/AppTexts.h"
#include "app/Umain.h"
#include "platform/Dialogs.h"
#include "platform/Icons.h"
#include "platform/LanguageSource.h"
#include "platform/Localizer.h"
#include "sql/HalvDBGrid.h"
#include "sql/ResultModel.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace halvora {

// Closing the box deletes it, and the QPointer then reads null, which is how open knows that it
// must create a new one.
QPointer<TFFieldList> FFieldList;

namespace {

const QString kFieldListSection = QStringLiteral("FFieldList");

QString fieldListText(const char *key, const QString &fallback)
{
    return windowText(kFieldListSection, QString::fromLatin1(key), fallback);
}

QString sortCaption(int sort)
{
    switch (sort) {
    case TFFieldList::SortDown: return fieldListText("SortDown", QStringLiteral("Down"));
    case TFFieldList::SortUp: return fieldListText("SortUp", QStringLiteral("Up"));
    default: return fieldListText("SortNone", QStringLiteral("None"));
    }
}

QIcon sortIcon(int sort)
{
    switch (sort) {
    case TFFieldList::SortDown: return themeIcon(QStringLiteral("go-down"));
    case TFFieldList::SortUp: return themeIcon(QStringLiteral("go-up"));
    default: return QIcon();
    }
}

// Sets the stored number, the caption and the icon together so that they cannot disagree.
// SortDown, for example, is stored as "1" beside the translated word and the arrow.
void setSort(QTreeWidgetItem *item, int sort)
{
    item->setData(2, Qt::UserRole, QString::number(sort));
    item->setText(2, sortCaption(sort));
    item->setIcon(2, sortIcon(sort));
}

// Reads the stored number and not the caption, which changes with the language. A cell without
// data gives an empty string and so 0, which is SortNone.
int sortOf(const QTreeWidgetItem *item) { return item->data(2, Qt::UserRole).toString().toInt(); }

} // namespace

TFFieldList::TFFieldList(QWidget *parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("FFieldList"));
    setWindowTitle(QStringLiteral("Field List Box"));
    setAttribute(Qt::WA_DeleteOnClose);
    // The keyboard focus stays where it was, so the box can appear while the user works in a grid.
    setAttribute(Qt::WA_ShowWithoutActivating);
    if (Fmain)
        setFont(Fmain->font());

    AllCheckBox = new QCheckBox(QStringLiteral("Select All"), this);
    AllCheckBox->setObjectName(QStringLiteral("AllCheckBox"));
    TreeList = new QTreeWidget(this);
    TreeList->setObjectName(QStringLiteral("TreeList"));
    TreeList->setRootIsDecorated(false);
    TreeList->setUniformRowHeights(true);
    TreeList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    TreeList->setHeaderLabels({QStringLiteral("View"), QStringLiteral("Field Name"), QStringLiteral("Sort")});
    TreeList->headerItem()->setData(0, Qt::UserRole, QStringLiteral("TreeListView"));
    // View and Sort keep their widths; Field Name takes the rest of the list's width.
    TreeList->header()->setStretchLastSection(false);
    TreeList->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    TreeList->setColumnWidth(0, 40);
    TreeList->setColumnWidth(2, 70);
    TreeList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Ok_Btn = new QPushButton(QStringLiteral("&Ok"), this);
    Ok_Btn->setObjectName(QStringLiteral("Ok_Btn"));
    Ok_Btn->setDefault(true);
    Cancel_Btn = new QPushButton(QStringLiteral("&Close"), this);
    Cancel_Btn->setObjectName(QStringLiteral("Cancel_Btn"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Ok_Btn);
    buttons->addWidget(Cancel_Btn);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    layout->addWidget(AllCheckBox);
    layout->addWidget(TreeList, 1);
    layout->addLayout(buttons);

    // The clicked signal comes from the user only, not from setChecked; code that sets the box has
    // to call AllCheckBoxClick itself, as open does.
    connect(AllCheckBox, &QCheckBox::clicked, this, &TFFieldList::AllCheckBoxClick);
    connect(Ok_Btn, &QPushButton::clicked, this, &TFFieldList::Ok_BtnClick);
    connect(Cancel_Btn, &QPushButton::clicked, this, &QWidget::close);
    // The Sort cell steps None, Down, Up by a click, or by Space on the row.
    connect(TreeList, &QTreeWidget::itemClicked, this, [](QTreeWidgetItem *item, int column) {
        // The modulus closes the circle: None 0 goes to 1, Down 1 to 2, and Up gives (2 + 1) % 3 =
        // 0, None again. The grid is not sorted until Ok.
        if (column == 2)
            setSort(item, (sortOf(item) + 1) % 3);
    });
    if (Fmain && Fmain->LangSource)
        localize(this, *Fmain->LangSource, kFieldListSection);
}

TFFieldList::~TFFieldList() = default;

// Replaces the whole list, dropping marks that were not applied. A null grid gives no rows and a
// height of 69; ten columns give 19 * 10 + 69 = 259. The width is at least 240 and a wider box
// keeps its own.
void TFFieldList::fill(THalvDBGrid *grid)
{
    // The tie to the previous grid is cut first; otherwise its later deletion would clear the rows
    // of the grid now shown.
    disconnect(m_gridGone);
    Grid = grid;
    TreeList->clear();
    ColumnCount = 0;
    if (grid) {
        // A grid freed by a new run leaves the list empty.
        m_gridGone = connect(grid, &QObject::destroyed, this, [this] {
            TreeList->clear();
            ColumnCount = 0;
        });
        ResultModel *model = grid->resultModel();
        ColumnCount = model->columnCount();
        // Gathered in column order and added in one go; Ok_BtnClick relies on this order.
        QList<QTreeWidgetItem *> items;
        for (int c = 0; c < ColumnCount; ++c) {
            auto *item = new QTreeWidgetItem;
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(0, grid->isColumnHidden(c) ? Qt::Unchecked : Qt::Checked);
            item->setText(1, model->headerData(c, Qt::Horizontal).toString());
            const SortMark mark = grid->sortMark(c);
            setSort(item, mark == SortMark::Descending ? SortDown : mark == SortMark::Ascending ? SortUp : SortNone);
            items << item;
        }
        TreeList->addTopLevelItems(items);
        if (!items.isEmpty())
            TreeList->setCurrentItem(items.first());
    }
    // Inside height: 19 pixels a column and 69 for the rest.
    resize(qMax(width(), 240), 19 * ColumnCount + 69);
}

// Sets each row's check mark to that of the box, on or off. The grid's columns change only with
// Ok.
void TFFieldList::AllCheckBoxClick()
{
    const Qt::CheckState state = AllCheckBox->isChecked() ? Qt::Checked : Qt::Unchecked;
    for (int i = 0; i < ColumnCount && i < TreeList->topLevelItemCount(); ++i)
        TreeList->topLevelItem(i)->setCheckState(0, state);
    TreeList->viewport()->update();
}

// Sorts first, then shows or hides the columns, and leaves the box open for further changes. An
// empty list or a freed grid ends in a message.
void TFFieldList::Ok_BtnClick()
{
    const int rows = TreeList->topLevelItemCount();
    if (rows == 0 || !Grid) {
        Dialogs::showMessage(this, fieldListText("NoField", QStringLiteral("Do not exist selected field")));
        return;
    }
    // Rows map to the grid's columns by position: two columns of one name stay apart.
    const int columns = Grid->resultModel()->columnCount();
    // Keys are collected from the top row down, so the leftmost marked column comes first. Column
    // 1 marked Up and column 3 marked Down give {1, false}, {3, true}.
    std::vector<ResultModel::SortKey> keys;
    for (int i = 0; i < rows && i < columns; ++i) {
        const int sort = sortOf(TreeList->topLevelItem(i));
        if (sort == SortDown || sort == SortUp)
            keys.push_back({i, sort == SortDown});
    }
    // With no row marked, the rows are not re-sorted and only the visibility below is applied.
    if (!keys.empty()) {
        Grid->commitEdit();
        Grid->resultModel()->sortRows(keys);
    }
    for (int i = 0; i < rows && i < columns; ++i)
        Grid->setColumnHidden(i, TreeList->topLevelItem(i)->checkState(0) != Qt::Checked);
}

TFFieldList *TFFieldList::open(THalvDBGrid *grid)
{
    if (!FFieldList)
        FFieldList = new TFFieldList(Fmain);
    FFieldList->fill(grid);
    // Starts true, so a null grid or one without columns also counts as fully shown. One hidden
    // column makes it false for good.
    bool allShown = true;
    if (grid)
        for (int c = 0; c < grid->resultModel()->columnCount(); ++c)
            allShown = allShown && !grid->isColumnHidden(c);
    if (allShown) {
        FFieldList->AllCheckBox->setChecked(true);
        FFieldList->AllCheckBoxClick();
    }
    // A box that is already visible gets no new show event, so it stays where the user moved it
    // while its contents change.
    FFieldList->show();
    return FFieldList;
}

void TFFieldList::place()
{
    // At the top right of the main window: 60 pixels from the top of the screen, 35 from
    // the main window's right edge.
    if (!Fmain)
        return;
    // With the main window's right edge at 1279 and a box 240 wide, the left edge is 1279 - 240 -
    // 35 = 1004.
    const QRect main = Fmain->frameGeometry();
    move(main.right() - width() - 35, 60);
}

void TFFieldList::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Placed at show time because the position depends on the width, which fill has set by then.
    place();
}

// Escape closes the box and with it drops unapplied marks. Space steps the sort only while the
// Sort cell is the current one.
void TFFieldList::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    if (event->key() == Qt::Key_Space && TreeList->currentItem() && TreeList->currentColumn() == 2) {
        setSort(TreeList->currentItem(), (sortOf(TreeList->currentItem()) + 1) % 3);
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace halvora
