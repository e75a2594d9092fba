#include "browser/SchemaScript.h"

#include "app/UFunction.h"
#include "platform/ProgramTitle.h"
#include "platform/mysql/ResultSet.h"
#include "platform/mysql/Session.h"
#include "sql/ServerText.h"

namespace halvora {

QString showCreateSql(const TableRef &table, const QString &quote)
{
    return QStringLiteral("SHOW CREATE TABLE ") + qualifiedTableName(table, quote);
}

std::optional<CreateStatement> readCreateStatement(const ResultSet &rows)
{
    if (rows.rowCount() < 1 || rows.columnCount() < 2)
        return std::nullopt;
    CreateStatement c;
    c.text = rows.text(0, 1);
    c.isView = rows.field(1).name.compare(QLatin1String("Create View"), Qt::CaseInsensitive) == 0;
    return c;
}

QString scriptHeader(const QString &table, const QString &owner, const QString &title)
{
    const QString stars(79, QLatin1Char('*'));
    QString s;
    s += QLatin1Char('/') + stars + QLatin1Char('\n');
    s += QStringLiteral(" TABLE NAME   : ") + CommentText(table) + QLatin1Char('\n');
    s += PadRight(QStringLiteral(" OWNER        : ") + CommentText(owner), 40) + QStringLiteral("CREATE BY ") +
         CommentText(title) + QLatin1Char('\n');
    s += stars + QStringLiteral("/\n");
    s += QLatin1Char('\n');
    return s;
}

QString composeTableScript(const QString &shownTable, const QString &owner, const QString &title, bool drop,
                           const std::optional<CreateStatement> &create)
{
    QString s = scriptHeader(shownTable, owner, title);
    if (drop) {
        const bool view = create && create->isView;
        s += (view ? QStringLiteral("DROP VIEW ") : QStringLiteral("DROP TABLE ")) + shownTable +
             QStringLiteral(" ;\n\n");
    }
    if (create)
        s += create->text;
    return s;
}

ScriptNames scriptNames(const TableRef &table, bool withDatabase, const QString &quote, const QString &login)
{
    if (withDatabase && !table.database.isEmpty())
        return {qualifiedTableName(table, quote), qualifiedTableName({QString(), table.database}, quote)};
    return {qualifiedTableName({QString(), table.table}, quote), login};
}

std::optional<QString> readTableScript(Session &session, const TableRef &table, const ScriptNames &names,
                                       const QString &quote, bool drop, SqlError *err)
{
    const auto rows = session.open(showCreateSql(table, quote), err);
    if (!rows)
        return std::nullopt;
    // The server writes its literals with backslash escapes in every mode; the script is run
    // in the session's.
    std::optional<CreateStatement> create = readCreateStatement(*rows);
    if (create)
        create->text = serverTextFor(create->text, session.quoting());
    return composeTableScript(names.shownTable, names.owner, programTitle(), drop, create);
}

std::optional<QString> readDatabaseScript(Session &session, const QString &database, const QString &quote,
                                          const QString &login, bool drop, DatabaseScriptProgress *progress,
                                          SqlError *err)
{
    QStringList tables;
    if (!database.isEmpty()) {
        const auto rows = session.open(QStringLiteral("SHOW TABLES FROM ") + qualifiedTableName({QString(), database}, quote), err);
        if (!rows)
            return std::nullopt;
        for (int r = 0; r < rows->rowCount(); ++r)
            tables << rows->text(r, 0);
    }
    const int total = int(tables.size());
    if (progress)
        progress->tableDone(0, total, QString());
    QString text;
    for (int i = 0; i < total; ++i) {
        const TableRef table{database, tables.at(i)};
        const auto script = readTableScript(session, table, scriptNames(table, false, quote, login), quote, drop, err);
        if (!script)
            return std::nullopt;
        text += *script + QStringLiteral("\n\n");
        if (progress)
            progress->tableDone(i + 1, total, tables.at(i));
    }
    return text;
}

} // namespace halvora
