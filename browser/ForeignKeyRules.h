#pragma once
// The statements of the foreign-key dialog: one ALTER TABLE ... ADD FOREIGN KEY per key row,
// the referencing and the referenced table both named with their database.

#include "browser/ObjectBrowserRules.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace halvora {

// The delete action of a key; only these two are offered, so nothing typed reaches the SQL.
enum class DeleteAction { Cascade, SetNull };
QString deleteActionText(DeleteAction action);  // "ON DELETE CASCADE", "ON DELETE SET NULL"
// The action a list item's text names; Cascade for any other text.
DeleteAction deleteActionFromText(const QString &text);

struct ForeignKeyRow {
    QString field;           // column of the referencing table
    QString referenceTable;  // table of the same database
    QString referenceField;
    DeleteAction action = DeleteAction::Cascade;
};

// "ALTER TABLE `d`.`o` ADD FOREIGN KEY (`c`) REFERENCES `d`.`r`(`id`) ON DELETE CASCADE;"
QString foreignKeyStatement(const TableRef &original, const ForeignKeyRow &row, const QString &quote);

// Whether `rows` already hold the key of these three names (compared one by one, with case).
bool containsForeignKey(const QList<ForeignKeyRow> &rows, const QString &field, const QString &referenceTable,
                        const QString &referenceField);

// The tables a key may reference: all of the database's tables but the referencing one
// (compared with case), in the server's order.
QStringList referenceTables(const QStringList &tables, const QString &original);

} // namespace halvora
