#pragma once
// Cutting an SQL text into statements, stripping their comments and classifying them.
//
// The SQL window's Run, Run & Edit and Explain Plan, the script window and the SQL-script
// export all cut text by the same rules (StatementSplitter). The SQL window then strips the
// comments of each statement, classifies it as returning rows or not and numbers it
// (SplitForRun); the main window's per-statement hook `OraScriptBeforeExecute` files the
// result in the window's run state. Nothing here executes anything or needs a connection.
//
// The text is read with the MySQL rules of SqlLexer in a quoting mode (SqlQuoting) that may
// change between statements: a run sets the mode its session has after each statement, so a
// SET sql_mode changes how the statements after it are read. Where a statement ends (a ";"
// inside a string, a quoted name, a comment or an executable comment ends nothing, as for the
// server, which refuses a ";" inside an executable comment):
// - at a ";" while no block is open;
// - at a "/" in column 0 that stands alone on its line (blanks may follow it), block or not;
//   the "/" belongs to no statement;
// - at the end of the text.
// A block opens, and stays open until the statement ends, when the statement is
// - an anonymous block: it begins with BEGIN NOT ATOMIC, or under sql_mode ORACLE with BEGIN
//   (BEGIN alone and BEGIN WORK included: that mode reads them as a block) or DECLARE;
// - a stored-program definition: CREATE, then optionally OR REPLACE, DEFINER = user,
//   AGGREGATE or IF NOT EXISTS, then PROCEDURE, FUNCTION, TRIGGER, EVENT or PACKAGE; the
//   block opens at its first BEGIN or DECLARE, or already at the type word when that follows
//   CREATE or CREATE OR REPLACE directly (not EVENT);
// - CREATE [OR REPLACE] TYPE BODY.
// END does not close a block: a block statement runs to a lone "/" or to the end of the
// text. A transaction's BEGIN and begin used as a name open nothing.
//
// Statements that hold nothing but blanks and comments are not delivered, so an empty
// statement (";;") is skipped and never runs. A statement that a lone "/" line ends inside an
// executable comment is delivered with " */" after it, and the next one begins with the
// comment's marker again, so that each runs as the code it was.
// Nothing is repaired at the end of the text: a string, a comment or an executable comment
// that the end leaves open is delivered as written (also when it is all the statement
// holds), so that the server refuses it as it would refuse the whole text.

#include "platform/mysql/SqlLexer.h"

#include <QtCore/QString>
#include <QtCore/QStringView>

#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace halvora {

class CommentStripper;

// One statement as the splitter delivers it.
struct SplitStatement {
    // The source text from the statement's first token that is not blank (leading comments
    // included) to its last token before the terminator (trailing comments included,
    // trailing blanks not); the terminator is not part of it. Comments stay: the script
    // window and the export send this text as it stands. One change makes it read alone as
    // it read in its source: "--" that only the ";" after it kept from being a comment
    // (SELECT 5--; SELECT 6) is written "- -"; not at the end of the text, where the server
    // drops the ";" and reads a comment. A statement cut inside an executable comment (by a
    // "/" line) gets the comment's marker before it or its " */" after it (see above).
    QString text;
    qsizetype offset = 0; // where the statement starts in the source
    int line = 0;         // line of `offset`, counted from 0 ("\r\n", "\n" and "\r" end a line,
                          // also inside strings, names and comments)
    int column = 0;       // column of `offset` on that line, from 0, in UTF-16 code units
};

// Splitting stops at a control character outside strings, names and comments.
struct SplitError {
    // "Parser: The unknown symbol '" + the character + "'  $" + its code as two upper-case
    // hexadecimal digits.
    QString message;
    qsizetype offset = 0;
    int line = 0;
    int column = 0;
};

// Delivers the statements of a text one by one, in text order. The text must outlive the
// splitter. Blanks and control characters at the very end of the text are ignored.
class StatementSplitter
{
public:
    explicit StatementSplitter(QStringView text, SqlQuoting quoting = {});
    ~StatementSplitter();

    // The quoting mode for the statements not read yet.
    void setQuoting(SqlQuoting quoting) { m_lexer.setQuoting(quoting); }
    SqlQuoting quoting() const { return m_lexer.quoting(); }

    // The next statement; false when the text is used up or splitting failed (error()).
    // The statements delivered before a failure stand; the one being read is dropped.
    bool next(SplitStatement &statement);
    // The same without copying the text: statement.text is left alone, `length` receives
    // the length of the statement in the source (as it stands there, without the
    // changes next() makes).
    bool nextRange(SplitStatement &statement, qsizetype &length);
    // Of the statement delivered last (by nextRange(), from its statement and length): whether
    // next() delivers it as it stands in the source, and the text next() delivers for it.
    bool lastIsVerbatim() const;
    QString lastText(const SplitStatement &statement, qsizetype length) const;
    // The same with the statement's comment-stripped text (StripComments) instead of its
    // text, read in the same pass.
    bool nextStripped(SplitStatement &statement, QString &stripped);

    const std::optional<SplitError> &error() const { return m_error; }

private:
    enum class Head : quint8 {
        Start, Create, CreateOr, Definer, DefinerEq, User, UserAt, Host, If, IfNot,
        Begin, BeginNot, TypeWord, Program, Plain
    };

    void readHead(const SqlToken &t);
    void readCreateClause(const SqlToken &t);
    bool lineRestIsBlank(qsizetype pos) const;
    bool advance(SplitStatement &statement, qsizetype &length, CommentStripper *stripper);
    void skipPlainCode(CommentStripper *stripper);
    // `terminator`: the ";" or "/" that ends it; none at the end of the text.
    bool finishStatement(SplitStatement &statement, qsizetype &length, const SqlToken *terminator = nullptr);
    // What a statement cut inside an executable comment needs before and after it.
    QString executablePrefix() const;
    QString executableSuffix() const;

    QStringView m_text;
    SqlLexer m_lexer;
    std::optional<SplitError> m_error;
    std::unique_ptr<CommentStripper> m_stripper;
    bool m_done = false;

    // The statement being read.
    qsizetype m_stmtStart = -1;
    qsizetype m_stmtEnd = 0;
    int m_stmtLine = 0;
    int m_stmtColumn = 0;
    bool m_hasCode = false;
    bool m_block = false;
    Head m_head = Head::Start;
    bool m_typeDirect = false;   // the head so far is CREATE or CREATE OR REPLACE
    qsizetype m_lastCodeEnd = -1;
    bool m_lastCodeIsDot = false;
    qsizetype m_tailDashes = 0; // adjacent "-" operators that end the statement so far
    SqlToken m_tailOpen;        // its last token, when that is a string the text left open
    // The same of the statement delivered last.
    qsizetype m_lastTailDashes = 0;
    bool m_lastEndsText = false; // its "-" signs meet a ";" after which only ";" and blanks follow
    // Executable comments: the marker of the last one opened; whether the statement being
    // read began inside one, and whether the one delivered last began and ended inside one.
    SqlToken m_execOpener;
    bool m_startsInExec = false;
    bool m_lastStartedInExec = false;
    bool m_lastEndedInExec = false;
};

struct SplitResult {
    std::vector<SplitStatement> statements;
    std::optional<SplitError> error;
};

// All statements of `text` (see StatementSplitter), read in one quoting mode. The texts of
// the statements share blocks of memory: one that is kept keeps its block.
SplitResult SplitStatements(QStringView text, SqlQuoting quoting = {});

// A capacity for a list of the statements of a text of `total` characters, when its first
// `read` characters held `count`: the number the whole text is likely to hold, with room to
// spare, and at least a step of growth.
size_t ExpectedStatementCount(size_t count, qsizetype read, qsizetype total);

// The statement without its comments, as Run sends it: comments are removed (executable
// comments stay), every run of blanks becomes one blank, line breaks stay as "\n" each (the
// line break that ends a "--" or "#" comment goes with the comment), blanks before a line
// break go, and blanks, comments and ";" before the first code and blanks and comments after
// the last are dropped. Strings, quoted names and ";" inside the statement are never touched.
// The server reads the result as the same tokens as the statement:
// - where a comment stood between two tokens, a blank (or the line breaks) stays, so that
//   1/**/FROM stays two words and 'a'/**/'b' two strings;
// - adjacent "-" signs before such a gap or at the end are written "- -", since "--" and a
//   blank (or the end of the text) would open a comment (10--/**/- 1 is 10- - - 1).
// A string or a comment that the end of the text left open stays as written.
QString StripComments(QStringView statement, SqlQuoting quoting = {});

// Whether a statement returns rows: its first word, after leading comments, blanks and "(",
// is SELECT, SHOW, EXEC, DESCRIBE, DESC, EXPLAIN, CHECK, ANALYZE, REPAIR, OPTIMIZE, WITH or
// VALUES (letter case of A to Z ignored).
bool StatementReturnsRows(QStringView statement, SqlQuoting quoting = {});

// One statement of an SQL-window run, as the per-statement hook files it.
struct RunStatement {
    int number = 0;           // 1, 2, … in text order: `RunCount` once it is filed
    QString sql;              // comment-stripped text: `RunStatements`
    bool returnsRows = false; // `RunReturnsRows`
    qsizetype offset = 0;     // where the delivered statement starts in the source
    int line = 0;             // as in SplitStatement
    int column = 0;
    SqlQuoting quoting;       // the mode it was read in: its readers (parameters, ORDER BY,
                              // the masking of its passwords) read it so too
};

// The statements of an SQL-window run one by one, as SplitForRun gives them, in a quoting
// mode the caller may change between statements (the session's mode after each one).
class RunSplitter
{
public:
    explicit RunSplitter(QStringView text, SqlQuoting quoting = {});
    void setQuoting(SqlQuoting quoting) { m_splitter.setQuoting(quoting); }
    // The next statement that stripping leaves something of; false at the end or on error.
    bool next(RunStatement &statement);
    const std::optional<SplitError> &error() const { return m_splitter.error(); }

private:
    StatementSplitter m_splitter;
    int m_count = 0;
};

struct RunSplit {
    std::vector<RunStatement> statements; // the first `keep` statements (SplitForRun)
    qsizetype count = 0;                  // all statements of the text: the run's `RunCount`
    std::optional<SplitError> error;      // when set, the run must execute nothing
};

// Splits the text of an SQL window, strips each statement, skips those that stripping
// empties, classifies and numbers the rest. Only the first `keep` statements are kept; the
// others are counted, so that a caller whose run state holds `keep` statements can refuse a
// longer run without first holding a copy of the whole text. The text is read from `quoting`
// on as a run will read it: a SET of sql_mode in it changes the mode for the statements after
// it (QuotingAfter).
RunSplit SplitForRun(QStringView text, int keep = std::numeric_limits<int>::max(), SqlQuoting quoting = {});

// The quoting mode after `statement` has run in `before`, as far as the text tells: a SET of
// the session's sql_mode (SET [SESSION|LOCAL] sql_mode, SET @@[session.|local.]sql_mode, also
// among other assignments) to a string or a bare mode name (ORACLE) gives that mode, to
// DEFAULT the default mode; a value
// computed by the server (CONCAT(@@sql_mode, …), a variable) leaves `before`, as does every
// other statement (SET GLOBAL, SET STATEMENT … FOR, CALL: the server restores the caller's
// mode after a stored program). The version stays.
SqlQuoting QuotingAfter(QStringView statement, SqlQuoting before);

// Where a text changes its quoting mode when it runs from `quoting` on: the line (from 0) of
// the first statement read in a new mode, and the mode, in text order.
std::vector<std::pair<int, SqlQuoting>> QuotingPlan(QStringView text, SqlQuoting quoting);

} // namespace halvora
