#pragma once
// The server's general log as evidence of what a connection sent: the statements of one
// thread, in order, as the server received them.

#include "support/TestServer.h"

#include <QString>
#include <QStringList>

namespace halvora::test {

// Turns the general log on for the whole test server, into the table mysql.general_log.
// False, with a warning, when that fails.
bool enableGeneralLog(const ServerInfo &info);

// A point in the log: statements logged later are "after the mark".
QString generalLogMark(const ServerInfo &info);

// The statements (queries, and prepared statements as executed) that connection `threadId`
// sent, in the order the server logged them; with a mark, only those logged after it.
QStringList generalLogStatements(const ServerInfo &info, qulonglong threadId, const QString &mark = {});

// The statements of `log` that are no reads (all but SELECT, SHOW and a session's question for
// its own transaction state): what a write path sent.
QStringList writeStatements(const QStringList &log);

// A stretch of the general log from the moment it is made: what one connection sent since.
// The start is a time of the server's: the log stamps the entries of a session in that
// session's time zone, so a connection whose zone is not the server's is not marked so.
class LogStretch {
public:
    LogStretch() = default;
    LogStretch(const ServerInfo &info, qulonglong threadId) { start(info, threadId); }
    // Starts the stretch again from now; false when no mark could be read.
    bool start(const ServerInfo &info, qulonglong threadId)
    {
        m_info = info;
        m_threadId = threadId;
        m_mark = generalLogMark(info);
        return valid();
    }
    // False when no mark could be read (the log says nothing then).
    bool valid() const { return !m_mark.isEmpty(); }
    QStringList statements() const { return generalLogStatements(m_info, m_threadId, m_mark); }
    QStringList writes() const { return writeStatements(statements()); }

private:
    ServerInfo m_info;
    qulonglong m_threadId = 0;
    QString m_mark;
};

// Every command that connection `threadId` sent, in the order the server received them:
// "Query: <text>" for a statement, the command's name alone for the others ("Quit", "Ping").
QStringList generalLogCommands(const ServerInfo &info, qulonglong threadId);

} // namespace halvora::test
