// Renders the application icon's drawing into the PNG sizes of the hicolor icon theme:
//   halvora_render_icon DRAWING.svg OUTDIR SIZE...
// writes OUTDIR/<size>x<size>/apps/<name>.png for each size. Runs at build time.

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>

#include <cstdio>

// Exits with 2 for bad arguments and 1 when drawing or writing fails. Work stops at the first
// failure, but icons already written for earlier sizes stay.
int main(int argc, char *argv[])
{
    // Must be set before QGuiApplication is constructed, which loads the platform plugin;
    // offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QGuiApplication::arguments();
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: %s DRAWING.svg OUTDIR SIZE...\n", argv[0]);
        return 2;
    }
    const QString drawing = args.at(1);
    const QString name = QFileInfo(drawing).completeBaseName();
    for (qsizetype i = 3; i < args.size(); ++i) {
        bool ok = false;
        const int size = args.at(i).toInt(&ok);
        // Accepts 1 to 1024; "48px" fails in toInt and is refused like 0.
        if (!ok || size <= 0 || size > 1024) {
            std::fprintf(stderr, "not a size: %s\n", qPrintable(args.at(i)));
            return 2;
        }
        QImageReader reader(drawing, "svg");
        // Set before read(), so the SVG is drawn at the target size instead of a finished bitmap
        // being scaled.
        reader.setScaledSize(QSize(size, size));
        const QImage image = reader.read();
        if (image.isNull()) {
            std::fprintf(stderr, "cannot draw %s: %s\n", qPrintable(drawing), qPrintable(reader.errorString()));
            return 1;
        }
        // Size 48 gives OUTDIR/48x48/apps, as the second value fills both %2 places.
        const QString dir = QStringLiteral("%1/%2x%2/apps").arg(args.at(2)).arg(size);
        const QString out = dir + QLatin1Char('/') + name + QStringLiteral(".png");
        if (!QDir().mkpath(dir) || !image.save(out, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(out));
            return 1;
        }
    }
    return 0;
}
