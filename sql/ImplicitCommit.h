#pragma once
// Statements after which the server has committed the session's open transaction without
// being told to (an implicit commit). A command that sends one asks first when the user's
// transaction holds writes, since it would commit them too.

#include "platform/mysql/SqlQuoting.h"

#include <QStringView>

namespace halvora {

// Whether the server commits the open transaction when it runs `statement`, read from its
// first words after comments: data definition (ALTER, CREATE, DROP, RENAME, TRUNCATE; not
// CREATE or DROP of a TEMPORARY table), accounts and privileges (GRANT, REVOKE, SET PASSWORD),
// table maintenance (ANALYZE, CHECK, OPTIMIZE, REPAIR TABLE, CACHE INDEX, LOAD INDEX), FLUSH,
// RESET, LOCK and UNLOCK TABLES, BEGIN and START TRANSACTION, INSTALL and UNINSTALL. An explicit
// COMMIT is not among them: the command that sends it decides on its own.
bool StatementCommits(QStringView statement, SqlQuoting quoting = {});

} // namespace halvora
