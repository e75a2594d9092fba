#pragma once
// Conditions a file write meets on a real system, made for a test and undone when the object
// goes: a folder no file can be made in (for root too, whom no mode stops, through the file
// system's immutable mark), a full disk (a small memory file system mounted for the test
// and filled; root only) and a read-only disk (one mounted read-only; root only). Where a condition cannot be made here, holds() is false and why()
// says so (the test skips). A file size limit of the process is FileSizeLimit (TestServer.h).
//
// englishRuns() finds English left in a message shown in another language.

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace halvora::test {

class FileCondition {
public:
    ~FileCondition()
    {
        if (m_undo)
            m_undo();
    }

    bool holds() const { return m_why.isEmpty(); }
    QString why() const { return m_why; }

    static std::unique_ptr<FileCondition> lockedFolder(const QString &path)
    {
        auto c = std::unique_ptr<FileCondition>(new FileCondition);
        const QByteArray p = QFile::encodeName(path);
        if (!QDir().mkpath(path) || ::chmod(p.constData(), 0555) != 0) {
            c->m_why = QStringLiteral("the folder %1 cannot be made").arg(path);
            return c;
        }
        const bool marked = ::geteuid() == 0 && setImmutable(p, true);
        c->m_undo = [p, marked] {
            if (marked)
                setImmutable(p, false);
            ::chmod(p.constData(), 0755);
        };
        const QByteArray probe = p + "/probe";
        const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            ::unlink(probe.constData());
            c->m_why = QStringLiteral("no folder can be made read-only here");
        }
        return c;
    }

    // `before` runs on the empty disk before it is filled (to put a file there first).
    static std::unique_ptr<FileCondition> fullDisk(const QString &path,
                                                   const std::function<void(const QDir &)> &before = {})
    {
        auto c = mountedDisk(path, "size=64k,mode=0755");
        if (!c->holds())
            return c;
        const QByteArray p = QFile::encodeName(path);
        if (before)
            before(QDir(path));
        // Filled to the last block: any write into it fails, however small.
        const QByteArray filler = p + "/.filler";
        const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        const QByteArray block(4096, '\0');
        while (fd >= 0 && ::write(fd, block.constData(), size_t(block.size())) > 0) {
        }
        if (fd >= 0)
            ::close(fd);
        return c;
    }

    // A small memory file system mounted read-only at `path` (root only); `before` runs on it
    // while it is still writable (to put files there first).
    static std::unique_ptr<FileCondition> readOnlyDisk(const QString &path,
                                                       const std::function<void(const QDir &)> &before = {})
    {
        auto c = mountedDisk(path, "size=256k,mode=0755");
        if (!c->holds())
            return c;
        const QByteArray p = QFile::encodeName(path);
        if (before)
            before(QDir(path));
        if (::mount("tmpfs", p.constData(), "tmpfs", MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) != 0)
            c->m_why = QStringLiteral("the file system at %1 cannot be made read-only").arg(path);
        return c;
    }

private:
    FileCondition() = default;

    // A small memory file system mounted at `path` with `options`, unmounted with the object.
    static std::unique_ptr<FileCondition> mountedDisk(const QString &path, const char *options)
    {
        auto c = std::unique_ptr<FileCondition>(new FileCondition);
        const QByteArray p = QFile::encodeName(path);
        if (!QDir().mkpath(path)) {
            c->m_why = QStringLiteral("the folder %1 cannot be made").arg(path);
            return c;
        }
        if (::mount("tmpfs", p.constData(), "tmpfs", MS_NOSUID | MS_NODEV, options) != 0) {
            c->m_why = QStringLiteral("no small file system can be mounted here (it takes root)");
            return c;
        }
        c->m_undo = [p] { ::umount2(p.constData(), MNT_DETACH); };
        return c;
    }

    // Sets or clears the file system's immutable mark of a folder: no file can be made in a
    // marked one, by root neither.
    static bool setImmutable(const QByteArray &path, bool on)
    {
        const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return false;
        int flags = 0;
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (done) {
            flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
            done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return done;
    }

    QString m_why;
    std::function<void()> m_undo;
};

// Runs of two or more words of Latin letters in `text`, once the `names` (paths, names of
// objects) are taken out: English words in a message of another language. Single Latin words
// ("SQL", "XML") and file names ("book.xlsx") are names and pass.
inline QStringList englishRuns(QString text, const QStringList &names)
{
    for (const QString &name : names)
        text.remove(name);
    static const QRegularExpression run(QStringLiteral("\\b[A-Za-z]{2,}(?:[,'-]?\\s+[A-Za-z]{2,}\\b)+"));
    QStringList out;
    for (auto it = run.globalMatch(text); it.hasNext();)
        out << it.next().captured();
    return out;
}

} // namespace halvora::test
