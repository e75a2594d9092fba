#include "app/SessionRules.h"

#include "platform/mysql/SqlLexer.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace halvora {

bool serverUsesBackquotes(const QString &version)
{
    const QStringList parts = version.trimmed().split(QLatin1Char('.'));
    const QString number = parts.size() >= 2 ? parts.at(0) + QLatin1Char('.') + parts.at(1) : parts.value(0);
    bool ok = false;
    const double v = QLocale::c().toDouble(number, &ok);
    return !(ok && v == 3.22);
}

namespace {

using namespace Qt::StringLiterals;

const QString kMask = u"****"_s;

bool isLiteral(const SqlToken &t)
{
    return t.kind == SqlTokenKind::String || t.kind == SqlTokenKind::Number;
}

// A value where a password stands: a literal, or a quoted name (under ANSI_QUOTES "…" is one,
// and a value typed in quotes of the wrong kind is refused with its text echoed back).
bool isValue(const SqlToken &t)
{
    return isLiteral(t) || t.kind == SqlTokenKind::QuotedName;
}

// One part of a statement shown masked: a token, or (inside the text of dynamic SQL) a run of
// characters.
struct Secret {
    qsizetype start = 0;
    qsizetype end = 0;
    SqlTokenKind kind = SqlTokenKind::Word;  // a String is shown as '****', anything else as ****
    bool unterminated = false;
    // A value inside a string of dynamic SQL: its text as the server reads it when it runs
    // the string (the error of that run quotes this, not the statement).
    QString decoded;
};

Secret secretOf(const SqlToken &t) { return {t.start, t.end(), t.kind, t.unterminated, {}}; }

// How deep strings of dynamic SQL inside dynamic SQL are read.
constexpr int kMaxDynamicDepth = 4;

// The text of strings of dynamic SQL as the server runs it, with where each of its characters
// stands in the statement: `from[i]`..`to[i]` is the written form of character i ('' or \'
// for a quote); -1 where the character stands for something that is no string (a variable).
struct DynamicText {
    QString text;
    std::vector<qsizetype> from;
    std::vector<qsizetype> to;

    void add(QChar c, qsizetype a, qsizetype b)
    {
        text += c;
        from.push_back(a);
        to.push_back(b);
    }

    // The content of the string token `t` of `source`, read as the server reads it.
    void addString(QStringView source, const SqlToken &t, bool backslashEscapes)
    {
        const QChar quote = source[t.start];
        const qsizetype end = t.unterminated ? t.end() : t.end() - 1;
        for (qsizetype i = t.start + 1; i < end; ++i) {
            const QChar c = source[i];
            if (c == quote && i + 1 < end && source[i + 1] == quote) {
                add(c, i, i + 2);
                ++i;
            } else if (c == u'\\' && backslashEscapes && t.kind == SqlTokenKind::String && i + 1 < end) {
                const char16_t n = source[i + 1].unicode();
                switch (n) {
                case u'0': add(QChar(0), i, i + 2); break;
                case u'b': add(QChar(8), i, i + 2); break;
                case u'n': add(QChar(10), i, i + 2); break;
                case u'r': add(QChar(13), i, i + 2); break;
                case u't': add(QChar(9), i, i + 2); break;
                case u'Z': add(QChar(26), i, i + 2); break;
                case u'%':
                case u'_':  // kept with their backslash (LIKE patterns)
                    add(c, i, i + 1);
                    add(QChar(n), i + 1, i + 2);
                    break;
                default: add(QChar(n), i, i + 2); break;
                }
                ++i;
            } else {
                add(c, i, i + 1);
            }
        }
    }

    // Something that is not a string, standing between strings.
    void addOther()
    {
        add(u' ', -1, -1);
    }
};

// Finds the secrets of one statement: the values of the password forms, as ranges of tokens
// to be shown masked. The text is read with the program's lexer, so comments between the
// words of a form, quotes inside names and strings, and literals written N'…', _utf8mb4'…'
// or x'…' are all read as the server reads them. The strings of dynamic SQL (EXECUTE
// IMMEDIATE, PREPARE … FROM, a user variable's value, also joined by CONCAT) are read as the
// statements they hold, and the values of those masked where they stand in the strings.
class SecretFinder
{
public:
    SecretFinder(QStringView text, SqlQuoting quoting, std::vector<Secret> &secrets, int depth = 0)
        : m_text(text), m_lexer(text, quoting), m_secrets(secrets), m_depth(depth)
    {
    }

    void run()
    {
        SqlToken t;
        while (read(t)) {
            if (t.kind == SqlTokenKind::Semicolon) {
                m_first.reset();
                continue;
            }
            if (!m_first)
                m_first = t;
            statementToken(t);
        }
    }

private:
    // The next code token; the code of an executable comment is code like any other.
    bool read(SqlToken &t)
    {
        if (m_peeked) {
            t = *m_peeked;
            m_peeked.reset();
        } else if (!m_lexer.nextRunCode(t)) {
            return false;
        }
        m_beforeLast = m_previous;
        m_previous = m_last;
        m_last = t;
        return true;
    }

    bool peek(SqlToken &t)
    {
        if (!m_peeked) {
            SqlToken next;
            if (!m_lexer.nextRunCode(next))
                return false;
            m_peeked = next;
        }
        t = *m_peeked;
        return true;
    }

    bool word(const SqlToken &t, QLatin1StringView w) const { return t.isWord(m_text, w); }
    bool op(const SqlToken &t, char16_t c) const { return t.isOperator(m_text, c); }
    void secret(const SqlToken &t) { m_secrets.push_back(secretOf(t)); }

    // The statement's first word is `w`.
    bool startsWith(QLatin1StringView w) const { return m_first && word(*m_first, w); }

    void statementToken(const SqlToken &t)
    {
        if (word(t, "IDENTIFIED"_L1)) {
            identified();
        } else if (word(t, "PASSWORD"_L1) || word(t, "OLD_PASSWORD"_L1)) {
            passwordWord();
        } else if (word(t, "MASTER_PASSWORD"_L1) || word(t, "SOURCE_PASSWORD"_L1)) {
            SqlToken v;
            if (peek(v) && op(v, u'=')) {
                read(v);
                if (read(v))
                    value(v);
            }
        } else if (word(t, "REPLACE"_L1) && (startsWith("ALTER"_L1) || startsWith("SET"_L1))) {
            // ALTER USER … REPLACE 'current password'
            SqlToken v;
            if (peek(v) && (v.kind == SqlTokenKind::String || v.kind == SqlTokenKind::QuotedName || introducer(v))) {
                read(v);
                value(v);
            }
        } else if (word(t, "EXECUTE"_L1)) {
            SqlToken v;
            if (peek(v) && word(v, "IMMEDIATE"_L1)) {
                read(v);
                dynamicSql();
            }
        } else if (word(t, "PREPARE"_L1)) {
            SqlToken v;
            if (peek(v) && (v.kind == SqlTokenKind::Word || v.kind == SqlTokenKind::QuotedName)) {
                read(v);
                if (peek(v) && word(v, "FROM"_L1)) {
                    read(v);
                    dynamicSql();
                }
            }
        } else if ((op(t, u'=') || t.text(m_text) == u":=") && m_previous && m_beforeLast
                   && op(*m_beforeLast, u'@') && m_previous->start == m_beforeLast->end()) {
            // @name = …, @name := …: the text a later PREPARE s FROM @name runs.
            dynamicSql();
        }
    }

    // IDENTIFIED [WITH|VIA plugin] {BY|AS|USING} value [OR plugin {USING|AS} value …], up to
    // the "," before the next user or the end of the statement. The token after BY, AS or
    // USING is the value whatever it is, and every string and number of the clause is masked
    // too, so that a mistyped form (BY PASS 'secret') shows no secret either.
    void identified()
    {
        clause([this](SqlToken t) {
            if (word(t, "BY"_L1) || word(t, "AS"_L1) || word(t, "USING"_L1)) {
                if (read(t))
                    value(t);
            } else if (isValue(t)) {
                secret(t);
            }
        });
    }

    // Reads the tokens of a clause that runs to a "," outside its parentheses, a ")" that
    // closes one opened before it, or the end of the statement, and hands each one but the
    // parentheses to `each`.
    template <typename Each>
    void clause(Each each)
    {
        SqlToken t;
        int depth = 0;
        while (peek(t)) {
            if (t.kind == SqlTokenKind::Semicolon || (depth == 0 && op(t, u',')) || (depth == 0 && op(t, u')')))
                return;
            read(t);
            if (op(t, u'('))
                ++depth;
            else if (op(t, u')'))
                --depth;
            else
                each(t);
        }
    }

    // PASSWORD('…') anywhere; SET PASSWORD [FOR user] = value; PASSWORD = '…' of START
    // SLAVE or CHANGE MASTER; PASSWORD '…' of CREATE or ALTER SERVER. A column named password
    // (WHERE password = 'x') is none of these.
    void passwordWord()
    {
        SqlToken t;
        if (!peek(t))
            return;
        if (op(t, u'(')) {
            read(t);
            parenthesised();
        } else if (op(t, u'=') && startsWith("SET"_L1)) {
            read(t);
            assignedValue();
        } else if (op(t, u'=') && (startsWith("START"_L1) || startsWith("CHANGE"_L1))) {
            read(t);
            if (read(t))
                value(t);
        } else if (word(t, "FOR"_L1) && startsWith("SET"_L1)) {
            // The user's name may hold "=" in quotes: the first "=" operator ends it.
            while (read(t) && !op(t, u'=') && t.kind != SqlTokenKind::Semicolon) {
            }
            if (op(t, u'='))
                assignedValue();
        } else if ((isLiteral(t) || introducer(t)
                    || (t.kind == SqlTokenKind::QuotedName && m_previous
                        && (op(*m_previous, u'(') || op(*m_previous, u','))))
                   && (startsWith("CREATE"_L1) || startsWith("ALTER"_L1))) {
            // OPTIONS (…, PASSWORD 'x'); under ANSI_QUOTES "x" is read as a name, which the
            // server refuses with the text echoed back.
            read(t);
            value(t);
        }
    }

    // What SET PASSWORD assigns: every token but the punctuation and the function names.
    void assignedValue()
    {
        clause([this](const SqlToken &t) {
            if (t.kind != SqlTokenKind::Operator && !word(t, "PASSWORD"_L1) && !word(t, "OLD_PASSWORD"_L1))
                secret(t);
        });
    }

    // A word directly before a string that it qualifies: N'…', X'…', B'…', _charset'…' (an
    // introducer may also stand apart: _utf8mb4 '…').
    bool introducer(const SqlToken &t)
    {
        if (t.kind != SqlTokenKind::Word)
            return false;
        const QStringView w = t.text(m_text);
        const qsizetype after = t.end();
        const bool adjacentString = after < m_text.size() && (m_text[after] == u'\'' || m_text[after] == u'"');
        return w.startsWith(u'_') || (adjacentString && w.size() == 1);
    }

    // The value that follows a password keyword, starting at token t.
    void value(SqlToken t)
    {
        if (word(t, "PASSWORD"_L1) || word(t, "OLD_PASSWORD"_L1)) {
            // BY PASSWORD '*hash', USING PASSWORD('…'), = PASSWORD('…')
            SqlToken next;
            if (peek(next) && (op(next, u'(') || isValue(next) || introducer(next))) {
                read(next);
                value(next);
            }
            return;
        }
        if (op(t, u'(')) {
            parenthesised();
            return;
        }
        if (introducer(t)) {
            SqlToken s;
            if (!peek(s) || s.kind != SqlTokenKind::String)
                return;
            read(t);
        }
        if (t.kind == SqlTokenKind::String) {
            secret(t);
            // 'pa' 'ss' is one string to the server. What stands glued to the value is part of
            // it as typed ('Ab\''Leak9' read where a backslash escapes is 'Ab\'', Leak9 and a
            // quote): masked with it.
            SqlToken more;
            qsizetype end = t.end();
            while (peek(more)
                   && (more.kind == SqlTokenKind::String
                       || (more.start == end
                           && (more.kind == SqlTokenKind::Word || more.kind == SqlTokenKind::Number
                               || more.kind == SqlTokenKind::QuotedName)))) {
                read(more);
                secret(more);
                end = more.end();
            }
            return;
        }
        // A number, or a value written without quotes (a syntax error whose text the
        // server may echo): masked all the same.
        if (t.kind == SqlTokenKind::Number || t.kind == SqlTokenKind::Word
            || t.kind == SqlTokenKind::QuotedName)
            secret(t);
    }

    // Everything in PASSWORD( … ) but the punctuation.
    void parenthesised()
    {
        int depth = 1;
        SqlToken t;
        while (depth > 0 && read(t)) {
            if (op(t, u'('))
                ++depth;
            else if (op(t, u')'))
                --depth;
            else if (t.kind != SqlTokenKind::Operator && t.kind != SqlTokenKind::Semicolon)
                secret(t);
        }
    }

    // The text of dynamic SQL that follows: a string (strings written one after the other are
    // one), or CONCAT( … ) of strings and other things. Its password values are masked where
    // their characters stand in the strings; the quotes around them stay.
    void dynamicSql()
    {
        SqlToken t;
        if (m_depth >= kMaxDynamicDepth || !peek(t))
            return;
        DynamicText dynamic;
        const bool escapes = m_lexer.quoting().backslashEscapes;
        const auto isText = [](const SqlToken &s) {
            return s.kind == SqlTokenKind::String || s.kind == SqlTokenKind::QuotedName;
        };
        if (word(t, "CONCAT"_L1)) {
            read(t);
            if (!peek(t) || !op(t, u'('))
                return;
            read(t);
            int depth = 1;
            while (depth > 0 && read(t) && t.kind != SqlTokenKind::Semicolon) {
                if (op(t, u'('))
                    ++depth;
                else if (op(t, u')'))
                    --depth;
                if (depth == 0 || (depth == 1 && op(t, u',')))
                    continue;
                if (isText(t) && !(m_previous && hexIntroducer(*m_previous)))
                    dynamic.addString(m_text, t, escapes);
                else if (!introducer(t))
                    dynamic.addOther();
            }
        } else {
            if (introducer(t)) {
                if (hexIntroducer(t))
                    return;
                read(t);
                if (!peek(t))
                    return;
            }
            while (peek(t) && isText(t)) {
                read(t);
                dynamic.addString(m_text, t, escapes);
            }
        }
        if (dynamic.text.isEmpty())
            return;
        std::vector<Secret> inner;
        SecretFinder(dynamic.text, m_lexer.quoting(), inner, m_depth + 1).run();
        for (const Secret &s : inner) {
            // The characters of the value: a string's quotes stay.
            qsizetype a = s.start, b = s.end;
            if (s.kind == SqlTokenKind::String || s.kind == SqlTokenKind::QuotedName) {
                ++a;
                if (!s.unterminated)
                    --b;
            }
            const QString decoded = s.decoded.isEmpty() ? dynamic.text.sliced(a, std::max(a, b) - a) : s.decoded;
            // Each run of characters that stand next to each other in the statement is one
            // masked part.
            qsizetype runStart = -1, runEnd = -1;
            const auto flush = [&] {
                if (runStart >= 0)
                    m_secrets.push_back({runStart, runEnd, SqlTokenKind::Word, false, decoded});
                runStart = -1;
            };
            for (qsizetype i = a; i < b; ++i) {
                const qsizetype from = dynamic.from[size_t(i)];
                if (from < 0) {
                    flush();
                } else if (runStart >= 0 && from == runEnd) {
                    runEnd = dynamic.to[size_t(i)];
                } else {
                    flush();
                    runStart = from;
                    runEnd = dynamic.to[size_t(i)];
                }
            }
            flush();
        }
    }

    // x'…' and b'…': the string is no text of a statement (nothing is read out of it).
    bool hexIntroducer(const SqlToken &t) const
    {
        return t.kind == SqlTokenKind::Word && t.length == 1
            && QStringLiteral("xXbB").contains(m_text[t.start]) && t.end() < m_text.size()
            && m_text[t.end()] == u'\'';
    }

    QStringView m_text;
    SqlLexer m_lexer;
    std::optional<SqlToken> m_peeked;
    std::optional<SqlToken> m_first; // the first code token of the statement being read
    // The last three tokens read, the last one first.
    std::optional<SqlToken> m_last;
    std::optional<SqlToken> m_previous;
    std::optional<SqlToken> m_beforeLast;
    std::vector<Secret> &m_secrets;
    int m_depth = 0;  // inside how many strings of dynamic SQL the text stands
};

// Whether the statement names a word that a secret follows (every such keyword holds one of
// these): the others, nearly all statements, need no lexing. This runs for every statement sent
// while a monitor pane is shown, so it looks at one place in every seven only: any of the words
// (seven letters or more) covers one of them. Where the letter there belongs to a word, that
// word is compared where the letter would put it. Keywords are ASCII: letters compare
// ASCII-wise (Qt's case-insensitive search folds Unicode case at every place, which cost more
// than the rest of the pane's work together).
bool mayHoldSecret(QStringView statement)
{
    static constexpr QLatin1StringView words[] = {"PASSWORD"_L1, "IDENTIFIED"_L1, "REPLACE"_L1};
    constexpr qsizetype stride = 7;  // the shortest word's length
    struct Place {
        quint8 word;
        quint8 index;
    };
    // For each letter A to Z, the places it has in the words.
    static const std::array<std::vector<Place>, 26> places = [] {
        std::array<std::vector<Place>, 26> table;
        for (quint8 w = 0; w < std::size(words); ++w)
            for (quint8 k = 0; k < words[w].size(); ++k)
                table[size_t(words[w][k].unicode() - 'A')].push_back({w, k});
        return table;
    }();
    const auto upper = [](char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c; };
    const char16_t *text = statement.utf16();
    const qsizetype n = statement.size();
    for (qsizetype p = stride - 1; p < n; p += stride) {
        const char16_t c = upper(text[p]);
        if (c < u'A' || c > u'Z')
            continue;
        for (const Place &place : places[size_t(c - u'A')]) {
            const QLatin1StringView w = words[place.word];
            const qsizetype start = p - place.index;
            if (start < 0 || start + w.size() > n)
                continue;
            qsizetype k = 0;
            while (k < w.size() && upper(text[start + k]) == char16_t(w[k].unicode()))
                ++k;
            if (k == w.size())
                return true;
        }
    }
    return false;
}

std::vector<Secret> findSecrets(QStringView statement, SqlQuoting quoting)
{
    if (!mayHoldSecret(statement))
        return {};
    std::vector<Secret> secrets;
    SecretFinder(statement, quoting, secrets).run();
    // A versioned comment this server skips still shows what it holds: its values are
    // masked as well, read as code (a version of 0 reads every such comment so).
    if (quoting.serverVersion != 0 && (statement.contains(u"/*!") || statement.contains(u"/*M!"))) {
        SqlQuoting allCode = quoting;
        allCode.serverVersion = 0;
        SecretFinder(statement, allCode, secrets).run();
    }
    std::sort(secrets.begin(), secrets.end(), [](const Secret &a, const Secret &b) { return a.start < b.start; });
    return secrets;
}

// How a secret is shown.
QString maskOf(const Secret &s)
{
    return s.kind == SqlTokenKind::String ? u"'"_s + kMask + u"'"_s : kMask;
}

// `text` with the part of it that lies in [from, from + text.size()) of the statement masked
// wherever a secret overlaps it; `masked`, when given, gets where the masks stand in the result.
QString maskSlice(QStringView text, qsizetype from, const std::vector<Secret> &secrets,
                  QList<MaskedPart> *masked = nullptr)
{
    QString out;
    qsizetype pos = 0;
    for (const Secret &s : secrets) {
        const qsizetype a = std::max<qsizetype>(s.start - from, 0);
        const qsizetype b = std::min<qsizetype>(s.end - from, text.size());
        if (b <= pos || a >= text.size())
            continue;
        out += text.sliced(pos, std::max(a, pos) - pos);
        // Secrets that overlap (a value inside dynamic SQL inside a masked value) are one mask.
        const QString mask = (a == s.start - from && b == s.end - from && a >= pos) ? maskOf(s) : kMask;
        if (masked)
            masked->append({out.size(), mask.size()});
        out += mask;
        pos = b;
    }
    out += text.sliced(pos);
    return out;
}

} // namespace

QString maskPasswordLiterals(const QString &statement, SqlQuoting quoting, QList<MaskedPart> *masked)
{
    const std::vector<Secret> secrets = findSecrets(statement, quoting);
    if (secrets.empty())
        return statement;
    return maskSlice(statement, 0, secrets, masked);
}

QString maskPasswordsInError(const QString &error, const QString &statement, SqlQuoting quoting)
{
    const std::vector<Secret> secrets = findSecrets(statement, quoting);
    if (secrets.empty() || error.isEmpty())
        return error;
    QString out = error;
    // A syntax error quotes the statement from the failing token on: "… near '<text>' at
    // line n". Where that text is found in the statement, its secrets are masked in place;
    // where it is not (the server cut or converted it, or it quotes dynamic SQL the statement
    // ran), the whole quotation is.
    static const QRegularExpression near(uR"(near '(.*)' at line \d+)"_s,
                                         QRegularExpression::DotMatchesEverythingOption);
    if (const QRegularExpressionMatch m = near.match(out); m.hasMatch()) {
        const QString quoted = m.captured(1);
        const qsizetype at = quoted.isEmpty() ? -1 : statement.indexOf(quoted);
        const QString shown = at >= 0 ? maskSlice(quoted, at, secrets) : kMask;
        out.replace(m.capturedStart(1), m.capturedLength(1), shown);
    }
    // Other messages may name a value as the server read it ("Unknown column 'pw'"): every
    // secret's text, as written, without its quotes, and as dynamic SQL ran it, is masked
    // wherever it still stands.
    for (const Secret &s : secrets) {
        const QString written = statement.sliced(s.start, s.end - s.start);
        QStringList forms{written, s.decoded};
        if (s.kind == SqlTokenKind::String || s.kind == SqlTokenKind::QuotedName) {
            QString inner = written.sliced(1);
            if (!s.unterminated && !inner.isEmpty())
                inner.chop(1);
            forms << inner;
            const QChar q = written.front();
            QString undoubled = inner;
            undoubled.replace(QString(2, q), QString(q));
            forms << undoubled;
        }
        for (const QString &f : std::as_const(forms)) {
            if (!f.isEmpty())
                out.replace(f, kMask);
        }
    }
    return out;
}

QString monitorText(const QString &statement, SqlQuoting quoting, QList<MaskedPart> *masked)
{
    QString t = statement;
    if (t.endsWith(QLatin1String("\r\n"))) {
        t.chop(2);
        t += QLatin1Char(';');
    }
    return maskPasswordLiterals(t, quoting, masked);
}

QString treeCacheFileName(const QString &login, const QString &host)
{
    const auto encode = [](const QString &part) {
        QString out;
        for (const QChar ch : part) {
            const char16_t c = ch.unicode();
            const bool plain = c >= 0x80 || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
                               (c >= 'a' && c <= 'z') || c == '_' || c == '-' || c == ' ' || c == '.';
            out += plain ? QString(ch) : QStringLiteral("%%1").arg(int(c), 2, 16, QLatin1Char('0')).toUpper();
        }
        return out;
    };
    QString name = encode(login) + QLatin1Char('@') + encode(host);
    if (name.startsWith(QLatin1Char('.')))  // never a hidden file, never "." or ".."
        name.replace(0, 1, QStringLiteral("%2E"));
    return name;
}

bool sameConnection(const ConnectionIdentity &a, const ConnectionIdentity &b)
{
    return a.port == b.port && a.login.compare(b.login, Qt::CaseInsensitive) == 0 &&
           a.host.compare(b.host, Qt::CaseInsensitive) == 0 &&
           a.database.compare(b.database, Qt::CaseInsensitive) == 0;
}

int typedPort(const QString &text)
{
    bool ok = false;
    const int port = text.trimmed().toInt(&ok, 10);
    return ok && port >= 1 && port <= 65535 ? port : 0;
}

QStringList sessionTabCaptions(const QList<ConnectionIdentity> &tabs)
{
    QStringList captions;
    for (const ConnectionIdentity &t : tabs) {
        const bool shared = std::any_of(tabs.cbegin(), tabs.cend(), [&t](const ConnectionIdentity &o) {
            return o.port != t.port && o.host.compare(t.host, Qt::CaseInsensitive) == 0;
        });
        QString caption = t.login + QLatin1Char('@') + t.host;
        if (shared)
            caption += QLatin1Char(':') + QString::number(t.port);
        captions << caption;
    }
    return captions;
}

QString sessionCaption(const QString &login, const QString &host, const QString &title)
{
    return login + QLatin1Char('@') + host + QStringLiteral("    -") + title;
}

} // namespace halvora
