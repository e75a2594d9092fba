/*
 * Shows a finished result set in a grid inside a modal-style dialog with one close button. The
 * constructor hands the shared rows to the grid, and showing the dialog then fits the columns.
 */
#include "browser/UDiagnosis.h"

#include "sql/HalvDBGrid.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>

namespace halvora {

TFDiagnosis::TFDiagnosis(QWidget *parent, std::shared_ptr<const ResultSet> rows) : QDialog(parent)
{
    setObjectName(QStringLiteral("FDiagnosis"));
    setWindowTitle(QStringLiteral("Diagnosis"));
    // A null parent is allowed; the dialog then keeps the application's font.
    if (parent)
        setFont(parent->font());
    auto *layout = new QVBoxLayout(this);
    All_DBGrid = new THalvDBGrid(this);
    All_DBGrid->setObjectName(QStringLiteral("All_DBGrid"));
    All_DBGrid->setResult(std::move(rows));
    layout->addWidget(All_DBGrid);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    Close_Btn = new QPushButton(QStringLiteral("Close(&X)"), this);
    Close_Btn->setObjectName(QStringLiteral("Close_Btn"));
    buttons->addWidget(Close_Btn);
    layout->addLayout(buttons);
    connect(Close_Btn, &QPushButton::clicked, this, &QDialog::accept);
    resize(640, 280);
}

void TFDiagnosis::FormShow()
{
    // Without a result there is nothing to measure, so the widths stay as they are.
    if (All_DBGrid->hasResult())
        All_DBGrid->resizeColumnsToContents();
}

void TFDiagnosis::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

} // namespace halvora
