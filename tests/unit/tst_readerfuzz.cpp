// A bounded mutation run over the readers of outside files: CSV, fixed-width text, .xlsx
// workbooks, dBase tables, workspace files and code-template files. Each reader gets seed
// files that reach its paths, then mutated copies (bits flipped, bytes set to boundary values,
// pieces inserted, deleted, repeated or spliced from another seed, numbers in the text made
// huge or negative) for a bounded time with a fixed random seed, so that a failure repeats.
// A run must end without a crash or a hang, and a record never grows past what its format
// allows; the checking build adds the memory checks.
//
// HALVORA_FUZZ_SECONDS sets the time per reader (default 3); HALVORA_FUZZ_SEED the seed.

#include "sql/CodeTemplates.h"
#include "sql/WorkspaceXml.h"
#include "transfer/ImportReaders.h"
#include "transfer/SheetReaders.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <xlsxwriter.h>
#include <zip.h>

#include <functional>

using namespace halvora;
using namespace Qt::StringLiterals;

namespace {

// The cap applies to mutated inputs only; the seeds themselves are run at whatever length they
// have.
constexpr qsizetype kMaxInput = 64 * 1024;
constexpr int kMaxRecords = 5000;  // a reader still going after this many records is cut short

int secondsPerReader()
{
    // Unset, unreadable, zero and negative settings all fall back to 3 seconds, so that a mistyped
    // setting cannot turn the run into one that tests only the seeds.
    bool ok = false;
    const int s = qEnvironmentVariableIntValue("HALVORA_FUZZ_SECONDS", &ok);
    return ok && s > 0 ? s : 3;
}

quint32 fuzzSeed()
{
    // Zero and negative numbers are accepted here and wrap to unsigned, so -1 becomes 4294967295.
    // Only an unset or unreadable setting gives the built-in seed.
    bool ok = false;
    const int s = qEnvironmentVariableIntValue("HALVORA_FUZZ_SEED", &ok);
    return ok ? quint32(s) : 20261217u;
}

// The generator is the only state, so the same seed and the same order of calls give the same
// inputs. Adding, removing or reordering a call to pick() changes everything after it, and an old
// seed then no longer repeats its failure.
class Mutator {
public:
    explicit Mutator(quint32 seed) : m_random(seed) {}

    QByteArray mutate(const QList<QByteArray> &seeds)
    {
        // The list of seeds must not be empty, since pick(0) is 0 and would index past its end.
        // The changes go into a copy; the seeds stay whole for the next call.
        QByteArray data = seeds[pick(seeds.size())];
        // Between 1 and 6 changes are stacked on one input. Each input starts from a seed again,
        // not from the previous mutation, so damage does not pile up until every reader refuses at
        // the first byte.
        const int steps = 1 + pick(6);
        for (int i = 0; i < steps; ++i)
            step(data, seeds);
        if (data.size() > kMaxInput)
            data.truncate(kMaxInput);
        return data;
    }
    // The result lies in 0 to n-1, and is 0 when there is nothing to choose from. Callers that
    // index with it have to rule out the empty case themselves.
    int pick(qsizetype n) { return n <= 0 ? 0 : int(m_random.bounded(quint32(n))); }

private:
    void step(QByteArray &d, const QList<QByteArray> &seeds)
    {
        static const char interesting[] = {0, 1, '\x7f', '\x80', '\xff', '\r', '\n', '"', ',', '\t', '<', '>', '&', '_',
                                           '\x1a', '\x0d', '*', '\xed', '\xf0', '\xc0'};
        // These pieces steer towards the readers' limits. Row 1048577 and column XFE, for example,
        // are each one past the end of an .xlsx sheet, while XFD is its last column.
        static const QList<QByteArray> tokens = {
            "\"", "\"\"", "\r\n", "\\N", "<row r=\"1048577\">", "<c r=\"XFD1\">", "<c r=\"XFE9\">", "<c r=\"A0\">",
            "<v>", "</v>", "<c>", "</c>", "t=\"s\"", "t=\"inlineStr\"", "<si><t>", "_x000D_", "_xFFFF_", "99999999999",
            "-1", "4294967295", "<!DOCTYPE x [<!ENTITY e \"e\">]>", "&e;", "#13", "\t", "<WORK SEQ=\"1\">", "<TAG>0</TAG>",
            "\xef\xbb\xbf", "\xf0\x9f\x98\x80"};
        // The size is taken once, before the change. Earlier steps may have emptied the data, so
        // the cases that index into it check for zero first.
        const qsizetype size = d.size();
        switch (pick(9)) {
        case 0:  // flip a bit
            if (size)
                d[pick(size)] ^= char(1 << pick(8));
            break;
        case 1:  // a boundary byte
            if (size)
                d[pick(size)] = interesting[pick(sizeof interesting)];
            break;
        case 2:  // insert a token
            // Choosing from size + 1 positions allows a place after the last byte, and makes this
            // work on empty data as well.
            d.insert(pick(size + 1), tokens[pick(tokens.size())]);
            break;
        case 3:  // delete a piece
            if (size) {
                const int at = pick(size);
                // The length is limited by what is left after the start: with 10 bytes and a start
                // at 8, either 1 or 2 bytes go.
                d.remove(at, 1 + pick(std::min<qsizetype>(64, size - at)));
            }
            break;
        case 4:  // repeat a piece
            if (size) {
                const int at = pick(size);
                const QByteArray piece = d.mid(at, 1 + pick(std::min<qsizetype>(256, size - at)));
                // The copies can land anywhere, not just beside their source. At most 256 × 16 =
                // 4096 bytes are added in one step.
                d.insert(pick(size + 1), piece.repeated(1 + pick(16)));
            }
            break;
        case 5: {  // splice in a piece of another seed
            const QByteArray &other = seeds[pick(seeds.size())];
            if (!other.isEmpty()) {
                const int at = pick(other.size());
                d.insert(pick(size + 1), other.mid(at, 1 + pick(std::min<qsizetype>(512, other.size() - at))));
            }
            break;
        }
        case 6:  // a number made huge, negative or zero
            // Up to eight random places are tried for a digit, and the data stays as it is if none
            // is hit. One digit is replaced, not the whole number, so 12.5 can become 1-1.5.
            for (int tries = 0; tries < 8 && size; ++tries) {
                const int at = pick(size);
                if (d[at] >= '0' && d[at] <= '9') {
                    static const QList<QByteArray> numbers = {"0", "-1", "65535", "2147483648", "99999999999999999999"};
                    d.replace(at, 1, numbers[pick(numbers.size())]);
                    break;
                }
            }
            break;
        case 7:  // a little-endian 16- or 32-bit field overwritten (binary headers)
            if (size >= 4) {
                // The start is kept at least four bytes before the end, so a full 32-bit value
                // fits, and within the first 64 bytes, where binary headers sit. With exactly four
                // bytes the start is 0.
                const int at = pick(std::min<qsizetype>(size - 4, 64));
                static const quint32 values[] = {0, 1, 31, 32, 33, 0x7fff, 0xffff, 0x7fffffff, 0xffffffff};
                const quint32 v = values[pick(std::size(values))];
                for (int k = 0; k < (pick(2) ? 2 : 4); ++k)
                    d[at + k] = char((v >> (8 * k)) & 0xff);
            }
            break;
        default:  // cut the end off
            // What remains is 0 to size - 1 bytes, so an empty file is one of the inputs the
            // readers must cope with.
            if (size)
                d.truncate(pick(size));
            break;
        }
    }
    QRandomGenerator m_random;
};

// Runs `one` over mutated inputs until the time is up; the count of inputs run.
int fuzz(const QList<QByteArray> &seeds, const std::function<void(const QByteArray &)> &one, quint32 salt)
{
    // The salt gives each reader its own sequence from the one base seed. To repeat a failure the
    // salt must stay the same too, so do not renumber the callers.
    Mutator m(fuzzSeed() ^ salt);
    // The whole seeds run first and outside the time limit, so even a very short run covers them.
    // They are not part of the returned count.
    for (const QByteArray &s : seeds)
        one(s);
    QElapsedTimer clock;
    clock.start();
    int runs = 0;
    // The clock is read only between inputs, so one slow input runs to its end. A failed check
    // inside the callback marks the test as failed but leaves only that callback, and the loop
    // goes on.
    while (clock.elapsed() < qint64(secondsPerReader()) * 1000) {
        one(m.mutate(seeds));
        ++runs;
    }
    return runs;
}

// Reads every record a reader gives; fails the test when one is longer than `maxFields`.
template <typename Next>
bool drain(Next next, int maxFields)
{
    QStringList fields;
    // Reaching the end, stopping on an error and being cut short all count as success; only a
    // record that is too long fails. The same list is handed to the reader for each record, so it
    // also has to clear what the last one left.
    for (int n = 0; n < kMaxRecords && next(fields); ++n)
        if (fields.size() > maxFields)
            return false;
    return true;
}

// Builds a table with two fields and two records. The first record can carry the deletion mark,
// and the type of the second field varies, so its content does not always suit its type.
QByteArray dbfSeed(bool deleted, char type)
{
    QByteArray out(32, '\0');
    out[0] = 0x03;
    out[4] = 2;
    // The header is 32 + 64 + 1 = 97 bytes and a record 1 + 10 + 8 = 19. Both fit in the low byte
    // of their little-endian 16-bit fields, whose high bytes stay zero. Longer fields would need
    // the second byte written as well.
    const int headerLength = 32 + 2 * 32 + 1, recordLength = 1 + 10 + 8;
    out[8] = char(headerLength);
    out[10] = char(recordLength);
    for (const auto &[name, t, len] : {std::tuple{"NAME", 'C', 10}, std::tuple{"D", type, 8}}) {
        QByteArray f(32, '\0');
        // Replacing as many bytes as the name has keeps the descriptor at 32 bytes, with zeros
        // after the name.
        f.replace(0, int(qstrlen(name)), name);
        f[11] = t;
        f[16] = char(len);
        out += f;
    }
    out += '\x0d';
    out += QByteArray(deleted ? "*" : " ") + "  lead    " + "20240102";
    // Each record must come to exactly 19 bytes, padding included, or later ones are read out of
    // step. The name here is not valid UTF-8, so the two encodings take different paths.
    out += " \xc7\xd1\xb1\xdb      " + QByteArray("T       ");
    out += '\x1a';
    return out;
}

} // namespace

// The temporary directory is shared by the tests that need real files. Each has its own file name
// there and overwrites that file for every input.
class TestReaderFuzz : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private Q_SLOTS:
    void csv()
    {
        // The byte order mark stands in a literal of its own because a hexadecimal escape takes in
        // all hex digits that follow, and the "a" after it would become part of the last byte.
        const QList<QByteArray> seeds{"id,name,note\r\n1,\"a, \"\"b\"\"\",\"x\r\ny\"\r\n2,\\N,\"\\N\"\n3,\xed\x95\x9c,\n",
                                      "\xef\xbb\xbf" "a\tb\n\"unterminated\n", "1;2;3\n\n\n;;\n"};
        const int runs = fuzz(seeds, [](const QByteArray &bytes) {
            // Each delimiter gets a fresh buffer, since reading uses it up.
            for (const QChar delimiter : {u',', u'\t'}) {
                QBuffer buffer;
                buffer.setData(bytes);
                buffer.open(QIODevice::ReadOnly);
                CsvFormat f;
                f.delimiter = delimiter;
                CsvReader reader(buffer, f);
                // A record cannot hold more fields than the file has bytes (plus one).
                QVERIFY(drain([&](QStringList &r) { return reader.next(r); }, int(bytes.size()) + 1));
            }
        }, 1);
        qInfo("%d CSV inputs", runs);
    }

    void fixedWidth()
    {
        const QList<QByteArray> seeds{"0001Kim       12.5\r\n0002Lee\n", "01\xed\x95\x9c\xea\xb8\x80\xf0\x9f\x98\x80n2\n\n",
                                      QByteArray(300, 'x') + "\r"};
        const int runs = fuzz(seeds, [](const QByteArray &bytes) {
            QBuffer buffer;
            buffer.setData(bytes);
            buffer.open(QIODevice::ReadOnly);
            // Four positions are given, so no record may have more than four fields. The 300-byte
            // seed reaches past the last position, and the short ones end before it.
            FixedWidthReader reader(buffer, {0, 2, 5, 200}, TextEncoding::Cp949);
            QVERIFY(drain([&](QStringList &r) { return reader.next(r); }, 4));
        }, 2);
        qInfo("%d fixed-width inputs", runs);
    }

    void dbf()
    {
        const QList<QByteArray> seeds{dbfSeed(false, 'D'), dbfSeed(true, 'L'), dbfSeed(false, 'N')};
        const QString path = dir.filePath(u"fuzz.dbf"_s);
        const int runs = fuzz(seeds, [&](const QByteArray &bytes) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(bytes);
            // The file is closed before the reader opens it by path; otherwise part of the bytes
            // could still be waiting in the write buffer.
            f.close();
            for (TextEncoding e : {TextEncoding::Utf8, TextEncoding::Cp949}) {
                DbfReader reader(path, e);
                // Refusing a damaged header is a valid outcome. The limit follows from the 32-byte
                // field descriptors: an unchanged seed has 136 bytes, which allows 4 fields where
                // it has 2.
                if (reader.open())  // at most one field per header byte
                    QVERIFY(drain([&](QStringList &r) { return reader.next(r); }, int(bytes.size() / 32)));
            }
        }, 3);
        qInfo("%d DBF inputs", runs);
    }

    // The workbook's parts are mutated as XML and zipped again: mutating the archive's bytes
    // would mostly stop at its checksums.
    void xlsx()
    {
        const QByteArray workbook = "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                                    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                                    "<workbookPr date1904=\"1\"/><sheets><sheet name=\"a\" sheetId=\"1\" r:id=\"rId1\"/>"
                                    "<sheet name=\"b\" sheetId=\"2\" r:id=\"rId2\"/></sheets></workbook>";
        // One target is relative and the other absolute, so both ways of resolving a path are
        // used. The second sheet is declared but never added to the archive, which makes opening
        // it a test of a missing part.
        const QByteArray rels = "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/>"
                                "<Relationship Id=\"rId2\" Target=\"/xl/worksheets/sheet2.xml\"/></Relationships>";
        const QByteArray styles = "<styleSheet><numFmts><numFmt numFmtId=\"164\" formatCode=\"[h]:mm;&quot;x&quot;yyyy\"/>"
                                  "</numFmts><cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"164\"/>"
                                  "</cellXfs></styleSheet>";
        const QByteArray shared = "<sst><si><t>one</t></si><si><r><t>ri</t></r><r><t>ch</t></r><rPh><t>x</t></rPh></si>"
                                  "<si><t>a_x000D_b</t></si></sst>";
        // The cells leave gaps on purpose: B1 and row 2 are absent, and several cells have no
        // reference and must take their place from the one before. The jump to XFD3 makes a record
        // of full width.
        const QByteArray sheet = "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"C1\" t=\"s\">"
                                 "<v>1</v></c><c r=\"D1\" s=\"1\"><v>45000.5</v></c></row><row r=\"3\"><c t=\"inlineStr\">"
                                 "<is><t>in_x0001_line</t></is></c><c s=\"2\"><v>1.5</v></c><c t=\"b\"><v>1</v></c>"
                                 "<c t=\"str\"><f>\"\"</f><v></v></c><c r=\"XFD3\" t=\"d\"><v>2024-01-02T03:04:05</v></c>"
                                 "</row></sheetData></worksheet>";
        // This list and the parts below go together by index, so a new part has to be added to
        // both at the same place.
        const QStringList names{u"xl/workbook.xml"_s, u"xl/_rels/workbook.xml.rels"_s, u"xl/styles.xml"_s,
                                u"xl/sharedStrings.xml"_s, u"xl/worksheets/sheet1.xml"_s};
        const QList<QByteArray> parts{workbook, rels, styles, shared, sheet};
        const QString path = dir.filePath(u"fuzz.xlsx"_s);
        Mutator chooser(fuzzSeed());
        const int runs = fuzz(parts, [&](const QByteArray &mutated) {
            // The mutated bytes replace one part, the others stay whole.
            QList<QByteArray> files = parts;
            // The slot is chosen independently of the part the bytes came from, so a worksheet may
            // also turn up in place of the styles.
            files[chooser.pick(files.size())] = mutated;
            int err = 0;
            zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
            QVERIFY(z);
            for (qsizetype i = 0; i < names.size(); ++i) {
                // The final 0 means libzip does not own the bytes. It reads them only in
                // zip_close, so the list of files has to outlive that call.
                zip_source_t *src = zip_source_buffer(z, files[i].constData(), zip_uint64_t(files[i].size()), 0);
                QVERIFY(src && zip_file_add(z, names[i].toUtf8().constData(), src, ZIP_FL_OVERWRITE) >= 0);
            }
            QCOMPARE(zip_close(z), 0);
            for (int s : {0, 1}) {
                XlsxReader reader(path);
                reader.sheetNames();
                if (reader.open(s))
                    QVERIFY(drain([&](QStringList &r) { return reader.next(r); }, kXlsxColumns));
            }
        }, 4);
        qInfo("%d workbook inputs", runs);
    }

    void workspace()
    {
        QList<WorkspaceWindow> windows;
        WorkspaceWindow w;
        w.caption = u"SQL1"_s;
        w.kind = u"FSQL"_s;
        w.documentName = u"/tmp/a & b.sql"_s;
        w.number = 1;
        w.text = u"SELECT '<x>' & 1;\n-- 한글"_s;
        windows << w;
        w.kind = u"FScript"_s;
        w.number = 7;
        windows << w;
        // The second seed names another encoding and holds a doubly escaped "<", which must be
        // unescaped once only, to &lt;.
        const QList<QByteArray> seeds{WorkspaceXml::write(windows),
                                      "<?xml version=\"1.0\" encoding=\"euc-kr\"?><WORKSPACE><WORK SEQ=\"1\"><TABNAME>a"
                                      "</TABNAME><TYPESQL>FSQL</TYPESQL><TAG>3</TAG><SQL>&amp;lt;</SQL></WORK></WORKSPACE>"};
        const int runs = fuzz(seeds, [](const QByteArray &bytes) {
            const std::optional<QList<WorkspaceWindow>> read = WorkspaceXml::read(bytes);
            // Whatever the reader accepts goes on to renumbering, so huge, negative or repeated
            // window numbers from a damaged file get there too.
            if (read) {
                QList<WorkspaceWindow> copy = *read;
                WorkspaceXml::renumber(copy, {1, 2}, {});
            }
        }, 5);
        qInfo("%d workspace inputs", runs);
    }

    void templates()
    {
        const QList<QByteArray> seeds{"select all\tsa\nno tab here\n\xed\x95\x9c\tk\n", "SELECT *#13FROM t\n#13#13\n\n",
                                      "\xc7\xd1\t\xb1\xdb\r\n"};
        Mutator other(fuzzSeed() ^ 6u);
        const int runs = fuzz(seeds, [&](const QByteArray &bytes) {
            // The parser takes two files. The second is mutated by its own generator, even while
            // the first is still a whole seed.
            const TemplateLists lists = CodeTemplateFiles::parse(bytes, other.mutate(seeds));
            for (const CodeTemplate &t : lists.templates())
                QVERIFY(!CodeTemplateFiles::itemLine(t).contains(u'\n'));
        }, 6);
        qInfo("%d template inputs", runs);
    }
};

QTEST_GUILESS_MAIN(TestReaderFuzz)
#include "tst_readerfuzz.moc"
