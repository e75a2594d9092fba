#pragma once
// Running a script: the whole text of a script window, statement by statement, on one
// session. The script window and the script benchmark both run through RunScript, so what
// the benchmark measures is what the window does.
//
// Before the run the text is cut completely: a text that cannot be cut runs nothing. The cut
// keeps where each statement stands (no copy of the text), and the run takes the statements
// from it, one at a time, without cutting the text again. Each statement is read in the
// quoting mode the session has when the statement is reached: once a statement changes that
// mode (a SET sql_mode), the rest is cut again as the server now reads it. Each statement is
// sent as the splitter delivers it, comments included. The session counts as busy (the wait
// cursor) for the whole run, except while a failure is reported. A failing statement is
// reported and the run goes on with the next one. After the run, when a line of the script
// begins with CREATE OR REPLACE and names a stored program, the server's compile-error view
// is read for that program; a server without such a view (MariaDB) answers "no such table" or
// "no database selected", which ends the listing silently.

#include "platform/mysql/StatementSplitter.h"

#include <QtCore/QString>
#include <QtCore/QStringView>

#include <functional>
#include <optional>
#include <vector>

namespace halvora {

class Session;

// The stored program a script creates: the first line that, with its blanks collapsed and
// upper-cased, begins with CREATE OR REPLACE and has FUNCTION, PROCEDURE, PACKAGE or TRIGGER
// followed by a name on the same line.
struct CreatedProgram {
    QString type;        // FUNCTION, PROCEDURE, PACKAGE or TRIGGER
    QString name;        // upper case; empty when the script creates none
    int lineOffset = 0;  // the first CREATE OR REPLACE line (from 0); 0 when none names a program
};
CreatedProgram NoteCreatedProgram(QStringView text);

// The procedure a statement "EXECUTE name" calls: exactly the word EXECUTE and one name,
// comments aside; a plain name comes back upper-cased, a quoted one as written. Nothing for
// any other statement (EXECUTE s USING @a, EXEC p, EXECUTE alone).
std::optional<QString> ExecuteProcedureName(QStringView statement, SqlQuoting quoting = {});
// The anonymous block that calls the procedure in the server's ORACLE mode.
QString ExecuteBlockText(const QString &procedure);
// Whether an @@sql_mode value holds ORACLE.
bool SqlModeIsOracle(QStringView sqlMode);

// A place in the script, counted from 0.
struct TextPosition {
    int line = 0;
    int column = 0;
    bool operator==(const TextPosition &) const = default;
};
// Where a failing statement's error lies. The server's "at line N" counts the lines of the
// text sent (`statement.text`, leading comments included): a later line is taken at its
// column 0. Without a line after the first, the statement's first word (after its leading
// comments) is the place.
TextPosition ErrorPosition(const SplitStatement &statement, const QString &serverText, SqlQuoting quoting = {});

// One row of the compile listing.
struct CompileError {
    QString line;     // the view's LINE plus the line offset, in decimal
    QString column;   // POSITION as text
    QString message;  // TEXT, each pair of line feeds made one, one trailing line feed dropped
};
// The listing's message text as described above.
QString CompileMessageText(QString text);
// The statement that reads the compile errors of a program; names go in as string literals.
QString CompileErrorsQuery(const Session &session, const CreatedProgram &program);

struct ScriptFailure {
    enum class Kind { Split, Statement, Compile };
    Kind kind = Kind::Statement;
    QString text;           // the parser's or the server's message (password values masked)
    unsigned number = 0;    // the server's error number (0 for the parser)
    TextPosition position;  // where the caret goes
    int statement = 0;      // 1, 2, … of the failing statement (0 when none)
};

struct ScriptRunResult {
    int statements = 0;     // statements sent
    int failures = 0;       // of those, the ones that failed
    bool splitFailed = false;
    CreatedProgram program;
    // Set when the listing ran and the server has the view (possibly no rows).
    std::optional<std::vector<CompileError>> compileErrors;
};

struct ScriptRunHooks {
    // Each failure, when it happens; the run goes on after a statement's failure.
    std::function<void(const ScriptFailure &)> failed;
    // Asked before each statement; true ends the run there.
    std::function<bool()> stopRequested;
};

ScriptRunResult RunScript(Session &session, QStringView text, const ScriptRunHooks &hooks = {});

} // namespace halvora
