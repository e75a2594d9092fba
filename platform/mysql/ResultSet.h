#pragma once
// A result set read completely from the server and kept in memory.
//
// Cells are kept as the server sent them (text protocol bytes in the connection's character
// set), all in one byte buffer with an offset table, so that a million rows cost two large
// allocations instead of millions of small ones, and a grid can read cells in place. NULL is
// kept apart from the empty string in a bitmap. Move-only; text() converts through a codec the
// set owns, so a set belongs to one thread at a time.

#include "platform/mysql/Charset.h"

#include <QByteArrayView>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

struct st_mysql;
struct st_mysql_res;

namespace halvora {

namespace detail {

// A growing array of plain values in one block that doubles as it fills. Small blocks come
// from malloc; from 1 MiB on the block is mapped from the system and grown with mremap, which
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
        const size_t i = cell(row, column);
        return QByteArrayView(m_data.data() + m_offsets[i], qsizetype(m_offsets[i + 1] - m_offsets[i]));
    }
    // The cell decoded from the connection's character set; a null QString for NULL.
    // Binary columns are decoded the same way (they are not valid text in general).
    QString text(int row, int column) const;

    // For a statement without a result set: the rows it changed; for a result set: 0.
    quint64 affectedRows() const { return m_affected; }
    // Bytes of cell data held (without the offset table).
    quint64 dataSize() const { return m_data.size(); }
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
    // Appends the next cell (row by row, column by column): len bytes at p, or NULL when p
    // is null. The caller counts the rows.
    void appendCell(const char *p, size_t len);

    std::vector<Field> m_fields;
    int m_rows = 0;
    quint64 m_affected = 0;
    detail::GrowBuffer<char> m_data;
    detail::GrowBuffer<quint64> m_offsets;  // rows*columns + 1 entries; cell i is [off[i], off[i+1])
    detail::GrowBuffer<quint64> m_nulls;    // one bit per cell
    TextCodec m_codec;
};

} // namespace halvora
