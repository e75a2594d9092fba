// The statement helpers of the main window: run one statement, or open one query, on the
// active session, and report a failure in the error window. Also the error window's one
// entry point and the Flush commands, which run through the helpers.

#include "app/UError.h"
#include "app/Umain.h"
#include "platform/Dialogs.h"
#include "sql/ImplicitCommit.h"
#include "sql/RunReport.h"

#include <QPointer>

#include <exception>

namespace halvora {

namespace {

// A statement shown as the lines of a list: each line, the last one too, ends with a break.
QString asLines(const QString &sql)
{
    if (sql.isEmpty() || sql.endsWith(QLatin1Char('\n')))
        return sql;
    return sql + QLatin1Char('\n');
}

// Message 7, the error's text, the separator and, when there is one, the statement, its
// password values masked. `sent` is the text the server got, for the masking of the error.
void reportFailure(TFmain &main, const QString &error, const std::optional<QString> &statement,
                   const QString &sent, SqlQuoting quoting)
{
    main.showErrorWindow({errorReport(main.message(7), error, statement, sent, quoting)});
}

QString exceptionText(const std::exception &e) { return QString::fromLocal8Bit(e.what()); }

// Runs work(session, error) on `session`. A missing connection (message 13), a failure the
// work reports and an exception all end in the error window; nothing escapes to the caller.
template <typename Result, typename Work>
Result onSession(TFmain &main, Session *session, const std::optional<QString> &statement, const QString &sent,
                 Work work)
{
    QString failure;
    // The statement is read (for its passwords) as the server read it: in the mode before it ran.
    const SqlQuoting quoting = session ? session->quoting() : Session::offlineQuoting();
    // A statement the server commits the transaction for would commit the user's pending
    // writes too: the user is asked first, and a cancel sends nothing (and is no failure).
    if (session && StatementCommits(sent, quoting) && !main.confirmCommitOfPending(session))
        return Result{};
    try {
        if (session) {
            SqlError err;
            if (Result r = work(*session, err))
                return r;
            failure = err.text.isEmpty() ? session->errorText() : err.text;
        } else {
            failure = main.message(13);
        }
    } catch (const std::exception &e) {
        failure = exceptionText(e);
    } catch (...) {
        failure = QStringLiteral("Unknown error");
    }
    reportFailure(main, failure, statement, sent, quoting);
    return Result{};
}

// The same on the active connection.
template <typename Result, typename Work>
Result onActiveSession(TFmain &main, const std::optional<QString> &statement, const QString &sent, Work work)
{
    return onSession<Result>(main, main.activeConnection(), statement, sent, work);
}

} // namespace

bool TFmain::ExecSQLOn(const SessionRef &session, const QString &sql)
{
    // A session that is gone (or whose slot a later login reused) gives message 13.
    return onSession<bool>(*this, session.session(), sql, sql,
                           [&sql](Session &s, SqlError &err) { return s.exec(sql, &err).has_value(); });
}

std::optional<ResultSet> TFmain::OpenSQLOn(const SessionRef &session, const QString &sql)
{
    return onSession<std::optional<ResultSet>>(*this, session.session(), sql, sql,
                                               [&sql](Session &s, SqlError &err) { return s.open(sql, &err); });
}

bool TFmain::ExecSQLText(QObject *sender, const QString &sql)
{
    Q_UNUSED(sender);
    return onActiveSession<bool>(*this, sql, sql, [&sql](Session &s, SqlError &err) {
        return s.exec(sql, &err).has_value();
    });
}

std::optional<ResultSet> TFmain::OpenSQLText(QObject *sender, const QString &sql)
{
    Q_UNUSED(sender);
    return onActiveSession<std::optional<ResultSet>>(*this, sql, sql, [&sql](Session &s, SqlError &err) {
        return s.open(sql, &err);
    });
}

bool TFmain::ExecQueryAndFlush(QObject *sender, const QString &sql)
{
    Q_UNUSED(sender);
    const bool ran = onActiveSession<bool>(*this, asLines(sql), sql, [&sql](Session &s, SqlError &err) {
        return s.exec(sql, &err).has_value();
    });
    if (!ran)
        return false;
    // The flush reports its own failure; the statement has run either way.
    PrivilegesFlush_BtnClick();
    return true;
}

std::optional<ResultSet> TFmain::OpenQuery(QObject *sender, const QString &sql)
{
    Q_UNUSED(sender);
    // This report names no statement: it ends with the separator.
    return onActiveSession<std::optional<ResultSet>>(*this, std::nullopt, sql, [&sql](Session &s, SqlError &err) {
        return s.open(sql, &err);
    });
}

void TFmain::HostFlush_BtnClick(const QString &keyword)
{
    if (!ExecSQLText(nullptr, QStringLiteral("FLUSH ") + keyword))
        return;
    Dialogs::showMessage(this, message(27) + QStringLiteral(" FLUSH ") + keyword);
}

void TFmain::PrivilegesFlush_BtnClick() { HostFlush_BtnClick(QStringLiteral("Privileges")); }

void TFmain::showErrorWindow(const QStringList &lines)
{
    // A report raised while another one is shown gets its own window; the outer one is
    // FError again once the inner one has closed.
    TFError *const outer = FError;
    QPointer<TFError> window = new TFError(this);
    FError = window;
    translateWindow(window, QString());
    window->setLines(lines);
    if (Dialogs::isScripted())
        Dialogs::recordShown(window->text());
    else
        window->exec();
    delete window.data();
    FError = outer;
}

} // namespace halvora
