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

QStringList generalLogStatements(const ServerInfo &info, qulonglong threadId, const QString &afterMark)
{
    QStringList out;
    Session s;
    SqlError err;
    if (!info.valid() || !s.connect(connectParams(info), &err)) {
        qWarning("general log: %s", qPrintable(err.text));
        return out;
    }
    // The table is a CSV table: rows come back in the order they were written.
    auto r = s.open(QStringLiteral("SELECT CONVERT(argument USING utf8mb4) FROM mysql.general_log WHERE thread_id = %1 "
                                   "AND command_type IN ('Query', 'Execute')")
                        .arg(threadId),
                    &err);
    if (!r) {
        qWarning("general log: %s", qPrintable(err.text));
        return out;
    }
    const QString mark = QStringLiteral("SELECT '%1'").arg(afterMark);
    for (int i = 0; i < r->rowCount(); ++i) {
        const QString sql = r->text(i, 0);
        if (!afterMark.isEmpty() && sql == mark)
            out.clear();
        else
            out << sql;
    }
    return out;
}

} // namespace halvora::test
