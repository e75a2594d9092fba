#include "platform/mysql/ResultSet.h"

#include <mysql.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include <sys/mman.h>

namespace halvora {

namespace detail {

namespace {

// From this size on a buffer is mapped from the system directly and grown with mremap. Left
// to malloc, big blocks land on the heap once a larger block has been freed (glibc raises its
// mmap threshold then); growing them there leaves freed holes behind, so that the second
// load of a big result peaked higher than the first. Small enough that the blocks a result
// outgrew while it was small leave no more than a few holes in the heap behind.
constexpr size_t kMappedBytes = size_t(64) << 10;

void *mapBytes(size_t bytes)
{
    void *p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return p == MAP_FAILED ? nullptr : p;
}

} // namespace

template <typename T>
void GrowBuffer<T>::release()
{
    if (m_mapped)
        ::munmap(m_data, m_capacity * sizeof(T));
    else
        std::free(m_data);
    m_data = nullptr;
    m_size = m_capacity = 0;
    m_mapped = false;
}

template <typename T>
GrowBuffer<T>::~GrowBuffer()
{
    release();
}

template <typename T>
GrowBuffer<T>::GrowBuffer(GrowBuffer &&o) noexcept
    : m_data(std::exchange(o.m_data, nullptr)), m_size(std::exchange(o.m_size, 0)),
      m_capacity(std::exchange(o.m_capacity, 0)), m_mapped(std::exchange(o.m_mapped, false))
{
}

template <typename T>
GrowBuffer<T> &GrowBuffer<T>::operator=(GrowBuffer &&o) noexcept
{
    if (this != &o) {
        release();
        m_data = std::exchange(o.m_data, nullptr);
        m_size = std::exchange(o.m_size, 0);
        m_capacity = std::exchange(o.m_capacity, 0);
        m_mapped = std::exchange(o.m_mapped, false);
    }
    return *this;
}

template <typename T>
void GrowBuffer<T>::grow(size_t atLeast)
{
    // Start at 4 KiB (most results are small), then double.
    size_t cap = m_capacity ? m_capacity : std::max<size_t>(1, 4096 / sizeof(T));
    while (cap < atLeast) {
        if (cap > SIZE_MAX / 2 / sizeof(T))
            throw std::bad_alloc();
        cap *= 2;
    }
    const size_t bytes = cap * sizeof(T);
    void *grown;
    if (m_mapped) {
        grown = ::mremap(m_data, m_capacity * sizeof(T), bytes, MREMAP_MAYMOVE);
        if (grown == MAP_FAILED)
            grown = nullptr;
    } else if (bytes >= kMappedBytes) {
        grown = mapBytes(bytes);
        if (grown) {
            if (m_size)
                std::memcpy(grown, m_data, m_size * sizeof(T));
            std::free(m_data);
        }
    } else {
        grown = std::realloc(m_data, bytes);
    }
    if (!grown)
        throw std::bad_alloc();
    m_mapped = m_mapped || bytes >= kMappedBytes;
    m_data = static_cast<T *>(grown);
    m_capacity = cap;
}

template <typename T>
void GrowBuffer<T>::append(const T *values, size_t n)
{
    if (n > m_capacity - m_size)
        grow(m_size + n);
    if (n)
        std::memcpy(m_data + m_size, values, n * sizeof(T));
    m_size += n;
}

template class GrowBuffer<char>;
template class GrowBuffer<quint16>;
template class GrowBuffer<quint32>;
template class GrowBuffer<quint64>;

} // namespace detail

ResultSet::ResultSet() { pushRowStart(0); }

ResultSet::~ResultSet() = default;

ResultSet::ResultSet(ResultSet &&o) noexcept
    : m_fields(std::move(o.m_fields)), m_rows(std::exchange(o.m_rows, 0)),
      m_affected(std::exchange(o.m_affected, 0)), m_cellBytes(std::exchange(o.m_cellBytes, 0)),
      m_data(std::move(o.m_data)), m_rowStarts(std::move(o.m_rowStarts)),
      m_groupStarts(std::move(o.m_groupStarts)), m_wideGroups(std::move(o.m_wideGroups)),
      m_wideStarts(std::move(o.m_wideStarts)), m_narrowLimit(o.m_narrowLimit), m_nulls(std::move(o.m_nulls)),
      m_codec(std::move(o.m_codec))
{
    o.pushRowStart(0);  // the moved-from set is an empty one
}

ResultSet &ResultSet::operator=(ResultSet &&o) noexcept
{
    if (this != &o) {
        m_fields = std::move(o.m_fields);
        m_rows = std::exchange(o.m_rows, 0);
        m_affected = std::exchange(o.m_affected, 0);
        m_cellBytes = std::exchange(o.m_cellBytes, 0);
        m_data = std::move(o.m_data);
        m_rowStarts = std::move(o.m_rowStarts);
        m_groupStarts = std::move(o.m_groupStarts);
        m_wideGroups = std::move(o.m_wideGroups);
        m_wideStarts = std::move(o.m_wideStarts);
        m_narrowLimit = o.m_narrowLimit;
        m_nulls = std::move(o.m_nulls);
        m_codec = std::move(o.m_codec);
        o.pushRowStart(0);
    }
    return *this;
}

quint64 ResultSet::heldBytes() const
{
    return m_data.size() + m_rowStarts.size() * sizeof(quint16) + m_groupStarts.size() * sizeof(quint64) +
           m_wideGroups.size() * sizeof(quint32) + m_wideStarts.size() * sizeof(quint64) +
           m_nulls.size() * sizeof(quint64);
}

int ResultSet::columnIndex(const QString &name) const
{
    for (size_t i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

QString ResultSet::text(int row, int column) const
{
    if (isNull(row, column))
        return QString();
    const QByteArrayView bytes = raw(row, column);
    // Numbers and dates are plain ASCII whatever the character set: skip the converter.
    if (m_fields[size_t(column)].isNumeric)
        return QString::fromLatin1(bytes);
    QString s = m_codec.decode(bytes);
    if (s.isNull())
        s = QLatin1String("");  // an empty cell is an empty, not a null, string
    return s;
}

quint64 ResultSet::wideRowStart(size_t row) const
{
    const quint32 *first = m_wideGroups.data();
    const quint32 *last = first + m_wideGroups.size();
    const size_t k = size_t(std::lower_bound(first, last, quint32(row >> kGroupShift)) - first);
    return m_wideStarts[k * kGroupRows + (row & (kGroupRows - 1))];
}

void ResultSet::pushRowStart(quint64 start)
{
    const size_t entry = m_rowStarts.size();
    if ((entry & (kGroupRows - 1)) == 0)
        m_groupStarts.push_back(start);
    quint64 &group = m_groupStarts.back();
    if (!(group & kWideGroup) && start - group > m_narrowLimit) {
        // The group outgrows its 2-byte starts: from now on it keeps them all at full width.
        m_wideGroups.push_back(quint32(entry >> kGroupShift));
        for (size_t e = entry & ~(kGroupRows - 1); e < entry; ++e)
            m_wideStarts.push_back(group + m_rowStarts[e]);
        group |= kWideGroup;
    }
    if (group & kWideGroup) {
        m_rowStarts.push_back(0);
        m_wideStarts.push_back(start);
    } else {
        m_rowStarts.push_back(quint16(start - group));
    }
}

void ResultSet::appendRow(const char *const *cells, const unsigned long *lengths)
{
    const size_t cols = m_fields.size();
    quint64 cellBytes = 0;
    for (size_t c = 0; c < cols; ++c)
        if (cells[c])
            cellBytes += lengths[c];
    // The cell ends take the fewest bytes in which the whole row's length fits.
    const size_t ends = cols ? cols - 1 : 0;
    unsigned width = 1;
    while (width < 4 && quint64(ends) * width + cellBytes > (quint64(1) << (8 * width)) - 1)
        width *= 2;
    if (quint64(ends) * width + cellBytes > 0xFFFFFFFF)
        throw std::bad_alloc();  // no row of the protocol is this long
    const size_t header = ends * width;
    char *row = m_data.extend(header + size_t(cellBytes));
    const size_t firstCell = size_t(m_rows) * cols;
    quint64 end = header;
    for (size_t c = 0; c < cols; ++c) {
        const size_t i = firstCell + c;
        if ((i & 63) == 0)
            m_nulls.push_back(0);
        if (cells[c]) {
            if (lengths[c])
                std::memcpy(row + end, cells[c], lengths[c]);
            end += lengths[c];
        } else {
            m_nulls.back() |= quint64(1) << (i & 63);
        }
        if (c < ends) {
            switch (width) {
            case 1:
                row[c] = char(quint8(end));
                break;
            case 2: {
                const quint16 v = quint16(end);
                std::memcpy(row + c * 2, &v, 2);
                break;
            }
            default: {
                const quint32 v = quint32(end);
                std::memcpy(row + c * 4, &v, 4);
                break;
            }
            }
        }
    }
    m_cellBytes += cellBytes;
    pushRowStart(m_data.size());
    ++m_rows;
}

static bool isBinaryField(const MYSQL_FIELD &f)
{
    // Numbers and dates also carry the binary collation (63); only byte-string types count.
    switch (f.type) {
    case MYSQL_TYPE_BIT:
    case MYSQL_TYPE_GEOMETRY:
        return true;
    case MYSQL_TYPE_STRING:
    case MYSQL_TYPE_VAR_STRING:
    case MYSQL_TYPE_VARCHAR:
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_BLOB:
        return f.charsetnr == 63;
    default:
        return false;
    }
}

std::vector<Field> ResultSet::readFields(MYSQL_RES *res, const TextCodec &codec)
{
    const unsigned cols = mysql_num_fields(res);
    const MYSQL_FIELD *fs = mysql_fetch_fields(res);
    std::vector<Field> fields(cols);
    for (unsigned c = 0; c < cols; ++c) {
        const MYSQL_FIELD &f = fs[c];
        Field &d = fields[c];
        d.name = codec.decode(QByteArrayView(f.name, f.name_length));
        d.orgName = codec.decode(QByteArrayView(f.org_name, f.org_name_length));
        d.table = codec.decode(QByteArrayView(f.table, f.table_length));
        d.orgTable = codec.decode(QByteArrayView(f.org_table, f.org_table_length));
        d.database = codec.decode(QByteArrayView(f.db, f.db_length));
        d.type = f.type;
        d.flags = f.flags;
        d.length = f.length;
        d.decimals = f.decimals;
        d.charsetNumber = f.charsetnr;
        d.isBinary = isBinaryField(f);
        d.isNumeric = IS_NUM(f.type);
    }
    return fields;
}

bool ResultSet::read(MYSQL *mysql, MYSQL_RES *res)
{
    m_fields = readFields(res, m_codec);

    while (MYSQL_ROW row = mysql_fetch_row(res))
        appendRow(row, mysql_fetch_lengths(res));
    // An unbuffered result ends with a null row on error as well as at its end.
    return mysql_errno(mysql) == 0;
}

} // namespace halvora
