#include "platform/mysql/StatementSplitter.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace halvora {

namespace {

// The text without its trailing blanks and control characters.
QStringView trimEnd(QStringView text)
{
    qsizetype n = text.size();
    while (n > 0 && text[n - 1].unicode() <= 0x20)
        --n;
    return text.first(n);
}

QString unknownSymbolMessage(char16_t c)
{
    static const char hex[] = "0123456789ABCDEF";
    QString m = u"Parser: The unknown symbol '"_s;
    m += QChar(c);
    m += u"'  $"_s;
    m += QLatin1Char(hex[(c >> 4) & 0xf]);
    m += QLatin1Char(hex[c & 0xf]);
    return m;
}

// "--" followed by a blank, a control character or the end of the text opens a comment. A run
// of k adjacent "-" operators that ends where a blank (or the end) follows is therefore
// written with blanks between its signs ("- -"), which the server reads as the same k signs.
QString separatedDashes(qsizetype k)
{
    QString out = QStringLiteral("-");
    for (qsizetype i = 1; i < k; ++i)
        out += QStringLiteral(" -");
    return out;
}

} // namespace

// Builds the comment-stripped text of one statement from its tokens, fed in order. Code
// tokens separated by nothing or by a single blank come out as they stand, so they are kept
// as one piece of the source; the text is put together once, at its final size.
//
// Where comments or other blanks stood between two pieces, one blank or the line breaks go
// in, never nothing: without them a removed comment would let its neighbours form a token of
// their own ('a'/**/'b' into 'a''b', -/**/> into ->, //**/* into a comment opener). The one
// token a blank can form is "-- ", so a run of "-" signs before such a gap is written with
// blanks between its signs.
class CommentStripper
{
public:
    explicit CommentStripper(QStringView source) : m_src(source) {}

    void feed(const SqlToken &t)
    {
        switch (t.kind) {
        case SqlTokenKind::BlockComment:
            if (t.unterminated) // not a comment to the server, which refuses it: it stays
                break;
            [[fallthrough]];
        case SqlTokenKind::Blank:
            trivia(t);
            m_blank = true;
            m_commentEnd = false;
            return;
        case SqlTokenKind::LineComment:
        case SqlTokenKind::HashComment:
            trivia(t);
            m_blank = true;
            m_commentEnd = true;
            return;
        case SqlTokenKind::LineBreak:
            trivia(t);
            if (m_commentEnd) { // the line break goes with the comment it ends
                m_blank = true;
                m_commentEnd = false;
            } else {
                ++m_breaks;
                m_blank = false; // blanks before a line break go
            }
            return;
        case SqlTokenKind::Semicolon:
            if (m_runStart < 0) // ";" before the first code
                return;
            break;
        default:
            break;
        }
        const bool dash = t.isOperator(m_src, u'-');
        if (m_runStart < 0) {
            m_runStart = t.start;
            m_gapBreaks = 0;
            m_gapBlank = false;
            m_dashes = 0;
        } else if (!m_gapVerbatim) {
            closeRun();
            m_runStart = t.start;
            m_gapBreaks = m_breaks;
            m_gapBlank = m_blank;
            m_dashes = 0;
        }
        m_dashes = dash ? (t.start == m_runEnd ? m_dashes + 1 : 1) : 0;
        m_runEnd = t.end();
        m_gapVerbatim = true;
        m_breaks = 0;
        m_blank = false;
        m_commentEnd = false;
    }

    // The text fed since the last take() or reset(); then starts afresh. `endsText`: the
    // statement's last code is "-" signs followed by nothing but ";" and blanks, which the
    // server drops from the end of what it is sent, so that the last two open a comment.
    QString take(bool endsText = false)
    {
        if (m_runStart >= 0)
            closeRun(endsText);
        QString out(m_size, Qt::Uninitialized);
        QChar *o = out.data();
        for (const Piece &p : m_pieces) {
            for (int i = 0; i < p.breaks; ++i)
                *o++ = u'\n';
            if (p.blank)
                *o++ = u' ';
            std::copy_n(m_src.data() + p.start, p.length, o);
            o += p.length;
        }
        reset();
        return out;
    }

    void reset()
    {
        m_pieces.clear();
        m_size = 0;
        m_runStart = -1;
        m_runEnd = -1;
        m_dashes = 0;
        m_gapVerbatim = true;
        m_breaks = 0;
        m_blank = false;
        m_commentEnd = false;
    }

private:
    struct Piece {
        qsizetype start;
        qsizetype length;
        int breaks;  // line breaks written before the piece
        bool blank;  // then one blank
    };

    void trivia(const SqlToken &t)
    {
        m_gapVerbatim = m_gapVerbatim && t.start == m_runEnd && t.kind == SqlTokenKind::Blank
            && t.length == 1 && m_src[t.start] == u' ';
    }

    void push(qsizetype start, qsizetype length, int breaks, bool blank)
    {
        m_pieces.push_back(Piece{start, length, breaks, blank});
        m_size += length + breaks + (blank ? 1 : 0);
    }

    // A run is always followed by a gap written as blanks or line breaks, or by the end of
    // the statement; either turns a "--" at its end into a comment opener.
    void closeRun(bool endsText = false)
    {
        if (m_dashes < 2) {
            push(m_runStart, m_runEnd - m_runStart, m_gapBreaks, m_gapBlank);
            return;
        }
        if (endsText) { // the last two signs are a comment to the server
            if (m_runEnd - 2 > m_runStart)
                push(m_runStart, m_runEnd - 2 - m_runStart, m_gapBreaks, m_gapBlank);
            return;
        }
        const qsizetype first = m_runEnd - m_dashes;
        push(m_runStart, first + 1 - m_runStart, m_gapBreaks, m_gapBlank);
        for (qsizetype p = first + 1; p < m_runEnd; ++p)
            push(p, 1, 0, true);
    }

    QStringView m_src;
    std::vector<Piece> m_pieces;
    qsizetype m_size = 0;
    qsizetype m_runStart = -1;  // the piece being read: code copied as it stands
    qsizetype m_runEnd = -1;
    qsizetype m_dashes = 0;     // adjacent "-" operators at the end of that piece
    int m_gapBreaks = 0;        // what precedes that piece
    bool m_gapBlank = false;
    bool m_gapVerbatim = true;  // the trivia since m_runEnd is nothing or one " "
    int m_breaks = 0;           // line breaks waiting to be written before the next piece
    bool m_blank = false;       // a blank (or a comment) waits to be written
    bool m_commentEnd = false;  // the next line break ends a "--" or "#" comment
};

StatementSplitter::StatementSplitter(QStringView text, SqlQuoting quoting)
    : m_text(trimEnd(text)), m_lexer(m_text, quoting)
{
}

QString StatementSplitter::executablePrefix() const
{
    if (!m_lastStartedInExec || m_execOpener.length == 0)
        return {};
    return m_execOpener.text(m_text).toString() + QLatin1Char(' ');
}

QString StatementSplitter::executableSuffix() const
{
    return m_lastEndedInExec ? QStringLiteral(" */") : QString();
}

StatementSplitter::~StatementSplitter() = default;

bool StatementSplitter::lineRestIsBlank(qsizetype pos) const
{
    const qsizetype n = m_text.size();
    while (pos < n && (m_text[pos] == u' ' || m_text[pos] == u'\t'))
        ++pos;
    return pos == n || m_text[pos] == u'\n' || m_text[pos] == u'\r';
}

// The words after CREATE that may come before the type word of a stored program.
void StatementSplitter::readCreateClause(const SqlToken &t)
{
    const QStringView s = m_text;
    if (t.isWord(s, "OR"_L1)) {
        m_head = Head::CreateOr;
    } else if (t.isWord(s, "DEFINER"_L1)) {
        m_typeDirect = false;
        m_head = Head::Definer;
    } else if (t.isWord(s, "AGGREGATE"_L1)) {
        m_typeDirect = false;
    } else if (t.isWord(s, "IF"_L1)) {
        m_typeDirect = false;
        m_head = Head::If;
    } else if (t.isWord(s, "PROCEDURE"_L1) || t.isWord(s, "FUNCTION"_L1)
               || t.isWord(s, "TRIGGER"_L1) || t.isWord(s, "PACKAGE"_L1)) {
        if (m_typeDirect)
            m_block = true;
        m_head = Head::Program;
    } else if (t.isWord(s, "EVENT"_L1)) {
        m_head = Head::Program;
    } else if (t.isWord(s, "TYPE"_L1) && m_typeDirect) {
        m_head = Head::TypeWord;
    } else {
        m_head = Head::Plain;
    }
}

// Follows the first code tokens of a statement far enough to know whether it can open a
// block, and opens it.
void StatementSplitter::readHead(const SqlToken &t)
{
    const QStringView s = m_text;
    const bool adjacent = t.start == m_lastCodeEnd;
    switch (m_head) {
    case Head::Start:
        if (t.isWord(s, "CREATE"_L1)) {
            m_head = Head::Create;
            m_typeDirect = true;
        } else if (m_lexer.quoting().oracle && (t.isWord(s, "BEGIN"_L1) || t.isWord(s, "DECLARE"_L1))) {
            m_block = true; // an anonymous block; BEGIN and BEGIN WORK alone are one too
            m_head = Head::Plain;
        } else if (t.isWord(s, "BEGIN"_L1)) {
            m_head = Head::Begin;
        } else {
            m_head = Head::Plain;
        }
        break;
    case Head::Create:
        readCreateClause(t);
        break;
    case Head::CreateOr:
        m_head = t.isWord(s, "REPLACE"_L1) ? Head::Create : Head::Plain;
        break;
    case Head::Definer:
        m_head = t.isOperator(s, u'=') ? Head::DefinerEq : Head::Plain;
        break;
    case Head::DefinerEq:
        // user@host, 'user'@'host', `user`@`host`, CURRENT_USER, CURRENT_USER()
        m_head = (t.kind == SqlTokenKind::Word || t.kind == SqlTokenKind::QuotedName
                  || t.kind == SqlTokenKind::String)
            ? Head::User
            : Head::Plain;
        break;
    case Head::User:
        if (t.isOperator(s, u'@'))
            m_head = Head::UserAt;
        else if (!t.isOperator(s, u'(') && !t.isOperator(s, u')'))
            readCreateClause(t);
        break;
    case Head::UserAt:
        m_head = (t.kind == SqlTokenKind::Word || t.kind == SqlTokenKind::QuotedName
                  || t.kind == SqlTokenKind::String || t.kind == SqlTokenKind::Number
                  || t.isOperator(s, u'%'))
            ? Head::Host
            : Head::Plain;
        break;
    case Head::Host:
        // An unquoted host such as 10.0.0.% or my-host is several tokens without blanks.
        if (!(adjacent
              && (t.kind == SqlTokenKind::Word || t.kind == SqlTokenKind::Number
                  || t.isOperator(s, u'.') || t.isOperator(s, u'%') || t.isOperator(s, u'-'))))
            readCreateClause(t);
        break;
    case Head::If:
        m_head = t.isWord(s, "NOT"_L1) ? Head::IfNot : Head::Plain;
        break;
    case Head::IfNot:
        m_head = t.isWord(s, "EXISTS"_L1) ? Head::Create : Head::Plain;
        break;
    case Head::Begin:
        m_head = t.isWord(s, "NOT"_L1) ? Head::BeginNot : Head::Plain;
        break;
    case Head::BeginNot:
        if (t.isWord(s, "ATOMIC"_L1))
            m_block = true;
        m_head = Head::Plain;
        break;
    case Head::TypeWord:
        if (t.isWord(s, "BODY"_L1))
            m_block = true;
        m_head = Head::Plain;
        break;
    case Head::Program:
        // t.begin or t.declare are names, not the start of the body.
        if (!m_lastCodeIsDot && (t.isWord(s, "BEGIN"_L1) || t.isWord(s, "DECLARE"_L1)))
            m_block = true;
        break;
    case Head::Plain:
        break;
    }
}

bool StatementSplitter::finishStatement(SplitStatement &statement, qsizetype &length, const SqlToken *terminator)
{
    const bool deliver = m_hasCode;
    if (deliver) {
        length = m_stmtEnd - m_stmtStart;
        statement.offset = m_stmtStart;
        statement.line = m_stmtLine;
        statement.column = m_stmtColumn;
    }
    if (m_stripper && !deliver)
        m_stripper->reset();
    m_lastTailDashes = m_tailDashes;
    // The server drops ";" and blanks from the end of a text: "--" that only a ";" there kept
    // from being a comment is one to it.
    m_lastEndsText = terminator && terminator->kind == SqlTokenKind::Semicolon && terminator->start == m_lastCodeEnd;
    for (qsizetype i = m_lexer.position(); i < m_text.size() && m_lastEndsText; ++i) {
        const char16_t c = m_text[i].unicode();
        m_lastEndsText = c == u';' || c == u' ' || (c >= u'\t' && c <= u'\r');
    }
    m_lastStartedInExec = m_startsInExec;
    // Cut by a lone "/" inside an executable comment; one that the end of the text leaves
    // open is sent open, for the server to refuse.
    m_lastEndedInExec = m_lexer.inExecutableComment() && !m_done;
    // The terminator was read: the next statement begins where the lexer stands.
    m_startsInExec = m_lexer.inExecutableComment();
    m_tailDashes = 0;
    m_stmtStart = -1;
    m_hasCode = false;
    m_block = false;
    m_head = Head::Start;
    m_typeDirect = false;
    m_lastCodeEnd = -1;
    m_lastCodeIsDot = false;
    return deliver;
}

bool StatementSplitter::next(SplitStatement &statement)
{
    qsizetype length = 0;
    if (!advance(statement, length, nullptr))
        return false;
    statement.text = lastText(statement, length);
    return true;
}

bool StatementSplitter::lastIsVerbatim() const
{
    return (m_lastTailDashes < 2 || m_lastEndsText) && !m_lastStartedInExec && !m_lastEndedInExec;
}

QString StatementSplitter::lastText(const SplitStatement &statement, qsizetype length) const
{
    // Sent alone, the text must read as it did in its source: "--" that a ";" followed
    // would open a comment at the end of the text.
    const qsizetype dashes = m_lastTailDashes >= 2 && !m_lastEndsText ? m_lastTailDashes : 0;
    QString text = m_text.sliced(statement.offset, length - dashes).toString();
    if (dashes)
        text += separatedDashes(dashes);
    if (m_lastStartedInExec)
        text.prepend(executablePrefix());
    text += executableSuffix();
    return text;
}

bool StatementSplitter::nextRange(SplitStatement &statement, qsizetype &length)
{
    return advance(statement, length, nullptr);
}

bool StatementSplitter::nextStripped(SplitStatement &statement, QString &stripped)
{
    if (!m_stripper)
        m_stripper = std::make_unique<CommentStripper>(m_text);
    qsizetype length = 0;
    if (!advance(statement, length, m_stripper.get()))
        return false;
    stripped = m_stripper->take(m_lastEndsText);
    if (!stripped.isEmpty()) {
        if (m_lastStartedInExec)
            stripped.prepend(executablePrefix());
        stripped += executableSuffix();
    }
    return true;
}

// Reads plain code (SqlLexer::skipPlainCode) into the statement being read, as advance() would
// read its tokens one by one once the statement's head is read: its last token is code, and no
// "-" ends it.
void StatementSplitter::skipPlainCode(CommentStripper *stripper)
{
    const qsizetype from = m_lexer.position();
    qsizetype codeStart = -1;
    qsizetype codeEnd = -1;
    m_lexer.skipPlainCode(codeStart, codeEnd, stripper != nullptr);
    const qsizetype to = m_lexer.position();
    if (stripper && to > from) {
        // The blanks read are single " ", fed like their tokens; the code between them is
        // copied as it stands, so it goes in as one piece.
        SqlToken t;
        t.kind = SqlTokenKind::Blank;
        t.start = from;
        t.length = (codeStart >= 0 ? codeStart : to) - from;
        if (t.length > 0)
            stripper->feed(t);
        if (codeStart >= 0) {
            t.kind = SqlTokenKind::Word;
            t.start = codeStart;
            t.length = codeEnd - codeStart;
            stripper->feed(t);
            t.kind = SqlTokenKind::Blank;
            t.start = codeEnd;
            t.length = to - codeEnd;
            if (t.length > 0)
                stripper->feed(t);
        }
    }
    if (codeEnd >= 0) {
        m_tailDashes = 0;
        m_stmtEnd = codeEnd;
        m_lastCodeEnd = codeEnd;
        // m_lastCodeIsDot is read while the head is read only.
    }
}

bool StatementSplitter::advance(SplitStatement &statement, qsizetype &length,
                                CommentStripper *stripper)
{
    if (m_done)
        return false;
    // Each call reads one whole statement, so the stripper starts afresh.
    if (m_stripper)
        m_stripper->reset();
    SqlToken t;
    while (true) {
        // Once the head of a statement is read and no block is open, only a terminator, a
        // comment, a "-" and the end of the statement matter: plain code up to the next of these
        // is read in one go.
        if (m_head == Head::Plain && !m_block)
            skipPlainCode(stripper);
        if (!m_lexer.next(t))
            break;
        switch (t.kind) {
        case SqlTokenKind::LineBreak:
        case SqlTokenKind::Blank:
            if (stripper && m_stmtStart >= 0)
                stripper->feed(t);
            continue;
        case SqlTokenKind::Invalid: {
            const char16_t c = m_text[t.start].unicode();
            m_error = SplitError{unknownSymbolMessage(c), t.start, t.line, t.column};
            m_done = true;
            return false;
        }
        case SqlTokenKind::Semicolon:
            // Inside an executable comment ";" cuts nothing, as for the server: the statement
            // runs to the ";" after the comment, and the server refuses it.
            if (!m_block && !m_lexer.inExecutableComment()) {
                if (finishStatement(statement, length, &t))
                    return true;
                continue;
            }
            break;
        case SqlTokenKind::Operator:
            if (t.column == 0 && t.isOperator(m_text, u'/') && lineRestIsBlank(t.end())) {
                if (finishStatement(statement, length))
                    return true;
                continue;
            }
            break;
        default:
            break;
        }

        const bool adjacent = m_stmtStart >= 0 && t.start == m_stmtEnd;
        if (m_stmtStart < 0) {
            m_stmtStart = t.start;
            m_stmtLine = t.line;
            m_stmtColumn = t.column;
        }
        m_tailDashes = t.isOperator(m_text, u'-') ? (adjacent ? m_tailDashes + 1 : 1) : 0;
        m_stmtEnd = t.end();
        if (stripper)
            stripper->feed(t);
        if (t.kind == SqlTokenKind::ExecutableOpen)
            m_execOpener = t;
        // A comment the end of the text left open is sent, for the server to refuse.
        if (t.isComment() && t.unterminated)
            m_hasCode = true;
        if (t.isComment() || t.isExecutableMarker())
            continue;
        m_hasCode = true;
        if (t.kind == SqlTokenKind::Hint)
            continue;
        if (!m_block)
            readHead(t);
        m_lastCodeEnd = t.end();
        m_lastCodeIsDot = t.isOperator(m_text, u'.');
    }
    m_done = true;
    // So is an executable comment the end of the text left open.
    if (m_stmtStart >= 0 && m_lexer.inExecutableComment())
        m_hasCode = true;
    return finishStatement(statement, length);
}

size_t ExpectedStatementCount(size_t count, qsizetype read, qsizetype total)
{
    // Until a few statements are read, the first ones say too little about the rest.
    constexpr size_t kSample = 64;
    if (count < kSample || read <= 0)
        return std::max<size_t>(kSample, count * 2);
    const double expected = double(count) * double(total) / double(read) * 1.1;
    return std::max(size_t(expected) + kSample, count + count / 4);
}

namespace {

// Statement texts kept together: each is a slice of a shared block, copied there with a NUL
// after it as every QString has, instead of an allocation of its own. A text changed later
// detaches from the block as any shared QString does.
class StatementTexts
{
public:
    QString add(QStringView text)
    {
        const qsizetype need = text.size() + 1;
        if (m_used + need > m_block.size) {
            QString block(std::max(need, kBlockSize), Qt::Uninitialized);
            m_block = block.data_ptr();
            m_used = 0;
        }
        char16_t *out = m_block.ptr + m_used;
        std::copy_n(text.utf16(), text.size(), out);
        out[text.size()] = 0;
        m_used += need;
        QString::DataPointer slice(m_block);
        slice.ptr = out;
        slice.size = text.size();
        return QString(std::move(slice));
    }

private:
    static constexpr qsizetype kBlockSize = 32 * 1024; // characters; below malloc's mmap threshold
    QString::DataPointer m_block;
    qsizetype m_used = 0;
};

} // namespace

SplitResult SplitStatements(QStringView text, SqlQuoting quoting)
{
    SplitResult result;
    std::vector<SplitStatement> &statements = result.statements;
    StatementSplitter splitter(text, quoting);
    StatementTexts texts;
    SplitStatement s;
    qsizetype length = 0;
    while (splitter.nextRange(s, length)) {
        s.text = splitter.lastIsVerbatim() ? texts.add(text.sliced(s.offset, length)) : splitter.lastText(s, length);
        if (statements.size() == statements.capacity())
            statements.reserve(ExpectedStatementCount(statements.size(), s.offset + length, text.size()));
        statements.push_back(std::move(s));
    }
    result.error = splitter.error();
    return result;
}

QString StripComments(QStringView statement, SqlQuoting quoting)
{
    CommentStripper stripper(statement);
    SqlLexer lexer(statement, quoting);
    SqlToken t;
    while (lexer.next(t))
        stripper.feed(t);
    return stripper.take();
}

bool StatementReturnsRows(QStringView statement, SqlQuoting quoting)
{
    static constexpr QLatin1StringView kRowWords[] = {
        "SELECT"_L1, "SHOW"_L1, "EXEC"_L1, "DESCRIBE"_L1, "DESC"_L1, "EXPLAIN"_L1,
        "CHECK"_L1, "ANALYZE"_L1, "REPAIR"_L1, "OPTIMIZE"_L1, "WITH"_L1, "VALUES"_L1,
    };
    SqlLexer lexer(statement, quoting);
    SqlToken t;
    while (lexer.next(t)) {
        if (t.isTrivia() || t.isExecutableMarker() || t.kind == SqlTokenKind::Hint
            || t.kind == SqlTokenKind::Semicolon || t.isOperator(statement, u'('))
            continue;
        if (t.kind != SqlTokenKind::Word)
            return false;
        for (QLatin1StringView w : kRowWords) {
            if (SqlWordEquals(t.text(statement), w))
                return true;
        }
        return false;
    }
    return false;
}

RunSplitter::RunSplitter(QStringView text, SqlQuoting quoting) : m_splitter(text, quoting) {}

bool RunSplitter::next(RunStatement &statement)
{
    SplitStatement s;
    QString sql;
    while (true) {
        const SqlQuoting quoting = m_splitter.quoting();
        if (!m_splitter.nextStripped(s, sql))
            return false;
        if (sql.isEmpty())
            continue;
        statement.number = ++m_count;
        statement.returnsRows = StatementReturnsRows(sql, quoting);
        statement.sql = std::move(sql);
        statement.offset = s.offset;
        statement.line = s.line;
        statement.column = s.column;
        statement.quoting = quoting;
        return true;
    }
}

RunSplit SplitForRun(QStringView text, int keep, SqlQuoting quoting)
{
    RunSplit run;
    RunSplitter splitter(text, quoting);
    RunStatement r;
    while (splitter.next(r)) {
        splitter.setQuoting(QuotingAfter(r.sql, r.quoting));
        if (++run.count > keep)
            continue;
        if (run.statements.size() == run.statements.capacity())
            run.statements.reserve(std::min<size_t>(ExpectedStatementCount(run.statements.size(), r.offset, text.size()), size_t(keep)));
        run.statements.push_back(std::move(r));
        r = RunStatement{};
    }
    run.error = splitter.error();
    return run;
}

namespace {

// The value of a string token without its quotes; a doubled quote or an escaped character
// gives the character.
QString stringValue(QStringView token, bool backslashEscapes)
{
    QString out;
    if (token.size() < 2)
        return out;
    const QChar quote = token.front();
    const QStringView body = token.sliced(1, token.size() - 2);
    for (qsizetype i = 0; i < body.size(); ++i) {
        if ((body[i] == quote || (backslashEscapes && body[i] == u'\\')) && i + 1 < body.size())
            ++i;
        out += body[i];
    }
    return out;
}

} // namespace

SqlQuoting QuotingAfter(QStringView statement, SqlQuoting before)
{
    SqlLexer lexer(statement, before);
    SqlToken t;
    if (!lexer.nextRunCode(t) || !t.isWord(statement, "SET"_L1))
        return before;
    SqlQuoting after = before;
    // One assignment after the other, separated by "," outside parentheses.
    bool more = lexer.nextRunCode(t);
    if (more && t.isWord(statement, "STATEMENT"_L1))
        return before;  // SET STATEMENT … FOR: for that statement only
    while (more) {
        bool session = true;
        if (t.isWord(statement, "GLOBAL"_L1) || t.isWord(statement, "PERSIST"_L1)
            || t.isWord(statement, "PERSIST_ONLY"_L1)) {
            session = false;
            more = lexer.nextRunCode(t);
        } else if (t.isWord(statement, "SESSION"_L1) || t.isWord(statement, "LOCAL"_L1)) {
            more = lexer.nextRunCode(t);
        } else if (t.isOperator(statement, u'@')) {
            // @@sql_mode, @@session.sql_mode; a single "@" is a user variable.
            more = lexer.nextRunCode(t);
            if (more && t.isOperator(statement, u'@')) {
                more = lexer.nextRunCode(t);
                SqlLexer ahead = lexer;
                SqlToken dot;
                if (more && t.kind == SqlTokenKind::Word && ahead.nextRunCode(dot) && dot.isOperator(statement, u'.')) {
                    session = !t.isWord(statement, "GLOBAL"_L1);
                    lexer = ahead;
                    more = lexer.nextRunCode(t);
                }
            } else {
                session = false;
            }
        }
        bool isMode = more && session && t.isWord(statement, "SQL_MODE"_L1);
        if (isMode) {
            more = lexer.nextRunCode(t);
            isMode = more && (t.isOperator(statement, u'=') || (t.kind == SqlTokenKind::Operator && t.text(statement) == u":="));
            if (isMode)
                more = lexer.nextRunCode(t);
        }
        if (isMode && more) {
            SqlLexer ahead = lexer;
            SqlToken next;
            const bool alone = !ahead.nextRunCode(next) || next.isOperator(statement, u',');
            const SqlQuoting reading = lexer.quoting();
            if (alone && t.kind == SqlTokenKind::String)
                after = SqlQuoting::fromSqlMode(stringValue(t.text(statement), reading.backslashEscapes));
            else if (alone && t.isWord(statement, "DEFAULT"_L1))
                after = SqlQuoting{};
            else if (alone && t.kind == SqlTokenKind::Word) // a mode named bare: sql_mode=ORACLE
                after = SqlQuoting::fromSqlMode(t.text(statement));
            after.serverVersion = before.serverVersion;
            after.mysqlServer = before.mysqlServer;
        }
        // On to the next assignment.
        int depth = 0;
        while (more) {
            if (t.isOperator(statement, u'('))
                ++depth;
            else if (t.isOperator(statement, u')'))
                --depth;
            else if (depth <= 0 && t.isOperator(statement, u','))
                break;
            more = lexer.nextRunCode(t);
        }
        if (more)
            more = lexer.nextRunCode(t);
    }
    return after;
}

std::vector<std::pair<int, SqlQuoting>> QuotingPlan(QStringView text, SqlQuoting quoting)
{
    std::vector<std::pair<int, SqlQuoting>> plan;
    RunSplitter splitter(text, quoting);
    RunStatement r;
    SqlQuoting current = quoting;
    while (splitter.next(r)) {
        if (r.quoting != current) {
            plan.emplace_back(r.line, r.quoting);
            current = r.quoting;
        }
        splitter.setQuoting(QuotingAfter(r.sql, r.quoting));
    }
    return plan;
}

} // namespace halvora
