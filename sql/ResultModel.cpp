#include "sql/ResultModel.h"

#include <mysql.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <numeric>

namespace halvora {

const QString ResultModel::kBlobMarker = QStringLiteral("(BLOB)");

namespace {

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

// Plain ASCII whatever the connection's character set: no converter needed.
bool isAsciiType(const Field &f) { return f.isNumeric || isDateTimeType(f.type); }

// Line breaks and tabs as blanks, so that a cell stays one line high.
void flattenLines(QString &s)
{
    for (QChar &c : s) {
        const char16_t u = c.unicode();
        if (u == u'\n' || u == u'\r' || u == u'\t')
            c = u' ';
    }
}

int compareBytes(QByteArrayView a, QByteArrayView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    if (n) {
        if (const int c = std::memcmp(a.data(), b.data(), size_t(n)))
            return c;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

double toDouble(QByteArrayView bytes)
{
    double v = 0;
    const char *p = bytes.data();
    const char *end = p + bytes.size();
    if (p != end && *p == '+')
        ++p;
    std::from_chars(p, end, v);
    return v;
}

} // namespace

QString bitValueText(QByteArrayView bytes)
{
    // BIT(64) at most: fits an unsigned 64-bit number.
    quint64 v = 0;
    for (char b : bytes)
        v = (v << 8) | quint64(static_cast<unsigned char>(b));
    return QString::number(v);
}

ResultModel::ResultModel(QObject *parent) : QAbstractTableModel(parent) {}

ResultModel::~ResultModel() = default;

void ResultModel::setResult(std::shared_ptr<const ResultSet> result)
{
    beginResetModel();
    m_result = std::move(result);
    m_order.clear();
    m_order.shrink_to_fit();
    endResetModel();
}

int ResultModel::rowCount(const QModelIndex &parent) const
{
    return (parent.isValid() || !m_result) ? 0 : m_result->rowCount();
}

int ResultModel::columnCount(const QModelIndex &parent) const
{
    return (parent.isValid() || !m_result) ? 0 : m_result->columnCount();
}

bool ResultModel::isNull(int row, int column) const
{
    return m_result->isNull(sourceRow(row), column);
}

bool ResultModel::isRightAligned(int column) const
{
    const Field &f = m_result->field(column);
    return f.isNumeric || f.type == MYSQL_TYPE_BIT;
}

QString ResultModel::cellText(int row, int column) const
{
    const int r = sourceRow(row);
    if (m_result->isNull(r, column))
        return QString();
    const Field &f = m_result->field(column);
    const QByteArrayView bytes = m_result->raw(r, column);
    if (f.type == MYSQL_TYPE_BIT)
        return bitValueText(bytes);
    if (f.isBinary)
        return kBlobMarker;
    if (isAsciiType(f))
        return QString::fromLatin1(bytes);
    return m_result->text(r, column);
}

QString ResultModel::displayText(int row, int column) const
{
    const int r = sourceRow(row);
    const Field &f = m_result->field(column);
    if (f.isBinary || isAsciiType(f) || m_result->isNull(r, column))
        return cellText(row, column);
    QByteArrayView bytes = m_result->raw(r, column);
    // Decode no more than the shown characters need (4 bytes a character at most).
    constexpr qsizetype kMaxBytes = (kDisplayChars + 1) * 4;
    const bool cut = bytes.size() > kMaxBytes;
    if (cut)
        bytes = bytes.first(kMaxBytes);
    QString s = m_result->codec().decode(bytes);
    if (s.size() > kDisplayChars) {
        s.truncate(kDisplayChars);
        s += QChar(0x2026);  // "…"
    } else if (cut) {
        s += QChar(0x2026);
    }
    flattenLines(s);
    return s;
}

QVariant ResultModel::data(const QModelIndex &index, int role) const
{
    if (!m_result || !index.isValid())
        return QVariant();
    const int row = index.row(), column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return displayText(row, column);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(
            (isRightAligned(column) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
    case NullRole:
        return isNull(row, column);
    case FullTextRole:
        return cellText(row, column);
    default:
        return QVariant();
    }
}

QVariant ResultModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || !m_result)
        return QVariant();
    if (orientation == Qt::Horizontal)
        return (section >= 0 && section < m_result->columnCount()) ? m_result->field(section).name : QVariant();
    return section + 1;  // the record number
}

Qt::ItemFlags ResultModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? (Qt::ItemIsEnabled | Qt::ItemIsSelectable) : Qt::NoItemFlags;
}

void ResultModel::sortRows(const std::vector<SortKey> &keys)
{
    if (!m_result)
        return;
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    // Model rows of the persistent indexes, as result rows, to map them afterwards.
    std::vector<int> persistentSource;
    persistentSource.reserve(size_t(before.size()));
    for (const QModelIndex &i : before)
        persistentSource.push_back(sourceRow(i.row()));

    const ResultSet &rs = *m_result;
    const int rows = rs.rowCount();
    std::vector<SortKey> valid;
    for (const SortKey &k : keys)
        if (k.column >= 0 && k.column < rs.columnCount())
            valid.push_back(k);

    if (valid.empty()) {
        m_order.clear();
        m_order.shrink_to_fit();
    } else {
        // Numbers are compared by value: read each numeric key column once.
        std::vector<std::vector<double>> numbers(valid.size());
        for (size_t k = 0; k < valid.size(); ++k) {
            if (!rs.field(valid[k].column).isNumeric)
                continue;
            numbers[k].resize(size_t(rows));
            for (int r = 0; r < rows; ++r)
                numbers[k][size_t(r)] = rs.isNull(r, valid[k].column) ? 0.0 : toDouble(rs.raw(r, valid[k].column));
        }
        std::vector<int> order(static_cast<size_t>(rows));
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            for (size_t k = 0; k < valid.size(); ++k) {
                const int c = valid[k].column;
                const bool na = rs.isNull(a, c), nb = rs.isNull(b, c);
                int cmp;
                if (na || nb) {
                    cmp = na == nb ? 0 : (na ? -1 : 1);
                } else if (!numbers[k].empty()) {
                    const double x = numbers[k][size_t(a)], y = numbers[k][size_t(b)];
                    cmp = x < y ? -1 : (x > y ? 1 : 0);
                } else {
                    cmp = compareBytes(rs.raw(a, c), rs.raw(b, c));
                }
                if (cmp)
                    return valid[k].descending ? cmp > 0 : cmp < 0;
            }
            return false;
        });
        m_order = std::move(order);
    }

    // Persistent indexes (the current cell, selections) follow their rows.
    if (!before.isEmpty()) {
        std::vector<int> rowOf(static_cast<size_t>(rows));
        for (int r = 0; r < rows; ++r)
            rowOf[size_t(sourceRow(r))] = r;
        QModelIndexList after;
        after.reserve(before.size());
        for (qsizetype i = 0; i < before.size(); ++i)
            after.push_back(index(rowOf[size_t(persistentSource[size_t(i)])], before[i].column()));
        changePersistentIndexList(before, after);
    }
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

} // namespace halvora
