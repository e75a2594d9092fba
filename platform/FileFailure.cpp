/*
 * Turns a failed file operation into a sentence for the user. The path is examined first, as it
 * stands after the failure; only when it explains nothing does the text or the error kind of the
 * device count. Those texts are compared with the wording of the C library and the toolkit, and a
 * match is replaced by an entry of the language files. Between these steps a null string means
 * that no explanation was found, so callers test isNull() and go on to the next source.
 */
#include "platform/FileFailure.h"

#include "platform/LanguageSource.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QXmlStreamReader>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace halvora {

namespace {

// The error numbers a file operation commonly meets, with our words for them; `toolkit` is the
// toolkit's own text for the number where it gives one of its own instead of the C library's.
struct SystemError {
    int err;
    // Rows may share a key, as EACCES and EPERM do; their English must then be the same too, since
    // one entry of the language files serves them all.
    const char *key;
    const char *english;
    const char *toolkit = nullptr;
};

const SystemError kSystemErrors[] = {
    {ENOSPC, "NoSpace", "There is no space left on the disk.", "No space left on device"},
    {EDQUOT, "DiskQuota", "The disk quota is used up."},
    {EROFS, "ReadOnlyDisk", "The disk is read-only."},
    {EACCES, "NoPermission", "Access is denied.", "Permission denied"},
    {EPERM, "NoPermission", "Access is denied."},
    {ENOENT, "NotFound", "The file or folder does not exist.", "No such file or directory"},
    {EISDIR, "IsFolder", "The name is that of a folder."},
    {ENOTDIR, "NotFolder", "A part of the path is not a folder."},
    {ENAMETOOLONG, "NameTooLong", "The file name is too long."},
    {EIO, "DiskIoError", "The disk reported an input/output error."},
    {EMFILE, "TooManyOpen", "Too many files are open.", "Too many open files"},
    {ENFILE, "TooManyOpen", "Too many files are open."},
    {EEXIST, "FileExists", "The file already exists."},
    {EFBIG, "FileTooLarge", "The file is larger than the system allows."},
    {ETXTBSY, "FileBusy", "The file is in use."},
    {EBUSY, "FileBusy", "The file is in use."},
    {ELOOP, "LinkLoop", "The path has too many symbolic links."},
    {ENOMEM, "NoMemory", "There is not enough memory."},
};

// The toolkit's own texts of its file classes (some carry the file name as %1).
struct ToolkitText {
    // Context and source must equal the toolkit's own letter for letter, or neither the comparison
    // nor the lookup of its translation succeeds.
    const char *context;
    const char *source;
    const char *key;
    const char *english;
};

const ToolkitText kToolkitTexts[] = {
    {"QSaveFile", "Filename refers to a directory", "IsFolder", "The name is that of a folder."},
    {"QSaveFile", "Existing file %1 is not writable", "NoPermission", "Access is denied."},
    {"QSaveFile", "Writing canceled by application", "WriteCancelled", "Writing was cancelled."},
    {"QFile", "Destination file exists", "FileExists", "The file already exists."},
    {"QFile", "Destination file is the same file.", "SameFile", "The source and the target are the same file."},
    {"QIODevice", "device not open", "NotOpen", "The file is not open."},
    {"QFileDevice", "No file engine available", "NotOpen", "The file is not open."},
    {"QIODevice", "The device is not open", "NotOpen", "The file is not open."},
};

bool sameText(const QString &reason, const char *context, const char *source)
{
    // Both forms are tried because a reason may arrive in English or through an installed
    // translator. Without a translation, translate() returns the source and the second pass merely
    // repeats the first.
    for (const QString &text : {QString::fromLatin1(source), QCoreApplication::translate(context, source)}) {
        if (!text.contains(QLatin1String("%1"))) {
            if (reason == text)
                return true;
            continue;
        }
        // The %1 stands for a file name, so the fixed parts are escaped and joined by a wildcard:
        // "Existing file %1 is not writable" accepts "Existing file /tmp/a.sql is not writable".
        const QStringList parts = text.split(QStringLiteral("%1"));
        QStringList escaped;
        for (const QString &p : parts)
            escaped << QRegularExpression::escape(p);
        // Anchored, so that a longer message that merely contains the text is no match. The dot
        // also matches line breaks, which a file name may hold.
        if (QRegularExpression(QRegularExpression::anchoredPattern(escaped.join(QStringLiteral(".*"))),
                               QRegularExpression::DotMatchesEverythingOption)
                .match(reason)
                .hasMatch())
            return true;
    }
    return false;
}

QString ours(const char *key, const char *english) { return fileReasonText(key, QString::fromLatin1(english)); }

// Our words for a reason, or a null text when we have none.
QString knownReasonText(const QString &reason)
{
    // strerror() answers in the C library's current language, so its texts are fetched for each
    // comparison rather than stored. The toolkit's wording is tried only for rows that have one.
    for (const SystemError &e : kSystemErrors) {
        if (reason == QString::fromLocal8Bit(std::strerror(e.err))
            || (e.toolkit && sameText(reason, "QIODevice", e.toolkit)))
            return ours(e.key, e.english);
    }
    for (const ToolkitText &t : kToolkitTexts)
        if (sameText(reason, t.context, t.source))
            return ours(t.key, t.english);
    return {};
}

QString withSystemReason(const QString &oursText, const QString &reason)
{
    // Both values go into one arg() call; chained calls could replace a %1 or %2 that the reason
    // itself contains.
    return fileReasonText("WithSystemReason", QStringLiteral("%1 (the system reports: %2)")).arg(oursText, reason);
}

// Why an existing file or folder cannot be written: a read-only file system, else no right.
FileFailure notWritable(const QString &path)
{
    const QByteArray p = QFile::encodeName(path);
    // errno means something only after access() has failed, which the && ensures. Any other
    // outcome, even an access() that now succeeds, counts as a missing right.
    return ::access(p.constData(), W_OK) != 0 && errno == EROFS ? FileFailure::ReadOnlyDisk : FileFailure::NoPermission;
}

} // namespace

FileFailure classifyFileFailure(const QString &path, bool writing)
{
    const QFileInfo file(path);
    // Folders come first: they exist without being files and would otherwise pass for devices in
    // the next test.
    if (file.isDir())
        return FileFailure::IsFolder;
    if (file.exists() && !file.isFile())
        return FileFailure::NotAFile;
    // Rights that look sufficient give Other, which sends the caller on to the system's reason, as
    // with a full disk.
    if (file.exists()) {
        if (writing)
            return file.isWritable() ? FileFailure::Other : notWritable(file.absoluteFilePath());
        return file.isReadable() ? FileFailure::Other : FileFailure::NoPermission;
    }
    if (!writing)
        return FileFailure::NotFound;
    // A file that does not exist yet depends on its folder: writing /data/out/a.sql without
    // /data/out gives NotFound, the same value as a missing file when reading.
    const QFileInfo folder(file.absolutePath());
    if (!folder.isDir())
        return FileFailure::NotFound;
    return folder.isWritable() ? FileFailure::Other : notWritable(folder.absoluteFilePath());
}

QString folderFailureText(const QString &folder)
{
    // Made absolute first, so that a relative name can be followed upwards too.
    QFileInfo part(QFileInfo(folder).absoluteFilePath());
    // Climbs to the nearest part that exists: for /srv/a/b/c with only /srv present it stops at
    // /srv. The root, or a path that is its own parent, ends the loop.
    while (!part.exists() && !part.isRoot() && part.absolutePath() != part.absoluteFilePath())
        part = QFileInfo(part.absolutePath());
    if (part.exists() && !part.isDir())
        return systemErrorText(ENOTDIR);
    const QByteArray p = QFile::encodeName(part.absoluteFilePath());
    // Making an entry in a folder takes both the write and the search right there. errno is passed
    // on at once, before another call can change it.
    if (::access(p.constData(), W_OK | X_OK) != 0)
        return systemErrorText(errno);
    return systemErrorText(ENOENT);
}

QString fileReasonText(const char *key, const QString &english)
{
    return languageText(QStringLiteral("FileErrors"), QString::fromLatin1(key), english);
}

namespace {

// Our words for what the path tells of a failure; a null text where it tells nothing.
QString pathFailureText(const QString &path, bool writing)
{
    switch (classifyFileFailure(path, writing)) {
    case FileFailure::NotFound:
        // The one value NotFound has two meanings, so the direction decides whether the folder or
        // the file is named.
        return writing ? fileReasonText("NoFolder", QStringLiteral("The folder does not exist."))
                       : fileReasonText("NoFile", QStringLiteral("The file does not exist."));
    case FileFailure::IsFolder: return fileReasonText("IsFolder", QStringLiteral("The name is that of a folder."));
    case FileFailure::NotAFile:
        return fileReasonText("NotAFile", QStringLiteral("The name is that of a device or a pipe, not of a file."));
    case FileFailure::NoPermission: return fileReasonText("NoPermission", QStringLiteral("Access is denied."));
    // Taken from the error table, so that the words for a read-only disk stand in one place.
    case FileFailure::ReadOnlyDisk: return systemErrorText(EROFS);
    case FileFailure::Other: break;
    }
    return {};
}

} // namespace

QString fileFailureText(const QString &path, bool writing, const QString &systemReason)
{
    // The path outranks the system's text, so a missing folder is named as such whatever wording
    // the failed call left behind.
    const QString fromPath = pathFailureText(path, writing);
    return fromPath.isNull() ? systemReasonText(systemReason) : fromPath;
}

QString fileFailureText(const QString &path, bool writing, const QIODevice &device)
{
    const QString fromPath = pathFailureText(path, writing);
    return fromPath.isNull() ? fileDeviceText(device) : fromPath;
}

QString systemErrorText(int err)
{
    // Matched by number, so unlike knownReasonText() this does not depend on the language of the C
    // library.
    for (const SystemError &e : kSystemErrors)
        if (e.err == err)
            return ours(e.key, e.english);
    return fileReasonText("SystemReason", QStringLiteral("The system reports: %1")).arg(QString::fromLocal8Bit(std::strerror(err)));
}

QString systemReasonText(const QString &reason)
{
    // Known texts are compared whole, so a trailing line break would defeat the match. A blank
    // reason ends as a null string, without the general sentence around it.
    const QString trimmed = reason.trimmed();
    if (trimmed.isEmpty())
        return {};
    if (const QString known = knownReasonText(trimmed); !known.isNull())
        return known;
    return fileReasonText("SystemReason", QStringLiteral("The system reports: %1")).arg(trimmed);
}

bool commitSaveFile(QSaveFile &file)
{
    // This also stops a second call, since commit() closes the file.
    if (!file.isOpen())
        return false;
    // Looked up at the moment of replacing, not of opening. The tests follow symbolic links, so a
    // link to a device counts as the device.
    const QFileInfo target(file.fileName());
    if (target.exists() && !target.isFile() && !target.isDir())
        return false;  // the path's reason tells why (classifyFileFailure)
    if (!file.flush())
        return false;  // the error stays; the temporary file is removed with the object
    return file.commit();
}

QString fileDeviceText(const QIODevice &device)
{
    // A known reason is more exact than the error kind: "No space left on device" becomes the
    // sentence about disk space, not the general one about writing.
    const QString reason = device.errorString().trimmed();
    if (const QString known = knownReasonText(reason); !known.isNull())
        return known;
    const auto *file = qobject_cast<const QFileDevice *>(&device);
    // Devices that are no files have no error kind to go by, only their text.
    if (!file)
        return systemReasonText(reason);
    QString kind;
    switch (file->error()) {
    case QFileDevice::ReadError: kind = ours("DeviceRead", "The file could not be read."); break;
    case QFileDevice::WriteError: kind = ours("DeviceWrite", "The file could not be written."); break;
    case QFileDevice::FatalError: kind = ours("DeviceFatal", "The file could not be used any further."); break;
    case QFileDevice::ResourceError: kind = ours("DeviceResource", "The system ran out of disk space, memory or open files."); break;
    case QFileDevice::OpenError: kind = ours("DeviceOpen", "The file could not be opened."); break;
    case QFileDevice::AbortError: kind = ours("DeviceAbort", "The operation was cancelled."); break;
    case QFileDevice::TimeOutError: kind = ours("DeviceTimeOut", "The operation took too long."); break;
    case QFileDevice::RemoveError: kind = ours("DeviceRemove", "The file could not be removed."); break;
    case QFileDevice::RenameError: kind = ours("DeviceRename", "The file could not be renamed."); break;
    case QFileDevice::PositionError: kind = ours("DevicePosition", "The position in the file could not be set."); break;
    case QFileDevice::ResizeError: kind = ours("DeviceResize", "The size of the file could not be changed."); break;
    case QFileDevice::PermissionsError: kind = ours("DevicePermissions", "The permissions of the file could not be changed."); break;
    case QFileDevice::CopyError: kind = ours("DeviceCopy", "The file could not be copied."); break;
    case QFileDevice::NoError:  // a short write or read that the system gave no reason for
    case QFileDevice::UnspecifiedError:
        // Writing is tested first, so a file open for both directions is reported as not written.
        // A closed file has neither flag and gets the neutral sentence.
        if (file->openMode() & QIODevice::WriteOnly)
            kind = ours("DeviceWrite", "The file could not be written.");
        else if (file->openMode() & QIODevice::ReadOnly)
            kind = ours("DeviceRead", "The file could not be read.");
        else
            kind = ours("DeviceUnspecified", "The file could not be read or written.");
        break;
    }
    // The toolkit's text for "no reason known" tells nothing more.
    if (reason.isEmpty() || sameText(reason, "QIODevice", "Unknown error"))
        return kind;
    return withSystemReason(kind, reason);
}

QString xmlFailureText(const QXmlStreamReader &xml)
{
    // Given as the reader counts them: lines from 1, columns from 0.
    const QString line = QString::number(xml.lineNumber()), column = QString::number(xml.columnNumber());
    switch (xml.error()) {
    case QXmlStreamReader::NoError: return {};
    case QXmlStreamReader::NotWellFormedError:
        return ours("XmlNotWellFormed", "The XML is not well-formed at line %1, column %2.").arg(line, column);
    case QXmlStreamReader::PrematureEndOfDocumentError:
        return ours("XmlEndsEarly", "The XML document ends too early, at line %1, column %2.").arg(line, column);
    case QXmlStreamReader::UnexpectedElementError:
        return ours("XmlUnexpectedElement", "The XML has an element out of place at line %1, column %2.").arg(line, column);
    case QXmlStreamReader::CustomError: break;
    }
    // A custom error brings its own message, which fills %1. The single arg() call keeps a %2
    // inside that message from being taken for the line number.
    return ours("XmlAtPlace", "%1 (line %2, column %3)").arg(xml.errorString(), line, column);
}

} // namespace halvora
