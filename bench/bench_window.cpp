/*
 * Drives the real main window in process and times it. The start method builds the global data
 * module and the window, connects slot 1 and opens one script or SQL child; run and monitorAlone
 * then measure work in that same window, and setText swaps the text between measurements. All of
 * them work through DM and the child pointer that start sets, so start must have returned true
 * first. Each timing pumps the event loop and repaints before the clock is read, so queued updates
 * and painting are counted.
 */
#include "bench_window.h"

#include "app/UDM.h"
#include "app/UIngShow.h"
#include "app/Ulogin.h"
#include "app/Umain.h"
#include "platform/Dialogs.h"
#include "sql/UScript.h"
#include "sql/USQL.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QThread>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStackedWidget>

#include <Qsci/qsciscintilla.h>

#include <cstdio>
#include <ctime>

namespace halvora::bench {

double processCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

SessionSlot *connectFirstSlot(TDM &dm, const Options &o)
{
    SessionSlot *slot = dm.OraSession(1);
    ConnectParams params = o.server;
    params.database = o.database;
    QString error;
    if (!dm.connectSlot(slot, params, true, &error)) {
        std::fprintf(stderr, "cannot connect the session: %s\n", qPrintable(error));
        return nullptr;
    }
    return slot;
}

bool ProgramWindow::start(const Options &o, const QString &text, Kind kind)
{
    if (!m_home.isValid())
        return false;
    // The environment variable and the scripted dialogs are in place before the data module and
    // the window are constructed, so their constructors already run under them.
    qputenv("HALVORA_HOME", m_home.path().toUtf8());
    Dialogs::setScripted(true);
    DM = new TDM;
    DM->Timer1->stop();
    m_main = new TFmain;
    FIngShow = new TFIngShow(m_main);
    m_main->show();
    // Gives the window up to 100 rounds of about 10 ms, roughly a second, to paint three times.
    // Running out of rounds is not treated as a failure.
    for (int i = 0; i < 100 && m_main->firstPaintCounter < 3; ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
    for (Tflogin *dialog : m_main->findChildren<Tflogin *>())
        dialog->close();
    QCoreApplication::processEvents();
    if (!connectFirstSlot(*DM, o))
        return false;
    if (kind == Kind::Script) {
        m_main->plsqlNew_BtnClick();
        m_script = qobject_cast<TFScript *>(m_main->activeChild());
    } else {
        m_main->New_BtnClick();
        m_sql = qobject_cast<TFSQL *>(m_main->activeChild());
    }
    // The casts yield null both when no child opened and when the active child is of another
    // class, so this one test covers both cases.
    if (!m_script && !m_sql) {
        std::fprintf(stderr, "the window did not open\n");
        return false;
    }
    setText(text);
    return true;
}

ProgramWindow::~ProgramWindow()
{
    // The window is destroyed while the data module still exists, and DM is then cleared so that
    // the global does not dangle.
    delete m_main;
    delete DM;
    DM = nullptr;
}

void ProgramWindow::setText(const QString &text)
{
    (m_script ? m_script->SQL_RichEdit : m_sql->SQL_RichEdit)->setText(text);
    QCoreApplication::processEvents();
}

double ProgramWindow::run(bool monitor, bool *ok, double *paneSeconds, double *cpu)
{
    m_main->options.ShowSQLHistory = monitor;
    m_main->Monitor_Panel->setVisible(monitor);
    m_main->monitorPanes.at(0)->clear();
    QCoreApplication::processEvents();
    Dialogs::clearShown();
    QElapsedTimer t;
    const double cpu0 = processCpuSeconds();
    t.start();
    if (m_script)
        m_script->Run_BtnClick();
    else
        m_main->Excute_BtnClick();
    // Splits the total: time up to here belongs to the command, time after it to the queued events
    // and the forced repaint.
    const qint64 ran = t.nsecsElapsed();
    QCoreApplication::processEvents();
    m_main->repaint();
    const double seconds = double(t.nsecsElapsed()) / 1e9;
    *paneSeconds = double(t.nsecsElapsed() - ran) / 1e9;
    *cpu = processCpuSeconds() - cpu0;
    *ok = Dialogs::shownTexts().isEmpty();
    if (!*ok)
        std::fprintf(stderr, "the window reported: %s\n", qPrintable(Dialogs::shownTexts().first()));
    return seconds;
}

double ProgramWindow::monitorAlone(const QStringList &statements, double *paneSeconds)
{
    m_main->options.ShowSQLHistory = true;
    m_main->Monitor_Panel->setVisible(true);
    m_main->monitorPanes.at(0)->clear();
    QCoreApplication::processEvents();
    // What the session's statement hook does for each statement (the data module's log).
    const QString pane = QStringLiteral("Monitor1");
    QElapsedTimer t;
    t.start();
    for (const QString &sql : statements)
        DM->LogMonitorEvent(sql, pane);
    const qint64 logged = t.nsecsElapsed();
    QCoreApplication::processEvents();
    m_main->repaint();
    *paneSeconds = double(t.nsecsElapsed() - logged) / 1e9;
    return double(t.nsecsElapsed()) / 1e9;
}

qint64 ProgramWindow::monitorLines() const { return m_main->monitorPanes.at(0)->lines(); }

} // namespace halvora::bench
