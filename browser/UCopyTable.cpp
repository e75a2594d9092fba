/*
 * Asks for the name of a table copy and for one of two scopes, structure alone or structure with
 * rows. The constructor lays out the widgets and wires the buttons: OK runs a check that accepts
 * the dialog once a name is present, and Cancel rejects it straight away. Nothing is copied here;
 * the answer stays in the public Rename_Edit and in withData(), to be read after the dialog
 * closes.
 */
#include "browser/UCopyTable.h"

#include "app/Umain.h"
#include "platform/Dialogs.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace halvora {

TFCopyTable::TFCopyTable(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FCopyTable"));
    setWindowTitle(QStringLiteral("Table Copy"));
    if (parent)
        setFont(parent->font());
    auto *layout = new QVBoxLayout(this);
    Copy_Label = new QLabel(QStringLiteral("Copy table name"), this);
    Copy_Label->setObjectName(QStringLiteral("Copy_Label"));
    Rename_Edit = new QLineEdit(this);
    Rename_Edit->setObjectName(QStringLiteral("Rename_Edit"));
    Copy_Label->setBuddy(Rename_Edit);
    option_RadioGroup = new QGroupBox(QStringLiteral("Copy option"), this);
    option_RadioGroup->setObjectName(QStringLiteral("option_RadioGroup"));
    auto *radios = new QVBoxLayout(option_RadioGroup);
    StructureOnly_Radio = new QRadioButton(QStringLiteral("only table structure"), option_RadioGroup);
    WithData_Radio = new QRadioButton(QStringLiteral("table structure and data"), option_RadioGroup);
    // Radio buttons under one parent exclude each other, so with this default exactly one is
    // checked and withData() starts out false.
    StructureOnly_Radio->setChecked(true);
    radios->addWidget(StructureOnly_Radio);
    radios->addWidget(WithData_Radio);
    layout->addWidget(Copy_Label);
    layout->addWidget(Rename_Edit);
    layout->addWidget(option_RadioGroup);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    ok_btn = new QPushButton(QStringLiteral("OK"), this);
    ok_btn->setObjectName(QStringLiteral("ok_btn"));
    ok_btn->setDefault(true);
    Cancel_Btn = new QPushButton(QStringLiteral("Cancel"), this);
    Cancel_Btn->setObjectName(QStringLiteral("Cancel_Btn"));
    buttons->addWidget(ok_btn);
    buttons->addWidget(Cancel_Btn);
    layout->addLayout(buttons);
    connect(ok_btn, &QPushButton::clicked, this, &TFCopyTable::ok_btnClick);
    connect(Cancel_Btn, &QPushButton::clicked, this, &QDialog::reject);
    Rename_Edit->setFocus();
}

void TFCopyTable::ok_btnClick()
{
    if (Rename_Edit->text().isEmpty()) {
        // Fmain may be null, in which case the built-in English text replaces message 153.
        Dialogs::showMessage(this, Fmain ? Fmain->message(153) : QStringLiteral("Insert copy table name"));
        Rename_Edit->setFocus();
        return;
    }
    accept();
}

bool TFCopyTable::withData() const { return WithData_Radio->isChecked(); }

} // namespace halvora
