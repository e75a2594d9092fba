#pragma once
// The program's main window offscreen, for the benchmarks that time what a user waits for:
// the real main window with one session connected, and one child window holding a text, as a
// user has it before pressing Run. Message boxes are answered from a script (none is
// expected); the user folder is a temporary one.

#include "bench_common.h"

#include <QtCore/QTemporaryDir>

namespace halvora {
class SessionSlot;
class TDM;
class TFmain;
class TFScript;
class TFSQL;
}

namespace halvora::bench {

// The processor time this process has used (user and system): what our side itself spends,
// steady on a busy machine, where the wall-clock time also holds the server's work and waits.
double processCpuSeconds();

// Slot 1 of the data module connected to o.database, as the login dialog connects it; null
// (with the reason printed) when the connect fails.
SessionSlot *connectFirstSlot(TDM &dm, const Options &o);

class ProgramWindow {
public:
    enum class Kind { Script, Sql };
    ~ProgramWindow();
    // The main window shown, connected to o.database, with a new window of `kind` holding
    // `text`; false (with the reason printed) when any of it fails.
    bool start(const Options &o, const QString &text, Kind kind = Kind::Script);
    // The Run command (with the monitor pane shown or hidden) until the window and the pane
    // have taken the result and painted: the seconds in all, in paneSeconds those after the
    // command returned, in cpu the processor time. ok is false when a message was shown.
    double run(bool monitor, bool *ok, double *paneSeconds, double *cpu);
    // The monitor pane's own work for a run of `statements`, without a server: each text given
    // to the session's statement hook as a run sends it, then the pane taking them and
    // painting. The seconds in all; in paneSeconds those of the pane after the last text.
    double monitorAlone(const QStringList &statements, double *paneSeconds);
    // Another text in the same window.
    void setText(const QString &text);
    qint64 monitorLines() const;

private:
    QTemporaryDir m_home;
    TFmain *m_main = nullptr;
    TFScript *m_script = nullptr;
    TFSQL *m_sql = nullptr;
};

} // namespace halvora::bench
