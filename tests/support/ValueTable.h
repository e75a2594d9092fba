#pragma once
// The value table that the editing tests share: one column for each kind of value an edit can
// lose (bytes, BIT, NULL apart from '' and 'NULL', emoji, Hangul, quotes and backslashes, a
// 65-digit decimal, microseconds, the zero date, JSON, FLOAT, the largest BIGINT UNSIGNED),
// two equal rows told apart by the column `other` ('one', 'two'), with or without a key.

#include <QStringList>
#include <QTest>

namespace halvora::test {

// Name, SQL type, the literal stored, the text the command-line client shows (HEX() for
// bytes, NULL-TEXT for the word NULL).
struct ValueColumn { const char *name; const char *type; const char *literal; const char *text; };

inline const ValueColumn kValueColumns[] = {
    {"b", "VARBINARY(4)", "X'00FF'", "HEX:00FF"},
    {"bits", "BIT(10)", "b'1000000001'", "HEX:201"},
    {"n", "VARCHAR(20) NULL", "NULL", "NULL"},
    {"e", "VARCHAR(20)", "''", ""},
    {"word_null", "VARCHAR(10)", "'NULL'", "NULL-TEXT"},
    {"emoji", "VARCHAR(20)", "'😀 x'", "😀 x"},
    {"hangul", "VARCHAR(20)", "'한글'", "한글"},
    {"quote", "VARCHAR(20)", "'a''b\\\\c'", "a'b\\c"},
    {"decm", "DECIMAL(65,30)", "'12345678901234567890.123456789012345678901234567890'",
     "12345678901234567890.123456789012345678901234567890"},
    {"dt", "DATETIME(6)", "'2024-01-02 03:04:05.123456'", "2024-01-02 03:04:05.123456"},
    {"zd", "DATETIME", "'0000-00-00 00:00:00'", "0000-00-00 00:00:00"},
    {"j", "JSON", "'{\"k\": [1, \"é\"]}'", "{\"k\": [1, \"é\"]}"},
    {"f", "FLOAT", "1.23457", "1.23457"},
    {"big", "BIGINT UNSIGNED", "18446744073709551615", "18446744073709551615"},
};

// The statements that make the table afresh.
inline QStringList valueTableSql(const QString &table, bool key)
{
    QStringList defs, names, literals;
    for (const ValueColumn &c : kValueColumns) {
        defs << QString::fromLatin1(c.name) + QLatin1Char(' ') + QString::fromLatin1(c.type);
        names << QString::fromLatin1(c.name);
        literals << QString::fromUtf8(c.literal);
    }
    return {QStringLiteral("DROP TABLE IF EXISTS %1").arg(table),
            QStringLiteral("CREATE TABLE %1 (%2%3, other VARCHAR(10)) DEFAULT CHARSET=utf8mb4 COLLATE utf8mb4_general_ci")
                .arg(table, key ? QStringLiteral("id INT AUTO_INCREMENT PRIMARY KEY, ") : QString(), defs.join(QStringLiteral(", "))),
            QStringLiteral("INSERT INTO %1 (%2, other) VALUES (%3, 'one'), (%3, 'two')")
                .arg(table, names.join(QLatin1Char(',')), literals.join(QLatin1Char(',')))};
}

// The cases of a test over the table: with a primary key or keyed by all values, each also
// under NO_BACKSLASH_ESCAPES.
inline void addValueTableCases()
{
    QTest::addColumn<bool>("key");
    QTest::addColumn<bool>("noBackslash");
    QTest::newRow("primary key") << true << false;
    QTest::newRow("all values") << false << false;
    QTest::newRow("primary key, NO_BACKSLASH_ESCAPES") << true << true;
    QTest::newRow("all values, NO_BACKSLASH_ESCAPES") << false << true;
}

} // namespace halvora::test
