#pragma once
// The import wizard: a destination table (picker or typed name), a file and its format (CSV
// with delimiter, quote, header line and encoding, fixed-width text, an Excel workbook or a
// dBase table), a preview of its
// first records with the column each field takes, settings saved to and loaded from a file,
// and the run through TableImport (prepared, batched INSERTs; all or nothing where the
// table's engine allows).

#include "transfer/ImportReaders.h"
#include "transfer/TableImport.h"
#include "transfer/UExportProcess.h"
#include "transfer/WizardRules.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QToolButton;

namespace halvora {

class TFImportProcess : public QDialog {
    Q_OBJECT
public:
    explicit TFImportProcess(QWidget *parent = nullptr);

    void ED_DestinationTableButtonClick();
    void FileSearchClick();
    // Reads the destination's fields and the file's first records into the preview.
    bool Preview();
    // Runs the import; false when it did not complete (the reason has been shown).
    bool StartBtnClick();
    bool SaveSettings(const QString &path);
    bool LoadSettings(const QString &path);

    QLineEdit *ED_DestinationTable = nullptr;
    QToolButton *ED_DestinationTable_Btn = nullptr;
    QLineEdit *FileName_Edit = nullptr;
    QToolButton *FileSearch_Btn = nullptr;
    QComboBox *Format_ComboBox = nullptr;      // CSV, TXT (fixed width), .xlsx, DBF
    QComboBox *Sheet_ComboBox = nullptr;       // the workbook's worksheets (.xlsx only)
    QComboBox *Delimiter_ComboBox = nullptr;   // , ; tab |
    QLineEdit *Quote_Edit = nullptr;
    QCheckBox *Header_CheckBox = nullptr;
    QComboBox *Encoding_ComboBox = nullptr;    // UTF-8, CP949, Latin-1
    QLineEdit *Widths_Edit = nullptr;          // fixed width: start columns, "0,4,14"
    QTableWidget *Preview_Grid = nullptr;      // header row: the field each column goes to
    QLabel *Result_Label = nullptr;
    QPushButton *Preview_Btn = nullptr, *SaveSettings_Btn = nullptr, *LoadSettings_Btn = nullptr;
    QPushButton *StartBtn = nullptr, *CloseBtn = nullptr;

    wizard::TableChoice destination() const;
    // Enables the settings of the chosen format and lists a workbook's sheets.
    void Format_ComboBoxChange();
    // Lists the worksheets of the chosen workbook (kept when the list is the same).
    void ListSheets();

private:
    struct Reader;
    bool hasHeaderLine() const;
    std::unique_ptr<Reader> openReader(QString *error) const;
    QList<ImportField> readFields(QString *error) const;

    TableChoiceEdit m_choice;
    QList<ImportField> m_fields;
    QStringList m_header;
};

} // namespace halvora
