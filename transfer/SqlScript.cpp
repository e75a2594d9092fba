/*
 * Builds the text of a copy script piece by piece: column descriptions made from SHOW FIELDS rows,
 * the statements that read and write a table, CREATE VIEW texts freed of their database name, the
 * session head and tail, and row values as bytes. The functions keep no state between calls, so
 * order is up to the caller: columnFromFields first, then selectStatement and insertHead over the
 * same column list. For views, a lexer pass splits the text into dotted names, which both
 * unqualifiedView and viewReferences go through; viewOrder then sorts by those references.
 */
#include "transfer/SqlScript.h"

#include "platform/mysql/Session.h"
#include "platform/mysql/SqlLexer.h"

namespace halvora::sqlscript {

using namespace Qt::StringLiterals;

namespace {

QString q(const QString &name) { return Session::quoteIdentifier(name); }
QString qualified(const QString &database, const QString &table) { return q(database) + u'.' + q(table); }

// The escape letter of each byte that needs one inside a string in `quote`; 0 for bytes
// written as they are. NUL, CR and LF are escaped also where the server would take them as
// they are: the command-line client refuses a NUL and turns CR LF into LF in what it reads,
// and ^Z ends a file read in text mode on some systems.
struct EscapeTable {
    // Indexed by unsigned byte value. The entry for NUL is the character '0', not the number zero,
    // which is why zero can mean "no escape" in every slot.
    char letter[256] = {};
    constexpr explicit EscapeTable(char quote)
    {
        letter[0] = '0';
        letter['\n'] = 'n';
        letter['\r'] = 'r';
        letter['\\'] = '\\';
        // Only the quote that delimits the literal gets an escape; the other kind of quote passes
        // through as it is.
        letter[static_cast<unsigned char>(quote)] = quote;
        letter[0x1a] = 'Z';
    }
};
constexpr EscapeTable kDoubleQuoted('"');
constexpr EscapeTable kSingleQuoted('\'');

// Copies unescaped stretches in one append each instead of byte by byte. `run` marks the start of
// the stretch not yet written: for the bytes a"b in a double-quoted string it appends a, then a
// backslash and the quote, moves `run` past the quote, and the last append writes b.
void appendEscapedWith(QByteArray &out, QByteArrayView bytes, const EscapeTable &escapes)
{
    const char *p = bytes.data();
    const char *const end = p + bytes.size();
    const char *run = p;
    for (; p != end; ++p) {
        const char letter = escapes.letter[static_cast<unsigned char>(*p)];
        if (!letter)
            continue;
        out.append(run, p - run);
        out.append('\\');
        out.append(letter);
        run = p + 1;
    }
    out.append(run, end - run);
}

} // namespace

Column columnFromFields(const QString &name, const QString &type, const QString &extra)
{
    Column c;
    c.name = name;
    const QString t = type.trimmed().toLower();
    // Matches "float", "float(7,4)" and "float unsigned", but not "double" or a type that merely
    // begins with the same letters.
    c.isFloat = t == u"float" || t.startsWith(u"float(") || t.startsWith(u"float ");
    const QString e = extra.toLower();
    c.isGenerated = e.contains(u"generated") || e.contains(u"persistent");
    c.isInvisible = e.split(u' ').contains(u"invisible"_s);
    return c;
}

QString useStatement(const QString &database) { return u"USE "_s + q(database); }

QString dropStatement(const QString &table, bool isView)
{
    return (isView ? u"DROP VIEW IF EXISTS "_s : u"DROP TABLE IF EXISTS "_s) + q(table);
}

QString showCreateStatement(const QString &database, const QString &table)
{
    return u"SHOW CREATE TABLE "_s + qualified(database, table);
}

QString showFieldsStatement(const QString &database, const QString &table)
{
    return u"SHOW FIELDS FROM "_s + qualified(database, table);
}

QString countStatement(const QString &database, const QString &table)
{
    return u"SELECT COUNT(*) FROM "_s + qualified(database, table);
}

// Its column order and its skipping of generated columns must stay the same as in insertHead,
// because values are matched to columns by position.
QString selectStatement(const QString &database, const QString &table, const QList<Column> &columns)
{
    QString sql = u"SELECT "_s;
    bool first = true;
    for (const Column &c : columns) {
        if (c.isGenerated)
            continue;
        if (!first)
            sql += u", "_s;
        first = false;
        // The server prints a FLOAT with about six significant digits, so 1234567 would arrive as
        // 1234570; the cast brings out the stored value. The alias keeps the result column under
        // its own name.
        if (c.isFloat)
            sql += u"CAST("_s + q(c.name) + u" AS DOUBLE) AS "_s + q(c.name);
        else
            sql += q(c.name);
    }
    return sql + u" FROM "_s + qualified(database, table);
}

bool needsColumnList(const QList<Column> &columns, bool completeInsert)
{
    if (completeInsert)
        return true;
    for (const Column &c : columns)
        if (c.isGenerated || c.isInvisible)
            return true;
    return false;
}

// Ends with an open parenthesis, which kRowEnd closes after the values.
QString insertHead(const QString &table, const QList<Column> &columns, bool withColumnList)
{
    QString sql = u"INSERT INTO "_s + q(table);
    if (withColumnList) {
        sql += u'(';
        bool first = true;
        for (const Column &c : columns) {
            if (c.isGenerated)
                continue;
            if (!first)
                sql += u',';
            first = false;
            sql += q(c.name);
        }
        sql += u')';
    }
    return sql + u" VALUES("_s;
}

namespace {

// A name of one or more parts joined by "." (`db`.`t`.`c`, t.c, `t`) in a statement's text.
struct NameChain {
    QStringList parts;          // unquoted
    qsizetype start = 0;        // of the first part
    qsizetype secondStart = 0;  // of the second part (when there is one)
    bool tablePosition = false; // after FROM, JOIN or VIEW, past any "("
    bool afterView = false;     // the name a CREATE VIEW defines
    bool called = false;        // followed by "(": a routine
};

QString unquotedPart(const SqlToken &t, QStringView text)
{
    const QStringView v = t.text(text);
    if (t.kind != SqlTokenKind::QuotedName)
        return v.toString();
    // Drops the opening and closing quote, or just the opening one when the token runs to the end
    // of the text unclosed. A doubled backquote then becomes one: `a``b` gives a`b.
    QString name = v.mid(1, v.size() - (t.unterminated ? 1 : 2)).toString();
    name.replace(u"``"_s, u"`"_s);
    return name;
}

bool isNamePart(const SqlToken &t) { return t.kind == SqlTokenKind::QuotedName || t.kind == SqlTokenKind::Word; }

// Collects each dotted name with its place in the text. Keywords are words too and come out as
// one-part chains; unqualifiedView leaves these alone, since it changes only names of two or three
// parts.
std::vector<NameChain> nameChains(const QString &text)
{
    // Spaces and comments are dropped first, so neighbours in `code` are neighbours in meaning,
    // while each token's start still points into the original text.
    std::vector<SqlToken> code;
    for (const SqlToken &t : TokenizeSql(text))
        if (!t.isTrivia())
            code.push_back(t);
    std::vector<NameChain> chains;
    for (size_t i = 0; i < code.size(); ++i) {
        if (!isNamePart(code[i]))
            continue;
        NameChain c;
        c.start = code[i].start;
        c.parts << unquotedPart(code[i], text);
        size_t j = i;
        // Takes a dot and a name together, so j always rests on the last part: for `db`.`t`.`c` it
        // moves from i to i + 2 to i + 4.
        while (j + 2 < code.size() && code[j + 1].isOperator(text, u'.') && isNamePart(code[j + 2])) {
            if (c.parts.size() == 1)
                c.secondStart = code[j + 2].start;
            c.parts << unquotedPart(code[j + 2], text);
            j += 2;
        }
        // Looks back past opening parentheses, as in "from (`db`.`a` join `db`.`b`", where the
        // word that decides the position of `a` is "from".
        size_t k = i;
        while (k > 0 && code[k - 1].isOperator(text, u'('))
            --k;
        if (k > 0 && code[k - 1].kind == SqlTokenKind::Word) {
            const QStringView before = code[k - 1].text(text);
            c.afterView = SqlWordEquals(before, "VIEW"_L1);
            // The suffix test also accepts STRAIGHT_JOIN, which is a single word.
            c.tablePosition = c.afterView || SqlWordEquals(before, "FROM"_L1) ||
                              before.endsWith(u"JOIN"_s, Qt::CaseInsensitive);
        }
        c.called = j + 1 < code.size() && code[j + 1].isOperator(text, u'(');
        chains.push_back(c);
        // Continues after the whole chain; otherwise `t`.`c` would be found again as a name of its
        // own.
        i = j;
    }
    return chains;
}

} // namespace

// Copies the text in slices and leaves out the stretch from a chain's start to its second part:
// with database shop, "from `shop`.`a`" is copied up to "from " and goes on at "`a`". The database
// name is compared exactly, case included. Text without a match is returned unchanged.
QString unqualifiedView(const QString &createText, const QString &database)
{
    QString out;
    out.reserve(createText.size());
    qsizetype copied = 0;
    for (const NameChain &c : nameChains(createText)) {
        const bool qualified = c.parts.size() == 3 || (c.parts.size() == 2 && (c.tablePosition || c.called));
        if (!qualified || c.parts.first() != database)
            continue;
        out += QStringView(createText).sliced(copied, c.start - copied);
        copied = c.secondStart;  // the database and its dot are dropped
    }
    out += QStringView(createText).sliced(copied);
    return out;
}

QStringList viewReferences(const QString &createText, const QString &database)
{
    QStringList out;
    for (const NameChain &c : nameChains(createText)) {
        if (!c.tablePosition || c.afterView || c.called)
            continue;
        // Stays empty for a name in another database, which is then left out.
        QString name;
        if (c.parts.size() == 1)
            name = c.parts.first();
        else if (c.parts.size() == 2 && c.parts.first() == database)
            name = c.parts.last();
        if (!name.isEmpty() && !out.contains(name))
            out << name;
    }
    return out;
}

// Returns indexes into `names`, not names. Each round places the first view whose references are
// all placed, then starts over from the top: for a, b, c where a reads b, the rounds give 1, 0, 2.
// Quadratic or worse in the number of views.
QList<int> viewOrder(const QStringList &names, const QList<QStringList> &references)
{
    QList<int> order;
    QList<bool> placed(names.size(), false);
    while (order.size() < names.size()) {
        int next = -1;
        for (int i = 0; i < names.size() && next < 0; ++i) {
            if (placed[i])
                continue;
            bool ready = true;
            for (const QString &r : references.value(i)) {
                // A reference not in the list, such as a plain table, gives -1 and holds nothing
                // back; nor does a view naming itself.
                const qsizetype at = names.indexOf(r);
                if (at >= 0 && at != i && !placed[at])
                    ready = false;
            }
            if (ready)
                next = i;
        }
        if (next < 0)  // a loop views cannot have: the rest in the order given
            for (int i = 0; i < names.size() && next < 0; ++i)
                if (!placed[i])
                    next = i;
        placed[next] = true;
        order << next;
    }
    return order;
}

QList<QByteArray> scriptHead(const QString &charset)
{
    // The name goes into SET NAMES unquoted, so it may hold just ASCII letters, digits and
    // underscores; an empty name or one with any other character is replaced by utf8mb4.
    bool plain = !charset.isEmpty();
    for (QChar c : charset)
        plain = plain && c.unicode() < 128 && (c.isLetterOrNumber() || c == u'_');
    const QByteArray names = plain ? charset.toLatin1() : QByteArray("utf8mb4");
    // The three character-set values are saved before SET NAMES, which overwrites all of them at
    // once.
    return {
        "/*!40101 SET @OLD_CHARACTER_SET_CLIENT=@@CHARACTER_SET_CLIENT */",
        "/*!40101 SET @OLD_CHARACTER_SET_RESULTS=@@CHARACTER_SET_RESULTS */",
        "/*!40101 SET @OLD_COLLATION_CONNECTION=@@COLLATION_CONNECTION */",
        "/*!40101 SET NAMES " + names + " */",
        "/*!40103 SET @OLD_TIME_ZONE=@@TIME_ZONE */",
        "/*!40103 SET TIME_ZONE='" + kCopyTimeZone.toByteArray() + "' */",
        "/*!40014 SET @OLD_FOREIGN_KEY_CHECKS=@@FOREIGN_KEY_CHECKS, FOREIGN_KEY_CHECKS=0 */",
        "/*!40101 SET @OLD_SQL_MODE=@@SQL_MODE, SQL_MODE='" + kCopySqlMode.toByteArray() + "' */",
        "/*!40101 SET @OLD_AUTOCOMMIT=@@AUTOCOMMIT, AUTOCOMMIT=0 */",
    };
}

QList<QByteArray> scriptTail()
{
    // The commit comes before the settings change back. The saved values are user variables, so
    // the tail has to run in the same session as the head.
    return {
        kTableCommit.toByteArray(),
        "/*!40101 SET AUTOCOMMIT=@OLD_AUTOCOMMIT */",
        "/*!40101 SET SQL_MODE=@OLD_SQL_MODE */",
        "/*!40014 SET FOREIGN_KEY_CHECKS=@OLD_FOREIGN_KEY_CHECKS */",
        "/*!40103 SET TIME_ZONE=@OLD_TIME_ZONE */",
        "/*!40101 SET CHARACTER_SET_CLIENT=@OLD_CHARACTER_SET_CLIENT */",
        "/*!40101 SET CHARACTER_SET_RESULTS=@OLD_CHARACTER_SET_RESULTS */",
        "/*!40101 SET COLLATION_CONNECTION=@OLD_COLLATION_CONNECTION */",
    };
}

void appendEscaped(QByteArray &out, QByteArrayView bytes) { appendEscapedWith(out, bytes, kDoubleQuoted); }

bool keepsRawBytes(const QString &charset)
{
    static const QStringList unsafe{u"big5"_s, u"cp932"_s, u"gbk"_s, u"sjis"_s, u"gb18030"_s};
    return !unsafe.contains(charset.toLower());
}

ValueForm valueForm(bool isBinary, bool isBit, bool compact)
{
    // BIT is tested first, so neither `isBinary` nor `compact` affects it.
    if (isBit)
        return ValueForm::Hex;
    if (!isBinary)
        return ValueForm::Text;
    return compact ? ValueForm::Binary : ValueForm::Hex;
}

void appendValue(QByteArray &out, const char *bytes, qsizetype length, ValueForm form)
{
    // NULL is told by the pointer alone; a non-null pointer with length 0 is an empty value.
    if (!bytes) {
        out.append("NULL");
        return;
    }
    switch (form) {
    case ValueForm::Text:
        out.append('"');
        appendEscaped(out, QByteArrayView(bytes, length));
        out.append('"');
        return;
    case ValueForm::Binary:
        if (length == 0) {
            out.append("''");
            return;
        }
        // The introducer makes the server take the literal as bytes, not as text in the
        // connection's character set.
        out.append("_binary'");
        appendEscapedWith(out, QByteArrayView(bytes, length), kSingleQuoted);
        out.append('\'');
        return;
    case ValueForm::Hex: {
        // A bare 0x without digits is no valid literal, hence the empty string.
        if (length == 0) {
            out.append("''");
            return;
        }
        static constexpr char digits[] = "0123456789ABCDEF";
        const qsizetype start = out.size();
        // Grows the buffer once and writes in place: 3 bytes need 2 + 6 = 8 characters. The write
        // pointer is taken after the resize, which may move the buffer.
        out.resize(start + 2 + 2 * length);
        char *w = out.data() + start;
        *w++ = '0';
        *w++ = 'x';
        for (qsizetype i = 0; i < length; ++i) {
            // Unsigned, because a byte from 0x80 up could otherwise be negative and index before
            // `digits`. 0x4A gives 4 and A.
            const auto b = static_cast<unsigned char>(bytes[i]);
            *w++ = digits[b >> 4];
            *w++ = digits[b & 15];
        }
        return;
    }
    }
}

} // namespace halvora::sqlscript
