#include "app/SessionRules.h"

#include "sql/SqlLexer.h"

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

// Finds the secrets of one statement: the values of the password forms, as ranges of tokens
// to be shown masked. The text is read with the program's lexer, so comments between the
// words of a form, quotes inside names and strings, and literals written N'…', _utf8mb4'…'
// or x'…' are all read as the server reads them.
class SecretFinder
{
public:
    SecretFinder(QStringView text, SqlQuoting quoting, std::vector<SqlToken> &secrets)
        : m_text(text), m_lexer(text, quoting), m_secrets(secrets)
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
            return true;
        }
        return m_lexer.nextRunCode(t);
    }

    bool peek(SqlToken &t)
    {
        if (!m_peeked) {
            SqlToken next;
            if (!read(next))
                return false;
            m_peeked = next;
        }
        t = *m_peeked;
        return true;
    }

    bool word(const SqlToken &t, QLatin1StringView w) const { return t.isWord(m_text, w); }
    bool op(const SqlToken &t, char16_t c) const { return t.isOperator(m_text, c); }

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
            if (peek(v) && (v.kind == SqlTokenKind::String || introducer(v))) {
                read(v);
                value(v);
            }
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
            } else if (isLiteral(t)) {
                m_secrets.push_back(t);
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
        } else if ((isLiteral(t) || introducer(t)) && (startsWith("CREATE"_L1) || startsWith("ALTER"_L1))) {
            read(t);
            value(t);
        }
    }

    // What SET PASSWORD assigns: every token but the punctuation and the function names.
    void assignedValue()
    {
        clause([this](const SqlToken &t) {
            if (t.kind != SqlTokenKind::Operator && !word(t, "PASSWORD"_L1) && !word(t, "OLD_PASSWORD"_L1))
                m_secrets.push_back(t);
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
            if (peek(next) && (op(next, u'(') || isLiteral(next) || introducer(next))) {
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
            m_secrets.push_back(t);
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
                m_secrets.push_back(more);
                end = more.end();
            }
            return;
        }
        // A number, or a value written without quotes (a syntax error whose text the
        // server may echo): masked all the same.
        if (t.kind == SqlTokenKind::Number || t.kind == SqlTokenKind::Word
            || t.kind == SqlTokenKind::QuotedName)
            m_secrets.push_back(t);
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
                m_secrets.push_back(t);
        }
    }

    QStringView m_text;
    SqlLexer m_lexer;
    std::optional<SqlToken> m_peeked;
    std::optional<SqlToken> m_first; // the first code token of the statement being read
    std::vector<SqlToken> &m_secrets;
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

std::vector<SqlToken> findSecrets(QStringView statement, SqlQuoting quoting)
{
    if (!mayHoldSecret(statement))
        return {};
    std::vector<SqlToken> secrets;
    SecretFinder(statement, quoting, secrets).run();
    std::sort(secrets.begin(), secrets.end(),
              [](const SqlToken &a, const SqlToken &b) { return a.start < b.start; });
    return secrets;
}

// How a secret token is shown.
QString maskOf(const SqlToken &t)
{
    return t.kind == SqlTokenKind::String ? u"'"_s + kMask + u"'"_s : kMask;
}

// `text` with the part of it that lies in [from, from + text.size()) of the statement masked
// wherever a secret overlaps it.
QString maskSlice(QStringView text, qsizetype from, const std::vector<SqlToken> &secrets)
{
    QString out;
    qsizetype pos = 0;
    for (const SqlToken &s : secrets) {
        const qsizetype a = std::max<qsizetype>(s.start - from, 0);
        const qsizetype b = std::min<qsizetype>(s.end() - from, text.size());
        if (b <= pos || a >= text.size())
            continue;
        out += text.sliced(pos, std::max(a, pos) - pos);
        out += (a == s.start - from && b == s.end() - from) ? maskOf(s) : kMask;
        pos = b;
    }
    out += text.sliced(pos);
    return out;
}

} // namespace

QString maskPasswordLiterals(const QString &statement, SqlQuoting quoting)
{
    const std::vector<SqlToken> secrets = findSecrets(statement, quoting);
    if (secrets.empty())
        return statement;
    return maskSlice(statement, 0, secrets);
}

QString maskPasswordsInError(const QString &error, const QString &statement, SqlQuoting quoting)
{
    const std::vector<SqlToken> secrets = findSecrets(statement, quoting);
    if (secrets.empty() || error.isEmpty())
        return error;
    QString out = error;
    // A syntax error quotes the statement from the failing token on: "… near '<text>' at
    // line n". Where that text is found in the statement, its secrets are masked in place;
    // where it is not (the server cut or converted it), the whole quotation is.
    static const QRegularExpression near(uR"(near '(.*)' at line \d+)"_s,
                                         QRegularExpression::DotMatchesEverythingOption);
    if (const QRegularExpressionMatch m = near.match(out); m.hasMatch()) {
        const QString quoted = m.captured(1);
        const qsizetype at = quoted.isEmpty() ? -1 : statement.indexOf(quoted);
        const QString shown = at >= 0 ? maskSlice(quoted, at, secrets) : kMask;
        out.replace(m.capturedStart(1), m.capturedLength(1), shown);
    }
    // Other messages may name a value as the server read it ("Unknown column 'pw'"): every
    // secret's text, as written and without its quotes, is masked wherever it still stands.
    for (const SqlToken &s : secrets) {
        QString written = s.text(statement).toString();
        QStringList forms{written};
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

QString monitorText(const QString &statement, SqlQuoting quoting)
{
    QString t = statement;
    if (t.endsWith(QLatin1String("\r\n"))) {
        t.chop(2);
        t += QLatin1Char(';');
    }
    return maskPasswordLiterals(t, quoting);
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
