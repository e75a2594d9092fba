#pragma once
// Rules of the export and import wizards that need no window: which table a typed or picked
// name means, and the SELECT the export wizard proposes.

#include <QString>
#include <QStringList>

namespace halvora::wizard {

struct TableChoice {
    QString database;
    QString table;
    bool isValid() const { return !table.isEmpty(); }
};

// A typed name: "db.t" split at its first "." (the table keeps any further dots); a bare
// name is a table of the database named like the login.
TableChoice splitTypedName(const QString &text, const QString &login);

// SELECT
//     `a`,
//     `b`
// FROM
//     `db`.`t`
QString exportSelect(const TableChoice &table, const QStringList &fields);

// The import format a file's name suffix stands for (letter case ignored): 0 CSV (.csv, .tsv),
// 1 fixed-width text (.txt, .prn), 2 workbook (.xlsx), 3 dBase (.dbf); -1 for any other name.
int importFormatOfFile(const QString &path);

} // namespace halvora::wizard
