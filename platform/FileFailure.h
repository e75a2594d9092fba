#pragma once
// Why a file could not be read or written, told apart from what the file system shows, so
// that the windows can say it in the user's language (the system's own reasons come in the
// language of the C library, often English).

#include <QString>

namespace halvora {

enum class FileFailure {
    NotFound,      // the file (reading) or its folder (writing) does not exist
    IsFolder,      // the path names a folder
    NoPermission,  // the file or its folder may not be read or written
    Other,         // anything else (a full disk, a device error): the system's reason stands
};

// The kind of failure of reading (`writing` false) or writing the file at `path`, judged
// after the failure from the path as it is now.
FileFailure classifyFileFailure(const QString &path, bool writing);

// Why the file at `path` could not be read or written, in the user's language; the system's
// reason `systemReason` where the program cannot tell it apart.
QString fileFailureText(const QString &path, bool writing, const QString &systemReason);

// A reason of the file readers and writers (a malformed file, a value a format cannot hold),
// from the section "FileErrors" of the language files; `english` when they lack `key`.
QString fileReasonText(const char *key, const QString &english);

} // namespace halvora
