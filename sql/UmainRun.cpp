// The Run command of the main window: an SQL window's text is cut into statements, each
// row-returning statement gets a result grid of its own in the window's result area, the
// statements run one after the other on the window's session, successes go to the window's
// run log and failures to the error list, which the error window shows at the end.

#include "app/AppTexts.h"
#include "app/UIngShow.h"
#include "app/Umain.h"
#include "app/WindowNames.h"
#include "browser/UFilterBox.h"
#include "platform/Dialogs.h"
#include "platform/EditorFactory.h"
#include "platform/LanguageSource.h"
#include "sql/DataNavigator.h"
#include "sql/HalvDBGrid.h"
#include "sql/OrderBy.h"
#include "sql/QueryParams.h"
#include "sql/RunReport.h"
#include "platform/mysql/StatementSplitter.h"
#include "sql/UQueryBuilder.h"
#include "sql/UParam.h"
#include "sql/ScopeExit.h"
#include "sql/UScript.h"
#include "sql/USQL.h"
#include "browser/UTable.h"
#include "sql/dxGridBlockSelection.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMdiSubWindow>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <Qsci/qsciscintilla.h>

#include <functional>
#include <utility>

namespace halvora {

namespace {

QString suffix(int window, int statement) { return QStringLiteral("%1_%2").arg(window).arg(statement); }

constexpr int kNotSentMessage = 167;       // "Not sent: the connection to the server was lost …"
constexpr int kConnectAgainMessage = 168;  // "Connect again with File > Connect (Ctrl+L), …"

// The busy window over the main window while a run splits and executes.
void busy(const QString &caption)
{
    if (!FIngShow)
        return;
    FIngShow->setCaption(caption);
    FIngShow->showNow();
}

void notBusy()
{
    if (FIngShow)
        FIngShow->closeNow();
}

// The height a grid needs to show its column header and one row.
int gridHeaderAndRowHeight(THalvDBGrid *grid)
{
    return grid->horizontalHeader()->sizeHint().height() + grid->verticalHeader()->defaultSectionSize() +
           2 * grid->frameWidth();
}

// Every widget that shows asks to be painted later, and Qt takes each such widget on its own,
// looking at every panel beside it: for a thousand panels, a million looks. The widgets of the
// panels out of view need no painting now (a panel that comes into view is painted as the area
// moves under it), so their requests are dropped as they are delivered; the area itself and the
// panels in view are painted as they ask.
class OutOfViewPaints : public QObject {
public:
    OutOfViewPaints(QSplitter *area, const QRect &inView) : m_area(area), m_inView(inView) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::UpdateLater || !watched->isWidgetType())
            return false;
        // The panel or splitter handle the widget lies in, if it lies in the area.
        auto *w = static_cast<QWidget *>(watched);
        while (w && w->parentWidget() != m_area)
            w = w->parentWidget();
        return w && !w->geometry().intersects(m_inView);
    }

private:
    QSplitter *m_area;
    QRect m_inView;
};

void dropOutOfViewPaints(QSplitter *area, QWidget *viewport)
{
    OutOfViewPaints filter(area, QRect(area->mapFrom(viewport, QPoint(0, 0)), viewport->size()));
    qApp->installEventFilter(&filter);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateLater);
    qApp->removeEventFilter(&filter);
}

} // namespace

void TFmain::setRunCommandsRunning(bool running)
{
    if (QAction *run = action(QStringLiteral("Excute_Btn")))
        run->setEnabled(!running);
    if (QAction *stop = action(QStringLiteral("Stop_Btn")))
        stop->setEnabled(running);
}

void TFmain::Excute_BtnClick()
{
    // What Run hands on when the SQL-window run does not apply.
    QWidget *focus = QApplication::focusWidget();
    if (focus && (focus->objectName() == QLatin1String("Object_Tree") || focus->objectName() == QLatin1String("AllObject_Tree"))) {
        refresh_BtnClick();
        return;
    }
    QWidget *child = activeChild();
    if (!child)
        return;
    if (auto *sql = qobject_cast<TFSQL *>(child))
        runSqlWindow(sql);
    else if (auto *filter = qobject_cast<TFFilterBox *>(child))
        filter->RunSQL_BtnClick();
    else if (auto *builder = qobject_cast<TFQueryBuilder *>(child))
        builder->RunQuery();
    else if (auto *table = qobject_cast<TFTable *>(child))
        table->loadRows();
    else if (auto *script = qobject_cast<TFScript *>(child))
        script->Run_BtnClick();
}

void TFmain::Stop_BtnClick()
{
    // A run cannot be interrupted: it blocks until its last statement is done.
}

void TFmain::removeRunResults(TFSQL *window)
{
    const auto old = window->SQL_GridPanel->findChildren<QSplitter *>(QStringLiteral("ResultArea"),
                                                                      Qt::FindDirectChildrenOnly);
    for (QSplitter *s : old)
        delete s;
    const auto scrolled = window->SQL_GridPanel->findChildren<QScrollArea *>(QStringLiteral("ResultScroll"),
                                                                             Qt::FindDirectChildrenOnly);
    for (QScrollArea *s : scrolled)
        delete s;
    // The navigator lets go of the grid and of the statement its Refresh ran.
    window->detachNavigator();
    window->SQL_CenterPanel->hide();
}

void TFmain::runSqlWindow(TFSQL *window)
{
    window->SQL_PageControl->setCurrentWidget(window->Data_TabSheet);
    if (window->isRunning())
        return;
    QsciScintilla *editor = window->SQL_RichEdit;
    if (editor->text().isEmpty())
        return;
    if (!window->settlePendingEdits())
        return;  // an unposted Run & Edit row that could not be saved keeps its grid

    window->enterRunningState();
    setRunCommandsRunning(true);
    ErrorList.clear();
    // Every way out of the run closes the busy window and returns the window to idle. Where a
    // message follows, that happens first (done()); otherwise when the run returns.
    OnExit idle([this, window] {
        notBusy();
        window->returnToIdle();
        setRunCommandsRunning(false);
    });

    // The window runs on the session it was opened on, while that connection lasts. Once it
    // is gone the window says so and how to go on; without any session the login follows.
    Session *session = window->SessionTab.session();
    if (!session) {
        idle.done();
        Dialogs::showMessage(this, message(13) + QStringLiteral("\n\n") + message(kConnectAgainMessage));
        if (!hasActiveSession())
            Login_BtnClick();
        return;
    }

    const QString text = hasSelection(editor) ? editor->selectedText() : editor->text();
    repaint();
    busy(message(42));
    // Counted first from the session's mode on, following the SETs of sql_mode in the text as
    // the run will: a text that cannot be cut, or that holds too many statements, runs nothing.
    const RunSplit split = SplitForRun(text, 0, session->quoting());
    if (split.error) {
        idle.done();
        Dialogs::showMessage(this, split.error->message, Dialogs::Kind::Error);
        return;
    }
    if (split.count > kMaxRunStatements) {
        idle.done();
        Dialogs::showMessage(this, LangSource->text(QStringLiteral("FSQL"), QStringLiteral("TooManyStatements"))
                                       .arg(split.count).arg(kMaxRunStatements),
                             Dialogs::Kind::Warning);
        return;
    }
    const int count = int(split.count);
    if (count == 0)
        return;

    window->setGaugeEnabled(false);
    window->setStatusText(TFSQL::MessagePanel, [this] { return message(101); });
    removeRunResults(window);

    // The result area: one panel per row-returning statement, stacked with splitters; each
    // panel but the last is 1/n of the area high (n counting every statement of the run).
    // When so many grids do not fit with a row of each in view, the area scrolls.
    auto *scroll = new QScrollArea(window->SQL_GridPanel);
    scroll->setObjectName(QStringLiteral("ResultScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *area = new QSplitter(Qt::Vertical);
    area->setObjectName(QStringLiteral("ResultArea"));
    area->setChildrenCollapsible(false);
    area->setHandleWidth(3);
    // Opaque, so that the gaps between the panels do not show the panel's caption behind.
    area->setAutoFillBackground(true);
    scroll->setWidget(area);
    window->SQL_GridPanel->layout()->addWidget(scroll);
    const int areaHeight = window->SQL_GridPanel->height();
    // The area fills hidden and shows once, after the run: a visible splitter lays out all its
    // panels again for every panel added, which made a run of many grids quadratic.
    scroll->hide();

    busy(message(41));
    QElapsedTimer clock;
    clock.start();
    RunProgress progress{count, 0, false};
    // Each statement is read in the mode the session has when it is reached, so a SET
    // sql_mode changes how the statements after it are read, as the server reads them.
    RunSplitter statements(text);
    RunStatement statement;
    QStringList notSent;
    while (true) {
        if (session)
            statements.setQuoting(session->quoting());
        if (!statements.next(statement)) {
            if (const auto &e = statements.error())  // only a changed mode can lead here
                ErrorList << errorListEntry(message(7), e->message, QString());
            break;
        }
        if (statement.number > kMaxRunStatements) {
            ErrorList << errorListEntry(message(7),
                                        LangSource->text(QStringLiteral("FSQL"), QStringLiteral("TooManyStatements"))
                                            .arg(statement.number).arg(kMaxRunStatements),
                                        QString());
            break;
        }
        if (!session) {
            // The connection was lost: the statements after it are not sent, and the error
            // window names each of them, under one note.
            notSent << statement.sql;
            continue;
        }
        // The status bar takes its texts without painting them, as nothing else paints while
        // the run holds the event loop; a statement that asks for parameters shows it as it is
        // under the dialog.
        window->SQL_StatusBar->setUpdatesEnabled(!ScanQueryParams(statement.sql, session->quoting()).isEmpty());
        if (!PrepareRunStatement(window, *session, statement, area, areaHeight, progress))
            break;  // the parameter dialog was cancelled
        // Qt leaves work for the event loop with every widget it makes (polish and layout
        // requests, queued calls), and searches all that is waiting each time a widget asks for
        // more or goes away. The run holds the event loop to its end, so what each statement
        // left is done before the next grid is made.
        QCoreApplication::sendPostedEvents();
        if (!session->isConnected() && !window->SessionTab.session()) {
            // What the transaction held went with the connection: the user is told, not only
            // of the statements that were never sent.
            if (const QString lost = lostChangesText(session); !lost.isEmpty())
                ErrorList << errorListEntry(QString(), lost, QString());
            session = nullptr;
        }
    }
    window->SQL_StatusBar->setUpdatesEnabled(true);
    if (!notSent.isEmpty())
        ErrorList << notSentEntry(message(kNotSentMessage), notSent);
    followSessionQuoting(window->SQL_RichEdit, window->SessionTab.session());

    // The panels are laid out while the area is still hidden, and the area then shows them at
    // their places: a grid moved or resized once it shows marks itself for painting, and
    // Qt's painting of each marked widget looks at every panel beside it.
    for (int k = 0; k < area->count(); ++k)
        area->widget(k)->show();
    area->hide();
    area->refresh();  // the splitter's handles and size limits, once for all panels
    scroll->show();
    // Each panel but the last is the area's height divided by n (every statement of the run
    // counted, rows or not); the last takes what is left below the splitters.
    if (const int panels = area->count(); panels > 0) {
        // The area takes its size now (the navigator was hidden meanwhile); the last panel
        // takes what a later resize adds or removes.
        if (QLayout *page = window->Data_TabSheet->layout())
            page->activate();
        window->SQL_GridPanel->layout()->activate();
        const int viewport = scroll->viewport()->height() > 0 ? scroll->viewport()->height() : areaHeight;
        area->resize(scroll->viewport()->width(), qMax(viewport, area->minimumSizeHint().height()));
        area->setStretchFactor(panels - 1, 1);
        const int share = areaHeight / count;
        int rest = area->height() - area->handleWidth() * (panels - 1);
        QList<int> sizes;
        for (int k = 0; k + 1 < panels; ++k) {
            sizes << qMax(share, area->widget(k)->minimumHeight());
            rest -= sizes.last();
        }
        sizes << qMax(area->widget(panels - 1)->minimumHeight(), rest);
        area->setSizes(sizes);
    }
    // The scroll area shows or hides its scroll bar through a queued call: done now, so that the
    // area does not narrow under the panels once they show.
    QCoreApplication::sendPostedEvents(scroll, QEvent::MetaCall);
    area->show();
    dropOutOfViewPaints(area, scroll->viewport());

    window->statementCount = count;
    if (progress.cancelled) {
        // The statements after the cancelled one do not run; what failed before is shown. The
        // window is idle again, and its status says so (not "Running...").
        idle.done();
        window->setStatusText(TFSQL::MessagePanel, [this] { return message(99); });
        if (!ErrorList.isEmpty())
            showErrorWindow(ErrorList);
        return;
    }
    finishRun(window, progress, clock.elapsed());
}

bool TFmain::PrepareRunStatement(TFSQL *window, Session &session, const RunStatement &statement, QSplitter *area,
                                 int areaHeight, RunProgress &progress)
{
    Q_UNUSED(areaHeight);
    const int w = window->windowNumber();
    const int i = statement.number;
    THalvDBGrid *grid = nullptr;
    QWidget *panel = nullptr;
    if (statement.returnsRows || progress.edit) {
        // The panel is made beside the area, hidden, and joins it once its grid holds the
        // result: the splitter walks all its shown panels for every panel added, and Qt walks
        // all the panels beside a grid's for much of what the grid does while it is set up.
        // The caller shows the area's panels.
        panel = new QWidget(area->parentWidget());
        panel->hide();
        panel->setProperty("statement", suffix(w, i));
        panel->setObjectName(QStringLiteral("DBGridPanel_") + suffix(w, i));
        panel->setToolTip(resultPanelCaption(statement.sql, statement.quoting));
        // A panel is as high as its share of the area, but shows at least its column header
        // and one row (the area scrolls when the panels need more than it has). Its largest
        // height is bounded so that the splitter's sum of a thousand panels stays a valid size.
        panel->setMaximumHeight(QWIDGETSIZE_MAX / (kMaxRunStatements + 1));
        auto *layout = new QVBoxLayout(panel);
        layout->setContentsMargins(0, 0, 0, 0);
        grid = new THalvDBGrid(panel);
        grid->setObjectName(QStringLiteral("dbgrid_") + suffix(w, i));
        grid->setupOptions(progress.edit ? GridMode::RunEdit : GridMode::Run, options.MultiSelectRows);
        grid->setGridFont(resolveFixedFont(options.GridFontName, options.GridFontSize));
        if (!progress.edit) {
            auto *block = new TSelectionBlock(grid);
            block->setObjectName(QStringLiteral("Block") + grid->objectName());
        }
        grid->setProperty("Tag", i == progress.total ? 1 : 0);
        grid->setMinimumHeight(1);
        layout->addWidget(grid);
        panel->setMinimumHeight(gridHeaderAndRowHeight(grid));  // again once the result is in
        window->bindResultGrid(grid);
        connect(grid, &THalvDBGrid::currentRecordChanged, window, [window, grid](int record, int total) {
            // The focused grid's, and the editable grid's also while the focus is elsewhere
            // (its navigator's buttons take no focus).
            if (window->focusWidget() == grid || window->SQL_DBNavigator->grid() == grid)
                window->setStatusText(TFSQL::RecordPanel, QStringLiteral("%1 / %2").arg(record).arg(total));
        });
        window->SQL_CenterPanel->setVisible(progress.edit);
    }
    const bool goOn = RunWindowStatement(window, session, statement, grid, progress);
    if (panel) {
        grid->settlePendingWork();
        // The splitter above the new panel is the one below the previous panel, and takes
        // that panel's statement number.
        const QString above =
            area->count() > 0 ? area->widget(area->count() - 1)->property("statement").toString() : QString();
        area->addWidget(panel);
        if (!above.isEmpty())
            area->handle(area->indexOf(panel))->setObjectName(QStringLiteral("Splitter_") + above);
    }
    return goOn;
}

bool TFmain::RunWindowStatement(TFSQL *window, Session &session, const RunStatement &statement, THalvDBGrid *grid,
                           RunProgress &progress)
{
    window->setGaugeEnabled(true);
    const auto bound = askAndBind(this, statement.sql, session);
    if (!bound) {
        progress.cancelled = true;
        return false;
    }
    // The dialog ran an event loop: the connection may have been lost meanwhile.
    if (!window->SessionTab.session()) {
        ++progress.done;
        ErrorList << errorListEntry(message(7), message(13), statement.sql, QString(), statement.quoting);
        return true;
    }
    SqlError err;
    bool ok = false;
    std::shared_ptr<const ResultSet> rows;
    if (statement.returnsRows) {
        if (auto r = session.open(*bound, &err)) {
            rows = std::make_shared<const ResultSet>(std::move(*r));
            ok = true;
        }
    } else {
        ok = session.exec(*bound, &err).has_value();
    }
    ++progress.done;
    window->setGaugeEnabled(false);
    if (!ok) {
        ErrorList << errorListEntry(message(7), err.text.isEmpty() ? session.errorText() : err.text, statement.sql,
                                    *bound, statement.quoting);
        if (grid)
            window->setStatusText(TFSQL::RecordPanel, QString());  // its grid shows "No Record"
        return true;
    }
    if (grid && rows) {
        // After open: the rows, the sort marks of the ORDER BY list, the column widths.
        grid->setResult(rows);
        if (QWidget *panel = grid->parentWidget(); panel && panel->objectName().startsWith(QLatin1String("DBGridPanel_")))
            panel->setMinimumHeight(gridHeaderAndRowHeight(grid));
        grid->setStatementText(*bound);
        grid->applyOrderBy(ReadOrderByList(statement.sql, statement.quoting), statement.quoting);
        grid->fitColumns();
        grid->show();
        if (grid->mode() == GridMode::RunEdit)
            attachEditing(window, session, grid);
        window->setStatusText(TFSQL::KindPanel, QStringLiteral("SELECT"));
        window->setStatusText(TFSQL::RecordPanel, QStringLiteral("%1 / %2").arg(grid->recordNumber()).arg(grid->recordCount()));
        window->Message_Memo->appendPlainText(rowsLogEntry(statement.sql, rows->rowCount(), message(104), statement.quoting));
    } else {
        if (grid)
            window->setStatusText(TFSQL::RecordPanel, QString());  // "No Record"
        window->setStatusText(TFSQL::KindPanel, QString::number(statement.number) + QStringLiteral(" EXECUTE"));
        window->Message_Memo->appendPlainText(executeLogEntry(statement.sql, statement.quoting));
    }
    return true;
}

// The end of a run that executed its statements: the error window or the completion message,
// while the busy window still shows and the window is still marked running; the caller then
// closes the busy window and returns the window to idle.
void TFmain::finishRun(TFSQL *window, const RunProgress &progress, qint64 elapsedMs)
{
    Q_UNUSED(progress);
    // The time of the statements only: the time the error window stays open is the user's.
    window->setStatusText(TFSQL::ElapsedPanel, elapsedText(elapsedMs));
    if (!ErrorList.isEmpty()) {
        // The error window opens while the busy window still shows.
        window->setStatusText(TFSQL::MessagePanel, [this] { return message(102); });
        showErrorWindow(ErrorList);
    } else {
        window->setStatusText(TFSQL::MessagePanel, [this] { return message(100); });
    }
    window->SQL_PageControl->show();
    window->SQL_Splitter->show();
    window->SQL_PageControl->setCurrentWidget(window->Data_TabSheet);
}

} // namespace halvora
