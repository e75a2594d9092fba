/*
 * Shows a fetched result as a grid, optionally with an overlay of edits on top, and sorts it
 * without asking the server again. View rows are mapped to record numbers by sourceRow(), which
 * reads m_order; while that list is empty and not flagged as materialised, view row and record are
 * the same number. Values are then read by record through nullAt() and rawAt(), which prefer the
 * overlay when there is one. Inserting or removing a row needs the explicit list first, whereas a
 * sort builds a new one. A new result drops the overlay, so setResult() has to come before
 * setEditable().
 */
#include "sql/ResultModel.h"

#include "sql/EditableResult.h"
#include "sql/NumberOrder.h"

#include <mysql.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <numeric>

namespace halvora {

const QString ResultModel::kBlobMarker = QStringLiteral("(BLOB)");

namespace {

// Plain ASCII whatever the connection's character set: no converter needed.
bool isAsciiType(const Field &f) { return f.isNumeric || isDateTimeType(f.type); }

// Line breaks and tabs as blanks, so that a cell stays one line high.
void flattenLines(QString &s)
{
    for (QChar &c : s) {
        const char16_t u = c.unicode();
        // One character replaces one, so the length stays the same and "\r\n" becomes two blanks.
        if (u == u'\n' || u == u'\r' || u == u'\t')
            c = u' ';
    }
}

int compareBytes(QByteArrayView a, QByteArrayView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    // An empty view may hold a null pointer, which memcmp must not be given even for zero bytes.
    if (n) {
        if (const int c = std::memcmp(a.data(), b.data(), size_t(n)))
            return c;
    }
    // With a common prefix the shorter value comes first: "ab" sorts before "abc", and an empty
    // value before both.
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

double toDouble(QByteArrayView bytes)
{
    double v = 0;
    const char *p = bytes.data();
    const char *end = p + bytes.size();
    // from_chars takes a leading minus but not a plus, so a plus is stepped over here.
    if (p != end && *p == '+')
        ++p;
    // The parse ignores the locale, so the decimal point is always ".". Text that cannot be read
    // leaves v at 0.
    std::from_chars(p, end, v);
    return v;
}

} // namespace

ResultModel::ResultModel(QObject *parent) : QAbstractTableModel(parent) {}

ResultModel::~ResultModel() = default;

void ResultModel::setResult(std::shared_ptr<const ResultSet> result)
{
    beginResetModel();
    m_edit.reset();
    m_result = std::move(result);
    m_order.clear();
    m_order.shrink_to_fit();
    m_orderMaterialised = false;
    endResetModel();
}

int ResultModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_result)
        return 0;
    // Once there is a list it decides the count, since inserts and deletes change it while the
    // stored result stays as fetched.
    if (!m_order.empty() || m_orderMaterialised)
        return int(m_order.size());
    return m_result->rowCount();
}

void ResultModel::setEditable(std::shared_ptr<EditableResult> edit)
{
    // The overlay starts empty: the cells stay as they are (no reset, the column widths stay);
    // only what can be edited changes, which the view asks for when it needs it.
    m_edit = std::move(edit);
}

bool ResultModel::nullAt(int record, int column) const
{
    // Both this and rawAt() take a record number, not a view row, and need a result to be set.
    return m_edit ? m_edit->isNull(record, column) : m_result->isNull(record, column);
}

QByteArrayView ResultModel::rawAt(int record, int column) const
{
    return m_edit ? m_edit->raw(record, column) : m_result->raw(record, column);
}

void ResultModel::materialiseOrder()
{
    // A list that already exists, such as a sorted one, is kept; filling it again would lose the
    // shown order.
    if (!m_order.empty() || m_orderMaterialised)
        return;
    m_order.resize(size_t(m_result->rowCount()));
    std::iota(m_order.begin(), m_order.end(), 0);
    m_orderMaterialised = true;
}

int ResultModel::appendRecord()
{
    if (!m_edit)
        return -1;
    const int row = rowCount();
    // The unlisted order can only name rows of the stored result, so the list must exist before a
    // record from the overlay can be shown. If append() then fails, the view still shows the same
    // rows.
    materialiseOrder();
    const int record = m_edit->append();
    if (record < 0)
        return -1;
    beginInsertRows(QModelIndex(), row, row);
    m_order.push_back(record);
    endInsertRows();
    return row;
}

void ResultModel::removeViewRow(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    // Removing row 1 of three leaves the list {0, 2}, so view row 1 now shows record 2. Only the
    // view changes here; neither the result nor the overlay is touched.
    materialiseOrder();
    beginRemoveRows(QModelIndex(), row, row);
    m_order.erase(m_order.begin() + row);
    endRemoveRows();
}

int ResultModel::rowOfRecord(int record) const
{
    if (m_order.empty() && !m_orderMaterialised)
        return record < m_result->rowCount() ? record : -1;
    // The list is searched from the start, so the cost grows with the number of rows shown. A
    // record taken out of the view gives -1.
    for (size_t i = 0; i < m_order.size(); ++i)
        if (m_order[i] == record)
            return int(i);
    return -1;
}

void ResultModel::recordChanged(int record)
{
    const int row = rowOfRecord(record);
    if (row >= 0)
        Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
}

bool ResultModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!m_edit || role != Qt::EditRole || !index.isValid() || !m_editing)
        return false;
    const int record = sourceRow(index.row());
    // No value at all is NULL (the cell editor's NULL key); text is what was typed.
    const bool done = value.isValid() ? m_edit->setText(record, index.column(), value.toString())
                                      : m_edit->setValue(record, index.column(), CellValue{});
    // The refusal names the record, not the view row, so a receiver that needs the row has to go
    // through rowOfRecord().
    if (!done) {
        Q_EMIT editRefused(record, index.column());
        return false;
    }
    Q_EMIT dataChanged(index, index);
    Q_EMIT editStateChanged();
    return true;
}

int ResultModel::columnCount(const QModelIndex &parent) const
{
    return (parent.isValid() || !m_result) ? 0 : m_result->columnCount();
}

bool ResultModel::isNull(int row, int column) const
{
    return nullAt(sourceRow(row), column);
}

bool ResultModel::isRightAligned(int column) const
{
    const Field &f = m_result->field(column);
    return f.isNumeric || f.type == MYSQL_TYPE_BIT;
}

QString ResultModel::cellText(int row, int column) const
{
    const int r = sourceRow(row);
    // An unknown value gives the same null string as NULL; UnknownRole and NullRole tell the two
    // apart.
    if (nullAt(r, column) || (m_edit && m_edit->isUnknown(r, column)))
        return QString();
    const Field &f = m_result->field(column);
    const QByteArrayView bytes = rawAt(r, column);
    // BIT is tested before isBinary, so that a BIT field that also counts as binary gives its
    // number and not the marker.
    if (f.type == MYSQL_TYPE_BIT)
        return bitValueText(bytes);
    if (f.isBinary)
        return kBlobMarker;
    if (isAsciiType(f))
        return QString::fromLatin1(bytes);
    QString s = m_result->codec().decode(bytes);
    // A null string stands for NULL here, so a value that decodes to nothing is returned as empty
    // but not null.
    if (s.isNull())
        s = QLatin1String("");
    return s;
}

QString ResultModel::displayText(int row, int column) const
{
    const int r = sourceRow(row);
    const Field &f = m_result->field(column);
    if (isByteString(f) && !nullAt(r, column)) {
        // BINARY and VARBINARY show the hexadecimal digits their cell editor takes, read in
        // place, no more than the shown characters need.
        const QByteArrayView bytes = rawAt(r, column);
        // Two digits a byte make this 500 bytes for 1000 characters: a value of 501 bytes shows
        // the digits of its first 500 and an ellipsis.
        constexpr qsizetype kMaxBytes = kDisplayChars / 2;
        return bytes.size() > kMaxBytes ? digitsOfBytes(bytes.first(kMaxBytes), false, 0) + QChar(0x2026)
                                        : digitsOfBytes(bytes, false, 0);
    }
    if (f.isBinary || isAsciiType(f) || nullAt(r, column))
        return cellText(row, column);
    QByteArrayView bytes = rawAt(r, column);
    // Decode no more than the shown characters need (4 bytes a character at most).
    constexpr qsizetype kMaxBytes = (kDisplayChars + 1) * 4;
    // The limit is (1000 + 1) * 4 = 4004 bytes. The one character beyond the shown ones lets the
    // size test below notice that the text goes on; 5000 ASCII bytes decode to 4004 characters and
    // are shown as 1000 and the ellipsis.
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
    case UnknownRole:
        return m_edit && m_edit->isUnknown(sourceRow(row), column);
    case Qt::EditRole:
        // Byte columns are edited as their hexadecimal digits, BIT as its number.
        return m_edit ? m_edit->editText(sourceRow(row), column) : cellText(row, column);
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
    // The section is the view row, so the numbers run 1, 2, 3 down the grid after a sort as well,
    // whichever records are shown.
    return section + 1;  // the record number
}

Qt::ItemFlags ResultModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (m_editing && m_edit && m_edit->isCellEditable(sourceRow(index.row()), index.column()))
        f |= Qt::ItemIsEditable;
    return f;
}

void ResultModel::sortRows(const std::vector<SortKey> &keys)
{
    if (!m_result)
        return;
    // This signal comes before the persistent indexes are read, because its receivers may create
    // further ones while handling it.
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    // Model rows of the persistent indexes, as result rows, to map them afterwards.
    std::vector<int> persistentSource;
    persistentSource.reserve(size_t(before.size()));
    for (const QModelIndex &i : before)
        persistentSource.push_back(sourceRow(i.row()));

    const ResultSet &rs = *m_result;
    // The records shown: every row of the result, or the list after inserts and deletes.
    std::vector<int> records;
    if (!m_order.empty() || m_orderMaterialised) {
        records = m_order;
    } else {
        records.resize(size_t(rs.rowCount()));
        std::iota(records.begin(), records.end(), 0);
    }
    const int rows = int(records.size());
    std::vector<SortKey> valid;
    // Keys for columns the result does not have are dropped. If none is left, the call acts as one
    // with an empty key list.
    for (const SortKey &k : keys)
        if (k.column >= 0 && k.column < rs.columnCount())
            valid.push_back(k);

    if (valid.empty()) {
        std::sort(records.begin(), records.end());
        // With an overlay or a materialised list the order must stay explicit, or deleted rows
        // would come back and inserted ones vanish. Otherwise an empty list already means the
        // fetched order and frees the memory.
        if (m_orderMaterialised || m_edit) {
            m_order = std::move(records);
            m_orderMaterialised = true;
        } else {
            m_order.clear();
            m_order.shrink_to_fit();
        }
    } else {
        // Numbers are compared by value: floating-point columns through doubles read once per
        // key column, integers and DECIMAL exactly by their digits.
        std::vector<std::vector<double>> numbers(valid.size());
        std::vector<bool> exact(valid.size(), false);
        for (size_t k = 0; k < valid.size(); ++k) {
            const CellKind kind = cellKind(rs.field(valid[k].column));
            if (kind == CellKind::Integer || kind == CellKind::Decimal) {
                // Doubles would make 9007199254740992 and 9007199254740993 equal, so these columns
                // are compared by their text.
                exact[k] = true;
                continue;
            }
            // A column that is not numeric keeps its vector empty, which sends the comparison
            // below to the bytes.
            if (!rs.field(valid[k].column).isNumeric)
                continue;
            numbers[k].resize(size_t(rows));
            for (int i = 0; i < rows; ++i) {
                const int rec = records[size_t(i)];
                // The 0.0 for NULL only fills the slot: the comparison settles NULLs before it
                // looks at the numbers.
                numbers[k][size_t(i)] = nullAt(rec, valid[k].column) ? 0.0 : toDouble(rawAt(rec, valid[k].column));
            }
        }
        std::vector<int> order(static_cast<size_t>(rows));
        std::iota(order.begin(), order.end(), 0);
        // Positions in the shown list are sorted, not records, because the numbers are stored by
        // position. Rows equal in every key keep the order they had on screen, so sorting by B and
        // then by A leaves equal A values ordered by B.
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            const int ra = records[size_t(a)], rb = records[size_t(b)];
            for (size_t k = 0; k < valid.size(); ++k) {
                const int c = valid[k].column;
                const bool na = nullAt(ra, c), nb = nullAt(rb, c);
                int cmp;
                if (na || nb) {
                    // Two NULLs are equal and leave the decision to the next key. A descending key
                    // turns the result round, which puts NULLs last.
                    cmp = na == nb ? 0 : (na ? -1 : 1);
                } else if (exact[k]) {
                    cmp = compareDecimalText(rawAt(ra, c), rawAt(rb, c));
                } else if (!numbers[k].empty()) {
                    const double x = numbers[k][size_t(a)], y = numbers[k][size_t(b)];
                    cmp = x < y ? -1 : (x > y ? 1 : 0);
                } else {
                    cmp = compareBytes(rawAt(ra, c), rawAt(rb, c));
                }
                if (cmp)
                    return valid[k].descending ? cmp > 0 : cmp < 0;
            }
            return false;
        });
        for (int &i : order)
            i = records[size_t(i)];
        m_order = std::move(order);
        // The flag keeps the list valid even when later deletes empty it; without it the fetched
        // rows would show again.
        if (m_edit)
            m_orderMaterialised = true;
    }

    // Persistent indexes (the current cell, selections) follow their rows.
    if (!before.isEmpty()) {
        std::vector<int> rowOf(static_cast<size_t>(rs.rowCount() + (m_edit ? m_edit->recordCount() : 0)), 0);
        // This inverts the new order: with the list {2, 0, 1}, record 2 is at row 0, so an index
        // that stood on record 2 moves there.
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
