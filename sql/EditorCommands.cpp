/*
 * Runs the actions of an SQL text editor: printing, changing letter case, replacing the text, Tab
 * handling, and building captions and the caret position text. The print entry points each set up
 * an SqlPrinter and pass it to printText, which takes header and footer from the main window Fmain
 * and prints twice, first to count pages and then for real. The editing functions work on the
 * QsciScintilla they are given and keep no state of their own between calls. Tab keys go through
 * handleTabKey, which indents a selection or else calls moveToTabStop.
 */
#include "sql/EditorCommands.h"

#include "app/ChildWindow.h"
#include "app/Umain.h"
#include "platform/Dialogs.h"
#include "platform/EditorFactory.h"

#include <QDateTime>
#include <QFileInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QTemporaryDir>

#include <Qsci/qsciprinter.h>
#include <Qsci/qsciscintilla.h>

#include <algorithm>

namespace halvora {

namespace {

// Prints the editor's text under the main window's header and above its footer.
class SqlPrinter : public QsciPrinter {
public:
    using Part = TFmain::PrintPart;
    explicit SqlPrinter(PrinterMode mode) : QsciPrinter(mode) {}

    QList<Part> header, footer;
    QString title;
    int pageCount = 0;   // shown as $PAGECOUNT$
    // Highest page number formatted so far; after the counting pass printText takes it as the page
    // count.
    int lastPage = 0;

    // QsciPrinter calls this for each page before laying out its text, which then fills whatever
    // is left in `area`. Row heights are therefore measured even when `drawing` is false, and only
    // the painting is skipped.
    void formatPage(QPainter &painter, bool drawing, QRect &area, int pagenr) override
    {
        lastPage = qMax(lastPage, pagenr);
        // A copy, because `area` is shrunk below while both header and footer are placed on the
        // full page.
        const QRect page = area;
        const int top = drawParts(painter, drawing, header, page, page.top(), pagenr, false);
        const int bottom = drawParts(painter, drawing, footer, page, page.bottom(), pagenr, true);
        const int gap = painter.fontMetrics().height() / 2;
        area.setTop(top + gap);
        area.setBottom(bottom - gap);
    }

private:
    QString expand(QString text, int pagenr) const
    {
        const QDateTime now = QDateTime::currentDateTime();
        text.replace(QStringLiteral("$PAGENUM$"), QString::number(pagenr));
        text.replace(QStringLiteral("$PAGECOUNT$"), QString::number(pageCount));
        text.replace(QStringLiteral("$DATE$"), QLocale().toString(now.date(), QLocale::ShortFormat));
        text.replace(QStringLiteral("$TIME$"), QLocale().toString(now.time(), QLocale::ShortFormat));
        // The title is replaced last, so a title that itself contains a marker such as $DATE$ is
        // printed as it stands.
        text.replace(QStringLiteral("$TITLE$"), title);
        return text;
    }

    // Draws the parts line by line from `edge` (downwards for the header, upwards for the
    // footer) and returns the edge of the space that is left.
    int drawParts(QPainter &painter, bool drawing, const QList<Part> &parts, const QRect &page, int edge,
                  int pagenr, bool upwards)
    {
        // Parts that share a line number share one row, so the distinct numbers are collected
        // first; gaps between numbers take no space.
        QList<int> lines;
        for (const Part &p : parts)
            if (!lines.contains(p.line))
                lines << p.line;
        std::sort(lines.begin(), lines.end());
        if (upwards)
            std::reverse(lines.begin(), lines.end());
        for (int line : lines) {
            int height = 0;
            // The tallest font of the row sets its height, measured for the painter's device
            // because the same point size gives different pixel heights at different resolutions.
            for (const Part &p : parts)
                if (p.line == line)
                    height = qMax(height, QFontMetrics(fontOf(p), painter.device()).height());
            const QRect row(page.left(), upwards ? edge - height : edge, page.width(), height);
            if (drawing) {
                for (const Part &p : parts) {
                    if (p.line != line)
                        continue;
                    painter.setFont(fontOf(p));
                    painter.drawText(row, int(p.alignment | Qt::AlignVCenter), expand(p.text, pagenr));
                }
            }
            edge = upwards ? edge - height : edge + height;
        }
        return edge;
    }

    // Measuring and drawing both take the font from here, so a row's height fits the text painted
    // in it. A point size of zero or less becomes 10.
    static QFont fontOf(const Part &p)
    {
        QFont f(QStringLiteral("Sans Serif"));
        f.setPointSize(p.pointSize > 0 ? p.pointSize : 10);
        f.setBold(p.bold);
        f.setItalic(p.italic);
        return f;
    }
};

// Needs `printer` with its output, page layout and resolution already set, since the counting pass
// copies them. Without a main window the header and footer stay empty.
bool printText(QsciScintilla *editor, SqlPrinter &printer, const QString &title)
{
    if (Fmain) {
        printer.header = Fmain->printHeader;
        printer.footer = Fmain->printFooter;
    }
    printer.title = title;

    // A first pass into a PDF of the same page and resolution counts the pages.
    QTemporaryDir dir;
    // If no temporary directory can be made, printing still goes ahead and $PAGECOUNT$ prints as
    // 0.
    if (dir.isValid()) {
        SqlPrinter counter(QPrinter::HighResolution);
        counter.setOutputFormat(QPrinter::PdfFormat);
        counter.setOutputFileName(dir.filePath(QStringLiteral("count.pdf")));
        counter.setPageLayout(printer.pageLayout());
        counter.setResolution(printer.resolution());
        // Header and footer take room from the text, so the count is right only with the same
        // parts. $PAGECOUNT$ is still 0 in this pass, which moves no page break because row
        // heights depend on fonts alone.
        counter.header = printer.header;
        counter.footer = printer.footer;
        counter.printRange(editor);
        printer.pageCount = counter.lastPage;
    }
    printer.lastPage = 0;
    return printer.printRange(editor) != 0;
}


} // namespace

// Changes only a-z or A-Z and never the length: "straße" becomes "STRAßE", where
// QString::toUpper() would give the longer "STRASSE". changeEditorCase relies on this to put back
// selection and caret by their old coordinates.
QString asciiCase(QString s, bool upper)
{
    for (QChar &c : s) {
        const char16_t u = c.unicode();
        if (upper && u >= u'a' && u <= u'z')
            c = QChar(char16_t(u - 32));
        else if (!upper && u >= u'A' && u <= u'Z')
            c = QChar(char16_t(u + 32));
    }
    return s;
}

// Works on the selection if there is one, else on the whole text. When no letter would change it
// returns before touching the editor, so no undo step is added.
void changeEditorCase(QsciScintilla *editor, bool upper)
{
    if (hasSelection(editor)) {
        int lineFrom = 0, indexFrom = 0, lineTo = 0, indexTo = 0;
        editor->getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
        const QString before = editor->selectedText();
        const QString after = asciiCase(before, upper);
        if (after == before)
            return;
        editor->replaceSelectedText(after);
        editor->setSelection(lineFrom, indexFrom, lineTo, indexTo);
        return;
    }
    const QString before = editor->text();
    const QString after = asciiCase(before, upper);
    if (after == before)
        return;
    int line = 0, index = 0;
    editor->getCursorPosition(&line, &index);
    const int firstVisible = editor->firstVisibleLine();
    // Groups the replacement into a single undo step.
    editor->beginUndoAction();
    editor->selectAll();
    editor->replaceSelectedText(after);
    editor->endUndoAction();
    editor->setCursorPosition(line, index);
    // Comes after setCursorPosition, which may scroll to bring the caret into view and would
    // otherwise override the restored scroll position.
    editor->setFirstVisibleLine(firstVisible);
}

// QsciScintilla::setText() clears the undo history, so it is used only when there are no unsaved
// changes. A modified text is replaced as one edit, and undo brings it back.
void replaceEditorText(QsciScintilla *editor, const QString &text)
{
    if (editor->isModified()) {
        editor->beginUndoAction();
        editor->selectAll();
        editor->replaceSelectedText(text);
        editor->endUndoAction();
    } else {
        editor->setText(text);
    }
    reserveEditingRoom(editor);
    editor->setCursorPosition(0, 0);
}

// True means the key is used up and the caller should not pass it on. A read-only editor also uses
// it up, without any change; Ctrl+Tab and the like return false.
bool handleTabKey(QsciScintilla *editor, const QKeyEvent *event)
{
    const Qt::KeyboardModifiers mods =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const bool tab = event->key() == Qt::Key_Tab && mods == Qt::NoModifier;
    // Qt usually reports Shift+Tab as Key_Backtab, but Key_Tab with Shift is accepted as well.
    const bool backtab = event->key() == Qt::Key_Backtab ||
                         (event->key() == Qt::Key_Tab && mods == Qt::ShiftModifier);
    // An open completion list takes its own keys.
    if ((!tab && !backtab) || editor->isListActive())
        return false;
    if (editor->isReadOnly())
        return true;
    if (hasSelection(editor))
        blockIndent(editor, tab);
    else
        moveToTabStop(editor, tab);
    return true;
}

// `format` needs two place markers, the line first and then the column, both shown from 1. The
// column comes from SCI_GETCOLUMN, which counts a tab at its displayed width: after one leading
// tab of width 4 the panel shows column 5, not 2.
QString caretPanelText(QsciScintilla *editor, const QString &format)
{
    int line = 0, index = 0;
    editor->getCursorPosition(&line, &index);
    const long pos = editor->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    const long column = editor->SendScintilla(QsciScintillaBase::SCI_GETCOLUMN, pos);
    return format.arg(line + 1).arg(column + 1);
}

// Forward inserts spaces, pushing the rest of the line along; backward only moves the caret and
// deletes nothing. The width is at least 1 because it is used as a divisor.
void moveToTabStop(QsciScintilla *editor, bool forward)
{
    const int width = qMax(1, editor->tabWidth());
    const long pos = editor->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    const long column = editor->SendScintilla(QsciScintillaBase::SCI_GETCOLUMN, pos);
    if (forward) {
        // Blanks up to the next tab stop.
        const int blanks = width - int(column % width);
        editor->insert(QString(blanks, QLatin1Char(' ')));
        // insert() leaves the caret in front of the new text, so it is moved explicitly; a space
        // is one byte, so `blanks` also counts positions.
        editor->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, pos + blanks);
        return;
    }
    if (column == 0)
        return;
    const long line = editor->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, pos);
    // Subtracting 1 makes a caret on a stop go to the one before: with width 4, column 8 gives 4,
    // and column 6 also gives 4. Column 0 has already returned, so the target is not negative.
    const long target = ((column - 1) / width) * width;
    // Tabs and multi-byte characters make columns differ from byte positions, so the target column
    // is converted before moving.
    const long to = editor->SendScintilla(QsciScintillaBase::SCI_FINDCOLUMN, line, target);
    editor->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, to);
}

// `line` counts from 0. The selection stops before the line break, so replacing it does not join
// the line to the next.
void selectEditorLine(QsciScintilla *editor, int line)
{
    const long start = editor->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line);
    const long end = editor->SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, line);
    editor->SendScintilla(QsciScintillaBase::SCI_SETSEL, start, end);
}

// Takes the login from the window's own session if its slot is set and passes sameAs(), else from
// the active session. With neither, the caption starts at the "@", as in "@ / query.sql".
QString fileCaption(const QWidget *window, const QString &path)
{
    QString login;
    const auto *child = qobject_cast<const ChildWindow *>(window);
    if (child && child->SessionTab.slot && child->SessionTab.sameAs(child->SessionTab.slot))
        login = child->SessionTab.slot->login();
    else if (Fmain && Fmain->ActiveSession)
        login = Fmain->ActiveSession->login();
    return login + QStringLiteral("@ / ") + QFileInfo(path).fileName();
}

// With `listEntry` false, a "windowsListText" set earlier stays as it was; title and tab text
// change either way.
void setChildCaption(QWidget *window, const QString &caption, bool listEntry)
{
    window->setWindowTitle(caption);
    if (listEntry)
        window->setProperty("windowsListText", caption);
    if (Fmain && Fmain->MDITab) {
        const int tab = Fmain->tabOfWindow(window);
        if (tab >= 0)
            Fmain->MDITab->setTabText(tab, caption);
    }
}

// The choice is copied into an SqlPrinter because header and footer are drawn by its formatPage
// override, which a plain QPrinter lacks. `documentName` also becomes $TITLE$.
bool printEditor(QsciScintilla *editor, const QPrinter &choice, const QString &documentName)
{
    SqlPrinter printer(QPrinter::HighResolution);
    Dialogs::copyPrinterChoice(choice, printer);
    printer.setDocName(documentName);
    return printText(editor, printer, documentName);
}

bool printEditorToFile(QsciScintilla *editor, const QString &pdfPath, const QString &documentName)
{
    SqlPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdfPath);
    printer.setDocName(documentName);
    return printText(editor, printer, documentName);
}

// Returns false without printing when there is no main window or choosePrinter() returns false;
// otherwise the result is that of the print itself.
bool printEditorWithDialog(QWidget *parent, QsciScintilla *editor, const QString &documentName)
{
    // The printer that "Print Setting" chose; the print dialog starts from it and keeps its
    // choice for the next Print.
    if (!Fmain)
        return false;
    QPrinter &shared = Fmain->printer();
    if (!Dialogs::choosePrinter(parent, shared, false))
        return false;
    return printEditor(editor, shared, documentName);
}

} // namespace halvora
