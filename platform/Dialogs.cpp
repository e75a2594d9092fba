#include "platform/Dialogs.h"
#include "platform/ProgramTitle.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>

namespace halvora::Dialogs {

namespace {

struct Script {
    bool on = false;
    QList<Answer> answers;
    QList<std::optional<QString>> inputs;
    QStringList shown;
    QList<std::optional<QString>> fileNames;
    int fileDialogs = 0;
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
    return programTitle();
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

namespace {

std::optional<QString> takeScriptedFileName()
{
    ++script().fileDialogs;
    if (script().fileNames.isEmpty())
        return std::nullopt;
    return script().fileNames.takeFirst();
}

QString withDefaultSuffix(const QString &path, const QString &defaultSuffix)
{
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

void setScripted(bool on) { script().on = on; }
bool isScripted() { return script().on; }
void recordShown(const QString &text) { script().shown << text; }
void queueAnswers(const QList<Answer> &answers) { script().answers += answers; }
void queueInputs(const QList<std::optional<QString>> &inputs) { script().inputs += inputs; }
QStringList shownTexts() { return script().shown; }
void clearShown() { script().shown.clear(); }
void queueFileNames(const QList<std::optional<QString>> &paths) { script().fileNames += paths; }
int fileDialogsShown() { return script().fileDialogs; }

} // namespace halvora::Dialogs
