/*
 * Judges a statement by its opening words: up to three are read from the lexer and matched against
 * fixed keywords. The lexer keeps its place afterwards, so the CREATE case can read a fourth.
 */
#include "sql/ImplicitCommit.h"

#include "platform/mysql/SqlLexer.h"

namespace halvora {

using namespace Qt::StringLiterals;

bool StatementCommits(QStringView statement, SqlQuoting quoting)
{
    SqlLexer lexer(statement, quoting);
    SqlToken t;
    // The first three words of the code the server runs.
    QStringView words[3];
    int count = 0;
    while (count < 3 && lexer.nextRunCode(t)) {
        if (t.kind == SqlTokenKind::Hint)
            continue;
        // A token that is neither hint nor word ends the prefix, so a statement that opens with a
        // parenthesis leaves count at 0 and commits nothing.
        if (t.kind != SqlTokenKind::Word)
            break;
        words[count++] = t.text(statement);
    }
    if (count == 0)
        return false;
    const auto is = [&](int i, QLatin1StringView w) { return i < count && SqlWordEquals(words[i], w); };
    for (QLatin1StringView w : {"ALTER"_L1, "RENAME"_L1, "TRUNCATE"_L1, "GRANT"_L1, "REVOKE"_L1, "ANALYZE"_L1, "CHECK"_L1,
                                "OPTIMIZE"_L1, "REPAIR"_L1, "CACHE"_L1, "FLUSH"_L1, "RESET"_L1, "LOCK"_L1, "UNLOCK"_L1,
                                "BEGIN"_L1, "INSTALL"_L1, "UNINSTALL"_L1})
        if (is(0, w))
            return true;
    // For CREATE OR REPLACE the three slots are full, so TEMPORARY can only be the lexer's next
    // token; it is read last, after both other words have matched.
    if (is(0, "CREATE"_L1))  // CREATE [OR REPLACE] TEMPORARY TABLE commits nothing
        return !is(1, "TEMPORARY"_L1) && !(is(1, "OR"_L1) && is(2, "REPLACE"_L1) && lexer.nextRunCode(t) &&
                                            SqlWordEquals(t.text(statement), "TEMPORARY"_L1));
    if (is(0, "DROP"_L1))
        return !is(1, "TEMPORARY"_L1);
    return (is(0, "START"_L1) && is(1, "TRANSACTION"_L1)) || (is(0, "LOAD"_L1) && is(1, "INDEX"_L1)) ||
           (is(0, "SET"_L1) && is(1, "PASSWORD"_L1));
}

} // namespace halvora
