#include "sql/ScriptRun.h"

#include "app/SessionRules.h"
#include "app/UFunction.h"
#include "platform/mysql/ResultSet.h"
#include "platform/mysql/Session.h"
#include "platform/mysql/SqlLexer.h"

#include <QtCore/QRegularExpression>

namespace halvora {

namespace {

bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$'); }

// The words of a line: runs of identifier characters.
QStringList lineWords(QStringView line)
{
    QStringList words;
    qsizetype i = 0;
    while (i < line.size()) {
        while (i < line.size() && !isWordChar(line[i]))
            ++i;
        const qsizetype start = i;
        while (i < line.size() && isWordChar(line[i]))
            ++i;
        if (i > start)
            words << line.sliced(start, i - start).toString();
    }
    return words;
}

// Client errors that mean the connection is gone: every further statement would fail alike.
bool connectionLost(unsigned number) { return number == 2006 || number == 2013 || number == 2055; }

} // namespace

CreatedProgram NoteCreatedProgram(QStringView text)
{
    static const QString kHead = QStringLiteral("CREATE OR REPLACE");
    static const QStringList kTypes = {QStringLiteral("FUNCTION"), QStringLiteral("PROCEDURE"),
                                       QStringLiteral("PACKAGE"), QStringLiteral("TRIGGER")};
    CreatedProgram found;
    int lineNumber = 0;
    qsizetype pos = 0;
    while (pos <= text.size()) {
        qsizetype end = pos;
        while (end < text.size() && text[end] != QLatin1Char('\n') && text[end] != QLatin1Char('\r'))
            ++end;
        const QStringView line = text.sliced(pos, end - pos);
        // Only a line whose first visible character is a C can begin with CREATE.
        const QStringView lead = line.trimmed();
        const bool mayCreate = !lead.isEmpty() && (lead.front() == u'c' || lead.front() == u'C');
        if (mayCreate && CollapseBlanksUpper(line.toString()).startsWith(kHead)) {
            const QStringList words = lineWords(line);
            for (qsizetype w = 0; w < words.size(); ++w) {
                const QString upper = words[w].toUpper();
                if (!kTypes.contains(upper))
                    continue;
                if (w + 1 < words.size()) {
                    found.type = upper;
                    found.name = words[w + 1].toUpper();
                    found.lineOffset = lineNumber;
                    return found;
                }
                break;  // the type word ends the line: no name here
            }
        }
        if (end >= text.size())
            break;
        // "\r\n" is one line end.
        pos = end + ((text[end] == QLatin1Char('\r') && end + 1 < text.size() && text[end + 1] == QLatin1Char('\n')) ? 2 : 1);
        ++lineNumber;
    }
    return {};
}

std::optional<QString> ExecuteProcedureName(QStringView statement, SqlQuoting quoting)
{
    SqlLexer lexer(statement, quoting);
    SqlToken first, name, rest;
    if (!lexer.nextCode(first) || !first.isWord(statement, QLatin1StringView("EXECUTE")))
        return std::nullopt;
    if (!lexer.nextCode(name) || (name.kind != SqlTokenKind::Word && name.kind != SqlTokenKind::QuotedName))
        return std::nullopt;
    if (lexer.nextCode(rest))
        return std::nullopt;
    const QString text = name.text(statement).toString();
    return name.kind == SqlTokenKind::Word ? text.toUpper() : text;
}

QString ExecuteBlockText(const QString &procedure)
{
    return QStringLiteral(" Begin  ") + procedure + QStringLiteral("; end; ");
}

bool SqlModeIsOracle(QStringView sqlMode)
{
    return SqlQuoting::fromSqlMode(sqlMode).oracle;
}

TextPosition ErrorPosition(const SplitStatement &statement, const QString &serverText, SqlQuoting quoting)
{
    static const QRegularExpression atLine(QStringLiteral("at line (\\d+)\\s*$"));
    const QRegularExpressionMatch m = atLine.match(serverText);
    const int n = m.hasMatch() ? m.captured(1).toInt() : 1;
    if (n > 1)
        return {statement.line + n - 1, 0};
    SqlLexer lexer(statement.text, quoting);
    SqlToken first;
    if (!lexer.nextCode(first))
        return {statement.line, statement.column};
    if (first.line == 0)
        return {statement.line, statement.column + first.column};
    return {statement.line + first.line, first.column};
}

QString CompileMessageText(QString text)
{
    text.replace(QStringLiteral("\n\n"), QStringLiteral("\n"));
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

QString CompileErrorsQuery(const Session &session, const CreatedProgram &program)
{
    return QStringLiteral("SELECT LINE, POSITION, TEXT FROM USER_ERRORS WHERE NAME = %1 AND TYPE = %2 "
                          "ORDER BY SEQUENCE ASC")
        .arg(session.quoteString(program.name), session.quoteString(program.type));
}

namespace {
// A statement as the check pass cut it: where it stands, and the index of its text in a side
// list where it is sent otherwise than it stands (a string closed, dashes separated, an
// executable comment's marker added); -1 where it is sent as it stands.
struct CutStatement {
    qsizetype offset = 0;
    qsizetype length = 0;
    int line = 0;
    int column = 0;
    qsizetype rewritten = -1;
};
} // namespace

ScriptRunResult RunScript(Session &session, QStringView text, const ScriptRunHooks &hooks)
{
    ScriptRunResult result;
    // The wait cursor stays up for the whole run rather than blinking with every statement;
    // it goes while a failure is reported.
    std::optional<Session::BusySpan> busy(std::in_place, session);
    const auto report = [&](const ScriptFailure &f) {
        if (!hooks.failed)
            return;
        busy.reset();
        hooks.failed(f);
        busy.emplace(session);
    };
    result.program = NoteCreatedProgram(text);

    // The whole text is cut before anything runs: a text that cannot be cut runs nothing.
    // The cut keeps only where each statement stands, so the run reads them without cutting
    // the text a second time.
    const SqlQuoting cutQuoting = session.quoting();
    std::vector<CutStatement> cuts;
    QStringList rewritten;
    {
        StatementSplitter check(text, cutQuoting);
        SplitStatement s;
        qsizetype length = 0;
        while (check.nextRange(s, length)) {
            if (cuts.size() == cuts.capacity())
                cuts.reserve(ExpectedStatementCount(cuts.size(), s.offset + length, text.size()));
            CutStatement cut{s.offset, length, s.line, s.column};
            if (!check.lastIsVerbatim()) {
                cut.rewritten = rewritten.size();
                rewritten << check.lastText(s, length);
            }
            cuts.push_back(cut);
        }
        if (const auto &e = check.error()) {
            result.splitFailed = true;
            report({ScriptFailure::Kind::Split, e->message, 0, {e->line, e->column}, 0});
            return result;
        }
    }

    // Each statement is read in the mode the session has when it is reached: a SET sql_mode
    // changes how the statements after it are read, as the server reads them. The cut stands
    // while the session reads quotes as it did; once a statement changes that, the rest is
    // cut again, statement by statement, in the session's mode.
    std::optional<StatementSplitter> splitter;
    size_t taken = 0;
    SplitStatement s;
    while (true) {
        if (!splitter && session.quoting() != cutQuoting) {
            // A splitter that has read the statements run so far, as the cut read them.
            splitter.emplace(text, cutQuoting);
            qsizetype length = 0;
            for (size_t k = 0; k < taken; ++k)
                splitter->nextRange(s, length);
            cuts = {};
            rewritten = {};
        }
        if (splitter) {
            splitter->setQuoting(session.quoting());
            if (!splitter->next(s)) {
                if (const auto &e = splitter->error()) {  // only a changed mode can lead here
                    report({ScriptFailure::Kind::Split, e->message, 0, {e->line, e->column}, 0});
                    return result;
                }
                break;
            }
        } else {
            if (taken >= cuts.size())
                break;
            const CutStatement &cut = cuts[taken++];
            s.offset = cut.offset;
            s.line = cut.line;
            s.column = cut.column;
            s.text = cut.rewritten >= 0 ? rewritten.at(cut.rewritten) : text.sliced(cut.offset, cut.length).toString();
        }
        const SqlQuoting readIn = splitter ? splitter->quoting() : cutQuoting;
        if (hooks.stopRequested && hooks.stopRequested())
            return result;
        QString sql = s.text;
        // EXECUTE name calls a procedure only where the server reads Oracle's syntax; there it
        // is sent as a block. Everywhere else (a prepared statement) it goes as written.
        // The session knows its sql_mode (tracked, or read on the side): no statement of the
        // program's own goes to the server or the monitor for it.
        if (const auto procedure = ExecuteProcedureName(sql, readIn)) {
            if (SqlModeIsOracle(session.sqlMode()))
                sql = ExecuteBlockText(*procedure);
        }
        ++result.statements;
        SqlError err;
        if (!session.exec(sql, &err)) {
            ++result.failures;
            // The server may quote the statement back: its password values are masked.
            report({ScriptFailure::Kind::Statement, maskPasswordsInError(err.text, sql, readIn), err.number,
                    ErrorPosition(s, err.text, readIn), result.statements});
            if (connectionLost(err.number) || !session.isConnected())
                return result;
        }
    }

    if (result.program.name.isEmpty())
        return result;
    SqlError err;
    const auto listing = session.open(CompileErrorsQuery(session, result.program), &err);
    if (!listing) {
        // No compile-error view here (no such table, or no database to look in): nothing to list.
        if (err.number != 1146 && err.number != 1046)
            report({ScriptFailure::Kind::Compile, err.text, err.number, {}, 0});
        return result;
    }
    std::vector<CompileError> rows;
    const int line = listing->columnIndex(QStringLiteral("LINE"));
    const int position = listing->columnIndex(QStringLiteral("POSITION"));
    const int message = listing->columnIndex(QStringLiteral("TEXT"));
    for (int r = 0; r < listing->rowCount(); ++r) {
        CompileError row;
        if (line >= 0)
            row.line = QString::number(listing->text(r, line).toLongLong() + result.program.lineOffset);
        if (position >= 0)
            row.column = listing->text(r, position);
        if (message >= 0)
            row.message = CompileMessageText(listing->text(r, message));
        rows.push_back(std::move(row));
    }
    result.compileErrors = std::move(rows);
    return result;
}

} // namespace halvora
