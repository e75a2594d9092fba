#pragma once
// The export wizard: a table chosen (picker or typed name), its SELECT proposed in an editor
// the user may change, then run and handed to the export dialog, which writes the rows in
// the format the user picks.

#include "transfer/WizardRules.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QsciScintilla;

namespace halvora {

// The "Select Table" edit of both wizards: while it shows the text of the table picked last,
// that table's {database, table} pair; otherwise the name typed into it.
struct TableChoiceEdit {
    QLineEdit *edit = nullptr;
    QString pickedName;
    wizard::TableChoice picked;
    wizard::TableChoice current() const;
    // Opens the picker; a choice replaces the edit's text.
    void pick(QWidget *parent);
};

class TFExportProcess : public QDialog {
    Q_OBJECT
public:
    explicit TFExportProcess(QWidget *parent = nullptr);

    void ED_DestinationTableButtonClick();
    // The edited SELECT of the table named in the edit.
    void ShowTableSelect();
    void Import_StartClick();

    QLineEdit *ED_DestinationTable = nullptr;
    QToolButton *ED_DestinationTable_Btn = nullptr;
    QsciScintilla *Export_SQL = nullptr;
    QPushButton *Import_Start = nullptr, *Close_Btn = nullptr;

    // The table the edit names: the picked pair while the edit shows the picked text.
    wizard::TableChoice destination() const;

private:
    TableChoiceEdit m_choice;
};

// Opens the picker modally; the chosen pair and its text, or nothing (cancelled). A failure
// to list the tables shows message 82.
bool pickTable(QWidget *parent, QString *name, wizard::TableChoice *choice);

} // namespace halvora
