/*
 * Writes SQL scripts that recreate tables and views from the server's own CREATE text.
 * readDatabaseScript lists a database's tables and hands each to readTableScript, which fetches
 * the statement, renames it through createNamed, rewrites its literals for the session and lets
 * composeTableScript put the header and the optional DROP in front. The renaming comes before the
 * rewriting because createNamed tokenizes the text as the server wrote it, with backslash escapes.
 * The two read functions that take a Session query it; the others work on values handed to them. A
 * failed query ends the reading with no script at all.
 */
#include "browser/SchemaScript.h"

#include "app/UFunction.h"
#include "platform/ProgramTitle.h"
#include "platform/mysql/ResultSet.h"
#include "platform/mysql/Session.h"
#include "sql/ServerText.h"
#include "platform/mysql/SqlLexer.h"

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
    // The caption of the second column tells the kind: a view answers with "Create View", a table
    // with another caption. composeTableScript and readTableScript both branch on this flag.
    c.isView = rows.field(1).name.compare(QLatin1String("Create View"), Qt::CaseInsensitive) == 0;
    return c;
}

QString scriptHeader(const QString &table, const QString &owner, const QString &title)
{
    // With the slash, each rule of 79 stars is 80 characters wide. The slash in front of the first
    // rule and the one after the last open and close the SQL comment.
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

QString composeTableScript(const ScriptNames &names, const QString &title, bool drop,
                           const std::optional<CreateStatement> &create)
{
    QString s = scriptHeader(names.shownTable, names.owner, title);
    if (drop) {
        // DROP TABLE does not remove a view, so the kind found in the server's answer picks the
        // statement.
        const bool view = create && create->isView;
        s += (view ? QStringLiteral("DROP VIEW ") : QStringLiteral("DROP TABLE ")) + names.statementName +
             QStringLiteral(" ;\n\n");
    }
    if (create)
        s += create->text;
    return s;
}

QString statementReadingEscapes(const QString &statement, const QString &sqlMode)
{
    const QString mode = sqlModeWithout(sqlMode, u"NO_BACKSLASH_ESCAPES");
    // The order of the four statements matters: the user variable must take the mode before the
    // second one changes it, and the last one reads it back. User variables belong to a
    // connection, so the whole part has to run on a single one.
    return QStringLiteral("SET @halvora_sql_mode = @@SESSION.sql_mode ;\n") +
           QStringLiteral("SET SESSION sql_mode = ") + stringLiteralFor(mode, SqlQuoting{true, false}) +
           QStringLiteral(" ;\n") + statement + QStringLiteral(" ;\n") +
           QStringLiteral("SET SESSION sql_mode = @halvora_sql_mode ;\n");
}

ScriptNames scriptNames(const TableRef &table, bool withDatabase, const QString &quote, const QString &login)
{
    // Statement names fall back to backquotes, while the header names below take the quote as
    // given, even when it is empty, because they are only shown inside a comment.
    const QString statementName = qualifiedTableName(table, quote.isEmpty() ? QStringLiteral("`") : quote);
    // A TableRef with an empty database yields a single quoted name, which is why the database
    // itself is passed in the table's place to get the owner. A table without a database takes the
    // login branch even when withDatabase is set.
    if (withDatabase && !table.database.isEmpty())
        return {qualifiedTableName(table, quote), qualifiedTableName({QString(), table.database}, quote), statementName};
    return {qualifiedTableName({QString(), table.table}, quote), login, statementName};
}

namespace {
bool isNamePart(const SqlToken &t)
{
    return t.kind == SqlTokenKind::QuotedName || t.kind == SqlTokenKind::Word;
}
} // namespace

QString createNamed(const QString &createText, const QString &name, SqlQuoting quoting, const QString &viewBody)
{
    // Blanks and comments are dropped so that the steps below can look at neighbouring tokens by
    // index. The start and end of each token still count in createText.
    std::vector<SqlToken> code;
    for (const SqlToken &t : TokenizeSql(createText, quoting))
        if (!t.isTrivia())
            code.push_back(t);
    // CREATE [options, DEFINER=...] TABLE|VIEW|SEQUENCE name: the options before the kind are
    // words, "=" and quoted account names, never one of these three words unquoted.
    size_t i = 0;
    while (i < code.size() && !(code[i].kind == SqlTokenKind::Word &&
                                (code[i].isWord(createText, QLatin1StringView("TABLE")) ||
                                 code[i].isWord(createText, QLatin1StringView("VIEW")) ||
                                 code[i].isWord(createText, QLatin1StringView("SEQUENCE")))))
        ++i;
    if (i + 1 >= code.size() || !isNamePart(code[i + 1]))
        return createText;
    // Takes in the qualified form: for VIEW `shop`.`v` the loop moves last from i + 1 over the dot
    // to i + 3, so the database and the name are replaced together.
    size_t last = i + 1;
    while (last + 2 < code.size() && code[last + 1].isOperator(createText, u'.') && isNamePart(code[last + 2]))
        last += 2;
    QString out = createText;
    // The body is exchanged only when AS directly follows the name; a view text with anything
    // between them keeps the body the server wrote.
    if (!viewBody.isEmpty() && last + 2 < code.size() && code[i].isWord(createText, QLatin1StringView("VIEW")) &&
        code[last + 1].isWord(createText, QLatin1StringView("AS"))) {
        const qsizetype bodyStart = code[last + 2].start;
        qsizetype bodyEnd = createText.size();
        // Both tests look at the unchanged createText, which can end with only one of the two
        // options, so at most one length is taken off.
        for (const QLatin1StringView option : {QLatin1StringView(" WITH CASCADED CHECK OPTION"),
                                               QLatin1StringView(" WITH LOCAL CHECK OPTION")})
            if (createText.endsWith(option))
                bodyEnd -= option.size();
        out.replace(bodyStart, bodyEnd - bodyStart, viewBody);
    }
    // The name stands before the body, so its positions still hold after the body was replaced. In
    // the other order a name of a different length would shift bodyStart.
    out.replace(code[i + 1].start, code[last].end() - code[i + 1].start, name);
    return out;
}

std::optional<QString> readTableScript(Session &session, const TableRef &table, const ScriptNames &names,
                                       const QString &quote, bool drop, SqlError *err)
{
    const auto rows = session.open(showCreateSql(table, quote), err);
    if (!rows)
        return std::nullopt;
    std::optional<CreateStatement> create = readCreateStatement(*rows);
    if (!create)
        return composeTableScript(names, programTitle(), drop, create);
    QString viewBody;
    if (create->isView && !table.database.isEmpty()) {
        const auto body = session.open(QStringLiteral("SELECT VIEW_DEFINITION FROM information_schema.VIEWS WHERE "
                                                      "TABLE_SCHEMA = %1 AND TABLE_NAME = %2")
                                           .arg(session.quoteString(table.database), session.quoteString(table.table)),
                                       err);
        if (!body)
            return std::nullopt;
        // Without a row viewBody stays empty, and createNamed then leaves the view's body as it
        // is.
        if (body->rowCount() > 0 && body->columnCount() > 0)
            viewBody = body->text(0, 0);
    }
    // The server writes its literals with backslash escapes in every mode and its names in the
    // session's quotes: the text is read so, then its literals are written again for the
    // session the script is run in.
    const SqlQuoting quoting = session.quoting();
    const QString named = createNamed(create->text, names.statementName, {true, quoting.ansiQuotes}, viewBody);
    if (serverTextFits(named, quoting)) {
        create->text = serverTextFor(named, quoting);
    } else {
        // A literal holds a NUL, which the session's NO_BACKSLASH_ESCAPES cannot write: the
        // statement runs in the session's mode less that flag. Never a DROP without the
        // CREATE that gives the table back.
        const auto mode = session.open(QStringLiteral("SELECT @@SESSION.sql_mode"), err);
        if (!mode || mode->rowCount() < 1)
            return std::nullopt;
        create->text = statementReadingEscapes(serverTextCutAlike(named, quoting.ansiQuotes), mode->text(0, 0));
    }
    return composeTableScript(names, programTitle(), drop, create);
}

std::optional<QString> readDatabaseScript(Session &session, const QString &database, const QString &quote,
                                          const QString &login, bool drop, DatabaseScriptProgress *progress,
                                          SqlError *err)
{
    QStringList tables;
    // An empty database name asks the server nothing: the total is 0 and the result is an empty
    // text, not a failure.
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
        // Passing false puts the login in the header as owner, yet the statements still name the
        // table with its database, since scriptNames qualifies statementName in both cases.
        const auto script = readTableScript(session, table, scriptNames(table, false, quote, login), quote, drop, err);
        // One table that cannot be read discards the scripts gathered so far, so a caller never
        // takes a partial text for the whole database.
        if (!script)
            return std::nullopt;
        text += *script + QStringLiteral("\n\n");
        if (progress)
            progress->tableDone(i + 1, total, tables.at(i));
    }
    return text;
}

} // namespace halvora
