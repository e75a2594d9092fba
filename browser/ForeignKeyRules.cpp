/*
 * Turns foreign-key rows into SQL and answers what a list of such keys needs to know. The
 * functions hold no state, and the delete-action text made here is also the text that is read
 * back.
 */
#include "browser/ForeignKeyRules.h"
#include "browser/ObjectBrowserRules.h"

namespace halvora {

QString deleteActionText(DeleteAction action)
{
    return action == DeleteAction::SetNull ? QStringLiteral("ON DELETE SET NULL") : QStringLiteral("ON DELETE CASCADE");
}

DeleteAction deleteActionFromText(const QString &text)
{
    // Comparing with the generated text keeps both directions in step if the wording changes. The
    // match is exact, so "on delete set null" gives Cascade.
    return text == deleteActionText(DeleteAction::SetNull) ? DeleteAction::SetNull : DeleteAction::Cascade;
}

QString foreignKeyStatement(const TableRef &original, const ForeignKeyRow &row, const QString &quote)
{
    // A row carries no database, so the referenced table takes that of `original`.
    return QStringLiteral("ALTER TABLE ") + qualifiedTableName(original, quote) + QStringLiteral(" ADD FOREIGN KEY (") +
           quotedName(row.field, quote) + QStringLiteral(") REFERENCES ") +
           qualifiedTableName({original.database, row.referenceTable}, quote) + QLatin1Char('(') +
           quotedName(row.referenceField, quote) + QStringLiteral(") ") + deleteActionText(row.action) + QLatin1Char(';');
}

bool containsForeignKey(const QList<ForeignKeyRow> &rows, const QString &field, const QString &referenceTable,
                        const QString &referenceField)
{
    for (const ForeignKeyRow &r : rows)
        if (r.field == field && r.referenceTable == referenceTable && r.referenceField == referenceField)
            return true;
    return false;
}

QStringList referenceTables(const QStringList &tables, const QString &original)
{
    QStringList out;
    for (const QString &t : tables)
        if (t != original)
            out << t;
    return out;
}

} // namespace halvora
