/*
 * Shows the answer to SHOW TABLE STATUS as a grid and copies that grid as text. The constructor
 * only lays out the widgets and gives the list its captions; FormShow runs the statement through
 * the main window and fills the rows, so it has to be called before there is anything to see.
 * Copying reads the grid itself and sends no statement.
 */
#include "browser/UTableStatus.h"

#include "app/Umain.h"
#include "browser/TableCommandRules.h"
#include "platform/Icons.h"
#include "platform/RecordHeader.h"
#include "platform/TitlePanel.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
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
    TableState_TreeList = new QTableWidget(page);
    TableState_TreeList->setObjectName(QStringLiteral("TableState_TreeList"));
    makeRecordList(TableState_TreeList, tableStatusCaptions());
    TableState_TreeList->horizontalHeader()->setSectionsMovable(true);
    pageLayout->addWidget(TableState_TreeList);
    pages->addTab(page, QStringLiteral("Table State"));
    layout->addWidget(pages);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    Clipboard_Btn = new QPushButton(QStringLiteral("&Copy Clipboard"), this);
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
    // Emptied before the statement is sent, so a failure leaves no rows of an earlier call behind.
    TableState_TreeList->setRowCount(0);
    // An empty name means no current database: the statement then goes out without a FROM clause.
    // Otherwise the name passes through quoteName before it is joined to the text.
    const QString database = m_main->sessionTabHint();
    const QString sql = database.isEmpty() ? QStringLiteral(" SHOW TABLE STATUS ")
                                           : QStringLiteral("SHOW TABLE STATUS FROM ") + m_main->quoteName(database);
    const auto rows = m_main->OpenQuery(this, sql);
    if (!rows)
        return false;
    // One string list per table, gathered first so that fillRecordList gets the whole answer in
    // one call.
    QList<QStringList> cells;
    for (int r = 0; r < rows->rowCount(); ++r)
        cells << tableStatusCells(*rows, r);
    fillRecordList(TableState_TreeList, cells);
    return true;
}

void TFTableStatus::Clipboard_BtnClick()
{
    // Captions and rows are both taken from the list, so the text matches what FormShow last
    // loaded.
    QGuiApplication::clipboard()->setText(
        tabSeparatedText(recordListCaptions(TableState_TreeList), recordListRows(TableState_TreeList)));
}

} // namespace halvora
