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
class QScrollArea;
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
    // The mapping: one row per field of the table (generated columns are not written), its
    // file column chosen in a list ("-": not imported); proposed by header name or position
    // and kept across previews of the same file and table.
    QScrollArea *Mapping_Box = nullptr;
    QList<QComboBox *> Mapping_ComboBoxes;
    QLabel *Result_Label = nullptr;
    QPushButton *Preview_Btn = nullptr, *SaveSettings_Btn = nullptr, *LoadSettings_Btn = nullptr;
    QPushButton *StartBtn = nullptr, *CloseBtn = nullptr;

    wizard::TableChoice destination() const;
    // Enables the settings of the chosen format and lists a workbook's sheets.
    void Format_ComboBoxChange();
    // A file was chosen or typed: the format of its type, the workbook's sheets.
    void FileChosen();
    // Lists the worksheets of the chosen workbook (kept when the list is the same).
    void ListSheets();

    // For each field of the table the file column it takes (-1: none), as the lists show it.
    QList<int> mapping() const;

private:
    struct Reader;
    void fillMapping(const QList<int> &proposed, const QStringList &columnCaptions);
    // The lists' choices as settings hold them ("2,1,0": file columns from 1, 0 none), and
    // back (kept for the next preview when the lists do not match yet).
    QString mappingText() const;
    void applyMapping(const QString &text);
    void showMappingInPreview();
    bool hasHeaderLine() const;
    std::unique_ptr<Reader> openReader(QString *error) const;
    QList<ImportField> readFields(QString *error) const;

    TableChoiceEdit m_choice;
    QList<ImportField> m_fields;
    QStringList m_header;
    QStringList m_columnCaptions;   // the file's columns as the mapping lists name them
    QStringList m_mappedFields;     // the fields the mapping lists were made for
    QList<int> m_mappingRows;       // the field of each list
    QList<int> m_loadedMapping;     // loaded settings waiting for the lists
};

} // namespace halvora
