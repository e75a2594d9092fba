/*
 * Turns the server's column and index metadata into editable values, and edited values back into
 * ALTER TABLE and CREATE TABLE text. The result of tableColumnsSql goes through readColumnDefs,
 * which splits each type with parseColumnType and each default with readDefault. On the way back
 * columnDefinition spells a column out for changeColumnSql and addColumnSql, while createTableText
 * lays out its own columns for a new table. Indexes make the same round trip through readIndexes
 * and indexChangeSql. ColumnDef carries the loaded default beside the edited one, because only the
 * comparison of both tells an expression from a literal when writing.
 */
#include "browser/TableDesignRules.h"
#include "browser/ObjectBrowserRules.h"
#include "browser/SchemaScript.h"

#include "platform/mysql/ResultSet.h"
#include "platform/mysql/Session.h"
#include "sql/ServerText.h"
#include "platform/mysql/SqlLexer.h"

namespace halvora {

namespace {

// Compares exactly, letter case included, so types must arrive in upper case, as designTypes lists
// them and parseColumnType returns them.
bool oneOf(const QString &t, std::initializer_list<const char *> words)
{
    for (const char *w : words)
        if (t == QLatin1String(w))
            return true;
    return false;
}

bool isTextual(const QString &type)
{
    return oneOf(type, {"CHAR", "VARCHAR", "TINYTEXT", "TEXT", "MEDIUMTEXT", "LONGTEXT", "ENUM", "SET"});
}

// The position after the parenthesis that closes the one at `open`, quotes respected; -1
// when it is not closed.
qsizetype closingParen(const QString &s, qsizetype open)
{
    // The result is the index of the closing parenthesis itself; parseColumnType takes the text
    // between the two and continues at close + 1. Parentheses inside quotes do not count, so the
    // one in enum('a)','b') does not end the list early.
    int depth = 0;
    for (qsizetype i = open; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            if (!readServerLiteral(s, i))
                return -1;
            // readServerLiteral leaves i just after the literal, and the loop's ++i would skip a
            // character. In ('a') the literal ends with i at 4, the closing parenthesis; stepping
            // back to 3 lets the loop arrive at 4.
            --i;
            continue;
        }
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')') && --depth == 0)
            return i;
    }
    return -1;
}

// Returns 1 for a value and 0 for NULL or a missing column. The text is emptied in the second
// case, so a variable reused for several cells never keeps the previous one.
int cellOf(const ResultSet &rows, int row, int column, QString *text)
{
    if (column < 0 || rows.isNull(row, column)) {
        *text = QString();
        return 0;
    }
    *text = rows.text(row, column);
    return 1;
}

} // namespace

const QStringList &designTypes()
{
    static const QStringList types = {
        "BIGINT", "BLOB", "CHAR", "DATE", "DATETIME", "DECIMAL", "DOUBLE", "ENUM", "FLOAT",
        "INT", "LONGBLOB", "LONGTEXT", "MEDIUMINT", "MEDIUMTEXT", "MEDIUMBLOB", "TEXT",
        "TINYINT", "TIMESTAMP", "TIME", "TINYBLOB", "TINYTEXT", "SET", "SMALLINT", "VARCHAR", "YEAR"};
    return types;
}

// Tells which cells of a design row cannot be edited for a type; the lists hold DesignColumn
// numbers that isLocked looks up. A type outside the branches gets known = false and an empty
// list, so nothing is locked for it.
TypeRule typeRule(const QString &type)
{
    using namespace DesignColumn;
    TypeRule r;
    r.known = true;
    // A row without a type yet counts as known but has its type-dependent cells locked, key flags
    // and default included, until a type is chosen.
    if (type.isEmpty()) {
        r.locked = {Size, Precision, PrimaryKey, NotNull, Unique, AutoIncrement, Unsigned, ZeroFill, Binary,
                    DefaultValue, Values};
        return r;
    }
    if (oneOf(type, {"BIGINT", "INT", "MEDIUMINT", "TINYINT", "SMALLINT"}))
        r.locked = {Precision, Binary, Values};
    else if (oneOf(type, {"BLOB", "LONGBLOB", "LONGTEXT", "MEDIUMTEXT", "MEDIUMBLOB", "TEXT", "TINYBLOB", "TINYTEXT"}))
        r.locked = {Size, Precision, AutoIncrement, Unsigned, ZeroFill, Binary, DefaultValue, Values};
    else if (oneOf(type, {"CHAR", "VARCHAR"}))
        r.locked = {Precision, AutoIncrement, Unsigned, ZeroFill, Values};
    else if (type == QLatin1String("DATE"))
        r.locked = {Size, Precision, AutoIncrement, Unsigned, ZeroFill, Binary, Values};
    else if (oneOf(type, {"DATETIME", "TIME", "TIMESTAMP"}))
        // Size holds the fractional digits of the seconds (0 to 6).
        r.locked = {Precision, AutoIncrement, Unsigned, ZeroFill, Binary, Values};
    else if (oneOf(type, {"DECIMAL", "DOUBLE", "FLOAT"}))
        r.locked = {AutoIncrement, Unsigned, Binary, Values};
    else if (type == QLatin1String("YEAR"))
        r.locked = {Precision, AutoIncrement, Unsigned, ZeroFill, Binary, Values};
    else if (type == QLatin1String("ENUM")) {
        r.locked = {Size, Precision, AutoIncrement, Unsigned, ZeroFill, Binary};
        r.defaultFromValues = true;
    } else if (type == QLatin1String("SET")) {
        // Unlike ENUM, SET also locks the primary key cell.
        r.locked = {Size, Precision, PrimaryKey, AutoIncrement, Unsigned, ZeroFill, Binary};
        r.defaultFromValues = true;
    } else {
        r.known = false;
    }
    return r;
}

bool isLocked(const TypeRule &rule, int column) { return rule.locked.contains(column); }

// Reads a comma-separated list of quoted literals into their decoded values. Blank text is a valid
// empty list, while an unquoted item, an unclosed literal or a missing comma gives none, so
// callers can tell "no values" from "not a list".
std::optional<QStringList> parseLiteralList(const QString &text)
{
    QStringList values;
    qsizetype i = 0;
    const auto skipBlanks = [&] {
        while (i < text.size() && text.at(i).isSpace())
            ++i;
    };
    skipBlanks();
    if (i == text.size())
        return values;
    for (;;) {
        skipBlanks();
        if (i >= text.size() || (text.at(i) != QLatin1Char('\'') && text.at(i) != QLatin1Char('"')))
            return std::nullopt;
        auto value = readServerLiteral(text, i);
        if (!value)
            return std::nullopt;
        values << *value;
        skipBlanks();
        if (i == text.size())
            return values;
        // After a literal only the end or a comma may follow. The next round then demands another
        // quote, so a trailing comma as in 'a', is refused.
        if (text.at(i) != QLatin1Char(','))
            return std::nullopt;
        ++i;
    }
}

// Splits a type as the server writes it into name, parenthesized part and the words after it.
// "decimal(10,2) unsigned" becomes DECIMAL with size 10, precision 2 and the unsigned flag;
// "int(11)" becomes INT with size 11.
ParsedType parseColumnType(const QString &columnType)
{
    ParsedType p;
    const QString s = columnType.trimmed();
    qsizetype i = 0;
    while (i < s.size() && (s.at(i).isLetterOrNumber() || s.at(i) == QLatin1Char('_')))
        ++i;
    p.type = s.left(i).toUpper();
    QString suffix = s.mid(i);
    if (i < s.size() && s.at(i) == QLatin1Char('(')) {
        const qsizetype close = closingParen(s, i);
        // Without a closing parenthesis the rest of the text counts as the inner part and no
        // suffix is left, so no flag is set.
        const QString inner = close < 0 ? s.mid(i + 1) : s.mid(i + 1, close - i - 1);
        suffix = close < 0 ? QString() : s.mid(close + 1);
        if (p.type == QLatin1String("ENUM") || p.type == QLatin1String("SET")) {
            // A value list that cannot be read leaves the values empty; typeText then writes the
            // type without a list.
            p.values = parseLiteralList(inner).value_or(QStringList());
        } else if (oneOf(p.type, {"DECIMAL", "DOUBLE", "FLOAT", "NUMERIC", "REAL"})) {
            // Only these types split at the comma. Elsewhere the whole inner text becomes the
            // size.
            const qsizetype comma = inner.indexOf(QLatin1Char(','));
            p.size = (comma < 0 ? inner : inner.left(comma)).trimmed();
            p.precision = comma < 0 ? QString() : inner.mid(comma + 1).trimmed();
        } else {
            p.size = inner.trimmed();
        }
    }
    // Flags are looked for only after the closing parenthesis, so an ENUM value spelled 'unsigned'
    // sets none.
    const QStringList words = suffix.toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    p.isUnsigned = words.contains(QLatin1String("unsigned"));
    p.zeroFill = words.contains(QLatin1String("zerofill"));
    p.binary = words.contains(QLatin1String("binary"));
    // The server writes it inside a version comment: "text /*M!100301 COMPRESSED*/".
    p.compressed = suffix.contains(QLatin1String("COMPRESSED"), Qt::CaseInsensitive);
    return p;
}

// Sorts a COLUMN_DEFAULT into no default, literal or expression. 'abc' in quotes gives a literal
// with the decoded text abc, current_timestamp() an expression kept as written, and both SQL NULL
// and the word NULL an empty cell.
DefaultCell readDefault(const QString &columnDefault, bool isNull)
{
    if (isNull || columnDefault.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0)
        return {};
    if (columnDefault.startsWith(QLatin1Char('\''))) {
        qsizetype i = 0;
        // The literal must span the whole text: something like 'a' followed by an operator is an
        // expression even though it starts with a quote.
        if (auto value = readServerLiteral(columnDefault, i); value && i == columnDefault.size())
            return {ColumnDef::DefaultKind::Literal, *value};
    }
    return {ColumnDef::DefaultKind::Expression, columnDefault};
}

QString tableColumnsSql(const TableRef &table, const QuoteString &quoteString)
{
    // The schema and table are named as constants on both sides, so that the server opens only
    // this table for its constraints rather than every table of every database per column.
    const QString db = quoteString(table.database), name = quoteString(table.table);
    // A column's own CHECK is stored as a constraint carrying the column's name, which is how the
    // subquery finds it; LIMIT 1 keeps it to a single value. The two-argument arg() fills both
    // markers in one pass, so a name that contains %2 is not substituted again.
    return QStringLiteral("SELECT COLUMN_NAME, COLUMN_TYPE, IS_NULLABLE, COLUMN_KEY, COLUMN_DEFAULT, EXTRA, "
                          "COLLATION_NAME, COLUMN_COMMENT, GENERATION_EXPRESSION, "
                          "(SELECT k.CHECK_CLAUSE FROM information_schema.CHECK_CONSTRAINTS k "
                          "WHERE k.CONSTRAINT_SCHEMA=%1 AND k.TABLE_NAME=%2 AND k.LEVEL='Column' "
                          "AND k.CONSTRAINT_NAME=c.COLUMN_NAME LIMIT 1) AS COLUMN_CHECK "
                          "FROM information_schema.COLUMNS c WHERE c.TABLE_SCHEMA=%1 AND c.TABLE_NAME=%2 "
                          "ORDER BY c.ORDINAL_POSITION")
        .arg(db, name);
}

// Builds one ColumnDef per row in the order of the query. Columns are found by name and may be
// missing: cellOf turns index -1 into an empty text.
QList<ColumnDef> readColumnDefs(const ResultSet &rows)
{
    const int name = rows.columnIndex(QStringLiteral("COLUMN_NAME"));
    const int type = rows.columnIndex(QStringLiteral("COLUMN_TYPE"));
    const int nullable = rows.columnIndex(QStringLiteral("IS_NULLABLE"));
    const int key = rows.columnIndex(QStringLiteral("COLUMN_KEY"));
    const int def = rows.columnIndex(QStringLiteral("COLUMN_DEFAULT"));
    const int extra = rows.columnIndex(QStringLiteral("EXTRA"));
    const int collation = rows.columnIndex(QStringLiteral("COLLATION_NAME"));
    const int comment = rows.columnIndex(QStringLiteral("COLUMN_COMMENT"));
    const int generation = rows.columnIndex(QStringLiteral("GENERATION_EXPRESSION"));
    const int check = rows.columnIndex(QStringLiteral("COLUMN_CHECK"));
    QList<ColumnDef> out;
    for (int r = 0; r < rows.rowCount(); ++r) {
        ColumnDef c;
        QString t;
        c.loaded = true;
        cellOf(rows, r, name, &c.name);
        cellOf(rows, r, type, &t);
        const ParsedType p = parseColumnType(t);
        c.type = p.type;
        c.size = p.size;
        c.precision = p.precision;
        c.values = p.values;
        c.isUnsigned = p.isUnsigned;
        c.zeroFill = p.zeroFill;
        c.binary = p.binary;
        c.compressed = p.compressed;
        cellOf(rows, r, nullable, &t);
        c.notNull = t != QLatin1String("YES");
        cellOf(rows, r, key, &t);
        c.primaryKey = t == QLatin1String("PRI");
        QString d;
        const bool defaultNull = !cellOf(rows, r, def, &d);
        const DefaultCell cell = readDefault(d, defaultNull);
        // The default is kept twice. The edited copy in defaultValue is compared with
        // loadedDefault in columnDefinition, and loadedDefaultKind says how an unchanged one is
        // written back.
        c.loadedDefaultKind = cell.kind;
        c.loadedDefault = cell.text;
        c.defaultValue = cell.text;
        cellOf(rows, r, extra, &t);
        // Searches run on the lower-case copy, since EXTRA varies in letter case, while the ON
        // UPDATE expression is cut from the original text to keep its spelling.
        const QString lower = t.toLower();
        c.autoIncrement = lower.contains(QLatin1String("auto_increment"));
        if (const qsizetype on = lower.indexOf(QLatin1String("on update ")); on >= 0)
            c.onUpdate = t.mid(on + 10).trimmed();
        c.generatedStored = lower.contains(QLatin1String("stored generated")) ||
                            lower.contains(QLatin1String("persistent generated"));
        c.generated = c.generatedStored || lower.contains(QLatin1String("virtual generated"));
        // Matched as a whole word, so that the letters inside a longer word do not hide the
        // column.
        c.invisible = lower.split(QLatin1Char(' ')).contains(QLatin1String("invisible"));
        c.withoutVersioning = lower.contains(QLatin1String("without system versioning"));
        cellOf(rows, r, collation, &c.collation);
        cellOf(rows, r, comment, &c.comment);
        // A generation expression marks the column as generated even when EXTRA names neither
        // kind; without the stored mark, columnDefinition writes such a column as VIRTUAL.
        if (cellOf(rows, r, generation, &c.generation))
            c.generated = true;
        cellOf(rows, r, check, &c.check);
        out << c;
    }
    return out;
}

// Rebuilds the type with its parentheses, the reverse of parseColumnType: DECIMAL with size 10 and
// precision 2 gives DECIMAL(10,2). ENUM and SET values were decoded on reading and are quoted anew
// for the session. A precision without a size is ignored.
QString typeText(const ColumnDef &column, const QuoteString &quoteString)
{
    const QString &d = column.type;
    if ((d == QLatin1String("ENUM") || d == QLatin1String("SET")) && !column.values.isEmpty()) {
        QStringList literals;
        for (const QString &v : column.values)
            literals << quoteString(v);
        return d + QLatin1Char('(') + literals.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    if (column.size.isEmpty())
        return d;
    if (column.precision.isEmpty())
        return d + QLatin1Char('(') + column.size + QLatin1Char(')');
    return d + QLatin1Char('(') + column.size + QLatin1Char(',') + column.precision + QLatin1Char(')');
}

// Spells out everything after the column's name for CHANGE and ADD. CHANGE replaces the whole
// definition, so an attribute left out here would be lost from the table; that is why collation,
// comment, invisibility, versioning and CHECK are carried along unedited. Keys are not part of it:
// primaryKey and unique are not written.
QString columnDefinition(const ColumnDef &c, const QString &quote, const QuoteString &quoteString, SqlQuoting quoting)
{
    Q_UNUSED(quote);
    // Expressions as the server wrote them, their literals in the session's mode.
    const auto server = [quoting](const QString &text) { return serverTextFor(text, quoting); };
    QString s = typeText(c, quoteString);
    if (c.compressed)
        s += QStringLiteral(" COMPRESSED ");
    if (c.isUnsigned)
        s += QStringLiteral(" UNSIGNED ");
    if (c.zeroFill)
        s += QStringLiteral(" ZEROFILL ");
    if (c.binary)
        s += QStringLiteral(" BINARY ");
    // A collation is valid only for character types; when the type was changed from VARCHAR to
    // INT, the loaded collation must not follow.
    if (!c.collation.isEmpty() && isTextual(c.type))
        s += QStringLiteral(" COLLATE ") + c.collation + QLatin1Char(' ');
    // A generated column gets its expression in place of nullability, AUTO_INCREMENT, DEFAULT and
    // ON UPDATE, which belong to columns that take values.
    if (c.generated && !c.generation.isEmpty()) {
        s += QStringLiteral(" GENERATED ALWAYS AS (") + server(c.generation) +
             (c.generatedStored ? QStringLiteral(") STORED ") : QStringLiteral(") VIRTUAL "));
    } else {
        s += c.notNull ? QStringLiteral(" NOT NULL ") : QStringLiteral(" NULL ");
        if (c.autoIncrement)
            s += QStringLiteral(" AUTO_INCREMENT ");
        // An untouched default is written in its loaded form: current_timestamp() stays an
        // unquoted expression, and an empty string literal still yields DEFAULT ''. An edited one
        // is written as a quoted literal, so changing current_timestamp() to 0 gives DEFAULT '0'.
        // An empty cell with no loaded default, or one that was cleared, writes no DEFAULT.
        const bool unchanged = c.loadedDefaultKind != ColumnDef::DefaultKind::None && c.defaultValue == c.loadedDefault;
        if (unchanged && c.loadedDefaultKind == ColumnDef::DefaultKind::Expression)
            s += QStringLiteral(" DEFAULT ") + server(c.loadedDefault) + QLatin1Char(' ');
        else if (unchanged || !c.defaultValue.isEmpty())
            s += QStringLiteral(" DEFAULT ") + quoteString(c.defaultValue) + QLatin1Char(' ');
        if (!c.onUpdate.isEmpty())
            s += QStringLiteral(" ON UPDATE ") + server(c.onUpdate) + QLatin1Char(' ');
    }
    if (c.invisible)
        s += QStringLiteral(" INVISIBLE ");
    if (c.withoutVersioning)
        s += QStringLiteral(" WITHOUT SYSTEM VERSIONING ");
    if (!c.comment.isEmpty())
        s += QStringLiteral(" COMMENT ") + quoteString(c.comment) + QLatin1Char(' ');
    if (!c.check.isEmpty())
        s += QStringLiteral(" CHECK (") + server(c.check) + QStringLiteral(") ");
    return s;
}

// Replaces a column's name inside its own CHECK expression. Only quoted-name tokens are compared,
// so with a renamed to c the text `a` <> 'a' becomes `c` <> 'a' and the string stays.
QString renamedInCheck(const QString &check, const QString &oldName, const QString &newName, SqlQuoting quoting)
{
    if (oldName == newName)
        return check;
    // The server quotes the names of its text as the session reading it does.
    const QString old = Session::quoteIdentifier(oldName);
    // The double-quoted spelling counts only with ANSI quotes on; otherwise double quotes delimit
    // a string, which must not be renamed.
    const QString oldAnsi = Session::quoteIdentifier(oldName, QLatin1Char('"'));
    QString out;
    out.reserve(check.size());
    // Tokens that do not match are copied as they stand, blanks included, so the rest of the
    // expression keeps its form.
    for (const SqlToken &t : TokenizeSql(check, {true, quoting.ansiQuotes})) {
        const QStringView text = t.text(check);
        if (t.kind == SqlTokenKind::QuotedName &&
            (text.compare(old, Qt::CaseInsensitive) == 0 || (quoting.ansiQuotes && text.compare(oldAnsi, Qt::CaseInsensitive) == 0)))
            out += Session::quoteIdentifier(newName);
        else
            out += text;
    }
    return out;
}

QString changeColumnSql(const TableRef &table, const QString &oldName, const ColumnDef &column, const QString &quote,
                        const QuoteString &quoteString, SqlQuoting quoting)
{
    ColumnDef c = column;
    // The definition follows the new name in the same statement, so a CHECK that still used the
    // old name would refer to a column that no longer exists. The work is done on a copy, and the
    // caller's column stays as it was.
    c.check = renamedInCheck(column.check, oldName, column.name, quoting);
    return QStringLiteral("ALTER TABLE ") + qualifiedTableName(table, quote) + QStringLiteral(" CHANGE ") +
           quotedName(oldName, quote) + QLatin1Char(' ') + quotedName(column.name, quote) + QLatin1Char(' ') +
           columnDefinition(c, quote, quoteString, quoting);
}

QString addColumnSql(const TableRef &table, const ColumnDef &column, const ColumnPosition &position,
                     const QString &quote, const QuoteString &quoteString, SqlQuoting quoting)
{
    QString s = QStringLiteral("ALTER TABLE ") + qualifiedTableName(table, quote) + QStringLiteral(" ADD ") +
                quotedName(column.name, quote) + QLatin1Char(' ') + columnDefinition(column, quote, quoteString, quoting);
    // FIRST and AFTER need no blank in front, because both branches of columnDefinition end with
    // one. The End position adds nothing, as ADD appends the column by default.
    if (position.kind == ColumnPosition::First)
        s += QStringLiteral("FIRST");
    else if (position.kind == ColumnPosition::After)
        s += QStringLiteral("AFTER ") + quotedName(position.column, quote);
    return s;
}

QString dropColumnSql(const TableRef &table, const QString &column, const QString &quote)
{
    return QStringLiteral("ALTER TABLE ") + qualifiedTableName(table, quote) + QStringLiteral(" DROP ") +
           quotedName(column, quote);
}

// Reads the position a user picked or typed. The two fixed items are compared first, then FIRST
// and AFTER in any letter case.
std::optional<ColumnPosition> readPosition(const QString &text, const QString &endItem, const QString &firstItem,
                                           const QStringList &columns)
{
    const QString t = text.trimmed();
    if (t == endItem.trimmed())
        return ColumnPosition{ColumnPosition::End, {}};
    if (t == firstItem.trimmed() || t.compare(QLatin1String("FIRST"), Qt::CaseInsensitive) == 0)
        return ColumnPosition{ColumnPosition::First, {}};
    if (t.startsWith(QLatin1String("AFTER "), Qt::CaseInsensitive)) {
        // The six characters of "AFTER " are cut off and the rest is matched against the columns.
        // "after ID" with a column id gives After with id, the list's own spelling; an unknown
        // name gives none.
        const QString name = t.mid(6).trimmed();
        for (const QString &c : columns)
            if (c.compare(name, Qt::CaseInsensitive) == 0)
                return ColumnPosition{ColumnPosition::After, c};
    }
    return std::nullopt;
}

// Shorter text is filled to width + 1 characters: INT padded for 14 becomes 15 wide. Text that
// already reaches the width gets no blank, so in createTableText the pieces that follow a padded
// one bring their own leading blank.
QString padRight(const QString &text, int width)
{
    if (text.size() >= width)
        return text;
    return text + QString(width - text.size() + 1, QLatin1Char(' '));
}

// Lays out a new table for reading, one column per line with padded parts, followed by the keys
// and the table options. Rows without a name are skipped in both passes. It writes fewer
// attributes than columnDefinition, and a default goes in as a quoted literal, never as an
// expression.
QString createTableText(const QString &name, const QString &database, const QString &login, const QString &title,
                        const QList<ColumnDef> &rows, const TableOptions &options, const QString &quote,
                        const QuoteString &quoteString)
{
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    // The header's owner is the part of the name before its first dot, or the login when there is
    // none: shop.orders is headed with shop.
    const QString owner = dot < 0 ? login : name.left(dot);
    QString s = scriptHeader(name, owner, title);
    s += QStringLiteral("CREATE TABLE ") + qualifiedTableName({database, name}, quote) + QStringLiteral(" (");

    QString primary, unique;
    for (const ColumnDef &c : rows) {
        if (c.name.isEmpty())
            continue;
        s += QStringLiteral("\n\t") + padRight(quotedName(c.name, quote), 18) + QLatin1Char(' ');
        if (const QString t = typeText(c, quoteString); !t.isEmpty())
            s += padRight(t, 14);
        if (c.isUnsigned)
            s += padRight(QStringLiteral(" UNSIGNED"), 10);
        if (c.zeroFill)
            s += padRight(QStringLiteral(" ZEROFILL"), 10);
        if (c.binary)
            s += QStringLiteral(" BINARY ");
        // Key columns are written NOT NULL whatever their own flag says, since a primary key
        // admits no NULL.
        s += padRight(c.notNull || c.primaryKey ? QStringLiteral(" NOT NULL") : QStringLiteral(" NULL"), 10);
        if (c.autoIncrement)
            s += padRight(QStringLiteral(" AUTO_INCREMENT"), 10);
        if (!c.defaultValue.isEmpty())
            s += padRight(QStringLiteral(" DEFAULT ") + quoteString(c.defaultValue), 12);
        s += QLatin1Char(',');
    }
    for (const ColumnDef &c : rows) {
        if (c.name.isEmpty())
            continue;
        if (c.primaryKey)
            primary += (primary.isEmpty() ? QStringLiteral("\n\tPRIMARY KEY ( ") : QString()) + quotedName(c.name, quote) +
                       QLatin1Char(',');
        // The columns marked unique share a single key named after the first of them, so the
        // combination of their values must be unique, not each value by itself.
        if (c.unique) {
            if (unique.isEmpty())
                unique = QStringLiteral("\n\tUNIQUE KEY ") + quotedName(c.name, quote) + QStringLiteral(" ( ");
            unique += quotedName(c.name, quote) + QLatin1Char(',');
        }
    }
    for (QString *list : {&primary, &unique}) {
        if (list->isEmpty())
            continue;
        // Each list ends with a comma after its last name. Cutting it and adding " )," closes the
        // key and leaves a comma as separator, so PRIMARY KEY ( `id`, becomes PRIMARY KEY ( `id`
        // ),.
        list->chop(1);
        *list += QStringLiteral(" ),");
        s += *list;
    }
    // The last column or key leaves its separating comma behind, which must go before the closing
    // parenthesis.
    s.chop(1);
    s += QStringLiteral("\n)");
    if (!options.engine.isEmpty())
        s += QStringLiteral(" ENGINE=") + options.engine;
    // Zero is the server's default for both row limits, so it is left out of the statement.
    if (options.minRows != QLatin1String("0"))
        s += QStringLiteral(" MIN_ROWS=") + options.minRows;
    if (options.maxRows != QLatin1String("0"))
        s += QStringLiteral(" MAX_ROWS=") + options.maxRows;
    if (options.packKeys)
        s += QStringLiteral(" PACK_KEYS=1");
    if (options.checksum)
        s += QStringLiteral(" CHECKSUM=1");
    if (options.delayKeyWrite)
        s += QStringLiteral(" DELAY_KEY_WRITE=1");
    return s;
}

QString showKeysSql(const TableRef &table, const QString &quote)
{
    return QStringLiteral("SHOW KEYS FROM ") + qualifiedTableName(table, quote);
}

// SHOW KEYS returns a row per indexed column, with the rows of an index next to each other. The
// rows (PRIMARY, id), (k, a), (k, b) give two entries, the second with two columns.
QList<IndexInfo> readIndexes(const ResultSet &rows)
{
    const int key = rows.columnIndex(QStringLiteral("Key_name"));
    const int nonUnique = rows.columnIndex(QStringLiteral("Non_unique"));
    const int column = rows.columnIndex(QStringLiteral("Column_name"));
    const int subPart = rows.columnIndex(QStringLiteral("Sub_part"));
    const int indexType = rows.columnIndex(QStringLiteral("Index_type"));
    const int collation = rows.columnIndex(QStringLiteral("Collation"));
    const int comment = rows.columnIndex(QStringLiteral("Index_comment"));
    const int ignored = rows.columnIndex(QStringLiteral("Ignored"));
    QList<IndexInfo> out;
    if (key < 0)
        return out;
    for (int r = 0; r < rows.rowCount(); ++r) {
        const QString name = rows.text(r, key);
        // A new entry begins when the name differs from the last one, and only this first row
        // supplies the index's own properties; later rows add just their column.
        if (out.isEmpty() || out.last().name != name) {
            IndexInfo info;
            info.name = name;
            // The primary key is unique too, but it is told apart by its name and not reported as
            // a unique index.
            info.unique = nonUnique >= 0 && rows.text(r, nonUnique) == QLatin1String("0") && !isPrimaryName(name);
            info.fulltext = indexType >= 0 && rows.text(r, indexType).compare(QLatin1String("FULLTEXT"), Qt::CaseInsensitive) == 0;
            info.extras.spatial = indexType >= 0 && rows.text(r, indexType).compare(QLatin1String("SPATIAL"), Qt::CaseInsensitive) == 0;
            info.extras.ignored = ignored >= 0 && rows.text(r, ignored).compare(QLatin1String("YES"), Qt::CaseInsensitive) == 0;
            if (comment >= 0)
                info.extras.comment = rows.text(r, comment);
            out << info;
        }
        IndexColumn c;
        if (column >= 0)
            c.name = rows.text(r, column);
        // Sub_part is NULL when the whole column is indexed; an empty subPart then makes
        // indexChangeSql write the name without a length.
        if (subPart >= 0 && !rows.isNull(r, subPart))
            c.subPart = rows.text(r, subPart);
        c.descending = collation >= 0 && rows.text(r, collation) == QLatin1String("D");
        out.last().columns << c;
    }
    return out;
}

bool isPrimaryName(const QString &name) { return name.compare(QLatin1String("PRIMARY"), Qt::CaseInsensitive) == 0; }

// Builds one ALTER TABLE for a new, changed or removed index. An existing index is dropped and
// added again in the same statement, or only dropped when no columns are left. Making k unique
// over a(10) and b descending gives DROP INDEX `k`, ADD UNIQUE INDEX `k` (`a`(10),`b` DESC). An
// empty result means there is nothing to run: an unknown change, no name, or a new index without
// columns.
QString indexChangeSql(const TableRef &table, const IndexChange &change, const QString &quote,
                       const QuoteString &quoteString)
{
    if (!change.known || change.name.isEmpty())
        return QString();
    QStringList cols;
    for (const IndexColumn &c : change.columns)
        cols << quotedName(c.name, quote) + (c.subPart.isEmpty() ? QString() : QLatin1Char('(') + c.subPart + QLatin1Char(')')) +
                    (c.descending ? QStringLiteral(" DESC") : QString());
    QString list = cols.isEmpty() ? QString() : QLatin1Char('(') + cols.join(QLatin1Char(',')) + QLatin1Char(')');
    // The index is rebuilt from scratch, so its comment and IGNORED mark have to be written again
    // or they would be lost.
    if (!list.isEmpty() && change.existing) {
        if (!change.extras.comment.isEmpty())
            list += QStringLiteral(" COMMENT ") + quoteString(change.extras.comment);
        if (change.extras.ignored)
            list += QStringLiteral(" IGNORED");
    }
    const QString alter = QStringLiteral("ALTER TABLE ") + qualifiedTableName(table, quote);
    // The primary key has its own syntax without a name, so it is handled before the named
    // indexes.
    if (isPrimaryName(change.name)) {
        if (change.existing)
            return alter + QStringLiteral(" DROP PRIMARY KEY") + (list.isEmpty() ? QString() : QStringLiteral(", ADD PRIMARY KEY ") + list);
        return list.isEmpty() ? QString() : alter + QStringLiteral(" ADD PRIMARY KEY ") + list;
    }
    // The first match wins: an existing spatial index stays spatial whatever the other flags say,
    // and fulltext goes before unique.
    const QString kind = change.existing && change.extras.spatial ? QStringLiteral("SPATIAL INDEX ")
                         : change.fulltext ? QStringLiteral("FULLTEXT INDEX ")
                         : change.unique ? QStringLiteral("UNIQUE INDEX ")
                                         : QStringLiteral("INDEX ");
    const QString add = QStringLiteral("ADD ") + kind + quotedName(change.name, quote) + QLatin1Char(' ') + list;
    if (change.existing)
        return alter + QStringLiteral(" DROP INDEX ") + quotedName(change.name, quote) +
               (list.isEmpty() ? QString() : QStringLiteral(", ") + add);
    return list.isEmpty() ? QString() : alter + QLatin1Char(' ') + add;
}

QString dropIndexSql(const TableRef &table, const QString &name, const QString &quote)
{
    const QString alter = QStringLiteral("ALTER TABLE ") + qualifiedTableName(table, quote);
    if (isPrimaryName(name))
        return alter + QStringLiteral(" DROP PRIMARY KEY");
    return alter + QStringLiteral(" DROP INDEX ") + quotedName(name, quote);
}

// The checks run from general to specific: a blank name first, then the reserved PRIMARY, then a
// clash with an existing index in any letter case, since index names ignore case.
NewIndexName checkNewIndexName(const QString &name, const QStringList &existing)
{
    if (name.trimmed().isEmpty())
        return NewIndexName::Empty;
    if (isPrimaryName(name))
        return NewIndexName::Primary;
    for (const QString &e : existing)
        if (e.compare(name, Qt::CaseInsensitive) == 0)
            return NewIndexName::Exists;
    return NewIndexName::Accepted;
}

// Descending order lets rows be taken out one after another without shifting the indexes still to
// come: with 1 and 3 selected, removing 3 first leaves row 1 in place.
QList<int> moveOrder(QList<int> selectedRows)
{
    std::sort(selectedRows.begin(), selectedRows.end(), std::greater<int>());
    return selectedRows;
}

int selectionAfterMove(const QList<int> &selectedRows, int remaining)
{
    if (remaining <= 0)
        return -1;
    if (selectedRows.isEmpty())
        return 0;
    // The row that moves up into the first gap becomes the selection. Rows 2 and 4 taken from six
    // leave four, so row 2 is selected; taking the last row, 3 of four, leaves three, and the
    // limit gives 2.
    const int first = *std::min_element(selectedRows.begin(), selectedRows.end());
    return qMin(first, remaining - 1);
}

} // namespace halvora
