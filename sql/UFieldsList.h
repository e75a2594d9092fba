#pragma once
// The field-list box: one tool window for the whole program (FFieldList) that lists the
// columns of a result grid, shows or hides them and sorts the grid's rows by the columns
// marked Up or Down. It follows whichever result grid receives the focus; it holds its grid
// weakly, so a grid that a new run freed leaves it empty.

#include <QPointer>
#include <QWidget>

class QCheckBox;
class QPushButton;
class QTreeWidget;

namespace halvora {

class THalvDBGrid;

class TFFieldList : public QWidget {
    Q_OBJECT
public:
    // Sort values of a row: the text shown and stored.
    enum Sort { SortNone = 0, SortDown = 1, SortUp = 2 };

    explicit TFFieldList(QWidget *parent = nullptr);
    ~TFFieldList() override;

    QTreeWidget *TreeList = nullptr;
    QCheckBox *AllCheckBox = nullptr;
    QPushButton *Ok_Btn = nullptr;
    QPushButton *Cancel_Btn = nullptr;

    // Lists the columns of `grid` (null: an empty list) and sizes the box to them.
    void fill(THalvDBGrid *grid);
    THalvDBGrid *grid() const { return Grid; }
    int columnCount() const { return ColumnCount; }

    void Ok_BtnClick();
    void AllCheckBoxClick();

    // The box of the program, created on first use; shown without taking the focus.
    static TFFieldList *open(THalvDBGrid *grid);

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void place();
    QPointer<THalvDBGrid> Grid;
    int ColumnCount = 0;
    QMetaObject::Connection m_gridGone;
};

// The box while it is open; null otherwise.
extern QPointer<TFFieldList> FFieldList;

} // namespace halvora
