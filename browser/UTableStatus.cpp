#include "browser/UTableStatus.h"

#include "app/Umain.h"
#include "browser/TableCommandRules.h"
#include "platform/Icons.h"
#include "platform/GridLines.h"
#include "platform/TitlePanel.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace halvora {

TFTableStatus::TFTableStatus(TFmain *main) : QDialog(main), m_main(main)
{
    setObjectName(QStringLiteral("FTableStatus"));
    setWindowTitle(QStringLiteral("Table Status"));
    setFont(main->font());
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Table Status"), this);
    title->setObjectName(QStringLiteral("Title_Label"));
    layout->addWidget(makeTitlePanel(this, {title}, themeIcon(QStringLiteral("document-properties"))));
    auto *pages = new QTabWidget(this);
    auto *page = new QWidget(pages);
    page->setObjectName(QStringLiteral("TableState_TabSheet"));
    auto *pageLayout = new QVBoxLayout(page);
    TableState_TreeList = new QTreeWidget(page);
    TableState_TreeList->setObjectName(QStringLiteral("TableState_TreeList"));
    TableState_TreeList->setRootIsDecorated(false);
    TableState_TreeList->setAlternatingRowColors(true);
    TableState_TreeList->setUniformRowHeights(true);
    TableState_TreeList->setHeaderLabels(tableStatusCaptions());
    TableState_TreeList->header()->setSectionsMovable(true);
    showGridLines(TableState_TreeList);
    pageLayout->addWidget(TableState_TreeList);
    pages->addTab(page, QStringLiteral("Table State"));
    layout->addWidget(pages);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    Clipboard_Btn = new QPushButton(QStringLiteral("Copy Clipboard"), this);
    Clipboard_Btn->setObjectName(QStringLiteral("Clipboard_Btn"));
    Close_Btn = new QPushButton(QStringLiteral("Close"), this);
    Close_Btn->setObjectName(QStringLiteral("Close_Btn"));
    buttons->addWidget(Clipboard_Btn);
    buttons->addWidget(Close_Btn);
    layout->addLayout(buttons);
    connect(Clipboard_Btn, &QPushButton::clicked, this, &TFTableStatus::Clipboard_BtnClick);
    connect(Close_Btn, &QPushButton::clicked, this, &QDialog::accept);
    resize(900, 420);
}

bool TFTableStatus::FormShow()
{
    TableState_TreeList->clear();
    const QString database = m_main->sessionTabHint();
    const QString sql = database.isEmpty() ? QStringLiteral(" SHOW TABLE STATUS ")
                                           : QStringLiteral("SHOW TABLE STATUS FROM ") + m_main->quoteName(database);
    const auto rows = m_main->OpenQuery(this, sql);
    if (!rows)
        return false;
    QList<QTreeWidgetItem *> items;
    for (int r = 0; r < rows->rowCount(); ++r)
        items << new QTreeWidgetItem(tableStatusCells(*rows, r));
    TableState_TreeList->addTopLevelItems(items);
    for (int c = 0; c < TableState_TreeList->columnCount(); ++c)
        TableState_TreeList->resizeColumnToContents(c);
    return true;
}

void TFTableStatus::Clipboard_BtnClick()
{
    QStringList captions;
    QTreeWidgetItem *header = TableState_TreeList->headerItem();
    for (int c = 0; c < TableState_TreeList->columnCount(); ++c)
        captions << header->text(c);
    QList<QStringList> rows;
    for (int i = 0; i < TableState_TreeList->topLevelItemCount(); ++i) {
        QStringList cells;
        for (int c = 0; c < TableState_TreeList->columnCount(); ++c)
            cells << TableState_TreeList->topLevelItem(i)->text(c);
        rows << cells;
    }
    QGuiApplication::clipboard()->setText(tabSeparatedText(captions, rows));
}

} // namespace halvora
