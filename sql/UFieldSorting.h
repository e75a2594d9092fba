#pragma once
// The column-sorting dialog of a click on a result grid's column header: delete the sort,
// sort descending or ascending by that column (the rows held are re-sorted; the server is
// not asked again).

#include <QDialog>
#include <QPointer>

class QLineEdit;
class QRadioButton;
class QPushButton;

namespace halvora {

class THalvDBGrid;

class TFFieldSorting : public QDialog {
    Q_OBJECT
public:
    TFFieldSorting(THalvDBGrid *grid, int column, QWidget *parent = nullptr);

    QLineEdit *FieldNameEdit = nullptr;
    QRadioButton *RadioButton1 = nullptr;  // Delete sort
    QRadioButton *RadioButton2 = nullptr;  // Descending
    QRadioButton *RadioButton3 = nullptr;  // Ascending
    QPushButton *Ok_Btn = nullptr;
    QPushButton *Cancel_Btn = nullptr;

    // Applies the choice to the grid (what OK does).
    void apply();

    // Opens the dialog for a header click (window-modal, without a nested event loop); it
    // frees itself when closed.
    static TFFieldSorting *showFor(THalvDBGrid *grid, int column, QWidget *parent);

private:
    QPointer<THalvDBGrid> m_grid;
    int m_column;
};

} // namespace halvora
