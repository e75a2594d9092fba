#include "support/GeneralLog.h"

#include <QRegularExpression>

#include <optional>

namespace halvora::test {

bool enableGeneralLog(const ServerInfo &info)
{
    Session s;
    return connectSession(s, connectParams(info),
                          {QStringLiteral("SET GLOBAL log_output = 'TABLE'"), QStringLiteral("SET GLOBAL general_log = 1")});
}

QString generalLogMark(const ServerInfo &info)
{
    return firstValue(info, QStringLiteral("SELECT NOW(6)"));
}

namespace {

// The rows of the log of one connection, with a condition of the caller's; false when the
// log cannot be read.
std::optional<ResultSet> logRows(const ServerInfo &info, Session &s, const QString &columns, const QString &where)
{
    if (!connectSession(s, connectParams(info)))
        return std::nullopt;
    SqlError err;
    // The log table is a CSV table: rows come back in the order they were written, which keeps
    // statements of one microsecond in order too.
    auto r = s.open(QStringLiteral("SELECT %1 FROM mysql.general_log WHERE %2").arg(columns, where), &err);
    if (!r)
        qWarning("general log: %s", qPrintable(err.text));
    return r;
}

} // namespace

QStringList generalLogCommands(const ServerInfo &info, qulonglong threadId)
{
    QStringList out;
    Session s;
    const auto r = logRows(info, s, QStringLiteral("command_type, CONVERT(argument USING utf8mb4)"),
                           QStringLiteral("thread_id = %1").arg(threadId));
    for (int i = 0; r && i < r->rowCount(); ++i) {
        const QString command = r->text(i, 0);
        out << (command == QLatin1String("Query") ? command + QStringLiteral(": ") + r->text(i, 1) : command);
    }
    return out;
}

QStringList writeStatements(const QStringList &log)
{
    // A session asks the server for its transaction state before a statement that would end a
    // transaction: that writes nothing either.
    static const QRegularExpression read(QStringLiteral("^\\s*(SELECT|SHOW|SET SESSION session_track_transaction_info)\\b"),
                                         QRegularExpression::CaseInsensitiveOption);
    QStringList out;
    for (const QString &sql : log)
        if (!read.match(sql).hasMatch())
            out << sql;
    return out;
}

QStringList generalLogStatements(const ServerInfo &info, qulonglong threadId, const QString &mark)
{
    QStringList out;
    Session s;
    QString where = QStringLiteral("thread_id = %1 AND command_type IN ('Query', 'Execute')").arg(threadId);
    if (!mark.isEmpty()) {
        // A mark is a time the server gave (generalLogMark): digits and separators only.
        static const QRegularExpression time(QStringLiteral("^[0-9][0-9 :.-]*$"));
        if (!time.match(mark).hasMatch()) {
            qWarning("general log: '%s' is no mark of generalLogMark()", qPrintable(mark));
            return out;
        }
        where += QStringLiteral(" AND event_time > '%1'").arg(mark);
    }
    const auto r = logRows(info, s, QStringLiteral("CONVERT(argument USING utf8mb4)"), where);
    for (int i = 0; r && i < r->rowCount(); ++i)
        out << r->text(i, 0);
    return out;
}

} // namespace halvora::test
