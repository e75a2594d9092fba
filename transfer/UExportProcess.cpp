/*
 * Lets the user name a table, proposes a SELECT over its columns and runs whatever text the editor
 * then holds. The name comes from the modal picker or from typing, and current() works out the
 * database and table pair from it afresh at each use. ShowTableSelect turns that pair into the
 * SELECT; Import_StartClick sends the editor's text through Fmain and hands the rows to
 * ExportDialog. The query and the name are not tied together after that: the edited text decides
 * the rows, while the table name only goes along with them.
 */
#include "transfer/UExportProcess.h"

#include "app/WindowTexts.h"
#include "app/UIngShow.h"
#include "app/Umain.h"
#include "platform/Dialogs.h"
#include "platform/EditorFactory.h"
#include "sql/ExportDialog.h"
#include "transfer/UTableObject_Form.h"
#include "platform/Icons.h"
#include "platform/TitlePanel.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <Qsci/qsciscintilla.h>

namespace halvora {

using namespace Qt::StringLiterals;

bool pickTable(QWidget *parent, QString *name, wizard::TableChoice *choice)
{
    // As a child of parent, the picker can be destroyed with it while exec() runs its nested event
    // loop. The QPointer then turns null, and the delete at the end does nothing instead of
    // freeing it twice.
    QPointer<TFTableObject_Form> picker = new TFTableObject_Form(parent);
    if (picker->failed()) {
        delete picker.data();
        Dialogs::showMessage(parent, Fmain ? Fmain->message(82) : QString(), Dialogs::Kind::Error);
        return false;
    }
    // The pointer is tested after exec() has returned, so the fields below are not read from a
    // dialog that is already gone.
    const bool ok = picker->exec() == QDialog::Accepted && picker;
    if (ok) {
        *name = picker->pickedName;
        *choice = picker->picked;
    }
    delete picker.data();
    return ok;
}

TFExportProcess::TFExportProcess(QWidget *parent) : QDialog(parent)
{
    setObjectName(u"FExportProcess"_s);
    setWindowTitle(u"Export Wizard"_s);
    if (Fmain)
        setFont(Fmain->font());
    resize(560, 440);
    auto *outer = new QVBoxLayout(this);
    auto *title = new QLabel(u"<b>Export Wizard</b><br>Data export into 12 most popular formats: <br>"
                             "MS Excel, MS Word (RTF), HTML, XML, TXT, DBF, CSV,<br>"
                             "SYLK, DIF, LaTeX, SQL and Windows Clipboard."_s,
                             this);
    title->setObjectName(u"Title_Label"_s);
    outer->addWidget(makeTitlePanel(this, {title}, imageIcon(74)));
    auto *pick = new QHBoxLayout;
    auto *label = new QLabel(u"Select Table "_s, this);
    label->setObjectName(u"DestinationTable_Label"_s);
    pick->addWidget(label);
    ED_DestinationTable = new QLineEdit(this);
    ED_DestinationTable->setObjectName(u"ED_DestinationTable"_s);
    // The struct only borrows the edit, which the dialog owns as its child. Its methods use the
    // pointer unchecked, so it must be set before the signals below are connected.
    m_choice.edit = ED_DestinationTable;
    pick->addWidget(ED_DestinationTable, 1);
    ED_DestinationTable_Btn = new QToolButton(this);
    ED_DestinationTable_Btn->setObjectName(u"ED_DestinationTable_Btn"_s);
    ED_DestinationTable_Btn->setText(u"..."_s);
    pick->addWidget(ED_DestinationTable_Btn);
    outer->addLayout(pick);
    Export_SQL = createSqlEditor(this, EditorRole::Viewer);
    Export_SQL->setObjectName(u"Export_SQL"_s);
    // Comes after the factory call to have the last word: the proposed SELECT must stay editable
    // whatever the Viewer role sets.
    Export_SQL->setReadOnly(false);
    Export_SQL->setMarginWidth(0, 0);
    outer->addWidget(Export_SQL, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Import_Start = rowButton(this, buttons, "Import_Start", "&Start Export");
    Close_Btn = rowButton(this, buttons, "Close_Btn", "&Close");
    outer->addLayout(buttons);
    connect(ED_DestinationTable_Btn, &QToolButton::clicked, this, &TFExportProcess::ED_DestinationTableButtonClick);
    // Enter on a typed name shows that table's SELECT without the picker (the Enter stays
    // with the edit: it does not start the export).
    connect(ED_DestinationTable, &QLineEdit::returnPressed, this, &TFExportProcess::ShowTableSelect);
    connect(Import_Start, &QPushButton::clicked, this, &TFExportProcess::Import_StartClick);
    connect(Close_Btn, &QPushButton::clicked, this, &QDialog::reject);
    translateWindowTexts(this, {}, {});
}

wizard::TableChoice TableChoiceEdit::current() const
{
    const QString text = edit->text().trimmed();
    // The picked pair holds only while the trimmed text equals the picked name. One changed
    // character makes the text count as typed; typing the old name back brings the pair back.
    if (!pickedName.isEmpty() && text == pickedName)
        return picked;
    const QString login = Fmain && Fmain->ActiveSession ? Fmain->ActiveSession->login() : QString();
    return wizard::splitTypedName(text, login);
}

void TableChoiceEdit::pick(QWidget *parent)
{
    QString name;
    wizard::TableChoice choice;
    if (pickTable(parent, &name, &choice)) {
        pickedName = name;
        picked = choice;
        edit->setText(name);
    }
}

wizard::TableChoice TFExportProcess::destination() const { return m_choice.current(); }

void TFExportProcess::ED_DestinationTableButtonClick()
{
    m_choice.pick(this);
    ShowTableSelect();
}

void TFExportProcess::ShowTableSelect()
{
    const wizard::TableChoice table = destination();
    if (!table.isValid())
        return;
    Session *s = Fmain ? Fmain->activeConnection() : nullptr;
    std::optional<ResultSet> rs;
    if (s)
        rs = s->open(u" SHOW FIELDS FROM "_s + Session::quoteIdentifier(table.database) + u'.' +
                     Session::quoteIdentifier(table.table));
    // A missing connection and a refused query both leave rs empty and end here, with the editor
    // keeping its earlier text.
    if (!rs) {
        Dialogs::showMessage(this, Fmain ? Fmain->message(82) : QString(), Dialogs::Kind::Error);
        return;
    }
    QStringList fields;
    // A negative index for a missing column becomes 0, so the names are then read from the first
    // column.
    const int c = std::max(0, rs->columnIndex(u"Field"_s));
    for (int r = 0; r < rs->rowCount(); ++r)
        fields << rs->text(r, c);
    Export_SQL->setText(wizard::exportSelect(table, fields));
}

void TFExportProcess::Import_StartClick()
{
    if (!Fmain)
        return;
    std::optional<ResultSet> rs;
    {
        // The braces end the busy display before the export dialog opens.
        const BusyShown busy(Fmain->message(41));
        rs = Fmain->OpenQuery(this, Export_SQL->text());
    }
    if (!rs)
        return;  // the error window has been shown
    // ExportSource gets a bare pointer, so the rows move to the heap and the shared owner travels
    // with it: whoever holds a copy keeps that pointer valid after this function returns.
    auto owner = std::make_shared<ResultSet>(std::move(*rs));
    ExportDialog::showFor(ExportSource(owner.get()), owner, destination().table, this);
}

} // namespace halvora
