#pragma once
// The diagnosis window: the rows the server returned for OPTIMIZE, CHECK, ANALYZE or REPAIR
// TABLE (table, operation, message type, text) in a grid, shown modally.

#include "platform/mysql/ResultSet.h"

#include <QDialog>
#include <memory>

class QPushButton;

namespace halvora {

class THalvDBGrid;

class TFDiagnosis : public QDialog {
    Q_OBJECT
public:
    TFDiagnosis(QWidget *parent, std::shared_ptr<const ResultSet> rows);
    // Sizes every column to its content once the rows are shown.
    void FormShow();

    THalvDBGrid *All_DBGrid = nullptr;
    QPushButton *Close_Btn = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
};

} // namespace halvora
