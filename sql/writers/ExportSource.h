#pragma once
// What a data writer reads: a stored result, the rows in the order the grid shows them and
// the columns it shows, plus the texts every format derives from a cell.
//
// Writers stream: they read one cell at a time from the result set's buffer and never build
// a copy of the result.

#include "platform/mysql/ResultSet.h"
#include "platform/TextEncoding.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace halvora {

class EditableResult;

// How a column's values are written.
enum class CellKind {
    Text,      // strings, JSON, ENUM, SET
    Integer,   // TINYINT .. BIGINT, YEAR
    Decimal,   // DECIMAL
    Float,     // FLOAT, DOUBLE
    DateTime,  // DATE, TIME, DATETIME, TIMESTAMP: the server's text
    Bytes,     // BINARY, VARBINARY, BLOB, GEOMETRY: hexadecimal digits
    Bit,       // BIT: its number
};
CellKind cellKind(const Field &field);
bool isDateTimeType(int mysqlType);

// The text of a BIT value (big-endian bytes) as a decimal number.
QString bitValueText(QByteArrayView bytes);
// Upper-case hexadecimal digits of the bytes, no prefix.
QByteArray hexDigits(QByteArrayView bytes);

struct ExportSource {
    ExportSource() = default;
    explicit ExportSource(const ResultSet *r, std::vector<int> cols = {}, const std::vector<int> *rowOrder = nullptr)
        : result(r), columns(std::move(cols)), order(rowOrder)
    {
    }

    const ResultSet *result = nullptr;
    // Logical columns of the result, in output order; empty: every column in result order.
    std::vector<int> columns;
    // Result rows in output order; null: the order in which they were fetched.
    const std::vector<int> *order = nullptr;
    // The order is the whole list of rows even when it is empty (rows were deleted).
    bool orderIsList = false;
    // Edits of the result (a Run & Edit grid): records are read through them.
    const EditableResult *edit = nullptr;

    int rowCount() const;
    bool useOrder() const { return order && (orderIsList || !order->empty()); }
    int sourceRow(int i) const { return useOrder() ? (*order)[size_t(i)] : i; }
    // A cell by record (result row) and logical column.
    bool cellNull(int record, int column) const;
    QByteArrayView cellRaw(int record, int column) const;
    int columnCount() const;
    int column(int c) const { return columns.empty() ? c : columns[size_t(c)]; }
    const Field &field(int c) const { return result->field(column(c)); }
    QString caption(int c) const { return field(c).name; }

    bool isNull(int i, int c) const { return cellNull(sourceRow(i), column(c)); }
    // The cell as UTF-8 text: the server's text for text, numbers and dates, hexadecimal
    // digits for bytes, the number for BIT; empty for NULL (isNull() tells).
    QByteArray utf8(int i, int c) const;
    QString text(int i, int c) const { return QString::fromUtf8(utf8(i, c)); }
};

struct ExportOptions {
    bool header = true;        // a first line (row) of column captions
    QString tableName;         // SQL INSERT: the table written into; empty: "table"
    QString title;             // HTML, RTF, LaTeX: a caption; empty: none
    TextEncoding encoding = TextEncoding::Utf8;  // DBF: the text's encoding, marked in the header
};

} // namespace halvora
