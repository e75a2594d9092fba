#pragma once
// Why a file could not be read or written, told apart from what the file system shows, so
// that the windows can say it in the user's language (the system's own reasons come in the
// language of the C library, often English; the toolkit's and the XML reader's in English).
// All such reasons are worded here, from the section "FileErrors" of the language files; the
// last step of every save (commitSaveFile) lives here too, so that a failed save is told.

#include <QString>

class QIODevice;
class QSaveFile;
class QXmlStreamReader;

namespace halvora {

enum class FileFailure {
    NotFound,      // the file (reading) or its folder (writing) does not exist
    IsFolder,      // the path names a folder
    NotAFile,      // the path names a device, a pipe or a socket: nothing a file is saved over
    NoPermission,  // the file or its folder may not be read or written
    ReadOnlyDisk,  // writing: the file or its folder lies on a file system mounted read-only
    Other,         // anything else (a full disk, a device error): the system's reason stands
};

// The kind of failure of reading (`writing` false) or writing the file at `path`, judged
// after the failure from the path as it is now.
FileFailure classifyFileFailure(const QString &path, bool writing);

// Why the file at `path` could not be read or written, in the user's language; where the path
// does not tell, the system's reason `systemReason` in our words (systemReasonText).
QString fileFailureText(const QString &path, bool writing, const QString &systemReason);
// The same for the file `device` that failed on `path`: where the path does not tell, the
// device's error in our words (fileDeviceText).
QString fileFailureText(const QString &path, bool writing, const QIODevice &device);

// Why the folder `folder` could not be made: judged from the nearest part of its path that
// exists (a file in the way, no right to write there, a read-only disk), in our words.
QString folderFailureText(const QString &folder);

// The system's error number `err` (errno) of a file operation in our words: no space, quota,
// read-only file system, no right, not found, a folder, a name too long, a device error, too
// many open files, an existing file and a few more; any other number as the system's own
// text after ours.
QString systemErrorText(int err);

// A reason the system or the toolkit gave as text (a file device's errorString(): the C
// library's text of an error number, or one of the toolkit's own file texts) in our words;
// a reason we have no words for after a general text of ours. Empty stays empty.
QString systemReasonText(const QString &reason);

// Ends the writing of `file`: its buffered bytes are written out first, and only when all of
// them were does the new file take the place of the old. (The toolkit's commit alone reports
// success when writing out its last buffered bytes fails, on a full disk: the name would then
// hold a cut or empty file.) A name that is a device, a pipe or a socket is never replaced by
// a file (the toolkit would put the new file in its place). False, with the file's error kept
// and the old file untouched, when anything failed; the new bytes go with the QSaveFile.
bool commitSaveFile(QSaveFile &file);

// Why `device` failed, in our words: its reason where we know it, else (for a file) the kind
// of its error (reading, writing, opening, renaming...) followed by the system's reason.
QString fileDeviceText(const QIODevice &device);

// Why `xml` stopped reading, in our words: the kind of fault with its line and column. A
// reason raised by our own reader (a custom error) is kept, with the place added.
QString xmlFailureText(const QXmlStreamReader &xml);

// A reason of the file readers and writers (a malformed file, a value a format cannot hold),
// from the section "FileErrors" of the language files; `english` when they lack `key`.
QString fileReasonText(const char *key, const QString &english);

} // namespace halvora
