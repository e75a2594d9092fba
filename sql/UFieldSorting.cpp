/*
 * Lets the user pick the sort of one grid column and re-sorts the grid when the dialog is
 * accepted. The constructor preselects the choice from the column's present sort mark, showFor
 * opens the dialog without blocking, and apply runs from the accepted signal, before the dialog
 * frees itself. The grid is held weakly because it may be gone by the time the user answers.
 */
#include "sql/UFieldSorting.h"

#include "app/Umain.h"
#include "platform/LanguageSource.h"
#include "platform/Localizer.h"
#include "sql/HalvDBGrid.h"
#include "sql/ResultModel.h"
#include "platform/DialogFrame.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

namespace halvora {

TFFieldSorting::TFFieldSorting(THalvDBGrid *grid, int column, QWidget *parent)
    : QDialog(parent, Qt::Tool), m_grid(grid), m_column(column)
{
    setObjectName(QStringLiteral("FFieldSorting"));
    setWindowTitle(QStringLiteral("Column sorting"));
    makeFixedDialog(this);
    setMinimumWidth(260);  // the caption stays whole
    if (Fmain)
        setFont(Fmain->font());
    auto *label = new QLabel(QStringLiteral("Field name"), this);
    label->setObjectName(QStringLiteral("Label1"));
    FieldNameEdit = new QLineEdit(this);
    FieldNameEdit->setObjectName(QStringLiteral("FieldNameEdit"));
    FieldNameEdit->setReadOnly(true);
    // Tab passes over the name, which is only shown, and stops first at the choices.
    FieldNameEdit->setFocusPolicy(Qt::NoFocus);
    QPalette silver = FieldNameEdit->palette();
    silver.setColor(QPalette::Base, QColor(0xC0, 0xC0, 0xC0));
    FieldNameEdit->setPalette(silver);
    RadioButton1 = new QRadioButton(QStringLiteral("Delete sort"), this);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton2 = new QRadioButton(QStringLiteral("Descending"), this);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    RadioButton3 = new QRadioButton(QStringLiteral("Ascending"), this);
    RadioButton3->setObjectName(QStringLiteral("RadioButton3"));
    // Descending is what a column without a sort mark is offered, since the None case below leaves
    // this choice as it is.
    RadioButton2->setChecked(true);
    Ok_Btn = new QPushButton(QStringLiteral("Ok"), this);
    Ok_Btn->setObjectName(QStringLiteral("Ok_Btn"));
    Ok_Btn->setDefault(true);
    Cancel_Btn = new QPushButton(QStringLiteral("Close"), this);
    Cancel_Btn->setObjectName(QStringLiteral("Cancel_Btn"));
    connect(Ok_Btn, &QPushButton::clicked, this, &QDialog::accept);
    connect(Cancel_Btn, &QPushButton::clicked, this, &QDialog::reject);

    auto *choices = new QVBoxLayout;
    choices->addWidget(RadioButton1);
    choices->addWidget(RadioButton2);
    choices->addWidget(RadioButton3);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Ok_Btn);
    buttons->addWidget(Cancel_Btn);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(FieldNameEdit);
    layout->addLayout(choices);
    layout->addLayout(buttons);

    // Without a result, or with a column outside 0 to columnCount() - 1, the name stays empty and
    // no choice is adapted.
    if (grid && grid->hasResult() && column >= 0 && column < grid->resultModel()->columnCount()) {
        FieldNameEdit->setText(grid->result()->field(column).name);
        switch (grid->sortMark(column)) {
        // An unsorted column has no sort to delete, so that choice is greyed out.
        case SortMark::None: RadioButton1->setEnabled(false); break;
        case SortMark::Descending: RadioButton2->setChecked(true); break;
        case SortMark::Ascending: RadioButton3->setChecked(true); break;
        }
    }
    if (Fmain && Fmain->LangSource)
        localize(this, *Fmain->LangSource, objectName());
}

// Turns the chosen radio button into a row order and a header mark. It does nothing when the grid
// was freed or lost its result while the dialog was open.
void TFFieldSorting::apply()
{
    if (!m_grid || !m_grid->hasResult())
        return;
    // An edit in progress is committed before the sort moves the rows.
    m_grid->commitEdit();
    // The marks of all columns go, not just this one's, because the new order depends on a single
    // column at most.
    m_grid->clearSortMarks();
    ResultModel *model = m_grid->resultModel();
    if (RadioButton1->isChecked()) {
        model->sortRows({});
        return;
    }
    const bool descending = RadioButton2->isChecked();
    // The pair is the column and whether it descends: column 2 with Ascending chosen gives {2,
    // false}.
    model->sortRows({{m_column, descending}});
    m_grid->setSortMark(m_column, descending ? SortMark::Descending : SortMark::Ascending);
}

// Returns while the dialog is still open. The dialog deletes itself on closing, so a caller must
// neither delete the pointer nor keep it unguarded.
TFFieldSorting *TFFieldSorting::showFor(THalvDBGrid *grid, int column, QWidget *parent)
{
    auto *dialog = new TFFieldSorting(grid, column, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, dialog, &TFFieldSorting::apply);
    // Shown before it is moved, so that the centring below works with the size the layout has
    // given it.
    dialog->open();
    // Centred on the screen.
    if (const QScreen *screen = dialog->screen())
        dialog->move(screen->availableGeometry().center() - dialog->rect().center());
    return dialog;
}

} // namespace halvora
