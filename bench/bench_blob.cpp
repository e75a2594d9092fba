// halvora_bench blob: a row move in the table window over a table whose rows hold 10 MB BLOBs
// (binary and UTF-8 text), with the BLOB pane open on the Image tab and on the Text tab: the
// time from the Down or Up key to the repainted window, against `mariadb --batch` reading the
// one 10 MB value to /dev/null; then the same moves with the text viewer open on the value. The
// pane fills only the tab in front, the Text tab and the text viewer only with what a memo can
// hold; a row move stays well under 100 ms.

#include "app/UDM.h"
#include "bench_common.h"
#include "bench_window.h"
#include "browser/UTable.h"
#include "platform/mysql/Session.h"
#include "sql/HalvDBGrid.h"
#include "sql/UText.h"

#include <QtCore/QElapsedTimer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QWidget>

#include <cstdio>

using namespace halvora;
using namespace halvora::bench;
using namespace Qt::StringLiterals;

namespace {

constexpr int kBlobBytes = 10 * 1000 * 1000;

bool ensureBlobTable(Session &s)
{
    const QStringList steps{
        u"DROP TABLE IF EXISTS blobrows"_s,
        u"CREATE TABLE blobrows (id INT NOT NULL PRIMARY KEY, b LONGBLOB)"_s,
        // Binary bytes, UTF-8 text with line ends, and a small value, twice over.
        u"INSERT INTO blobrows VALUES (1, RANDOM_BYTES(1000)), (2, REPEAT('line of text \\r\\n', %1)), (3, 'small')"_s
            .arg(kBlobBytes / 15),
        u"UPDATE blobrows SET b = REPEAT(b, %1) WHERE id = 1"_s.arg(kBlobBytes / 1000),
        u"INSERT INTO blobrows SELECT id + 3, b FROM blobrows"_s,
    };
    return execSteps(s, steps, u"making the table of BLOBs"_s);
}

void key(QWidget *w, Qt::Key k)
{
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QApplication::sendEvent(w, &release);
}

} // namespace

int benchBlob(const QStringList &args)
{
    ServerRun run;
    if (const int rc = run.start(args, "blob", ServerRun::Setup::Connect))
        return rc;
    auto &[o, client, session] = run;
    const auto app = offscreenApplication();
    if (!ensureBlobTable(session))
        return 1;

    TDM dm;
    SessionSlot *slot = connectFirstSlot(dm, o);
    if (!slot)
        return 1;
    TFTable w(SessionRef(slot), {o.database, u"blobrows"_s});
    w.resize(1280, 800);
    w.show();
    QCoreApplication::processEvents();
    THalvDBGrid *grid = w.All_DBGrid;
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(0, 1));
    QCoreApplication::processEvents();
    if (!w.SQLBlob_Panel->isVisible()) {
        std::fprintf(stderr, "the BLOB pane did not open\n");
        return 1;
    }

    Side image{"row move, Image tab"}, text{"row move, Text tab"}, batch{"mariadb --batch (one 10 MB value)"};
    const auto moves = [&](Side &side) {
        // Down over every row and back up: each move lands on or leaves a 10 MB value.
        for (int i = 0; i < 5; ++i) {
            for (Qt::Key k : {Qt::Key_Down, Qt::Key_Up}) {
                QElapsedTimer t;
                t.start();
                key(grid, k);
                w.repaint();
                QCoreApplication::processEvents();
                side.add(double(t.nsecsElapsed()) / 1e9, procStatusBytes("VmHWM"));
            }
        }
    };
    for (int run = 0; run < o.runs; ++run) {
        w.Blob_PageControl->setCurrentWidget(w.Image_TabSheet);
        moves(image);
        w.Blob_PageControl->setCurrentWidget(w.Text_TabSheet);
        moves(text);
        const ClientRun r = runClient(client, o, u"SELECT b FROM %1.blobrows WHERE id = 1"_s.arg(Session::quoteIdentifier(o.database)));
        batch.add(r.seconds, r.peakBytes);
    }
    // The slowest single move matters for a user: measure it too.
    const auto slowest = [&](QWidget *tab) {
        w.Blob_PageControl->setCurrentWidget(tab);
        double worst = 0;
        for (int i = 0; i < 6; ++i) {
            QElapsedTimer t;
            t.start();
            key(grid, i % 2 ? Qt::Key_Up : Qt::Key_Down);
            w.repaint();
            QCoreApplication::processEvents();
            worst = qMax(worst, double(t.nsecsElapsed()) / 1e9);
        }
        return worst;
    };
    const double worstImage = slowest(w.Image_TabSheet);
    const double worstText = slowest(w.Text_TabSheet);
    // The text viewer open on the value follows the row.
    Side viewer{"row move, text viewer open"};
    TFText *textViewer = TFText::showFor(grid, &w);
    if (!textViewer) {
        std::fprintf(stderr, "the text viewer did not open\n");
        return 1;
    }
    QCoreApplication::processEvents();
    double worstViewer = 0;
    for (int i = 0; i < 10 * o.runs; ++i) {
        QElapsedTimer t;
        t.start();
        key(grid, i % 2 ? Qt::Key_Up : Qt::Key_Down);
        textViewer->repaint();
        QCoreApplication::processEvents();
        const double seconds = double(t.nsecsElapsed()) / 1e9;
        viewer.add(seconds, procStatusBytes("VmHWM"));
        worstViewer = qMax(worstViewer, seconds);
    }
    textViewer->close();
    std::printf("\n%d runs; best time of a move, highest peak\n", o.runs);
    std::printf("%-36s %10s %14s\n", "", "time (s)", "peak RSS (MB)");
    for (const Side *side : {&image, &text, &viewer, &batch})
        std::printf("%-36s %10.4f %14.1f\n", side->label, side->best, mb(side->peak));
    std::printf("\nslowest move: Image tab %.1f ms, Text tab %.1f ms, text viewer %.1f ms (goal: under 100 ms)\n",
                worstImage * 1e3, worstText * 1e3, worstViewer * 1e3);
    std::printf("row move (Text tab) / mariadb --batch of the value: time %.3f\n", text.best / batch.best);
    return worstImage < 0.1 && worstText < 0.1 && worstViewer < 0.1 ? 0 : 1;
}
