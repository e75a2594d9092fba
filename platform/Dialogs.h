#pragma once
// Every message box, question and input box of the program goes through these functions, so
// that tests can answer them from a script (queue the answers, read back the texts shown)
// and never block on a modal window.

#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QPrinter;
class QWidget;

namespace halvora::Dialogs {

enum class Answer { Ok, Yes, No, Cancel, YesToAll };
enum class Kind { Information, Warning, Error, Question };
enum class Buttons { YesNo, YesNoCancel, OkCancel };

void showMessage(QWidget *parent, const QString &text, Kind kind = Kind::Information);
// A question; `kind` gives the box its icon (a question mark unless told otherwise).
Answer ask(QWidget *parent, const QString &text, Buttons buttons = Buttons::YesNo, Kind kind = Kind::Question);
// A question with three buttons: two of the caller's texts, answered as Yes (the default
// button) and No, and the toolkit's Cancel (also Esc and the close box). An empty `noText`
// leaves the No button out.
Answer askChoice(QWidget *parent, const QString &text, const QString &yesText, const QString &noText,
                 Kind kind = Kind::Question);
// A Yes/No question whose default button (Enter) is No: for a step that loses data.
Answer askNoByDefault(QWidget *parent, const QString &text, Kind kind = Kind::Warning);
// The text entered, or nothing when the user cancelled. `at`: the box's top-left corner on
// the screen (else it is centred over its parent).
std::optional<QString> inputText(QWidget *parent, const QString &title, const QString &label,
                                 const QString &initial = {}, std::optional<QPoint> at = std::nullopt);

// The window title of every box: the application's title.
QString boxTitle();

// File dialogs. `filter` in QFileDialog's form ("SQL Files (*.sql);;All Files (*)"). The
// chosen path, or nothing when the user cancelled. The save dialog asks before it overwrites
// a file and adds `defaultSuffix` to a name that has none.
std::optional<QString> getOpenFileName(QWidget *parent, const QString &caption, const QString &dir,
                                       const QString &filter);
std::optional<QString> getSaveFileName(QWidget *parent, const QString &caption, const QString &dir,
                                       const QString &filter, const QString &defaultSuffix = {});

// The print dialog on `printer`: the user chooses the printer and its settings, which the
// printer keeps. setupOnly: the printer set-up (nothing is printed; no page range). True when
// the user confirmed.
bool choosePrinter(QWidget *parent, QPrinter &printer, bool setupOnly);
// Copies what the print dialog chooses (printer or output file, page layout, colour, duplex,
// copies, page range) from one printer to another.
void copyPrinterChoice(const QPrinter &from, QPrinter &to);

// --- for tests -------------------------------------------------------------------------
// While scripted, no box is shown: questions take the next queued answer (Cancel, or No for
// Yes/No questions, when the queue is empty), input boxes the next queued text (cancelled
// when none), and every text is recorded.
void setScripted(bool on);
bool isScripted();
// A window of the program's own that would wait for the user (the error window) calls this
// instead of showing itself while scripted: its text joins the recorded texts.
void recordShown(const QString &text);
void queueAnswers(const QList<Answer> &answers);
void queueInputs(const QList<std::optional<QString>> &inputs);
QStringList shownTexts();
// The kind of the last message box or question shown.
Kind lastShownKind();
// The window the last message box or question was shown over, and whether that question
// (if it was one) had No as its default button.
QWidget *lastShownParent();
bool lastQuestionDefaultsToNo();
void clearShown();
// Print dialogs apply the next queued choice to the printer (what the user would pick) and
// are confirmed; with none queued they are cancelled.
using PrinterChoice = std::function<void(QPrinter &)>;
void queuePrinterChoices(const QList<PrinterChoice> &choices);
// File dialogs take the next queued path (cancelled when none; nothing means cancelled);
// the save dialog adds its default suffix as the real one does. fileDialogsShown() counts the
// file dialogs opened while scripted.
void queueFileNames(const QList<std::optional<QString>> &paths);
int fileDialogsShown();

} // namespace halvora::Dialogs
