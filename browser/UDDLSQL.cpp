/*
 * Shows SQL text in a viewer from which it can be copied or saved, but not run. showSql is the
 * short way in: it builds the dialog, hands the text to the editor and blocks until it closes. The
 * editor itself holds the text, so copying, saving and text() read it from there. Font and
 * captions come from the main window at show time, with built-in English texts when there is none.
 */
#include "browser/UDDLSQL.h"

#include "app/Umain.h"
#include "platform/Dialogs.h"
#include "platform/FileFailure.h"
#include "platform/EditorFactory.h"
#include "platform/LanguageSource.h"
#include "platform/Localizer.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

#include <Qsci/qsciscintilla.h>

namespace halvora {

namespace {

// The button belongs to `parent`; the row only places it. With auto-default off, Enter elsewhere
// in the dialog does not press a button.
QPushButton *addButton(QWidget *parent, QBoxLayout *row, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    row->addWidget(b);
    return b;
}

QString dialogText(const char *key, const QString &fallback)
{
    // The fallback covers three cases: no main window, no language source, and a key whose text
    // comes back empty.
    if (!Fmain || !Fmain->LangSource)
        return fallback;
    const QString t = Fmain->LangSource->text(QStringLiteral("FDDLSQL"), QString::fromLatin1(key));
    return t.isEmpty() ? fallback : t;
}

} // namespace

TFDDLSQL::TFDDLSQL(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FDDLSQL"));
    setWindowTitle(QStringLiteral("SQL Text"));
    Script_memo = createSqlEditor(this, EditorRole::Viewer);
    Script_memo->setObjectName(QStringLiteral("Script_memo"));
    // Line numbers of three digits, whatever the editors' option says.
    Script_memo->setMarginLineNumbers(0, true);
    // The width is given as a sample text, so it follows the font: room for three digits plus one
    // spare.
    Script_memo->setMarginWidth(0, QStringLiteral("0000"));

    auto *buttons = new QHBoxLayout;
    Clipboadcopy_Btn = addButton(this, buttons, "Clipboadcopy_Btn", QStringLiteral("Clipboard Copy"));
    Savetofile_Btn = addButton(this, buttons, "Savetofile_Btn", QStringLiteral("Save to File"));
    buttons->addStretch(1);
    Close_Btn = addButton(this, buttons, "Close_Btn", QStringLiteral("&Close"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Script_memo, 1);
    layout->addLayout(buttons);
    resize(640, 420);

    connect(Clipboadcopy_Btn, &QPushButton::clicked, this, &TFDDLSQL::Clipboadcopy_BtnClick);
    connect(Savetofile_Btn, &QPushButton::clicked, this, [this] { Savetofile_BtnClick(); });
    connect(Close_Btn, &QPushButton::clicked, this, &QDialog::accept);
    // Esc closes the dialog (QDialog's own reject()), also from the editor, which would
    // otherwise take the key for itself.
    Script_memo->installEventFilter(this);
}

bool TFDDLSQL::eventFilter(QObject *watched, QEvent *event)
{
    // Qt sends ShortcutOverride before the key press. Accepting it claims Esc as an ordinary key,
    // so the KeyPress that follows arrives here and closes the dialog once. Esc with a modifier
    // goes on to the editor.
    if (watched == Script_memo && (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            if (event->type() == QEvent::KeyPress)
                reject();
            event->accept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFDDLSQL::showSql(QWidget *parent, const QString &sql)
{
    // The dialog lives on the stack, which works because exec() returns only after it is closed.
    TFDDLSQL dialog(parent);
    dialog.setText(sql);
    dialog.exec();
}

void TFDDLSQL::setText(const QString &sql) { Script_memo->setText(sql); }

QString TFDDLSQL::text() const { return Script_memo->text(); }

void TFDDLSQL::showEvent(QShowEvent *event)
{
    // Done before the base class handles the event, so the dialog appears with its final font and
    // captions. The object name is the section key, the same one dialogText uses.
    if (Fmain) {
        setFont(Fmain->font());
        if (Fmain->LangSource)
            localize(this, *Fmain->LangSource, objectName());
    }
    QDialog::showEvent(event);
}

void TFDDLSQL::Clipboadcopy_BtnClick()
{
    // Selecting only shows the user what was taken; the clipboard gets the whole text, not the
    // selection.
    Script_memo->selectAll(true);
    QGuiApplication::clipboard()->setText(Script_memo->text());
    Dialogs::showMessage(this, Fmain ? Fmain->message(103) : QStringLiteral("Copied to the clipboard."));
}

bool TFDDLSQL::Savetofile_BtnClick()
{
    const std::optional<QString> path = Dialogs::getSaveFileName(
        this, dialogText("SaveDialog.Title", QStringLiteral("Save to File")), QString(),
        QStringLiteral("TEXT Files (*.txt);;All Files (*)"), QStringLiteral("txt"));
    // Cancelling is not a failure, so no message appears.
    if (!path || path->isEmpty())
        return false;
    QString error;
    if (saveTo(*path, &error))
        return true;
    Dialogs::showMessage(this, dialogText("SaveFailed", QStringLiteral("The file %1 could not be written: %2")).arg(*path, error),
                         Dialogs::Kind::Error);
    return false;
}

bool TFDDLSQL::saveTo(const QString &path, QString *error) const
{
    // QSaveFile collects the bytes in a temporary file and replaces the target only on commit, so
    // a failure before that leaves an existing file as it was.
    QSaveFile file(path);
    // Converted first because write() counts bytes, not characters: "é" is one character but two
    // bytes. A short write therefore shows as a different count.
    const QByteArray bytes = Script_memo->text().toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !commitSaveFile(file)) {
        if (error)
            *error = fileFailureText(path, true, file);
        return false;
    }
    return true;
}

} // namespace halvora
