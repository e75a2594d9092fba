#pragma once
// Rules of the table window that need no display: its statements, the rows of its column and
// index lists, the kind of picture a BLOB holds and which pane a loaded file shows in.

#include "browser/ObjectBrowserRules.h"

#include <QByteArrayView>
#include <QList>
#include <QString>

namespace halvora {

class ResultSet;
struct Field;

// Images of the column and index lists.
namespace KeyImage {
constexpr int None = -1;
constexpr int Primary = 61;
constexpr int Other = 75;
} // namespace KeyImage

QString tableRowsSql(const TableRef &table, const QString &quote);   // SELECT * FROM `d`.`t`
QString tableKeysSql(const TableRef &table, const QString &quote);   // SHOW KEYS FROM `d`.`t`

// One row of the column list from SHOW FIELDS (columns read by name).
struct ColumnRow {
    int number = 0;  // from 1
    int image = KeyImage::None;  // Primary when Key is "PRI"
    QString field, type, null, key, defaultValue, extra;
};
QList<ColumnRow> readColumnRows(const ResultSet &showFields);

// One row of the index list: the rows of SHOW KEYS folded per key name, in the order the
// keys first appear; a key's columns joined by ",". `number` is the position of the key's
// last row in the result (from 1). Packed and Comment only when `withPackedAndComment`.
struct IndexRow {
    int number = 0;
    int image = KeyImage::Other;  // Primary for the key named PRIMARY (any case)
    QString keyName, columns, unique, collation, cardinality, subPart, packed, comment;
};
QList<IndexRow> foldIndexRows(const ResultSet &showKeys, bool withPackedAndComment);

// The picture a BLOB's first bytes announce: "BM" a bitmap, "GIF" a GIF picture, FF D8 a
// JPEG picture. Fewer than three bytes: none.
enum class PictureKind { None, Bitmap, Gif, Jpeg };
PictureKind pictureKind(QByteArrayView bytes);
const char *pictureFormat(PictureKind kind);  // "BMP", "GIF", "JPEG" or null

// The BLOB pane opens for byte BLOBs only (BLOB types of the binary character set); TEXT
// columns and VARBINARY do not open it.
bool opensBlobPane(const Field &field);

// A file loaded into a BLOB shows on the Image tab when its extension (any case) is .jpg,
// .jpeg, .bmp, .tiff or .gif; else on the Text tab.
bool showsOnImageTab(const QString &fileName);

} // namespace halvora
