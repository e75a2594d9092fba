#include "platform/FileFailure.h"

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

} // namespace halvora
