/*
 * Builds the template dialog in code and keeps its OK button in step with the shortcut field. The
 * constructor names the widgets, wires the signals and lays them out, then translates the captions
 * and only after that measures the window, because translated captions can need more room. OK and
 * Cancel only end the dialog; the entered text stays in the two public edits.
 */
#include "sql/UCodeInsight.h"

#include "app/Umain.h"
#include "platform/LanguageSource.h"
#include "platform/Localizer.h"
#include "platform/DialogFrame.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace halvora {

TFCodeInsight::TFCodeInsight(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FCodeInsight"));
    setWindowTitle(QStringLiteral("Code Template"));
    if (Fmain)
        setFont(Fmain->font());
    Shot_Edit = new QLineEdit(this);
    Shot_Edit->setObjectName(QStringLiteral("Shot_Edit"));
    Desc_Edit = new QLineEdit(this);
    Desc_Edit->setObjectName(QStringLiteral("Desc_Edit"));
    auto *shotLabel = new QLabel(QStringLiteral("&Shortcut name :"), this);
    shotLabel->setObjectName(QStringLiteral("Shot_Label"));
    shotLabel->setBuddy(Shot_Edit);
    auto *descLabel = new QLabel(QStringLiteral("&Description :"), this);
    descLabel->setObjectName(QStringLiteral("Desc_Label"));
    descLabel->setBuddy(Desc_Edit);
    OK_Btn = new QPushButton(QStringLiteral("OK"), this);
    OK_Btn->setObjectName(QStringLiteral("OK_Btn"));
    OK_Btn->setDefault(true);
    // An empty edit sends no textChanged at the start, so the disabled state has to be set by hand
    // here. Text put in later by setText does send it and enables OK.
    OK_Btn->setEnabled(false);
    Cancel_Btn = new QPushButton(QStringLiteral("Cancel"), this);
    Cancel_Btn->setObjectName(QStringLiteral("Cancel_Btn"));
    connect(OK_Btn, &QPushButton::clicked, this, &QDialog::accept);
    connect(Cancel_Btn, &QPushButton::clicked, this, &QDialog::reject);
    connect(Shot_Edit, &QLineEdit::textChanged, this, &TFCodeInsight::Shot_EditChange);

    auto *form = new QFormLayout;
    form->addRow(shotLabel, Shot_Edit);
    form->addRow(descLabel, Desc_Edit);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OK_Btn);
    buttons->addWidget(Cancel_Btn);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addStretch(1);
    layout->addLayout(buttons);
    if (Fmain && Fmain->LangSource)
        localize(this, *Fmain->LangSource, objectName());
    // Wide enough for the design's 344 pixels and for the captions of either language.
    resize(qMax(344, sizeHint().width()), qMax(151, sizeHint().height()));
    makeFixedDialog(this);
}

// Blanks count only for the test and stay in the field: " ab " enables OK and is kept with its
// blanks.
void TFCodeInsight::Shot_EditChange()
{
    // A shortcut made of blanks only is no shortcut either.
    OK_Btn->setEnabled(!Shot_Edit->text().trimmed().isEmpty());
}

} // namespace halvora
