/*
 * Sorts a column's MySQL type and flags into a CellKind and turns a cell's raw bytes into the
 * UTF-8 text that the writers put out. Callers pass output positions; utf8() maps them through
 * sourceRow() and column(), then reads the cell with cellNull() and cellRaw(), which take result
 * positions. Where edit is set, the cells come from it, while field types and the codec still come
 * from the result.
 */
#include "sql/writers/ExportSource.h"

#include "sql/EditableResult.h"

#include <mysql.h>

namespace halvora {

bool isDateTimeType(int type)
{
    switch (type) {
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_NEWDATE:
    case MYSQL_TYPE_TIME:
    case MYSQL_TYPE_TIME2:
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_DATETIME2:
    case MYSQL_TYPE_TIMESTAMP:
    case MYSQL_TYPE_TIMESTAMP2:
        return true;
    default:
        return false;
    }
}

// The order of the tests decides: a BIT column flagged binary still gives Bit, and the floating
// and decimal types are taken out before isNumeric would make them Integer.
CellKind cellKind(const Field &f)
{
    if (f.type == MYSQL_TYPE_BIT)
        return CellKind::Bit;
    if (f.isBinary)
        return CellKind::Bytes;
    switch (f.type) {
    case MYSQL_TYPE_FLOAT:
    case MYSQL_TYPE_DOUBLE:
        return CellKind::Float;
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL:
        return CellKind::Decimal;
    default:
        break;
    }
    if (f.isNumeric)
        return CellKind::Integer;
    if (isDateTimeType(f.type))
        return CellKind::DateTime;
    return CellKind::Text;
}

QString bitValueText(QByteArrayView bytes)
{
    // BIT(64) at most: fits an unsigned 64-bit number.
    quint64 v = 0;
    // Each byte shifts the earlier ones up by eight bits: 01 02 gives 1 * 256 + 2 = 258. The
    // unsigned cast keeps a byte such as FF from being sign-extended over the higher bits.
    for (char b : bytes)
        v = (v << 8) | quint64(static_cast<unsigned char>(b));
    return QString::number(v);
}

QByteArray hexDigits(QByteArrayView bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    QByteArray out(bytes.size() * 2, Qt::Uninitialized);
    char *p = out.data();
    for (char b : bytes) {
        const auto u = static_cast<unsigned char>(b);
        *p++ = digits[u >> 4];
        *p++ = digits[u & 15];
    }
    return out;
}

int ExportSource::rowCount() const
{
    if (!result)
        return 0;
    // An order in use sets the count, so it may leave rows out; an empty order without orderIsList
    // is ignored and every row counts.
    if (useOrder())
        return int(order->size());
    return edit ? edit->recordCount() : result->rowCount();
}

bool ExportSource::cellNull(int record, int column) const
{
    return edit ? edit->isNull(record, column) : result->isNull(record, column);
}

QByteArrayView ExportSource::cellRaw(int record, int column) const
{
    return edit ? edit->raw(record, column) : result->raw(record, column);
}

int ExportSource::columnCount() const
{
    if (!result)
        return 0;
    return columns.empty() ? result->columnCount() : int(columns.size());
}

QByteArray ExportSource::utf8(int i, int c) const
{
    const int r = sourceRow(i), col = column(c);
    if (cellNull(r, col))
        return QByteArray();
    const QByteArrayView bytes = cellRaw(r, col);
    switch (cellKind(result->field(col))) {
    case CellKind::Bit:
        return bitValueText(bytes).toLatin1();
    case CellKind::Bytes:
        return hexDigits(bytes);
    case CellKind::Text:
        // Other character sets go through a QString; UTF-8 is copied unchecked, so malformed bytes
        // reach the caller.
        if (!result->codec().isUtf8())
            return result->codec().decode(bytes).toUtf8();
        return bytes.toByteArray();
    default:
        return bytes.toByteArray();  // ASCII
    }
}

} // namespace halvora
