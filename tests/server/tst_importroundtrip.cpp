// Our own export read by our own import gives back the same data: each export format that has
// an import reader (CSV, tab text, .xlsx, DBF), written from a table of the trap fixture (with
// and without a header line),
// imported into an empty copy of that table on a session with autocommit off (the program's
// default) and compared by CHECKSUM TABLE read on a connection of its own, so that the
// import's rows are also seen committed.

#include "platform/mysql/Session.h"
#include "sql/writers/DataWriters.h"
#include "support/TrapFixture.h"
#include "transfer/ImportReaders.h"
#include "transfer/SheetReaders.h"
#include "transfer/TableImport.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace halvora;
using namespace halvora::test;
using namespace Qt::StringLiterals;

namespace {
const QString kDb = u"halvora_t_roundtrip"_s;
} // namespace

class TestImportRoundTrip : public QObject {
    Q_OBJECT

    ServerInfo server;
    Session s;
    QTemporaryDir dir;

    QList<ImportField> fields(const QString &table)
    {
        QList<ImportField> out;
        std::optional<ResultSet> rs = s.open(u"SHOW FIELDS FROM "_s + Session::quoteIdentifier(kDb) + u'.' + Session::quoteIdentifier(table));
        for (int r = 0; rs && r < rs->rowCount(); ++r)
            out << importFieldFromFields(rs->text(r, rs->columnIndex(u"Field"_s)), rs->text(r, rs->columnIndex(u"Type"_s)),
                                         rs->text(r, rs->columnIndex(u"Null"_s)), rs->text(r, rs->columnIndex(u"Extra"_s)));
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        server = testServer();
        QVERIFY(buildTrapDatabase(server, kDb));
        // Enough rows that the 141 columns of `wide` need more than one batch statement.
        QVERIFY(connectSession(s, connectParams(server, kDb),
                               {u"INSERT INTO wide (id, c1, c140) SELECT seq, seq, -seq FROM seq_2_to_1000"_s,
                                // A generated column in the middle and an INVISIBLE one: SELECT *
                                // writes the one and leaves out the other (which keeps its default).
                                u"CREATE TABLE kinds (a INT NOT NULL PRIMARY KEY, g INT AS (a * 10) VIRTUAL, b INT, "
                                u"inv INT INVISIBLE DEFAULT 7)"_s,
                                u"INSERT INTO kinds (a, b) VALUES (1, 2), (4, 5)"_s, u"SET autocommit = 0"_s}));
    }

    void roundTrip_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("table");
        QTest::addColumn<bool>("header");
        QTest::addColumn<bool>("everyColumn");  // the export names every column, as the wizard does
        for (const auto &[format, name] : {std::pair{ExportFormat::Csv, "CSV"}, std::pair{ExportFormat::TabText, "tab text"},
                                          std::pair{ExportFormat::Excel, "xlsx"}})
            for (const QString &table : {u"vals"_s, u"gen"_s, u"wide"_s})
                QTest::addRow("%s %s", name, qPrintable(table)) << int(format) << table << true << false;
        // DBF holds no NULL apart from an empty text and no value past 254 bytes, so `vals`
        // cannot travel through it; the other shapes can.
        for (const QString &table : {u"gen"_s, u"wide"_s})
            QTest::addRow("DBF %s", qPrintable(table)) << int(ExportFormat::Dbf) << table << true << false;
        // Without a header line the columns are found by position: a generated column in the
        // middle, an INVISIBLE one that SELECT * leaves out and the wizard's export writes.
        for (const QString &table : {u"bsexpr"_s, u"attrs"_s, u"kinds"_s})
            for (const bool every : {false, true})
                QTest::addRow("CSV %s without header%s", qPrintable(table), every ? ", every column" : "")
                    << int(ExportFormat::Csv) << table << false << every;
    }
    void roundTrip()
    {
        QFETCH(int, format);
        QFETCH(QString, table);
        QFETCH(bool, header);
        QFETCH(bool, everyColumn);
        const ExportFormat f = ExportFormat(format);
        const QString copy = table + u"_copy_"_s + QString::number(format) + (header ? u""_s : u"_bare"_s) +
                             (everyColumn ? u"_every"_s : u""_s);
        QVERIFY(s.exec(u"DROP TABLE IF EXISTS "_s + copy));
        QVERIFY(s.exec(u"CREATE TABLE "_s + copy + u" LIKE "_s + Session::quoteIdentifier(table)));

        QStringList columns;
        for (const ImportField &field : fields(table))
            columns << Session::quoteIdentifier(field.name);
        std::optional<ResultSet> rs = s.open(u"SELECT "_s + (everyColumn ? columns.join(u',') : u"*"_s) + u" FROM "_s +
                                             Session::quoteIdentifier(table) + u" ORDER BY 1"_s);
        QVERIFY(rs);
        const QString path = dir.filePath(copy + u'.' + QString::fromLatin1(exportFormatInfo(f).extension));
        QString error;
        ExportOptions options;
        options.header = header;
        QVERIFY2(exportToFile(f, ExportSource(&*rs), options, path, &error), qPrintable(error));

        QFile file(path);
        std::unique_ptr<CsvReader> csv;
        std::unique_ptr<XlsxReader> xlsx;
        std::unique_ptr<DbfReader> dbf;
        QStringList names, record;
        if (f == ExportFormat::Excel) {
            xlsx = std::make_unique<XlsxReader>(path);
            QVERIFY2(xlsx->open() && xlsx->next(names), qPrintable(xlsx->error()));
        } else if (f == ExportFormat::Dbf) {
            dbf = std::make_unique<DbfReader>(path, TextEncoding::Utf8);
            QVERIFY2(dbf->open(), qPrintable(dbf->error()));
            names = dbf->header();
        } else {
            QVERIFY(file.open(QIODevice::ReadOnly));
            CsvFormat cf;
            cf.delimiter = f == ExportFormat::TabText ? u'\t' : u',';
            csv = std::make_unique<CsvReader>(file, cf);
            if (header)
                QVERIFY(csv->next(names));
        }
        const auto next = [&](QStringList &r, qint64 *line) {
            return csv ? csv->next(r, line) : xlsx ? xlsx->next(r, line) : dbf->next(r, line);
        };
        const QList<ImportField> to = fields(copy);
        TableImport import(s, kDb, copy, to, mapColumns(to, names, header ? int(names.size()) : rs->columnCount()));
        QVERIFY2(import.begin(), qPrintable(import.error()));
        qint64 line = 0;
        while (next(record, &line)) {
            QVERIFY2(import.add(record, line), qPrintable(u"line %1: %2"_s.arg(line).arg(import.error())));
        }
        const QString readError = csv ? csv->error() : xlsx ? xlsx->error() : dbf->error();
        QVERIFY2(readError.isEmpty(), qPrintable(readError));
        QVERIFY2(import.finish(), qPrintable(import.error()));
        QCOMPARE(import.rowsAdded(), quint64(rs->rowCount()));

        // Read on a connection of its own: the rows are committed, byte for byte the same.
        QCOMPARE(tableRows(server, kDb, copy), tableRows(server, kDb, table));
        QCOMPARE(checksum(server, kDb, copy), checksum(server, kDb, table));
    }

    void cleanupTestCase()
    {
        s.rollback();  // a failed case leaves the session's transaction open
        if (server.valid())
            dropTrapDatabase(server, kDb);
    }
};

QTEST_GUILESS_MAIN(TestImportRoundTrip)
#include "tst_importroundtrip.moc"
