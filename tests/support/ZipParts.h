#pragma once
// Small .xlsx workbooks built part by part, for the import readers' tests: the parts a reader
// needs and no more, so that a test can put into them exactly the fault it looks at.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <utility>
#include <vector>

#include <zip.h>

namespace halvora::test {

// A workbook of one sheet whose <sheetData> is `rows`, written part by part.
inline bool writeSheet(const QString &path, const QByteArray &rows)
{
    int err = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z)
        return false;
    const QList<std::pair<const char *, QByteArray>> parts{
        {"xl/workbook.xml", "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheets>"
                            "<sheet name=\"s\" sheetId=\"1\"/></sheets></workbook>"},
        {"xl/worksheets/sheet1.xml", "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                                     "<sheetData>" + rows + "</sheetData></worksheet>"},
    };
    std::vector<QByteArray> keep;
    keep.reserve(size_t(parts.size()));
    for (const auto &[name, bytes] : parts) {
        keep.push_back(bytes);
        zip_source_t *src = zip_source_buffer(z, keep.back().constData(), zip_uint64_t(keep.back().size()), 0);
        if (!src || zip_file_add(z, name, src, ZIP_FL_OVERWRITE) < 0) {
            zip_discard(z);
            return false;
        }
    }
    return zip_close(z) == 0;
}

} // namespace halvora::test
