#include "app/UpdateSwap.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>
#include <unistd.h>

namespace halvora {

bool copyFileAtomically(const QString &source, const QString &destination)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QTemporaryFile tmp(QFileInfo(destination).absolutePath() + QStringLiteral("/.halvora-update-XXXXXX"));
    if (!tmp.open())
        return false;
    char buf[1 << 16];
    for (;;) {
        const qint64 n = in.read(buf, sizeof buf);
        if (n < 0)
            return false;
        if (n == 0)
            break;
        if (tmp.write(buf, n) != n)
            return false;
    }
    if (!tmp.flush() || !tmp.setPermissions(in.permissions()))
        return false;
    // The bytes reach the disk before the new name does: after a crash the folder holds the
    // old program or the whole new one, never an empty file under the program's name.
    if (::fsync(tmp.handle()) != 0)
        return false;
    tmp.close();
    // rename(2) replaces the destination in one step; QFile::rename would refuse to.
    if (std::rename(QFile::encodeName(tmp.fileName()).constData(),
                    QFile::encodeName(destination).constData()) != 0)
        return false;
    tmp.setAutoRemove(false);
    return true;
}

UpdateSwapResult finishUpdateSwap(const QString &dir, const QString &runningName)
{
    const QDir d(dir);
    const QString program = d.filePath(QString::fromLatin1(kProgramFileName));
    const QString newProgram = d.filePath(QString::fromLatin1(kNewProgramFileName));
    if (runningName == QLatin1String(kProgramFileName)) {
        if (!QFileInfo::exists(newProgram))
            return UpdateSwapResult::Nothing;
        return QFile::remove(newProgram) ? UpdateSwapResult::RemovedNewFile : UpdateSwapResult::Failed;
    }
    if (runningName == QLatin1String(kNewProgramFileName))
        return copyFileAtomically(newProgram, program) ? UpdateSwapResult::ReplacedProgram
                                                       : UpdateSwapResult::Failed;
    return UpdateSwapResult::Nothing;
}

} // namespace halvora
