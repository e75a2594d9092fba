/*
 * Shows the program's modal boxes and dialogs, and can stand in for the user without showing them.
 * Each function that would open one branches on the `on` flag of a single process-wide Script:
 * when it is set, the call returns before a widget is built, with its result taken from the front
 * of a queue or from a cancel-like fallback. The queues must therefore be filled before the code
 * that asks runs. When the flag is clear, a Qt dialog runs modally and its result is mapped to the
 * same return types. The state has no lock, so it belongs to the GUI thread, like the dialogs.
 */
#include "platform/Dialogs.h"
#include "platform/ProgramTitle.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QInputDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>

namespace halvora::Dialogs {

namespace {

struct Script {
    bool on = false;
    QList<Answer> answers;
    // An entry without a value is a cancelled box; an entry holding an empty string is a box
    // confirmed with no text.
    QList<std::optional<QString>> inputs;
    QStringList shown;
    QList<std::optional<QString>> fileNames;
    int fileDialogs = 0;
    Kind lastKind = Kind::Information;
    // A QPointer, so that it turns null when the window is destroyed instead of dangling until a
    // test reads it.
    QPointer<QWidget> lastParent;
    bool lastNoByDefault = false;
    QList<PrinterChoice> printerChoices;
};

// The state is built on the first call and lives until the program ends, so no static
// initialisation order matters.
Script &script()
{
    static Script s;
    return s;
}

QMessageBox::Icon iconOf(Kind kind)
{
    switch (kind) {
    case Kind::Warning: return QMessageBox::Warning;
    case Kind::Error: return QMessageBox::Critical;
    case Kind::Question: return QMessageBox::Question;
    // Leaves the switch for the return below it, which also gives any value outside the enum an
    // icon.
    case Kind::Information: break;
    }
    return QMessageBox::Information;
}

// The width a box needs so that the window manager shows its whole title: the title's text in
// a title-bar font (often bold, a little larger) and the buttons beside it.
int titleRoom(const QWidget *box, const QString &title)
{
    QFont font = box->font();
    font.setBold(true);
    // Multiplies before it divides, to keep the integer rounding small: a title 200 pixels wide in
    // bold gives 200 * 3 / 2 + 170 = 470.
    return QFontMetrics(font).horizontalAdvance(title) * 3 / 2 + 170;
}

// Message and input boxes size themselves to their contents (their layouts set their least
// size); a spacer across the layout keeps them wide enough for their titles.
void keepTitleWhole(QDialog &box)
{
    // Zero height, so the spacer adds width only. The title must already be set on the box, since
    // its text is measured here.
    auto *room = new QSpacerItem(titleRoom(&box, box.windowTitle()), 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
    // The new row lies below the existing ones and spans all columns, so no single column is
    // stretched. The layout owns the spacer once it is added; with no layout of either type it is
    // deleted here.
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
        grid->addItem(room, grid->rowCount(), 0, 1, grid->columnCount());
    else if (auto *column = qobject_cast<QBoxLayout *>(box.layout()))
        column->addItem(room);
    else
        delete room;
}

} // namespace

QString boxTitle()
{
    return programTitle();
}

void showMessage(QWidget *parent, const QString &text, Kind kind)
{
    script().lastKind = kind;
    script().lastParent = parent;
    if (script().on) {
        script().shown << text;
        return;
    }
    QMessageBox box(iconOf(kind), boxTitle(), text, QMessageBox::Ok, parent);
    keepTitleWhole(box);
    box.exec();
}

Answer ask(QWidget *parent, const QString &text, Buttons buttons, Kind kind)
{
    script().lastKind = kind;
    script().lastParent = parent;
    // Cleared on every question, which is why askNoByDefault() sets it only after its call to this
    // function.
    script().lastNoByDefault = false;
    if (script().on) {
        script().shown << text;
        // The queued answer is returned as it is, without a check that the box would have had such
        // a button.
        if (!script().answers.isEmpty())
            return script().answers.takeFirst();
        return buttons == Buttons::YesNo ? Answer::No : Answer::Cancel;
    }
    QMessageBox::StandardButtons sb;
    switch (buttons) {
    case Buttons::YesNo: sb = QMessageBox::Yes | QMessageBox::No; break;
    case Buttons::YesNoCancel: sb = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel; break;
    case Buttons::OkCancel: sb = QMessageBox::Ok | QMessageBox::Cancel; break;
    }
    QMessageBox box(iconOf(kind), boxTitle(), text, sb, parent);
    keepTitleWhole(box);
    switch (box.exec()) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    case QMessageBox::Ok: return Answer::Ok;
    default: return Answer::Cancel;
    }
}

Answer askChoice(QWidget *parent, const QString &text, const QString &yesText, const QString &noText, Kind kind)
{
    // Handed on before anything is recorded here, as ask() records the kind, the parent and the
    // text itself.
    if (script().on)
        return ask(parent, text, Buttons::YesNoCancel, kind);
    script().lastKind = kind;
    const QMessageBox::StandardButtons buttons =
        noText.isEmpty() ? QMessageBox::Yes | QMessageBox::Cancel : QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    QMessageBox box(iconOf(kind), boxTitle(), text, buttons, parent);
    box.button(QMessageBox::Yes)->setText(yesText);
    // Without a No button box.button() returns null, so its text may be set only under the same
    // condition that created it.
    if (!noText.isEmpty())
        box.button(QMessageBox::No)->setText(noText);
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    default: return Answer::Cancel;
    }
}

Answer askNoByDefault(QWidget *parent, const QString &text, Kind kind)
{
    if (script().on) {
        const Answer answer = ask(parent, text, Buttons::YesNo, kind);
        script().lastNoByDefault = true;
        return answer;
    }
    script().lastKind = kind;
    QMessageBox box(iconOf(kind), boxTitle(), text, QMessageBox::Yes | QMessageBox::No, parent);
    box.setDefaultButton(QMessageBox::No);
    keepTitleWhole(box);
    // Anything but Yes counts as No, including a box closed without a choice.
    return box.exec() == QMessageBox::Yes ? Answer::Yes : Answer::No;
}

std::optional<QString> inputText(QWidget *parent, const QString &title, const QString &label,
                                 const QString &initial, std::optional<QPoint> at)
{
    if (script().on) {
        script().shown << label;
        if (!script().inputs.isEmpty())
            return script().inputs.takeFirst();
        return std::nullopt;
    }
    QInputDialog dialog(parent);
    dialog.setWindowTitle(title);
    dialog.setLabelText(label);
    dialog.setTextValue(initial);
    dialog.setInputMode(QInputDialog::TextInput);
    // The box builds its layout when first asked for its size.
    const QSize natural = dialog.sizeHint();
    keepTitleWhole(dialog);
    // The natural size was taken before the spacer went in, so the title's width is applied here
    // too: natural width 300 and title room 470 open the box 470 wide.
    dialog.resize(qMax(natural.width(), titleRoom(&dialog, title)), natural.height());
    if (at)
        dialog.move(*at);  // a moved dialog keeps its place when it shows
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // Confirming an empty field returns an empty string, which callers can tell from the missing
    // value of a cancelled box.
    return dialog.textValue();
}

namespace {

std::optional<QString> takeScriptedFileName()
{
    // Counted before the queue is looked at, so a dialog cancelled for want of a queued path
    // counts too.
    ++script().fileDialogs;
    if (script().fileNames.isEmpty())
        return std::nullopt;
    return script().fileNames.takeFirst();
}

QString withDefaultSuffix(const QString &path, const QString &defaultSuffix)
{
    // With the default suffix "sql", "report" becomes "report.sql", while "report.txt" stays as it
    // is.
    if (defaultSuffix.isEmpty() || !QFileInfo(path).suffix().isEmpty())
        return path;
    return path + QLatin1Char('.') + defaultSuffix;
}

} // namespace

std::optional<QString> getOpenFileName(QWidget *parent, const QString &caption, const QString &dir,
                                       const QString &filter)
{
    if (script().on)
        return takeScriptedFileName();
    const QString path = QFileDialog::getOpenFileName(parent, caption, dir, filter);
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

std::optional<QString> getSaveFileName(QWidget *parent, const QString &caption, const QString &dir,
                                       const QString &filter, const QString &defaultSuffix)
{
    if (script().on) {
        std::optional<QString> path = takeScriptedFileName();
        // A queued empty path is treated as cancelled, as in the real dialog's branch below.
        if (path && !path->isEmpty())
            return withDefaultSuffix(*path, defaultSuffix);
        return std::nullopt;
    }
    QFileDialog dialog(parent, caption, dir, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(defaultSuffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    const QString path = dialog.selectedFiles().constFirst();
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

bool choosePrinter(QWidget *parent, QPrinter &printer, bool setupOnly)
{
    if (script().on) {
        if (script().printerChoices.isEmpty())
            return false;
        const PrinterChoice choice = script().printerChoices.takeFirst();
        // An empty function in the queue confirms the dialog and leaves the printer unchanged;
        // calling it would throw.
        if (choice)
            choice(printer);
        return true;
    }
    QPrintDialog dialog(&printer, parent);
    if (setupOnly) {
        dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
        dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
        dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    }
    return dialog.exec() == QDialog::Accepted;
}

void copyPrinterChoice(const QPrinter &from, QPrinter &to)
{
    // The name goes first because setting it can switch the output format, which the next line
    // then puts right.
    to.setPrinterName(from.printerName());
    to.setOutputFormat(from.outputFormat());
    to.setOutputFileName(from.outputFileName());
    to.setPageLayout(from.pageLayout());
    to.setColorMode(from.colorMode());
    to.setDuplex(from.duplex());
    to.setCopyCount(from.copyCount());
    to.setPrintRange(from.printRange());
    to.setFromTo(from.fromPage(), from.toPage());
}

// Flips the flag only: queued entries and recorded texts survive switching it off and on.
void setScripted(bool on) { script().on = on; }
bool isScripted() { return script().on; }
void recordShown(const QString &text) { script().shown << text; }
// Appends behind answers not yet taken, so leftovers from an earlier step are used first.
void queueAnswers(const QList<Answer> &answers) { script().answers += answers; }
void queueInputs(const QList<std::optional<QString>> &inputs) { script().inputs += inputs; }
QStringList shownTexts() { return script().shown; }
Kind lastShownKind() { return script().lastKind; }
QWidget *lastShownParent() { return script().lastParent; }
bool lastQuestionDefaultsToNo() { return script().lastNoByDefault; }
void queuePrinterChoices(const QList<PrinterChoice> &choices) { script().printerChoices += choices; }
// Forgets the texts only; the queues, the last kind and parent and the file dialog count stay.
void clearShown() { script().shown.clear(); }
void queueFileNames(const QList<std::optional<QString>> &paths) { script().fileNames += paths; }
// The count is never reset, so compare it with a value read before the step under test.
int fileDialogsShown() { return script().fileDialogs; }

} // namespace halvora::Dialogs
