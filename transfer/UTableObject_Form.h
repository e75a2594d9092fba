#pragma once
// The table picker: the active session's databases with their tables, the current database
// opened. A double click on a table closes it with that table, kept as the pair
// {database, table} so that a database whose name holds a "." is not split wrongly. From the
// keyboard: Enter or Right on a database loads and opens its tables, Enter or Space on a
// table picks it.

#include "transfer/WizardRules.h"

#include <QDialog>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace halvora {

class TFTableObject_Form : public QDialog {
    Q_OBJECT
public:
    explicit TFTableObject_Form(QWidget *parent = nullptr);

    // Fills the tree; false when a list could not be read (the tree keeps what it got).
    bool FormShow();
    bool Tableobject_Tree1Click(QTreeWidgetItem *node);
    void Tableobject_Tree1DblClick(QTreeWidgetItem *node);

    QTreeWidget *Tableobject_Tree1 = nullptr;
    QPushButton *CloseBtn = nullptr;

    // The choice of the last double click: its node text and its pair.
    QString pickedName;
    wizard::TableChoice picked;
    bool failed() const { return m_failed; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_failed = false;
};

} // namespace halvora
