#pragma once
// The SQL-text dialog: a read-only viewer of generated SQL (foreign-key statements, a
// filter's query, a designer's script) with copy to the clipboard, save to a file and Esc to
// close.

#include <QDialog>

class QPushButton;
class QsciScintilla;

namespace halvora {

class TFDDLSQL : public QDialog {
    Q_OBJECT
public:
    explicit TFDDLSQL(QWidget *parent = nullptr);

    // Shows `sql` in a new dialog, modally, and frees it when it closes.
    static void showSql(QWidget *parent, const QString &sql);

    void setText(const QString &sql);
    QString text() const;

    QsciScintilla *Script_memo = nullptr;
    QPushButton *Clipboadcopy_Btn = nullptr;
    QPushButton *Savetofile_Btn = nullptr;
    QPushButton *Close_Btn = nullptr;

    // Copies the whole text and tells so (message 103).
    void Clipboadcopy_BtnClick();
    // Writes the text, UTF-8, to a file chosen in the save dialog; false when cancelled or
    // the file could not be written (the reason is shown).
    bool Savetofile_BtnClick();
    bool saveTo(const QString &path, QString *error = nullptr) const;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace halvora
