// Run & Edit and Explain Plan of the main window: two variants of Run on the active SQL
// window. Run & Edit runs one statement through Run's path into a grid whose rows can be
// edited and written back; Explain Plan lists the server's plan of one SELECT statement.

#include "app/SessionRules.h"
#include "app/UIngShow.h"
#include "app/Umain.h"
#include "platform/Dialogs.h"
#include "platform/EditorFactory.h"
#include "platform/LanguageSource.h"
#include "sql/DataNavigator.h"
#include "sql/EditableResult.h"
#include "sql/HalvDBGrid.h"
#include "sql/ResultModel.h"
#include "sql/RunReport.h"
#include "platform/mysql/StatementSplitter.h"
#include "sql/UFieldsList.h"
#include "sql/ScopeExit.h"
#include "sql/USQL.h"
#include "browser/UTable.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QLayout>
#include <QSplitter>
#include <QTabWidget>
#include <QTreeWidget>

#include <Qsci/qsciscintilla.h>

namespace halvora {

namespace {

TFSQL *activeSqlWindow(const TFmain &main) { return qobject_cast<TFSQL *>(main.activeChild()); }

// The text the run takes: the selection, else the whole editor.
QString runText(QsciScintilla *editor) { return hasSelection(editor) ? editor->selectedText() : editor->text(); }

// The first word of a statement, split at blanks, tabs and line breaks only.
QString firstWord(const QString &sql)
{
    static const QRegularExpression blanks(QStringLiteral("[ \\t\\r\\n]+"));
    const QStringList words = sql.split(blanks, Qt::SkipEmptyParts);
    return words.isEmpty() ? QString() : words.first();
}

} // namespace

bool TFmain::beginWindowRun(TFSQL *window, Session **session)
{
    window->enterRunningState();
    setRunCommandsRunning(true);
    ErrorList.clear();
    *session = window->SessionTab.session();
    if (*session)
        return true;
    endWindowRun(window);
    if (!hasActiveSession())
        Login_BtnClick();
    else
        Dialogs::showMessage(this, message(13));
    return false;
}

void TFmain::endWindowRun(TFSQL *window)
{
    window->returnToIdle();
    setRunCommandsRunning(false);
}

// ------------------------------------------------------------------------------------------
// Run & Edit

void TFmain::RunEdit_BtnClick()
{
    if (TFSQL *window = activeSqlWindow(*this))
        runEditWindow(window);
}

void TFmain::runEditWindow(TFSQL *window, const QString &statement)
{
    window->SQL_PageControl->setCurrentWidget(window->Data_TabSheet);
    const QString text = statement.isEmpty() ? runText(window->SQL_RichEdit) : statement;
    if (window->isRunning() || text.isEmpty())
        return;
    // An unposted row of the grid this run replaces is saved or dropped first.
    if (!window->settlePendingEdits())
        return;
    Session *session = nullptr;
    if (!beginWindowRun(window, &session))
        return;

    // Every way out closes the busy window and returns the window to idle; where a message
    // follows, that happens first.
    OnExit idle([this, window] {
        if (FIngShow)
            FIngShow->closeNow();
        endWindowRun(window);
    });
    repaint();
    if (FIngShow) {
        FIngShow->setCaption(message(42));
        FIngShow->showNow();
    }
    const RunSplit split = SplitForRun(text, 1, session->quoting());
    if (split.error) {
        idle.done();
        Dialogs::showMessage(this, split.error->message, Dialogs::Kind::Error);
        return;
    }
    if (split.count >= 2) {
        idle.done();
        Dialogs::showMessage(this, message(11));
        return;
    }
    if (split.count == 0)
        return;

    window->setGaugeEnabled(false);
    window->setStatusText(TFSQL::CaretPanel, QString());
    window->setStatusText(TFSQL::MessagePanel, message(101));
    removeRunResults(window);
    auto *area = new QSplitter(Qt::Vertical, window->SQL_GridPanel);
    area->setObjectName(QStringLiteral("ResultArea"));
    area->setChildrenCollapsible(false);
    area->setAutoFillBackground(true);
    window->SQL_GridPanel->layout()->addWidget(area);

    if (FIngShow) {
        FIngShow->setCaption(message(41));
        FIngShow->showNow();
    }
    QElapsedTimer clock;
    clock.start();
    window->setProperty("editStatus", QVariant());
    RunProgress progress{1, 0, false};
    progress.edit = true;
    PrepareRunStatement(window, *session, split.statements.front(), area, window->SQL_GridPanel->height(), progress);
    for (int k = 0; k < area->count(); ++k)
        area->widget(k)->show();
    window->statementCount = 1;
    followSessionQuoting(window->SQL_RichEdit, window->SessionTab.session());
    if (progress.cancelled)
        return;
    finishRun(window, progress, clock.elapsed());
    window->setStatusText(TFSQL::CaretPanel, QString());
    // Whether and how the rows can be written (read-only and why, or the key that finds them).
    if (ErrorList.isEmpty() && window->property("editStatus").isValid())
        window->setStatusText(TFSQL::MessagePanel, window->property("editStatus").toString());
}

void TFmain::attachEditing(TFSQL *window, Session &session, THalvDBGrid *grid)
{
    const std::shared_ptr<const ResultSet> rows = grid->result();
    if (!rows)
        return;
    auto edit = std::make_shared<EditableResult>(rows);
    SqlError err;
    edit->prepare(session, &err, grid->statementText());
    grid->resultModel()->setEditable(edit);
    if (grid->recordCount() > 0)
        grid->setCurrentIndex(grid->model()->index(0, 0));
    window->attachNavigator(grid);
    window->setProperty("editStatus", editStatusText(*edit, err));
}

QString TFmain::editStatusText(const EditableResult &edit, const SqlError &err) const
{
    if (!edit.isEditable())
        return DataNavigator::readOnlyText(edit, err.text);
    const QString section = QStringLiteral("DataNavigator");
    if (edit.key().kind == RowKeyKind::AllValues)
        return LangSource->text(section, QStringLiteral("KeyAllValues"));
    return LangSource->text(section, QStringLiteral("KeyIndex")).arg(edit.key().name);
}

// ------------------------------------------------------------------------------------------
// Explain Plan

void TFmain::ExcutePlan_BtnClick()
{
    TFSQL *window = activeSqlWindow(*this);
    if (!window)
        return;
    QsciScintilla *editor = window->SQL_RichEdit;
    if (window->isRunning() || editor->text().isEmpty())
        return;
    // The selection and the caret are put back after the plan is read.
    const bool hadSelection = hasSelection(editor);
    int lineFrom = 0, indexFrom = 0, lineTo = 0, indexTo = 0, line = 0, index = 0;
    editor->getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
    editor->getCursorPosition(&line, &index);

    window->showPlanPage();
    Session *session = nullptr;
    if (!beginWindowRun(window, &session))
        return;
    const RunSplit split = SplitForRun(runText(editor), 1, session->quoting());
    if (split.error) {
        endWindowRun(window);
        Dialogs::showMessage(this, split.error->message, Dialogs::Kind::Error);
        return;
    }
    if (split.count == 0) {
        endWindowRun(window);
        return;
    }
    window->setGaugeEnabled(false);
    window->setStatusText(TFSQL::CaretPanel, QString());
    if (split.count >= 2) {
        endWindowRun(window);
        Dialogs::showMessage(this, message(20));
        return;
    }
    const RunStatement &statement = split.statements.front();
    if (firstWord(statement.sql).compare(QLatin1String("SELECT"), Qt::CaseInsensitive) != 0) {
        endWindowRun(window);
        Dialogs::showMessage(this, message(21));
        return;
    }
    // The results of the previous run's statements 2 and up go; the first one stays.
    removeLaterResults(window);

    SqlError err;
    std::optional<ResultSet> plan = session->open(QStringLiteral("EXPLAIN\n") + statement.sql, &err);
    if (!plan) {
        const QString error = err.text.isEmpty() ? session->errorText() : err.text;
        ErrorList = QStringList{message(7) + maskPasswordsInError(error, QStringLiteral("EXPLAIN\n") + statement.sql,
                                                                  session->quoting())};
        endWindowRun(window);
        showErrorWindow(ErrorList);
        return;
    }
    if (hadSelection)
        editor->setSelection(lineFrom, indexFrom, lineTo, indexTo);
    else
        editor->setCursorPosition(line, index);
    FillPlanList(window, *plan);
    window->setStatusText(TFSQL::KindPanel, QStringLiteral("EXPLAIN"));
    window->statementCount = 1;
    endWindowRun(window);
}

void TFmain::removeLaterResults(TFSQL *window)
{
    const int w = window->windowNumber();
    for (int k = 2; k <= window->statementCount; ++k) {
        const QString s = QStringLiteral("%1_%2").arg(w).arg(k);
        for (QWidget *panel : window->SQL_GridPanel->findChildren<QWidget *>()) {
            if (panel->objectName().compare(QStringLiteral("DBGridPanel_") + s, Qt::CaseInsensitive) == 0) {
                delete panel;  // its grid with it; the splitter drops its handle
                break;
            }
        }
    }
}

void TFmain::FillPlanList(TFSQL *window, const ResultSet &plan)
{
    // The server's names, found without regard to case (10.11 sends "Extra").
    static const char *const columns[] = {"table", "type", "possible_keys", "key", "key_len", "ref", "rows", "extra"};
    int index[8];
    for (int c = 0; c < 8; ++c)
        index[c] = plan.columnIndex(QString::fromLatin1(columns[c]));
    QTreeWidget *list = window->Plan_TreeList;
    list->clear();
    QList<QTreeWidgetItem *> items;
    for (int r = 0; r < plan.rowCount(); ++r) {
        auto *item = new QTreeWidgetItem;
        for (int c = 0; c < 8; ++c)
            item->setText(c, index[c] >= 0 && !plan.isNull(r, index[c]) ? plan.text(r, index[c]) : QString());
        items << item;
    }
    list->addTopLevelItems(items);
    window->showPlanPage();
}

// ------------------------------------------------------------------------------------------
// Grid commands routed to the active SQL window

void TFmain::SaveXML_BtnClick()
{
    if (TFSQL *window = activeSqlWindow(*this))
        window->SaveXML_BtnClick();
    else if (auto *table = qobject_cast<TFTable *>(activeChild()))
        table->SaveXML_BtnClick();
}

void TFmain::SaveHTML_BtnClick()
{
    if (TFSQL *window = activeSqlWindow(*this))
        window->SaveHTML_BtnClick();
    else if (auto *table = qobject_cast<TFTable *>(activeChild()))
        table->SaveHTML_BtnClick();
}

void TFmain::SaveExcel_BtnClick()
{
    if (TFSQL *window = activeSqlWindow(*this))
        window->SaveExcel_BtnClick();
    else if (auto *table = qobject_cast<TFTable *>(activeChild()))
        table->SaveExcel_BtnClick();
}

void TFmain::FieldListBox1Click()
{
    // The box of the active SQL window's grid; an empty box when there is none.
    TFSQL *window = activeSqlWindow(*this);
    TFFieldList::open(window ? window->activeGrid() : nullptr);
}

} // namespace halvora
