#pragma once
// What the grid commands export: a grid's result, in its row order, its visible columns.

#include "sql/HalvDBGrid.h"
#include "sql/ResultModel.h"
#include "sql/writers/ExportSource.h"

namespace halvora {

inline ExportSource gridExportSource(THalvDBGrid *grid)
{
    ExportSource s;
    ResultModel *model = grid->resultModel();
    s.result = model->result().get();
    s.columns = grid->visibleColumns();
    s.order = &model->rowOrder();
    s.orderIsList = model->orderIsList();
    s.edit = model->editable().get();
    return s;
}

} // namespace halvora
