#pragma once
// A result set read completely from the server and kept in memory.
//
// Cells are kept as the server sent them (text protocol bytes in the connection's character
// set), row after row in one byte buffer, read straight from the connection as they arrive
// (no copy of the whole result in the client library first). Each row in the buffer starts
// with where its cells end (all but the last, which ends with the row), in the fewest bytes
// that the row's length allows: one byte each for a row of up to 255 bytes, two up to 64 KiB,
// four beyond. Rows are found through a 2-byte start per row, counted from the start of its
// group of 64 rows (a group of 64 KiB or more keeps full starts apart). So a million rows
// cost a few large allocations instead of millions of small ones and little more than their
// cells, and a grid can read cells in place. NULL is kept apart from the empty string in a
// bitmap. Move-only; text() converts through a codec the set owns, so a set belongs to one
// thread at a time.

#include "platform/mysql/Charset.h"

#include <QByteArrayView>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

struct st_mysql;
struct st_mysql_res;

namespace halvora {

namespace detail {

// A growing array of plain values in one block that doubles as it fills. Small blocks come
// from malloc; from 64 KiB on the block is mapped from the system and grown with mremap, which
// moves pages instead of copying them and hands them back when freed, so that loading a big
// result stays linear and a second load of the same size needs no more memory than the first.
template <typename T>
class GrowBuffer {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    GrowBuffer() = default;
    ~GrowBuffer();
    GrowBuffer(GrowBuffer &&o) noexcept;
    GrowBuffer &operator=(GrowBuffer &&o) noexcept;
    GrowBuffer(const GrowBuffer &) = delete;
    GrowBuffer &operator=(const GrowBuffer &) = delete;

    const T *data() const { return m_data; }
    size_t size() const { return m_size; }
    const T &operator[](size_t i) const { return m_data[i]; }
    T &operator[](size_t i) { return m_data[i]; }
    T &back() { return m_data[m_size - 1]; }

    // Throw std::bad_alloc when the block cannot grow.
    void push_back(T value)
    {
        if (m_size == m_capacity)
            grow(m_size + 1);
        m_data[m_size++] = value;
    }
    void append(const T *values, size_t n);
    // n more values, not yet set; where they are (valid until the buffer grows again).
    T *extend(size_t n)
    {
        if (n > m_capacity - m_size)
            grow(m_size + n);
        T *p = m_data + m_size;
        m_size += n;
        return p;
    }

private:
    void grow(size_t atLeast);
    void release();
    T *m_data = nullptr;
    size_t m_size = 0, m_capacity = 0;
    bool m_mapped = false;
};

} // namespace detail

// Metadata of one column (from MYSQL_FIELD).
struct Field {
    QString name;      // the column's label in the result
    QString orgName;   // the column's name in its table; empty for an expression
    QString table;     // the table (or its alias) the column comes from; empty for an expression
    QString orgTable;  // the table's real name
    QString database;  // the table's database
    int type = 0;           // an enum_field_types value of <mysql.h> (MYSQL_TYPE_...)
    unsigned flags = 0;     // the *_FLAG bits of <mysql.h> (NOT_NULL_FLAG, PRI_KEY_FLAG, ...)
    unsigned long length = 0;  // the column's display width as the server declares it
    unsigned decimals = 0;
    unsigned charsetNumber = 0;  // collation id; 63 is "binary"
    bool isBinary = false;   // bytes, not text: BINARY/VARBINARY/BLOB types, BIT, GEOMETRY
    bool isNumeric = false;  // integer, decimal, floating point or YEAR
};

class ResultSet {
public:
    ResultSet();
    ~ResultSet();
    ResultSet(ResultSet &&) noexcept;
    ResultSet &operator=(ResultSet &&) noexcept;
    ResultSet(const ResultSet &) = delete;
    ResultSet &operator=(const ResultSet &) = delete;

    int rowCount() const { return m_rows; }
    // 0 when the statement returned no result set (then affectedRows() tells what it did).
    int columnCount() const { return int(m_fields.size()); }
    const Field &field(int column) const { return m_fields[size_t(column)]; }
    const std::vector<Field> &fields() const { return m_fields; }
    // The first column whose name matches without regard to letter case; -1 when none does.
    int columnIndex(const QString &name) const;

    bool isNull(int row, int column) const
    {
        const size_t i = cell(row, column);
        return (m_nulls[i >> 6] >> (i & 63)) & 1;
    }
    // The cell's bytes, valid as long as this result set lives. NULL and the empty string
    // both give an empty view: isNull() tells them apart.
    QByteArrayView raw(int row, int column) const
    {
        const size_t r = size_t(row);
        const quint64 start = rowStart(r);
        const quint64 length = rowStart(r + 1) - start;
        const char *p = m_data.data() + start;
        const size_t last = m_fields.size() - 1;
        if (last == 0)
            return QByteArrayView(p, qsizetype(length));
        const unsigned width = endWidth(length);
        const quint64 from = column == 0 ? last * width : cellEnd(p, size_t(column) - 1, width);
        const quint64 to = size_t(column) == last ? length : cellEnd(p, size_t(column), width);
        return QByteArrayView(p + from, qsizetype(to - from));
    }
    // The cell decoded from the connection's character set; a null QString for NULL.
    // Binary columns are decoded the same way (they are not valid text in general).
    QString text(int row, int column) const;

    // For a statement without a result set: the rows it changed; for a result set: 0.
    quint64 affectedRows() const { return m_affected; }
    // Bytes of cell data held (without the tables that place the cells).
    quint64 dataSize() const { return m_cellBytes; }
    // Bytes held in all: the cells, the tables that place them and the NULL bitmap.
    quint64 heldBytes() const;
    const TextCodec &codec() const { return m_codec; }

private:
    friend class Session;
    friend class ResultSetBuilder;  // tests build result sets without a server
    size_t cell(int row, int column) const { return size_t(row) * m_fields.size() + size_t(column); }
    // Reads every row of res (stored or unbuffered) into this set; false when the server
    // failed in the middle (the caller reads the connection's error).
    bool read(st_mysql *mysql, st_mysql_res *res);
    // The column metadata of res, names decoded with codec.
    static std::vector<Field> readFields(st_mysql_res *res, const TextCodec &codec);
    // Appends a row: cells[c] of lengths[c] bytes for each column c, NULL where cells[c] is
    // null.
    void appendRow(const char *const *cells, const unsigned long *lengths);
    // Rows are grouped by this many (a power of two); a row's start is counted from its
    // group's start.
    static constexpr int kGroupShift = 6;
    static constexpr size_t kGroupRows = size_t(1) << kGroupShift;
    // Marks a group start whose rows' starts are kept at full width in m_wideStarts (a group
    // of 64 KiB or more: rows of a kilobyte and more on average).
    static constexpr quint64 kWideGroup = quint64(1) << 63;
    // Where row `row` starts in m_data; row rowCount() starts where the last one ends.
    quint64 rowStart(size_t row) const
    {
        const quint64 group = m_groupStarts[row >> kGroupShift];
        if (!(group & kWideGroup)) [[likely]]
            return group + m_rowStarts[row];
        return wideRowStart(row);
    }
    quint64 wideRowStart(size_t row) const;
    void pushRowStart(quint64 start);
    // The bytes of each cell end at the start of a row of `length` bytes (its cell ends
    // included): the fewest in which `length` fits. The row's writer chose them so, as the
    // ends count from the row's start and none is beyond its length. (A row, one packet of
    // the protocol, stays below 4 GiB.)
    static unsigned endWidth(quint64 length)
    {
        return length <= 0xFF ? 1 : length <= 0xFFFF ? 2 : 4;
    }
    // Where cell `column` (not the last) ends, counted from the row's start at `row`.
    static quint64 cellEnd(const char *row, size_t column, unsigned width)
    {
        switch (width) {
        case 1:
            return quint8(row[column]);
        case 2: {
            quint16 v;
            std::memcpy(&v, row + column * 2, 2);
            return v;
        }
        default: {
            quint32 v;
            std::memcpy(&v, row + column * 4, 4);
            return v;
        }
        }
    }

    std::vector<Field> m_fields;
    int m_rows = 0;
    quint64 m_affected = 0;
    quint64 m_cellBytes = 0;
    // The rows one after another, each its cell ends (columns - 1 of them, see endWidth())
    // followed by its cells.
    detail::GrowBuffer<char> m_data;
    // rows + 1 entries: row r is m_data[rowStart(r), rowStart(r + 1)), each entry counted
    // from its group's start (unused in a wide group).
    detail::GrowBuffer<quint16> m_rowStarts;
    detail::GrowBuffer<quint64> m_groupStarts;  // one per kGroupRows entries, maybe kWideGroup
    // The wide groups, ascending, and their entries' starts (kGroupRows for each).
    detail::GrowBuffer<quint32> m_wideGroups;
    detail::GrowBuffer<quint64> m_wideStarts;
    // The farthest a row may start from its group's start in a 2-byte entry (lowered by the
    // tests, so that they need no 64 KiB groups).
    quint64 m_narrowLimit = 0xFFFF;
    detail::GrowBuffer<quint64> m_nulls;  // one bit per cell
    TextCodec m_codec;
};

} // namespace halvora
