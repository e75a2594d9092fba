// Program entry: the splash, the data module, the main window and the busy window, then the
// event loop until the main window closes.
//
// `halvora --check-start` is the installation check: the program starts as usual until its
// main window and the login dialog are up, prints what it found on standard output and quits
// (status 0 when the window has its icon and the data folder holds the language files).

#include "app/UDM.h"
#include "app/UIngShow.h"
#include "app/Umain.h"
#include "app/USplash.h"
#include "platform/AppPaths.h"
#include "platform/ApplicationIcon.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTimer>

#include <cstdio>

using namespace halvora;

namespace {

void checkStart(TFmain *mainWindow)
{
    auto *poll = new QTimer(mainWindow);
    QElapsedTimer clock;
    clock.start();
    QObject::connect(poll, &QTimer::timeout, mainWindow, [mainWindow, poll, clock] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!mainWindow->isVisible() || !modal) {
            if (clock.elapsed() > 30000) {
                poll->stop();
                std::fprintf(stderr, "halvora: the main window did not come up within 30 s\n");
                QCoreApplication::exit(1);
            }
            return;
        }
        poll->stop();
        const QString data = AppPaths::dataDir();
        const bool iconOk = !mainWindow->windowIcon().isNull();
        const bool dataOk = QFileInfo(data + QStringLiteral("/language")).isDir();
        std::printf("halvora: main window \"%s\" and \"%s\" shown\n", qPrintable(mainWindow->windowTitle()),
                    qPrintable(modal->windowTitle()));
        std::printf("halvora: icon %s, data folder %s%s\n", iconOk ? "present" : "MISSING", qPrintable(data),
                    dataOk ? "" : " (NO language files)");
        std::fflush(stdout);
        modal->close();
        QCoreApplication::exit(iconOk && dataOk ? 0 : 1);
    });
    poll->start(50);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("halvora"));
    QApplication::setApplicationVersion(QStringLiteral(HALVORA_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("halvora"));  // the menu entry's name
    QApplication::setWindowIcon(applicationIcon());
    const bool startCheck = QApplication::arguments().contains(QStringLiteral("--check-start"));

    auto *splash = new TFSplash;
    splash->show();
    splash->repaint();
    QApplication::processEvents();

    DM = new TDM;
    auto *mainWindow = new TFmain;
    FIngShow = new TFIngShow(mainWindow);

    splash->hide();
    delete splash;

    mainWindow->show();
    if (startCheck)
        checkStart(mainWindow);
    const int rc = QApplication::exec();
    delete mainWindow;
    delete DM;
    DM = nullptr;
    return rc;
}
