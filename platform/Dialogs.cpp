#include "platform/Dialogs.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>

namespace halvora::Dialogs {

namespace {

struct Script {
    bool on = false;
    QList<Answer> answers;
    QList<std::optional<QString>> inputs;
    QStringList shown;
};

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
    case Kind::Information: break;
    }
    return QMessageBox::Information;
}

} // namespace

QString boxTitle()
{
    const QString t = QApplication::applicationDisplayName();
    return t.isEmpty() ? QStringLiteral("Halvora for MySQL") : t;
}

void showMessage(QWidget *parent, const QString &text, Kind kind)
{
    if (script().on) {
        script().shown << text;
        return;
    }
    QMessageBox box(iconOf(kind), boxTitle(), text, QMessageBox::Ok, parent);
    box.exec();
}

Answer ask(QWidget *parent, const QString &text, Buttons buttons)
{
    if (script().on) {
        script().shown << text;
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
    QMessageBox box(QMessageBox::Question, boxTitle(), text, sb, parent);
    switch (box.exec()) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    case QMessageBox::Ok: return Answer::Ok;
    default: return Answer::Cancel;
    }
}

std::optional<QString> inputText(QWidget *parent, const QString &title, const QString &label,
                                 const QString &initial)
{
    if (script().on) {
        script().shown << label;
        if (!script().inputs.isEmpty())
            return script().inputs.takeFirst();
        return std::nullopt;
    }
    bool ok = false;
    const QString v = QInputDialog::getText(parent, title, label, QLineEdit::Normal, initial, &ok);
    if (!ok)
        return std::nullopt;
    return v;
}

void setScripted(bool on) { script().on = on; }
bool isScripted() { return script().on; }
void recordShown(const QString &text) { script().shown << text; }
void queueAnswers(const QList<Answer> &answers) { script().answers += answers; }
void queueInputs(const QList<std::optional<QString>> &inputs) { script().inputs += inputs; }
QStringList shownTexts() { return script().shown; }
void clearShown() { script().shown.clear(); }

} // namespace halvora::Dialogs
