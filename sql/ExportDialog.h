#pragma once
// The export dialog over a result: the format, the file (or the clipboard), the columns and
// the header line. It writes through the streaming writers; a failed write is shown and
// leaves no file. The grid commands, the export wizard and the table window open it.

#include "sql/writers/DataWriters.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace halvora {

class ExportDialog : public QDialog {
    Q_OBJECT
public:
    // `source` names the result, the row order and the columns shown (pre-ticked); the
    // dialog keeps `keepAlive` (the result's owner) while it is open.
    ExportDialog(const ExportSource &source, std::shared_ptr<const void> keepAlive, const QString &tableName,
                 QWidget *parent = nullptr);

    QListWidget *FormatList = nullptr;
    QLineEdit *FileEdit = nullptr;
    QPushButton *Browse_Btn = nullptr;
    QListWidget *ColumnList = nullptr;
    QCheckBox *HeaderCheck = nullptr;
    QComboBox *Encoding_ComboBox = nullptr;  // DBF: UTF-8, CP949, Latin-1
    QPushButton *Ok_Btn = nullptr;
    QPushButton *Cancel_Btn = nullptr;

    ExportFormat format() const;
    void setFormat(ExportFormat format);
    // Writes what the dialog holds and says so; shows a failure and returns false. A typed
    // file name that exists is replaced only when the user agrees (the file dialog has asked
    // already for a name it chose).
    bool exportNow();

    // Opens the dialog window-modal without a nested event loop; it frees itself.
    static ExportDialog *showFor(const ExportSource &source, std::shared_ptr<const void> keepAlive,
                                 const QString &tableName, QWidget *parent);

private:
    void formatChanged();
    void browse();

    ExportSource m_source;
    std::vector<int> m_order;  // a copy of the shown order
    std::vector<int> m_allColumns;
    std::shared_ptr<const void> m_keepAlive;
    QString m_tableName;
    QString m_confirmedPath;  // the name the file dialog chose (it asked about replacing)
};

} // namespace halvora
