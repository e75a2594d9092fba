#pragma once
// The text viewer of a grid cell (Preview Detail): the value of the focused field in a memo
// (the first part of a very long one, read-only), with a navigator over the grid's rows. The
// memo can be edited only when the grid's result can be written and the column is text; byte
// columns are shown read-only and saved as their bytes.

#include <QDialog>
#include <QPointer>

class QAction;
class QPlainTextEdit;
class QToolBar;

namespace halvora {

class DataNavigator;
class THalvDBGrid;

class TFText : public QDialog {
    Q_OBJECT
public:
    TFText(THalvDBGrid *grid, int column, QWidget *parent = nullptr);

    QToolBar *ToolBar1 = nullptr;
    QAction *New_Btn1 = nullptr;
    QAction *Open_Btn1 = nullptr;
    QAction *Save_Btn1 = nullptr;
    DataNavigator *DBNavigator_1 = nullptr;
    QPlainTextEdit *DBMemo1 = nullptr;

    bool isBytes() const { return m_bytes; }
    // The value of the focused row's field as bytes (what Save writes for a byte column).
    QByteArray valueBytes() const;
    // Saves the value to a file chosen in the save dialog; false when cancelled or failed.
    bool Save_Btn1Click();
    bool saveTo(const QString &path);

    // Opens the viewer on the grid's focused field (window-modal, no nested event loop).
    // Nothing opens for a date-and-time or time field; a failure shows the program's
    // version, a blank and message 33.
    // `owner` is the navigator of the grid's window, when it has one: posts go to its session
    // and Refresh runs its refresh, after which the viewer follows the grid that holds the
    // new rows (or closes when there is none).
    static TFText *showFor(THalvDBGrid *grid, QWidget *parent, DataNavigator *owner = nullptr);

    // A memo's text as it holds it: its characters as they are (U+00A0 stays), its block
    // breaks as "\n" (what spliceMemoEdit() compares).
    static QString memoContent(const QPlainTextEdit *memo);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QByteArrayView rawValue() const;
    void load();
    void store();
    void bindGrid(THalvDBGrid *grid);
    void follow(DataNavigator *owner);
    QPointer<THalvDBGrid> m_grid;
    QPointer<DataNavigator> m_owner;
    QMetaObject::Connection m_rowConnection;
    int m_column;
    QString m_value;  // the value the memo edits, as it is (line ends and all)
    QString m_shown;  // the memo's text of it
    bool m_bytes = false;
    bool m_whole = true;  // the memo holds the whole value (else its first part, read-only)
    bool m_loading = false;
};

} // namespace halvora
