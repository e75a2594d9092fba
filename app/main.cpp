// Program entry: the splash, the data module, the main window and the busy window, then the
// event loop until the main window closes.

#include "app/UDM.h"
#include "app/UIngShow.h"
#include "app/Umain.h"
#include "app/USplash.h"

#include <QApplication>

using namespace halvora;

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("halvora"));
    QApplication::setApplicationVersion(QStringLiteral(HALVORA_VERSION));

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
    const int rc = QApplication::exec();
    delete mainWindow;
    delete DM;
    DM = nullptr;
    return rc;
}
