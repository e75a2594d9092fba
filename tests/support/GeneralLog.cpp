#include "support/GeneralLog.h"

#include <QtTest/QTest>

namespace halvora::test {

bool enableGeneralLog(const ServerInfo &info)
{
    Session s;
    SqlError err;
    if (!s.connect(connectParams(info, QStringLiteral("mysql")), &err)
        || !s.exec(QStringLiteral("SET GLOBAL log_output = 'TABLE'"), &err)
        || !s.exec(QStringLiteral("SET GLOBAL general_log = 1"), &err)) {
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
    Session s;
    QStringList out;
    if (!s.connect(connectParams(info, QStringLiteral("mysql"))))
        return out;
    QString sql = QStringLiteral("SELECT CONVERT(argument USING utf8mb4) FROM mysql.general_log "
                                 "WHERE thread_id = %1 AND command_type = 'Query'")
                      .arg(threadId);
    if (!mark.isEmpty())
        sql += QStringLiteral(" AND event_time > ") + s.quoteString(mark);
    sql += QStringLiteral(" ORDER BY event_time");
    if (std::optional<ResultSet> rs = s.open(sql)) {
        for (int r = 0; r < rs->rowCount(); ++r)
            out << rs->text(r, 0);
    }
    return out;
}

} // namespace halvora::test
