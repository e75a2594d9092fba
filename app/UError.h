#pragma once
// The error window: a server's error text (or the errors a run collected) in a read-only memo,
// with a button that copies it to the clipboard. Shown modally through
// TFmain::showErrorWindow, which creates a fresh one for every report and frees it afterwards;
// FError points to it while it is shown.

#include <QDialog>
#include <QStringList>

class QPlainTextEdit;
class QPushButton;

namespace halvora {

class TFError : public QDialog {
    Q_OBJECT
public:
    explicit TFError(QWidget *parent = nullptr);

    // Replaces the memo's lines by these.
    void setLines(const QStringList &lines);
    // Adds one item (it may hold line breaks of its own) after the lines already there.
    void addLine(const QString &text);
    // The memo's whole text as shown, lines joined by "\n".
    QString text() const;

    void Clipboard_BtnClick();
    void StopQueryBtnClick();

    QPlainTextEdit *Error_Memo = nullptr;
    QPushButton *Clipboard_Btn = nullptr;
    QPushButton *StopQueryBtn = nullptr;

protected:
    // The window sees keys before its controls: Esc closes it wherever the focus is.
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QStringList m_lines;
};

extern TFError *FError;

} // namespace halvora
