// halvora_bench editor [--mb N]
//
// Editing a large script: an SQL editor holding N MB (default 20) of statements, shown
// offscreen; one keystroke typed at the end of the text and the repaint that follows are
// timed as the editors were before (QScintilla's own accessible object, change notifications
// and brace matching) and as the editor factory makes them now (a plain accessible object,
// notice of coming changes only, bounded brace matching). Also the time of typing an unmatched
// ")" at the end.

#include "bench_common.h"
#include "platform/EditorFactory.h"
#include "sql/EditorCommands.h"

#include <QtCore/QElapsedTimer>
#include <QtGui/QAccessible>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>

#include <Qsci/qsciscintilla.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace halvora;
using namespace Qt::StringLiterals;

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

struct Timing {
    double key = 0, paint = 0, brace = 0;
    bool plainObject = false;
};

Timing measure(const QString &text, bool plain)
{
    setPlainEditorAccessibility(plain);
    setLeanEditorChanges(plain);
    QWidget host;
    host.resize(900, 700);
    QsciScintilla *e = createSqlEditor(&host, EditorRole::Script);
    e->resize(900, 700);
    replaceEditorText(e, text);  // as a file is opened
    host.show();
    QApplication::processEvents();
    Timing t;
    if (QAccessibleInterface *a = QAccessible::queryAccessibleInterface(e))
        t.plainObject = a->textInterface() == nullptr;
    e->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    e->repaint();
    std::vector<double> keys, paints;
    for (int i = 0; i < 15; ++i) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, u"x"_s);
        QElapsedTimer k;
        k.start();
        QApplication::sendEvent(e, &press);
        keys.push_back(double(k.nsecsElapsed()) / 1e6);
        QElapsedTimer p;
        p.start();
        QApplication::processEvents();
        e->viewport()->repaint();
        paints.push_back(double(p.nsecsElapsed()) / 1e6);
    }
    t.key = median(keys);
    t.paint = median(paints);
    QKeyEvent paren(QEvent::KeyPress, Qt::Key_ParenRight, Qt::NoModifier, u")"_s);
    QElapsedTimer b;
    b.start();
    QApplication::sendEvent(e, &paren);
    QApplication::processEvents();
    e->viewport()->repaint();
    t.brace = double(b.nsecsElapsed()) / 1e6;
    return t;
}

} // namespace

int benchEditor(const QStringList &args)
{
    int megabytes = 20;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == u"--mb"_s && i + 1 < args.size())
            megabytes = qMax(1, args[++i].toInt());
        else
            return 2;
    }
    const auto app = bench::offscreenApplication();

    const QString line = u"INSERT INTO t (id, name, note) VALUES (12345, 'some text', 'more; text');\n"_s;
    QString text;
    const qsizetype target = qsizetype(megabytes) * 1024 * 1024;
    text.reserve(target + line.size());
    while (text.size() < target)
        text += line;
    std::printf("editor: %d MB of text, %lld lines\n", megabytes, (long long)(text.size() / line.size()));
    {
        // The first editor installs the accessibility factories; the rows below choose.
        QWidget warmUp;
        createSqlEditor(&warmUp, EditorRole::Script);
    }
    for (bool plain : {false, true}) {
        const Timing t = measure(text, plain);
        std::printf("%-38s keystroke %8.2f ms   repaint %8.2f ms   unmatched ')' %8.2f ms%s\n",
                    plain ? "now:" : "before (QScintilla's own handling):", t.key, t.paint,
                    t.brace, t.plainObject == plain ? "" : "   (object not as asked)");
    }
    return 0;
}
