#pragma once
// Reading and writing the text of an SQL window as a file.
//
// Reading: UTF-8 when the bytes are valid UTF-8; otherwise CP949 (the Korean Windows code
// page, a superset of EUC-KR), which is what older SQL files of this program's users are
// written in; bytes that are neither are read as Latin-1 so that no byte is lost to a
// replacement character. A byte-order mark is dropped, and CR LF and lone CR line ends become
// "\n".
//
// Writing: UTF-8 without a byte-order mark, "\n" line ends, through QSaveFile, so that a
// failed write leaves the old file whole and is reported.

#include <QByteArray>
#include <QString>

namespace halvora::SqlTextFile {

enum class Encoding { Utf8, Cp949, Latin1 };

struct Decoded {
    QString text;
    Encoding encoding = Encoding::Utf8;
};

// The text of a file's bytes, as described above.
Decoded decode(const QByteArray &bytes);

// Reads a file. False with a reason in `error` (in the user's language) when it cannot be read.
bool read(const QString &path, Decoded *out, QString *error);

// Writes `text` to `path`. False with a reason in `error` (in the user's language) when the
// file could not be written; the file is then as it was before.
bool write(const QString &path, const QString &text, QString *error);

} // namespace halvora::SqlTextFile
