// halvora_bench history [--entries N] [--runs N]
//
// The connection history at the size a long-used installation reaches: N entries (10,000 by
// default), every third with a saved (protected) password, in a temporary folder. Times, best
// of the runs: reading the whole list, a login that matches the oldest entry (the search
// walks every entry), a login that appends a new entry, removing every second entry and the
// passwords of every second entry. Wall-clock seconds; nothing here needs a server.

#include "app/LoginHistory.h"
#include "app/UFunction.h"
#include "platform/IniFile.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace halvora;
using namespace Qt::StringLiterals;

namespace {

// The fields of entry n, different for every n.
LoginFields entryFields(int n)
{
    return {u"user%1"_s.arg(n), (n % 3 == 0) ? u"pw-%1"_s.arg(n) : QString(), u"db%1.example.org"_s.arg(n % 97),
            QString::number(3306 + n % 5), u"shop_%1,archive"_s.arg(n % 13)};
}

// Writes a history of `entries` entries in one pass (the way years of logins leave it).
bool writeHistory(const QString &path, const QString &keyFile, int entries)
{
    PasswordProtector protector(keyFile);
    QList<IniFile::Entry> lines;
    lines.reserve(entries + 2);
    const QString section = u"login"_s;
    for (int n = 1; n <= entries; ++n) {
        LoginFields f = entryFields(n);
        if (!f.password.isEmpty()) {
            const auto sealed = protector.protect(f.password.toUtf8());
            if (!sealed)
                return false;
            f.password = Base64Encode(*sealed);
        }
        lines << IniFile::Entry{section, u"item_%1"_s.arg(n), LoginHistory::joinEntry(f)};
    }
    lines << IniFile::Entry{section, u"item_Count"_s, QString::number(entries)};
    IniFile ini(path, 0600);
    return ini.writeMany(lines);
}

double bestSeconds(int runs, const std::function<void()> &prepare, const std::function<void()> &work)
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        prepare();
        QElapsedTimer t;
        t.start();
        work();
        best = std::min(best, double(t.nsecsElapsed()) / 1e9);
    }
    return best;
}

} // namespace

int benchHistory(const QStringList &args)
{
    int entries = 10000, runs = 3;
    for (qsizetype i = 0; i + 1 < args.size(); i += 2) {
        bool ok = false;
        const int v = args[i + 1].toInt(&ok);
        if (!ok || v < 1) {
            std::fprintf(stderr, "history: %s needs a positive number\n", qPrintable(args[i]));
            return 2;
        }
        if (args[i] == u"--entries"_s)
            entries = v;
        else if (args[i] == u"--runs"_s)
            runs = v;
        else {
            std::fprintf(stderr, "history: unknown option %s\n", qPrintable(args[i]));
            return 2;
        }
    }
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "history: no temporary folder\n");
        return 1;
    }
    const QString path = dir.filePath(u"db/dblogin.ini"_s), keyFile = dir.filePath(u"halvora.key"_s);
    const auto fresh = [&] {
        if (!writeHistory(path, keyFile, entries))
            std::fprintf(stderr, "history: cannot write %s\n", qPrintable(path));
    };
    fresh();
    std::printf("history of %d entries, %.1f MB, best of %d runs\n", entries,
                double(QFileInfo(path).size()) / 1e6, runs);

    qsizetype shown = 0;
    const double load = bestSeconds(runs, [] {}, [&] { shown = LoginHistory(path, keyFile).load().rows.size(); });
    std::printf("  %-44s %8.3f s\n", qPrintable(u"load the list (%1 rows)"_s.arg(shown)), load);

    LoginHistory::SaveResult r;
    const double matchOldest = bestSeconds(runs, [] {}, [&] { r = LoginHistory(path, keyFile).saveLogin(entryFields(1), true); });
    std::printf("  %-44s %8.3f s\n", qPrintable(u"login equal to the oldest entry (%1)"_s.arg(r.key)), matchOldest);

    const double append = bestSeconds(runs, fresh, [&] {
        r = LoginHistory(path, keyFile).saveLogin({u"new"_s, u"pw"_s, u"h"_s, u"3306"_s, u"d"_s}, true);
    });
    std::printf("  %-44s %8.3f s\n", qPrintable(u"login appending an entry (%1)"_s.arg(r.key)), append);

    QStringList half;
    for (int n = 1; n <= entries; n += 2)
        half << u"item_%1"_s.arg(n);
    const double removeRows = bestSeconds(runs, fresh, [&] { LoginHistory(path, keyFile).deleteRows(half); });
    std::printf("  %-44s %8.3f s\n", qPrintable(u"remove %1 entries"_s.arg(half.size())), removeRows);
    const double removePasswords = bestSeconds(runs, fresh, [&] { LoginHistory(path, keyFile).deletePasswords(half); });
    std::printf("  %-44s %8.3f s\n", qPrintable(u"remove the passwords of %1 entries"_s.arg(half.size())),
                removePasswords);
    return 0;
}
