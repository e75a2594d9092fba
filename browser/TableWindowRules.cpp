/*
 * Builds a table's row and key queries, turns SHOW FIELDS and SHOW KEYS results into display rows,
 * and decides how BLOB bytes and loaded files are shown. The functions share no mutable state and
 * run no statement themselves: a caller sends the text and passes the result back in. Both list
 * readers look their columns up by name once, then fetch every value through one helper that turns
 * SQL NULL into empty text.
 */
#include "browser/TableWindowRules.h"

#include "platform/mysql/ResultSet.h"

#include <QFileInfo>

#include <mysql.h>

namespace halvora {

namespace {

// The index is tested before isNull, so a negative column never reaches the result set. In the
// lists a NULL default and an empty-string default therefore look the same.
QString cell(const ResultSet &rows, int row, int column)
{
    return column >= 0 && !rows.isNull(row, column) ? rows.text(row, column) : QString();
}

} // namespace

QString tableRowsSql(const TableRef &table, const QString &quote)
{
    // There is no LIMIT or ORDER BY, so the statement asks for the whole table in whatever order
    // the server returns it.
    return QStringLiteral("SELECT * FROM ") + qualifiedTableName(table, quote);
}

QString tableKeysSql(const TableRef &table, const QString &quote)
{
    return QStringLiteral("SHOW KEYS FROM ") + qualifiedTableName(table, quote);
}

QList<ColumnRow> readColumnRows(const ResultSet &rows)
{
    const int field = rows.columnIndex(QStringLiteral("Field")), type = rows.columnIndex(QStringLiteral("Type")),
              null = rows.columnIndex(QStringLiteral("Null")), key = rows.columnIndex(QStringLiteral("Key")),
              def = rows.columnIndex(QStringLiteral("Default")), extra = rows.columnIndex(QStringLiteral("Extra"));
    QList<ColumnRow> out;
    for (int r = 0; r < rows.rowCount(); ++r) {
        ColumnRow c;
        c.number = r + 1;
        c.field = cell(rows, r, field);
        c.type = cell(rows, r, type);
        c.null = cell(rows, r, null);
        c.key = cell(rows, r, key);
        c.defaultValue = cell(rows, r, def);
        c.extra = cell(rows, r, extra);
        // Other key marks, such as UNI and MUL, get no image.
        c.image = c.key == QLatin1String("PRI") ? KeyImage::Primary : KeyImage::None;
        out << c;
    }
    return out;
}

QList<IndexRow> foldIndexRows(const ResultSet &rows, bool withPackedAndComment)
{
    const int keyName = rows.columnIndex(QStringLiteral("Key_name")),
              column = rows.columnIndex(QStringLiteral("Column_name")),
              nonUnique = rows.columnIndex(QStringLiteral("Non_unique")),
              collation = rows.columnIndex(QStringLiteral("Collation")),
              cardinality = rows.columnIndex(QStringLiteral("Cardinality")),
              subPart = rows.columnIndex(QStringLiteral("Sub_part")), packed = rows.columnIndex(QStringLiteral("Packed")),
              comment = rows.columnIndex(QStringLiteral("Comment"));
    QList<IndexRow> out;
    for (int r = 0; r < rows.rowCount(); ++r) {
        const QString name = cell(rows, r, keyName);
        IndexRow *row = nullptr;
        // Searching by name, not just comparing with the previous row, folds a key's rows even
        // when they are not adjacent.
        for (IndexRow &existing : out)
            if (existing.keyName == name) {
                row = &existing;
                break;
            }
        if (row) {
            row->columns += QLatin1Char(',') + cell(rows, r, column);
        } else {
            out.append(IndexRow{});
            // The pointer goes into the list itself and a later append may move the items, so it
            // is looked up afresh for each result row.
            row = &out.last();
            row->keyName = name;
            row->columns = cell(rows, r, column);
        }
        // From here each row of a key overwrites the last. If key k has column a in row 2 and b in
        // row 3, the entry ends with columns "a,b", number 3, and the cardinality and prefix
        // length of b.
        row->number = r + 1;
        row->image = name.toUpper() == QLatin1String("PRIMARY") ? KeyImage::Primary : KeyImage::Other;
        if (cell(rows, r, nonUnique) == QLatin1String("0"))
            row->unique = QStringLiteral("Unique");
        const QString c = cell(rows, r, collation);
        if (c == QLatin1String("A"))
            row->collation = QStringLiteral("Ascending");
        else if (c == QLatin1String("D"))
            row->collation = QStringLiteral("Descending");
        row->cardinality = cell(rows, r, cardinality);
        row->subPart = cell(rows, r, subPart);
        if (withPackedAndComment) {
            row->packed = cell(rows, r, packed);
            row->comment = cell(rows, r, comment);
        }
    }
    return out;
}

PictureKind pictureKind(QByteArrayView bytes)
{
    if (bytes.size() < 3)
        return PictureKind::None;
    if (bytes.startsWith("BM"))
        return PictureKind::Bitmap;
    if (bytes.startsWith("GIF"))
        return PictureKind::Gif;
    // Plain char may be signed, in which case 0xFF would read as -1 and never match without the
    // cast.
    if (uchar(bytes[0]) == 0xFF && uchar(bytes[1]) == 0xD8)
        return PictureKind::Jpeg;
    return PictureKind::None;
}

const char *pictureFormat(PictureKind kind)
{
    switch (kind) {
    case PictureKind::Bitmap: return "BMP";
    case PictureKind::Gif: return "GIF";
    case PictureKind::Jpeg: return "JPEG";
    case PictureKind::None: break;
    }
    return nullptr;
}

bool opensBlobPane(const Field &field)
{
    switch (field.type) {
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_BLOB:
        // The server reports TEXT columns with these same type codes, so only the character set
        // tells them apart.
        return field.charsetNumber == 63;
    default:
        return false;
    }
}

bool showsOnImageTab(const QString &fileName)
{
    static const QStringList image{QStringLiteral("JPG"), QStringLiteral("JPEG"), QStringLiteral("BMP"),
                                   QStringLiteral("TIFF"), QStringLiteral("GIF")};
    // The directory is dropped first so that a dot in it cannot count: "a.gif/readme" has no
    // extension, while "x.tar.jpg" gives JPG.
    const QString name = QFileInfo(fileName).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 && image.contains(name.mid(dot + 1).toUpper());
}

} // namespace halvora
