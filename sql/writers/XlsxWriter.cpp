// The .xlsx writer over libxlsxwriter in constant-memory mode: rows go to the file as they
// are written, so a million rows cost no more memory than a thousand.

#include "sql/writers/DataWriters.h"
#include "platform/FileFailure.h"

#include <xlsxwriter.h>

#include <cerrno>

namespace halvora {

namespace {

// The library's error in our words. Where it failed on a file of its own (the workbook, a
// temporary file), the system's reason, left in errno, follows.
QString libraryError(lxw_error e, int err = 0)
{
    QString text;
    bool onFile = false;
    switch (e) {
    case LXW_ERROR_MEMORY_MALLOC_FAILED:
        text = fileReasonText("XlsxNoMemory", QStringLiteral("There is not enough memory to write the workbook."));
        break;
    case LXW_ERROR_CREATING_XLSX_FILE:
        text = fileReasonText("XlsxCreateFile", QStringLiteral("The workbook file could not be created."));
        onFile = true;
        break;
    case LXW_ERROR_CREATING_TMPFILE:
        text = fileReasonText("XlsxTempFile", QStringLiteral("A temporary file for the workbook could not be created."));
        onFile = true;
        break;
    case LXW_ERROR_READING_TMPFILE:
        text = fileReasonText("XlsxReadTempFile", QStringLiteral("A temporary file of the workbook could not be read back."));
        onFile = true;
        break;
    case LXW_ERROR_ZIP_FILE_OPERATION:
    case LXW_ERROR_ZIP_FILE_ADD:
    case LXW_ERROR_ZIP_CLOSE:
        text = fileReasonText("XlsxZipWrite", QStringLiteral("The workbook could not be written into its file."));
        onFile = true;
        break;
    case LXW_ERROR_ZIP_PARAMETER_ERROR:
    case LXW_ERROR_ZIP_BAD_ZIP_FILE:
    case LXW_ERROR_ZIP_INTERNAL_ERROR:
        text = fileReasonText("XlsxZipFault", QStringLiteral("The workbook could not be packed."));
        break;
    case LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED:
        text = fileReasonText("XlsxTextTooLong", QStringLiteral("A text is longer than a cell of the workbook holds."));
        break;
    case LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE:
        text = fileReasonText("XlsxOutOfRange", QStringLiteral("A cell lies beyond the last row or column of a worksheet."));
        break;
    default:  // a fault of ours in calling the library: its own words are all there is
        return fileReasonText("XlsxLibrary", QStringLiteral("The workbook could not be written: %1"))
            .arg(QString::fromUtf8(lxw_strerror(e)));
    }
    if (onFile && err != 0)
        text += QLatin1Char(' ') + systemErrorText(err);
    return text;
}

bool isHex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

// The library writes control characters as _xHHHH_ but leaves a text that already looks like
// such an escape alone, so a reader would turn it into a character: its underscore is
// written as the escape _x005F_.
QByteArray escapedXString(const QByteArray &v)
{
    if (!v.contains("_x"))
        return v;
    QByteArray out;
    out.reserve(v.size() + 16);
    for (qsizetype k = 0; k < v.size(); ++k) {
        if (v[k] == '_' && k + 6 < v.size() && v[k + 1] == 'x' && isHex(v[k + 2]) && isHex(v[k + 3]) &&
            isHex(v[k + 4]) && isHex(v[k + 5]) && v[k + 6] == '_') {
            out.append("_x005F_");
            continue;
        }
        out.append(v[k]);
    }
    return out;
}

} // namespace

bool writeXlsx(const ExportSource &s, const ExportOptions &o, const QString &path, QString *error)
{
    const QByteArray file = QFile::encodeName(path);
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    lxw_workbook *book = workbook_new_opt(file.constData(), &options);
    if (!book)
        return failWith(error, fileReasonText("XlsxNotCreated", QStringLiteral("The workbook could not be created.")));
    // Closing writes the file; after a failure it is closed too, and the caller removes it.
    struct Closer {
        lxw_workbook *book;
        ~Closer() { if (book) workbook_close(book); }
    } closer{book};

    lxw_format *bold = workbook_add_format(book);
    format_set_bold(bold);
    const int cols = s.columnCount(), rows = s.rowCount();
    if (cols > 16384)
        return failWith(error, fileReasonText("XlsxTooManyColumns", QStringLiteral("A sheet holds at most 16,384 columns.")));
    std::vector<CellKind> kinds(static_cast<size_t>(cols));
    for (int c = 0; c < cols; ++c)
        kinds[size_t(c)] = cellKind(s.field(c));

    const int headerRows = o.header ? 1 : 0;
    const int perSheet = kXlsxMaxRows - headerRows;
    lxw_worksheet *sheet = nullptr;
    int sheetNumber = 0;
    lxw_row_t y = 0;
    const auto newSheet = [&]() -> bool {
        ++sheetNumber;
        const QByteArray name = QStringLiteral("Sheet%1").arg(sheetNumber).toUtf8();
        sheet = workbook_add_worksheet(book, name.constData());
        if (!sheet)
            return false;
        y = 0;
        if (o.header) {
            for (int c = 0; c < cols; ++c) {
                QByteArray caption = s.caption(c).toUtf8();
                worksheet_write_string(sheet, 0, lxw_col_t(c), caption.constData(), bold);
            }
            y = 1;
        }
        return true;
    };
    if (!newSheet())
        return failWith(error, fileReasonText("XlsxNoSheetAdded", QStringLiteral("The worksheet could not be added.")));

    for (int i = 0; i < rows; ++i) {
        if (i > 0 && i % perSheet == 0 && !newSheet())
            return failWith(error, fileReasonText("XlsxNoSheetAdded", QStringLiteral("The worksheet could not be added.")));
        for (int c = 0; c < cols; ++c) {
            if (s.isNull(i, c))
                continue;
            const QByteArray v = s.utf8(i, c);
            const CellKind k = kinds[size_t(c)];
            lxw_error e = LXW_NO_ERROR;
            if (k == CellKind::Integer || k == CellKind::Decimal || k == CellKind::Float) {
                if (const std::optional<double> number = exactDouble(v)) {
                    e = worksheet_write_number(sheet, y, lxw_col_t(c), *number, nullptr);
                    if (e != LXW_NO_ERROR)
                        return failWith(error, libraryError(e));
                    continue;
                }
            }
            // The format counts characters in UTF-16 units.
            if (v.size() > kXlsxMaxChars && QString::fromUtf8(v).size() > kXlsxMaxChars)
                return failWith(error, fileReasonText("XlsxCellTooLong", QStringLiteral("A cell of the workbook holds at most %1 characters; row %2, column %3 (%4) is longer."))
                                       .arg(kXlsxMaxChars).arg(i + 1).arg(c + 1).arg(s.caption(c)));
            if (v.contains('\0'))
                return failWith(error, fileReasonText("XlsxCellNul", QStringLiteral("A cell of the workbook cannot hold a NUL character; row %1, column %2 (%3) has one."))
                                       .arg(i + 1).arg(c + 1).arg(s.caption(c)));
            // An empty text is a cell holding an empty text (a formula whose result is ""): the
            // library writes nothing for an empty string, and no cell is how NULL reads back.
            e = v.isEmpty() ? worksheet_write_formula_str(sheet, y, lxw_col_t(c), "=\"\"", nullptr, "")
                            : worksheet_write_string(sheet, y, lxw_col_t(c), escapedXString(v).constData(), nullptr);
            if (e != LXW_NO_ERROR)
                return failWith(error, libraryError(e));
        }
        ++y;
    }
    closer.book = nullptr;
    errno = 0;
    const lxw_error e = workbook_close(book);
    if (e != LXW_NO_ERROR)
        return failWith(error, libraryError(e, errno));
    return true;
}

} // namespace halvora
