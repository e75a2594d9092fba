#include "support/GeneralLog.h"

namespace halvora::test {

bool enableGeneralLog(const ServerInfo &info)
{
    Session s;
    SqlError err;
    if (!info.valid() || !s.connect(connectParams(info), &err) ||
        !s.exec(QStringLiteral("SET GLOBAL log_output = 'TABLE'"), &err) ||
        !s.exec(QStringLiteral("SET GLOBAL general_log = 1"), &err)) {
        qWarning("general log: %s", qPrintable(err.text));
        return false;
    }
    return true;
}

QString generalLogMark(const ServerInfo &info)
{
    return firstValue(info, QStringLiteral("SELECT NOW(6)"));
}

QStringList generalLogStatements(const ServerInfo &info, qulonglong threadId, const QString &mark)
{
    QStringList out;
    Session s;
    SqlError err;
    if (!info.valid() || !s.connect(connectParams(info), &err)) {
        qWarning("general log: %s", qPrintable(err.text));
        return out;
    }
    // The log table is a CSV table: rows come back in the order they were written, which keeps
    // statements of one microsecond in order too.
    QString sql = QStringLiteral("SELECT CONVERT(argument USING utf8mb4) FROM mysql.general_log WHERE thread_id = %1 "
                                 "AND command_type IN ('Query', 'Execute')")
                      .arg(threadId);
    if (!mark.isEmpty())
        sql += QStringLiteral(" AND event_time > ") + s.quoteString(mark);
    auto r = s.open(sql, &err);
    if (!r) {
        qWarning("general log: %s", qPrintable(err.text));
        return out;
    }
    for (int i = 0; i < r->rowCount(); ++i)
        out << r->text(i, 0);
    return out;
}

} // namespace halvora::test
