#pragma once
// The server's general log as test evidence: which statements one connection sent, in order.
// The log goes to the mysql.general_log table (tests share one server and run in parallel, so
// each reads only the statements of the connection it watches).

#include "support/TestServer.h"

#include <QStringList>

namespace halvora::test {

// Turns the general log on (log_output TABLE); false, with a warning, when that fails.
bool enableGeneralLog(const ServerInfo &info);

// The statements (queries and prepared statements, with their text as sent) that connection
// `threadId` sent, in order; with `afterMark` only those after the last `SELECT '<afterMark>'`
// it sent, which a test sends through the same connection to start a fresh stretch.
QStringList generalLogStatements(const ServerInfo &info, qulonglong threadId, const QString &afterMark = {});

} // namespace halvora::test
