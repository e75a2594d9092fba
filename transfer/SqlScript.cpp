#include "transfer/SqlScript.h"

#include "platform/mysql/Session.h"
#include "sql/SqlLexer.h"

namespace halvora::sqlscript {

using namespace Qt::StringLiterals;

namespace {

QString q(const QString &name) { return Session::quoteIdentifier(name); }
QString qualified(const QString &database, const QString &table) { return q(database) + u'.' + q(table); }

// The escape letter of each byte that needs one; 0 for bytes written as they are.
struct EscapeTable {
    char letter[256] = {};
    constexpr EscapeTable()
    {
        letter[0] = '0';
        letter['\n'] = 'n';
        letter['\r'] = 'r';
        letter['\\'] = '\\';
        letter['"'] = '"';
        letter[0x1a] = 'Z';
    }
};
constexpr EscapeTable kEscapes;

} // namespace

Column columnFromFields(const QString &name, const QString &type, const QString &extra)
{
    Column c;
    c.name = name;
    const QString t = type.trimmed().toLower();
    c.isFloat = t == u"float" || t.startsWith(u"float(") || t.startsWith(u"float ");
    const QString e = extra.toLower();
    c.isGenerated = e.contains(u"generated") || e.contains(u"persistent");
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
        if (c.isGenerated)
            return true;
    return false;
}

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

QString unqualifiedView(const QString &createText, const QString &database)
{
    const QString name = q(database);
    QString out;
    out.reserve(createText.size());
    SqlLexer lexer(createText);
    SqlToken t, next;
    bool have = lexer.next(t);
    while (have) {
        const bool more = lexer.next(next);
        if (t.kind == SqlTokenKind::QuotedName && t.text(createText) == name && more &&
            next.isOperator(createText, u'.')) {
            have = lexer.next(t);  // the name and its dot are dropped
            continue;
        }
        out += t.text(createText);
        t = next;
        have = more;
    }
    return out;
}

void appendEscaped(QByteArray &out, QByteArrayView bytes)
{
    const char *p = bytes.data();
    const char *const end = p + bytes.size();
    const char *run = p;
    for (; p != end; ++p) {
        const char letter = kEscapes.letter[static_cast<unsigned char>(*p)];
        if (!letter)
            continue;
        out.append(run, p - run);
        out.append('\\');
        out.append(letter);
        run = p + 1;
    }
    out.append(run, end - run);
}

void appendValue(QByteArray &out, const char *bytes, qsizetype length, bool isBinary)
{
    if (!bytes) {
        out.append("NULL");
        return;
    }
    if (isBinary) {
        if (length == 0) {
            out.append("''");
            return;
        }
        static constexpr char digits[] = "0123456789ABCDEF";
        const qsizetype start = out.size();
        out.resize(start + 2 + 2 * length);
        char *w = out.data() + start;
        *w++ = '0';
        *w++ = 'x';
        for (qsizetype i = 0; i < length; ++i) {
            const auto b = static_cast<unsigned char>(bytes[i]);
            *w++ = digits[b >> 4];
            *w++ = digits[b & 15];
        }
        return;
    }
    out.append('"');
    appendEscaped(out, QByteArrayView(bytes, length));
    out.append('"');
}

} // namespace halvora::sqlscript
