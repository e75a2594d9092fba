#pragma once
// The query-parameter dialog ("Query Params Check") and the one call the run pipeline makes:
//
//   std::optional<QString> askAndBind(QWidget *parent, const QString &sql, Session &session);
//
// A statement without parameters comes back unchanged and no dialog opens. Otherwise the
// dialog asks for one value per distinct parameter name; OK gives the statement with the
// values bound by position (found in the session's quoting mode and quoted through its
// connection; a value never filled is
// NULL), anything else (Cancel, Esc, closing the window) gives nothing: the caller ends its
// run there. The values are remembered in section "Param" of myapp.ini whichever way the
// dialog closes, and offered the next time.
//
// The dialog itself: a list of the parameters (name, value edited in place), the statement as
// written, and a preview with the values filled in, which is for reading only. Enter in the
// last row's value, or F5 anywhere in the list, presses OK; Esc closes with Cancel.
//
// Tests: while Dialogs are scripted, askAndBind() shows the dialog without a modal loop and
// hands it to the next queued script, which fills it and closes it; with no script queued the
// dialog is cancelled.

#include "sql/QueryParams.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QSplitter;
class QTableWidget;
class QsciScintilla;

namespace halvora {

class Session;

std::optional<QString> askAndBind(QWidget *parent, const QString &sql, Session &session);

class TFParam : public QDialog {
    Q_OBJECT
public:
    explicit TFParam(QWidget *parent = nullptr);
    ~TFParam() override;

    // The caller's steps: the statement into both editors, then one row per parameter name.
    // The statement is read in the quoting mode of the session it runs on.
    void setQuery(const QString &sql, SqlQuoting quoting = {});
    void clearRows();
    void addRow(const QString &name);

    int rowCount() const;
    QString rowName(int row) const;
    // The row's value; nothing when its cell was never filled.
    std::optional<QString> rowValue(int row) const;
    void setRowValue(int row, const std::optional<QString> &value);
    ParamValues values() const;

    // Loads remembered values, builds the preview and puts the caret into the first value.
    void FormShow();
    // Rebuilds the preview from the values (and the text being typed in the focused row).
    void dxTreeList1Column2Change();
    // Stores the values in myapp.ini, section "Param" (for every way of closing).
    void FormClose();
    void Connect_BtnClick();
    void Cancel_BtnClick();

    QLabel *Panel3 = nullptr;
    QTableWidget *Param_TreeList = nullptr;
    QLabel *Panel2 = nullptr;
    QsciScintilla *Old_Query = nullptr;
    QLabel *Panel8 = nullptr;
    QsciScintilla *New_Query = nullptr;
    QPushButton *Connect_Btn = nullptr;
    QPushButton *Cancel_Btn = nullptr;
    QSplitter *Splitter1 = nullptr;

    // --- for tests -----------------------------------------------------------------------
    using Script = std::function<void(TFParam &dialog)>;
    // Queued scripts, one per dialog askAndBind() opens while Dialogs are scripted.
    static void queueScript(Script script);
    // A script that enters these values row by row (nothing leaves a row as shown) and then
    // presses OK, or Cancel when `ok` is false.
    static void queueValues(const QList<std::optional<QString>> &values, bool ok = true);
    static void clearScripts();
    // Dialogs askAndBind() opened while scripted, since the program started.
    static int scriptedShownCount();
    static std::optional<Script> takeScript();

    // The value editor of the focused row while it is open.
    QWidget *valueEditor() const;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class ParamValueDelegate;
    void buildForm();
    void translateColumns();
    void editorKey(QWidget *editor, int key, bool *handled);
    void editRow(int row);
    // The value the preview uses for a row: the text being typed in the focused row when not
    // empty, else the row's value.
    std::optional<QString> previewValue(int row) const;

    QString m_sql;
    QueryParams m_params;  // of m_sql, for the preview
    bool m_closed = false;
};

} // namespace halvora
