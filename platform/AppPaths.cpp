/*
 * Builds file paths by joining a relative name to the data root or the user root. Both roots are
 * worked out anew on each call, and an environment variable that is set wins over the defaults.
 * Asking for a user path also creates the user folder if it is missing.
 */
#include "platform/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace halvora::AppPaths {

namespace {

bool looksLikeDataDir(const QString &dir)
{
    return QFileInfo(dir + QStringLiteral("/language")).isDir();
}

} // namespace

QString dataDir()
{
    const QString env = qEnvironmentVariable("HALVORA_DATA_DIR");
    if (!env.isEmpty())
        return QDir::cleanPath(env);
    // applicationDirPath() needs an application object. A program in /usr/bin looks in
    // /usr/share/halvora; without a language folder there, the source tree is used.
    if (QCoreApplication::instance()) {
        const QString installed =
            QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/halvora"));
        if (looksLikeDataDir(installed))
            return installed;
    }
    return QDir::cleanPath(QStringLiteral(HALVORA_SOURCE_DIR));
}

bool makePrivateDir(const QString &path)
{
    QFileInfo fi(path);
    if (!fi.exists()) {
        if (!QDir().mkpath(path))
            return false;
        // Applies to a newly created folder only; one that already exists keeps its permissions.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    // False when the path exists but is a plain file.
    return QFileInfo(path).isDir();
}

QString userDir()
{
    QString dir = qEnvironmentVariable("HALVORA_HOME");
    if (dir.isEmpty()) {
        QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
        if (base.isEmpty())
            base = QDir::homePath() + QStringLiteral("/.config");
        dir = base + QStringLiteral("/halvora");
    }
    dir = QDir::cleanPath(dir);
    makePrivateDir(dir);
    return dir;
}

QString dataFile(const QString &relative) { return dataDir() + QLatin1Char('/') + relative; }

QString userFile(const QString &relative) { return userDir() + QLatin1Char('/') + relative; }

QString userSubDir(const QString &name)
{
    const QString dir = userFile(name);
    makePrivateDir(dir);
    return dir;
}

QString settingsFile() { return userFile(QStringLiteral("myapp.ini")); }

} // namespace halvora::AppPaths
