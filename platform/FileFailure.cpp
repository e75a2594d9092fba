#include "platform/FileFailure.h"

#include "platform/LanguageSource.h"

#include <QFileInfo>

namespace halvora {

FileFailure classifyFileFailure(const QString &path, bool writing)
{
    const QFileInfo file(path);
    if (file.isDir())
        return FileFailure::IsFolder;
    if (file.exists())
        return (writing ? !file.isWritable() : !file.isReadable()) ? FileFailure::NoPermission : FileFailure::Other;
    if (!writing)
        return FileFailure::NotFound;
    const QFileInfo folder(file.absolutePath());
    if (!folder.isDir())
        return FileFailure::NotFound;
    return folder.isWritable() ? FileFailure::Other : FileFailure::NoPermission;
}

QString fileReasonText(const char *key, const QString &english)
{
    return languageText(QStringLiteral("FileErrors"), QString::fromLatin1(key), english);
}

QString fileFailureText(const QString &path, bool writing, const QString &systemReason)
{
    switch (classifyFileFailure(path, writing)) {
    case FileFailure::NotFound:
        return writing ? fileReasonText("NoFolder", QStringLiteral("The folder does not exist."))
                       : fileReasonText("NoFile", QStringLiteral("The file does not exist."));
    case FileFailure::IsFolder: return fileReasonText("IsFolder", QStringLiteral("The name is that of a folder."));
    case FileFailure::NoPermission: return fileReasonText("NoPermission", QStringLiteral("Access is denied."));
    case FileFailure::Other: break;
    }
    return systemReason;
}

} // namespace halvora
