/*
 * Gathers the choices for an SQL export of tables and runs it into a script file, another database
 * or another open session. FormShow fills the lists once, and DatabaseComboBoxChange reloads the
 * tables whenever the source database changes. ExportStart_BtnClick then goes through fixed
 * stages: check the output choice, get the target connection, select the source database, prepare
 * the target or open the file, run ScriptExport, and finally commit the file or restore the
 * target. Reading goes over the main window's active connection, which is shared with the rest of
 * the program, while m_another belongs to the dialog and is disconnected by FormClose.
 */
#include "transfer/UExportText.h"
#include "platform/Named.h"

#include "app/WindowTexts.h"
#include "app/UDM.h"
#include "app/Umain.h"
#include "platform/Dialogs.h"
#include "transfer/ScriptExport.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace halvora {

using namespace Qt::StringLiterals;

namespace {

// Keys for data kept on list entries: kViewRole marks the views in the table list, the other two
// hold the slot number and database of an AnotherHost_ComboBox entry, so that neither has to be
// parsed back out of the displayed text.
constexpr int kViewRole = Qt::UserRole + 1;
constexpr int kSlotRole = Qt::UserRole + 2;
constexpr int kDatabaseRole = Qt::UserRole + 3;

QCheckBox *checkBox(QWidget *parent, const char *name, const char *caption, bool ticked)
{
    auto *box = named(new QCheckBox(QString::fromLatin1(caption), parent), name);
    box->setChecked(ticked);
    return box;
}

QString message(int n) { return Fmain ? Fmain->message(n) : QString(); }

} // namespace

TFExportText::TFExportText(QWidget *parent) : QDialog(parent)
{
    setObjectName(u"FExportText"_s);
    setWindowTitle(u"Export Tables / Database"_s);
    if (Fmain)
        setFont(Fmain->font());
    resize(640, 560);

    auto *outer = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    DatabaseComboBox = named(new QComboBox(this), "DatabaseComboBox");
    left->addWidget(DatabaseComboBox);
    Table_CheckListBox = named(new QListWidget(this), "Table_CheckListBox");
    left->addWidget(Table_CheckListBox, 1);
    AllTable_CheckEdit = checkBox(this, "AllTable_CheckEdit", "All Tables", true);
    left->addWidget(AllTable_CheckEdit);
    top->addLayout(left, 1);

    auto *right = new QVBoxLayout;
    Choice_GroupBox = named(new QGroupBox(u"  Backup choice  "_s, this), "Choice_GroupBox");
    auto *choice = new QVBoxLayout(Choice_GroupBox);
    TableSchema_CheckBox = checkBox(Choice_GroupBox, "TableSchema_CheckBox", "Table Schema", true);
    Data_CheckBox = checkBox(Choice_GroupBox, "Data_CheckBox", "Data", true);
    choice->addWidget(TableSchema_CheckBox);
    choice->addWidget(Data_CheckBox);
    right->addWidget(Choice_GroupBox);

    Option_GroupBox = named(new QGroupBox(u"  Option  "_s, this), "Option_GroupBox");
    auto *option = new QVBoxLayout(Option_GroupBox);
    Includeuse_CheckBox = checkBox(Option_GroupBox, "Includeuse_CheckBox", "Include [Use Database Name] - Statement", true);
    IncludeDrop_CheckBox = checkBox(Option_GroupBox, "IncludeDrop_CheckBox", "Include [Drop Table] - Statement", true);
    IncludeComplete_CheckBox = checkBox(Option_GroupBox, "IncludeComplete_CheckBox", "Complete Insert Statement", false);
    option->addWidget(Includeuse_CheckBox);
    option->addWidget(IncludeDrop_CheckBox);
    option->addWidget(IncludeComplete_CheckBox);
    right->addWidget(Option_GroupBox);

    Output_RadioGroup = named(new QGroupBox(u"  Output  "_s, this), "Output_RadioGroup");
    auto *out = new QGridLayout(Output_RadioGroup);
    File_Radio = named(new QRadioButton(u"File"_s, Output_RadioGroup), "File_Radio");
    AnotherDB_Radio = named(new QRadioButton(u"Another Database"_s, Output_RadioGroup), "AnotherDB_Radio");
    AnotherHost_Radio = named(new QRadioButton(u"Another Host/DB"_s, Output_RadioGroup), "AnotherHost_Radio");
    File_Radio->setChecked(true);
    FileName_Edit = named(new QLineEdit(Output_RadioGroup), "FileName_Edit");
    FileSearch_BitBtn = named(new QToolButton(Output_RadioGroup), "FileSearch_BitBtn");
    FileSearch_BitBtn->setText(u"..."_s);
    AnotherDB_ComboBox = named(new QComboBox(Output_RadioGroup), "AnotherDB_ComboBox");
    AnotherHost_ComboBox = named(new QComboBox(Output_RadioGroup), "AnotherHost_ComboBox");
    out->addWidget(File_Radio, 0, 0, 1, 2);
    out->addWidget(FileName_Edit, 1, 0);
    out->addWidget(FileSearch_BitBtn, 1, 1);
    out->addWidget(AnotherDB_Radio, 2, 0, 1, 2);
    out->addWidget(AnotherDB_ComboBox, 3, 0, 1, 2);
    out->addWidget(AnotherHost_Radio, 4, 0, 1, 2);
    out->addWidget(AnotherHost_ComboBox, 5, 0, 1, 2);
    right->addWidget(Output_RadioGroup);
    right->addStretch(1);
    top->addLayout(right, 1);
    outer->addLayout(top, 1);

    Rate_Label = named(new QLabel(this), "Rate_Label");
    outer->addWidget(Rate_Label);
    ProgressBar = named(new QProgressBar(this), "ProgressBar");
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(0);
    outer->addWidget(ProgressBar);
    auto *memoLabel = named(new QLabel(u"Result Message"_s, this), "ErrorMemo_Label");
    outer->addWidget(memoLabel);
    Error_Memo = named(new QPlainTextEdit(this), "Error_Memo");
    Error_Memo->setReadOnly(true);
    Error_Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    Error_Memo->setMaximumBlockCount(100000);  // a run of failures must not eat the memory
    outer->addWidget(Error_Memo, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    ExportStart_Btn = rowButton(this, buttons, "ExportStart_Btn", "&Start Export");
    Close_Btn = rowButton(this, buttons, "Close_Btn", "&Close");
    outer->addLayout(buttons);

    // activated reports only choices made by the user, not setCurrentIndex, which is why FormShow
    // calls the handler itself after filling the box.
    connect(DatabaseComboBox, &QComboBox::activated, this, &TFExportText::DatabaseComboBoxChange);
    // clicked is not sent for setChecked, so the tick that DatabaseComboBoxChange sets after
    // loading a list does not run this handler.
    connect(AllTable_CheckEdit, &QCheckBox::clicked, this, &TFExportText::AllTable_CheckEditChange);
    for (QRadioButton *r : {File_Radio, AnotherDB_Radio, AnotherHost_Radio})
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            // Changing the choice toggles two buttons, one off and one on; only the one going on
            // is acted upon, so the handler runs once.
            if (on)
                Output_RadioGroupClick();
        });
    connect(FileSearch_BitBtn, &QToolButton::clicked, this, &TFExportText::FileSearch_BitBtnClick);
    connect(ExportStart_Btn, &QPushButton::clicked, this, &TFExportText::ExportStart_BtnClick);
    connect(Close_Btn, &QPushButton::clicked, this, &QDialog::accept);
    translate();
    // File was ticked before the signals were connected, so the matching enabled states have to be
    // set by this call.
    Output_RadioGroupClick();
}

TFExportText::~TFExportText() { FormClose(); }

void TFExportText::translate()
{
    translateWindowTexts(this, {}, {});
}

void TFExportText::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A dialog gets a show event each time it is shown again. Filling the lists only the first
    // time keeps the user's ticks and choices.
    if (m_shown)
        return;
    m_shown = true;
    FormShow();
}

void TFExportText::closeEvent(QCloseEvent *event)
{
    FormClose();
    QDialog::closeEvent(event);
}

void TFExportText::done(int r)
{
    // accept() and reject(), and so the Close button and Escape, end in done(). Closing the window
    // can pass through both closeEvent and here, which is why FormClose has to bear repeated
    // calls.
    FormClose();
    QDialog::done(r);
}

void TFExportText::FormClose()
{
    // The test makes a second call do nothing. The Session object itself is kept, so a later
    // export can connect it again.
    if (m_another && m_another->isConnected())
        m_another->disconnect();
}

void TFExportText::FormShow()
{
    DatabaseComboBox->clear();
    if (Fmain && Fmain->DatabaseComboBox) {
        for (int i = 0; i < Fmain->DatabaseComboBox->count(); ++i)
            DatabaseComboBox->addItem(Fmain->DatabaseComboBox->itemText(i));
        // Starts with the database the main window shows. This does not load the tables; the
        // DatabaseComboBoxChange call below does.
        DatabaseComboBox->setCurrentIndex(Fmain->DatabaseComboBox->currentIndex());
    }
    ListOtherSessions();
    DatabaseComboBoxChange();
    Output_RadioGroupClick();
}

void TFExportText::ListOtherSessions()
{
    AnotherHost_ComboBox->clear();
    if (!DM || !Fmain)
        return;
    // Slots are numbered from 1 up to and including kLoginSlots. The active session is passed over
    // because it is the source; its other databases are offered under "Another Database".
    for (int n = 1; n <= TDM::kLoginSlots; ++n) {
        SessionSlot *slot = DM->OraSession(n);
        if (!slot || !slot->connected() || slot == Fmain->ActiveSession)
            continue;
        std::optional<ResultSet> rs = slot->session()->open(u"SHOW DATABASES"_s);
        // A session that refuses the query is left out without a message, and the remaining slots
        // are still listed.
        if (!rs)
            continue;
        for (int r = 0; r < rs->rowCount(); ++r) {
            const QString db = rs->text(r, 0);
            AnotherHost_ComboBox->addItem(slot->login() + u'@' + slot->host() + u'.' + db);
            AnotherHost_ComboBox->setItemData(AnotherHost_ComboBox->count() - 1, n, kSlotRole);
            AnotherHost_ComboBox->setItemData(AnotherHost_ComboBox->count() - 1, db, kDatabaseRole);
        }
    }
}

void TFExportText::DatabaseComboBoxChange()
{
    const QString db = DatabaseComboBox->currentText();
    Session *source = Fmain ? Fmain->activeConnection() : nullptr;
    if (source && !db.isEmpty()) {
        Table_CheckListBox->clear();
        SqlError err;
        const QString use = sqlscript::useStatement(db);
        // This runs on the shared connection, so picking a database here also changes the current
        // database of the active session. If the server refuses, the table list stays empty, as it
        // has been cleared already.
        if (!source->exec(use, &err)) {
            showSourceError(err, use);
        } else {
            const QString list = u"SHOW FULL TABLES FROM "_s + Session::quoteIdentifier(db);
            std::optional<ResultSet> rs = source->open(list, &err);
            if (!rs) {
                showSourceError(err, list);
            } else {
                // The type is looked up by column title, but the name is read by position, because
                // MySQL titles that column after the database, such as Tables_in_shop. Without a
                // Table_type column each entry counts as a plain table.
                const int typeCol = rs->columnIndex(u"Table_type"_s);
                for (int r = 0; r < rs->rowCount(); ++r) {
                    auto *item = new QListWidgetItem(rs->text(r, 0), Table_CheckListBox);
                    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
                    item->setCheckState(Qt::Checked);
                    item->setData(kViewRole, typeCol >= 0 && rs->text(r, typeCol) == u"VIEW");
                }
                AllTable_CheckEdit->setChecked(true);
            }
        }
    }
    // Rebuilt even when no tables could be loaded. The source database is left out: with a, b and
    // c listed and b chosen, a and c are offered.
    AnotherDB_ComboBox->clear();
    for (int i = 0; i < DatabaseComboBox->count(); ++i)
        if (DatabaseComboBox->itemText(i) != db)
            AnotherDB_ComboBox->addItem(DatabaseComboBox->itemText(i));
    // With no other database the index is -1 and the current text empty, which
    // ExportStart_BtnClick answers with message 120.
    AnotherDB_ComboBox->setCurrentIndex(AnotherDB_ComboBox->count() > 0 ? 0 : -1);
}

void TFExportText::AllTable_CheckEditChange()
{
    // Works in one direction only: ticking or unticking a single table does not change this box.
    const Qt::CheckState state = AllTable_CheckEdit->isChecked() ? Qt::Checked : Qt::Unchecked;
    for (int i = 0; i < Table_CheckListBox->count(); ++i)
        Table_CheckListBox->item(i)->setCheckState(state);
}

TFExportText::Output TFExportText::output() const
{
    if (AnotherDB_Radio->isChecked())
        return Output::AnotherDatabase;
    if (AnotherHost_Radio->isChecked())
        return Output::AnotherHost;
    return Output::File;
}

void TFExportText::Output_RadioGroupClick()
{
    const Output o = output();
    FileName_Edit->setEnabled(o == Output::File);
    FileSearch_BitBtn->setEnabled(o == Output::File);
    AnotherDB_ComboBox->setEnabled(o == Output::AnotherDatabase);
    AnotherHost_ComboBox->setEnabled(o == Output::AnotherHost);
}

void TFExportText::FileSearch_BitBtnClick()
{
    const std::optional<QString> path = Dialogs::getSaveFileName(this, QString(), FileName_Edit->text(),
                                                                 u"SQL Script (*.sql)"_s, u"sql"_s);
    // A cancelled file dialog returns no path, and the name entered before stays.
    if (path)
        FileName_Edit->setText(*path);
}

void TFExportText::showSourceError(const SqlError &err, const QString &statement)
{
    Dialogs::showMessage(this, err.text + u"\n\n"_s + statement, Dialogs::Kind::Error);
}

void TFExportText::ExportStart_BtnClick()
{
    // Each listed table takes 100 units, so five tables give a range of 0 to 500, and the third
    // one done sets the bar to 300. The minimum of one table avoids the range 0 to 0, which Qt
    // draws as an endless busy bar.
    ProgressBar->setRange(0, 100 * std::max(1, Table_CheckListBox->count()));
    ProgressBar->setValue(0);
    Error_Memo->clear();
    Rate_Label->clear();
    Session *source = Fmain ? Fmain->activeConnection() : nullptr;
    const QString sourceDb = DatabaseComboBox->currentText();
    const Output o = output();

    std::unique_ptr<ScriptFileSink> fileSink;
    Session *target = nullptr;
    QString targetDb;
    if (o == Output::File) {
        const QString name = FileName_Edit->text().trimmed();
        // Only the folder has to exist, not the file. A name without a path is taken relative to
        // the program's current directory.
        if (name.isEmpty() || !QFileInfo(name).absoluteDir().exists()) {
            Dialogs::showMessage(this, message(119), Dialogs::Kind::Warning);
            return;
        }
        fileSink = std::make_unique<ScriptFileSink>(name);
    } else if (o == Output::AnotherDatabase) {
        targetDb = AnotherDB_ComboBox->currentText();
        if (targetDb.isEmpty()) {
            Dialogs::showMessage(this, message(120), Dialogs::Kind::Warning);
            return;
        }
    } else {
        // The list is empty when no other session is connected or none of them could list its
        // databases.
        if (AnotherHost_ComboBox->currentText().isEmpty()) {
            Dialogs::showMessage(this, message(121), Dialogs::Kind::Warning);
            return;
        }
        targetDb = AnotherHost_ComboBox->currentData(kDatabaseRole).toString();
    }
    if (!source) {
        // Nothing to read from: a file gets created empty, a target gets nothing.
        if (fileSink && !(fileSink->open() && fileSink->commit()))
            Dialogs::showMessage(this, fileSink->errorText(), Dialogs::Kind::Error);
        return;
    }

    if (o == Output::AnotherDatabase) {
        // The own connection keeps auto-commit on: each copied row is committed as it is
        // sent, so nothing rolls back when the dialog disconnects.
        if (!m_another)
            m_another = std::make_unique<Session>();
        SqlError err;
        // A connection left open by an earlier export is used again; otherwise a new one is made
        // with the source session's own parameters.
        if (!m_another->isConnected() && !m_another->connect(source->params(), &err)) {
            showSourceError(err, QString());
            return;
        }
        if (!m_another->autocommit(true, &err)) {
            showSourceError(err, u"SET autocommit=1"_s);
            return;
        }
        target = m_another.get();
    } else if (o == Output::AnotherHost) {
        SessionSlot *slot = DM ? DM->OraSession(AnotherHost_ComboBox->currentData(kSlotRole).toInt()) : nullptr;
        // The entries date from when the dialog was first shown, so the slot is looked up again:
        // its session may have been closed since, or have become the active one, which is the
        // source.
        if (!slot || !slot->connected() || slot == Fmain->ActiveSession) {
            Dialogs::showMessage(this, message(121), Dialogs::Kind::Warning);
            return;
        }
        target = slot->session();
        // The script's DROP and CREATE statements commit that session's open transaction.
        if (!Fmain->confirmCommitOfPending(target))
            return;
    }

    SqlError err;
    const QString use = sqlscript::useStatement(sourceDb);
    // Sent again although choosing the database already did so, because other commands on the
    // shared connection may have switched it since.
    if (!source->exec(use, &err)) {
        showSourceError(err, use);
        return;
    }
    TargetSetup setup;
    // A null target means output to a file. The file is opened only now, after the source has
    // accepted the USE, so the returns above leave it untouched.
    if (target) {
        setup = prepareTarget(*source, sourceDb, *target, targetDb);
        if (!setup.ok) {
            // A failed setup without a refusal reason stems from an SQL error, so the server's
            // text is shown with the statement that caused it.
            switch (setup.refusal) {
            case TargetRefusal::SameDatabase:
                Dialogs::showMessage(this, message(138), Dialogs::Kind::Error);
                break;
            case TargetRefusal::None:
                showSourceError(setup.error, setup.statement);
                break;
            }
            return;
        }
    } else if (!fileSink->open()) {
        Dialogs::showMessage(this, fileSink->errorText(), Dialogs::Kind::Error);
        return;
    }

    // Unticked tables are passed along too, with their tick as the last field, so the list has as
    // many entries as the progress range was sized for.
    QList<ExportTable> tables;
    for (int i = 0; i < Table_CheckListBox->count(); ++i) {
        const QListWidgetItem *item = Table_CheckListBox->item(i);
        tables.append({item->text(), item->data(kViewRole).toBool(), item->checkState() == Qt::Checked});
    }
    ScriptExportOptions options;
    options.schema = TableSchema_CheckBox->isChecked();
    options.data = Data_CheckBox->isChecked();
    options.useLine = Includeuse_CheckBox->isChecked();
    options.drop = IncludeDrop_CheckBox->isChecked();
    options.completeInsert = IncludeComplete_CheckBox->isChecked();

    ScriptExport exporter(*source, sourceDb);
    // The label and the bar repaint in place; the event loop does not run meanwhile, so no
    // other command can reach the sessions while rows stream from the source.
    exporter.setProgress([this](const QString &table, quint64 row, quint64 count) {
        Rate_Label->setText(u"%1 : %2 / %3"_s.arg(table).arg(row).arg(count));
        Rate_Label->repaint();
    });
    // Writes to the memo because a message box would start an event loop in the middle of the run,
    // which the callbacks must not do.
    exporter.setSkipped([this](const OversizedRow &o) {
        Error_Memo->appendPlainText(message(196).arg(o.table).arg(o.row).arg(o.bytes).arg(o.limit));
        Error_Memo->repaint();
    });
    exporter.setTableDone([this](int done) {
        ProgressBar->setValue(100 * done);
        ProgressBar->repaint();
    });
    ExportResult result;
    // Exactly one of fileSink and target is set by now, so the other branch can dereference target
    // without a test.
    if (fileSink) {
        result = exporter.run(tables, options, *fileSink, true);
        // What was written before a failure on the source stays in the file; a failed
        // write leaves the file as it was and says why. A row too long to load leaves no
        // file: a script that stops at that row would pass for a whole one.
        if (result.oversized)
            fileSink->discard();
        else if (!fileSink->commit() && result.sinkError.isEmpty())
            result.sinkError = fileSink->errorText();
    } else {
        // Refused statements are collected in the memo, each error followed by its statement, and
        // repainted at once because no event loop runs to do it later.
        ScriptStatementSink sink(*target, source->codec(), [this](const QString &error, const QString &statement) {
            Error_Memo->appendPlainText(error);
            Error_Memo->appendPlainText(statement);
            Error_Memo->repaint();
        });
        result = exporter.run(tables, options, sink, false);
        // The target gets its time zone, sql_mode and foreign-key checks back: a session of
        // the user's goes on with them, the dialog's own connection with the next export.
        SqlError restoreErr;
        // restoreTarget stands first in the condition so that it runs whatever the outcome of the
        // export. Its own error is kept only if neither the source nor the sink failed before,
        // since the earlier failure explains more.
        if (!restoreTarget(*target, setup, &restoreErr) && !result.sourceFailed && result.sinkError.isEmpty())
            result.sinkError = restoreErr.text;
    }
    // At most one of the outcomes below is reported, in this order: an oversized row, a failure on
    // the source, then a sink error. If the source fails and the file commit fails too, only the
    // source error is shown.
    if (result.oversized) {
        const OversizedRow &o = *result.oversized;
        Dialogs::showMessage(this, message(195).arg(o.table).arg(o.row).arg(o.bytes).arg(o.limit), Dialogs::Kind::Error);
        return;
    }
    if (result.sourceFailed) {
        showSourceError(result.sourceError, result.sourceStatement);
        return;
    }
    if (!result.sinkError.isEmpty()) {
        Dialogs::showMessage(this, result.sinkError, Dialogs::Kind::Error);
        return;
    }
    // Reached when none of the three outcomes above is set. The memo is not looked at here, so its
    // entries have to be read separately.
    Dialogs::showMessage(this, message(122));
}

} // namespace halvora
