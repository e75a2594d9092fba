#pragma once
// The item model of a result grid: a read-only table over a stored result.
//
// Cells are read in place from the ResultSet (its byte buffer), never copied: a cell's text is
// decoded only when the view asks for it, which it does for the cells it paints. So a million
// rows cost the result set and nothing per cell here. The only per-row memory is the optional
// row order (one int per row) after sortRows().
//
// Display:
// - dates and times exactly as the server sent them (a zero date or a datetime(6) fraction is
//   never reformatted);
// - numbers right-aligned;
// - NULL as an empty cell (NullRole tells it from an empty string);
// - BLOB and GEOMETRY columns as the marker "(BLOB)"; BINARY and VARBINARY as the hex digits
//   their cell editor takes (displayText() only); BIT as its number;
// - long texts cut to kDisplayChars characters, line breaks and tabs shown as blanks. The
//   copy commands read cellText(), the whole value.

#include "platform/mysql/ResultSet.h"
#include "sql/writers/ExportSource.h"

#include <QAbstractTableModel>

#include <memory>
#include <vector>

namespace halvora {

class EditableResult;

class ResultModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role {
        NullRole = Qt::UserRole + 1,  // bool: the cell is NULL
        FullTextRole,                 // QString: cellText(), the whole value
        UnknownRole,                  // bool: a cell of a stale row whose value is not known
    };
    static constexpr int kDisplayChars = 1000;
    static const QString kBlobMarker;  // "(BLOB)"

    explicit ResultModel(QObject *parent = nullptr);
    ~ResultModel() override;

    // Shows `result` (null: no result); resets the row order.
    void setResult(std::shared_ptr<const ResultSet> result);
    const std::shared_ptr<const ResultSet> &result() const { return m_result; }
    // Edits of the result (Run & Edit): the cells show the overlay's values, and the cells of
    // its writable columns can be edited while editing is allowed.
    void setEditable(std::shared_ptr<EditableResult> edit);
    const std::shared_ptr<EditableResult> &editable() const { return m_edit; }
    void setEditingAllowed(bool on) { m_editing = on; }
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    // A new record of the editable result at the end; its view row, or -1.
    int appendRecord();
    // Takes a row out of the view (a deleted record, a cancelled insert).
    void removeViewRow(int row);
    int rowOfRecord(int record) const;
    // The record's cells changed (a post, a cancel).
    void recordChanged(int record);
    // The result rows in the shown order (empty: the fetched order).
    const std::vector<int> &rowOrder() const { return m_order; }
    bool orderIsList() const { return m_orderMaterialised; }
    bool hasResult() const { return m_result != nullptr; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // The row of the result set shown at model row `row`.
    int sourceRow(int row) const { return (m_order.empty() && !m_orderMaterialised) ? row : m_order[size_t(row)]; }
    bool isNull(int row, int column) const;
    // The whole value as text: empty for NULL, the marker for byte columns, the number for BIT.
    QString cellText(int row, int column) const;
    // What the cell shows (cellText() cut and on one line).
    QString displayText(int row, int column) const;
    bool isRightAligned(int column) const;

    // Re-sorts the rows held (the server is not asked again); an empty key list returns them
    // to the order in which they were fetched. The sort is stable; NULL sorts first in
    // ascending order; numbers compare by value, everything else by its bytes (dates and
    // times in their text form, texts in code point order).
    struct SortKey {
        int column = 0;
        bool descending = false;
    };
    void sortRows(const std::vector<SortKey> &keys);

Q_SIGNALS:
    // A cell was edited (the edited record may have changed state).
    void editStateChanged();
    // A cell edit was not taken (digits that are not hex, a stale row).
    void editRefused(int record, int column);

private:
    bool nullAt(int record, int column) const;
    QByteArrayView rawAt(int record, int column) const;
    void materialiseOrder();

    std::shared_ptr<const ResultSet> m_result;
    std::shared_ptr<EditableResult> m_edit;
    bool m_editing = true;
    std::vector<int> m_order;  // empty: the fetched order (unless materialised)
    bool m_orderMaterialised = false;  // m_order is the list even when empty (all deleted)
};


} // namespace halvora
