#include "support/TestServer.h"

#include <QDir>
#include <QFile>

namespace halvora::test {

ServerInfo testServer()
{
    ServerInfo info;
    QFile f(qEnvironmentVariable("HALVORA_TEST_SERVER_ENV"));
    if (!f.open(QIODevice::ReadOnly))
        return info;
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString k = line.left(eq), v = line.mid(eq + 1);
        if (k == QLatin1String("HALVORA_TEST_HOST")) info.host = v;
        else if (k == QLatin1String("HALVORA_TEST_PORT")) info.port = v.toInt();
        else if (k == QLatin1String("HALVORA_TEST_USER")) info.user = v;
        else if (k == QLatin1String("HALVORA_TEST_PASSWORD")) info.password = v;
        else if (k == QLatin1String("HALVORA_TEST_SOCKET")) info.socket = v;
    }
    return info;
}

ConnectParams connectParams(const ServerInfo &info, const QString &database)
{
    ConnectParams p;
    p.host = info.host;
    p.port = info.port;
    p.user = info.user;
    p.password = info.password;
    p.database = database;
    return p;
}

void resetUserFolder()
{
    const QString home = qEnvironmentVariable("HALVORA_HOME");
    if (home.isEmpty())
        return;
    QDir(home).removeRecursively();
    QDir().mkpath(home);
}

} // namespace halvora::test
