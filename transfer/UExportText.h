#pragma once
// The SQL-script export dialog: chosen tables of one database of the active session copied
// as SQL statements to a script file, to another database of the same server (over a
// connection of the dialog's own) or to a database of another open session. The work is
// done by ScriptExport; the dialog gathers the choices, readies the target and shows the
// progress and the refused statements.

#include "platform/mysql/Session.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace halvora {

class TFExportText : public QDialog {
    Q_OBJECT
public:
    explicit TFExportText(QWidget *parent = nullptr);
    ~TFExportText() override;

    void FormShow();
    void ListOtherSessions();
    void DatabaseComboBoxChange();
    void AllTable_CheckEditChange();
    void Output_RadioGroupClick();
    void FileSearch_BitBtnClick();
    void ExportStart_BtnClick();
    void FormClose();

    enum class Output { File, AnotherDatabase, AnotherHost };
    Output output() const;

    QComboBox *DatabaseComboBox = nullptr;
    QListWidget *Table_CheckListBox = nullptr;
    QCheckBox *AllTable_CheckEdit = nullptr;
    QGroupBox *Choice_GroupBox = nullptr, *Option_GroupBox = nullptr, *Output_RadioGroup = nullptr;
    QCheckBox *TableSchema_CheckBox = nullptr, *Data_CheckBox = nullptr;
    QCheckBox *Includeuse_CheckBox = nullptr, *IncludeDrop_CheckBox = nullptr, *IncludeComplete_CheckBox = nullptr;
    QRadioButton *File_Radio = nullptr, *AnotherDB_Radio = nullptr, *AnotherHost_Radio = nullptr;
    QLineEdit *FileName_Edit = nullptr;
    QToolButton *FileSearch_BitBtn = nullptr;
    QComboBox *AnotherDB_ComboBox = nullptr;
    // Entries login@host.database; each keeps the session's slot number and the database.
    QComboBox *AnotherHost_ComboBox = nullptr;
    QLabel *Rate_Label = nullptr;
    QProgressBar *ProgressBar = nullptr;
    QPlainTextEdit *Error_Memo = nullptr;
    QPushButton *ExportStart_Btn = nullptr, *Close_Btn = nullptr;

    // The dialog's own connection for "Another Database": opened by the first such export,
    // kept until the dialog closes.
    Session *anotherSession() const { return m_another.get(); }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void done(int r) override;

private:
    void translate();
    void showSourceError(const SqlError &err, const QString &statement);
    std::unique_ptr<Session> m_another;
    bool m_shown = false;
};

} // namespace halvora
