/*
 * Writes the schema script of the whole current database into a new SQL window, after asking
 * whether DROP statements belong in it. Preview hands the active session and the chosen database
 * to readDatabaseScript, which calls back into a local progress object that repaints this dialog
 * between tables. The SQL window is opened only once the complete text is there, so a failed read
 * leaves no half-filled window. An SQL error keeps the dialog open; a missing session or session
 * page rejects it.
 */
#include "browser/UingDDL.h"

#include "app/Umain.h"
#include "browser/SchemaScript.h"
#include "platform/Dialogs.h"
#include "platform/Localizer.h"
#include "sql/USQL.h"
#include "platform/Icons.h"
#include "platform/TitlePanel.h"
#include "platform/DialogFrame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <Qsci/qsciscintilla.h>

namespace halvora {

TFingDDL::TFingDDL(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FingDDL"));
    setWindowTitle(QStringLiteral("DDL Print"));
    makeFixedDialog(this, FrameButtons::None);
    // Fmain is a pointer that may be null, so it is tested here, before localizing and again in
    // PreviewBtnClick.
    if (Fmain)
        setFont(Fmain->font());

    auto *title = new QLabel(QStringLiteral("DDL Print"), this);
    title->setObjectName(QStringLiteral("Title_Label"));
    Ing_Label = new QLabel(QStringLiteral("Check DDL preview option"), this);
    Ing_Label->setObjectName(QStringLiteral("Ing_Label"));
    auto *group = new QGroupBox(QStringLiteral("DDL Preview option"), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    drop_CheckBox = new QCheckBox(QStringLiteral("include DROP statement in script"), group);
    drop_CheckBox->setObjectName(QStringLiteral("drop_CheckBox"));
    drop_CheckBox->setChecked(true);
    (new QVBoxLayout(group))->addWidget(drop_CheckBox);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    // Idle state: an empty bar. A range of 0 to 0 would make Qt draw a busy indicator instead.
    ProgressBar1->setRange(0, 1);
    ProgressBar1->setValue(0);
    PreviewBtn = new QPushButton(QStringLiteral("&Preview"), this);
    PreviewBtn->setObjectName(QStringLiteral("PreviewBtn"));
    PreviewBtn->setDefault(true);
    CloseBtn = new QPushButton(QStringLiteral("&Close"), this);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    // Without this, Close would take over the default role when it has the focus, and Enter would
    // no longer mean Preview.
    CloseBtn->setAutoDefault(false);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(PreviewBtn);
    buttons->addWidget(CloseBtn);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(makeTitlePanel(this, {title, Ing_Label}, themeIcon(QStringLiteral("document-print"))));
    layout->addWidget(group);
    layout->addWidget(ProgressBar1);
    layout->addLayout(buttons);
    setFixedWidth(380);

    connect(PreviewBtn, &QPushButton::clicked, this, &TFingDDL::PreviewBtnClick);
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::reject);
    // Done last, when the child widgets exist and have their object names.
    if (Fmain && Fmain->LangSource)
        localize(this, *Fmain->LangSource, objectName());
}

void TFingDDL::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    repaint();
}

void TFingDDL::PreviewBtnClick()
{
    TFmain *main = Fmain;
    Session *s = main ? main->activeConnection() : nullptr;
    if (!s) {
        if (main)
            Dialogs::showMessage(this, main->message(6));
        reject();
        return;
    }
    // The progress bar and the caption follow the tables, painted as they go (at most once
    // per percent); an empty database gives an empty range, drawn as an empty bar.
    struct Progress : DatabaseScriptProgress {
        TFingDDL *dialog;
        // Starts at -1, which no percentage equals, so the first finished table is painted even
        // when it rounds down to 0.
        int painted = -1;
        explicit Progress(TFingDDL *d) : dialog(d) {}
        void tableDone(int done, int total, const QString &table) override
        {
            // The call with done at 0 only announces the total; it returns before the division
            // below, which needs a total above 0.
            if (done == 0) {
                dialog->ProgressBar1->setRange(0, qMax(1, total));
                dialog->ProgressBar1->setValue(0);
                return;
            }
            dialog->setWindowTitle(QStringLiteral("Print ") + table);
            dialog->ProgressBar1->setValue(done);
            // Widened to 64 bits so that the multiplication cannot overflow. With 400 tables, done
            // values 4 to 7 all give 1 and cause one repaint; 8 gives 2 and the next.
            const int percent = int(qint64(done) * 100 / total);
            if (percent != painted) {
                painted = percent;
                // repaint() paints at once, whereas update() would only leave a request for the
                // event loop.
                dialog->repaint();
            }
        }
    } progress(this);
    SqlError err;
    const std::optional<QString> text =
        readDatabaseScript(*s, main->DatabaseComboBox->currentText(), main->IdentQuote,
                           main->ActiveSession ? main->ActiveSession->login() : QString(), drop_CheckBox->isChecked(),
                           &progress, &err);
    if (!text) {
        Dialogs::showMessage(this, err.text, Dialogs::Kind::Error);
        return;
    }
    if (main->Session_PageControl->currentIndex() < 0) {
        Dialogs::showMessage(this, main->message(22));
        reject();
        return;
    }
    // The counter tells whether New_BtnClick really made a window. If it did not move, the active
    // child is an older window, whose text must not be overwritten.
    const int before = main->NextSQLNumber;
    main->New_BtnClick();
    auto *window = qobject_cast<TFSQL *>(main->activeChild());
    if (window && main->NextSQLNumber != before) {
        window->SQL_RichEdit->setText(*text);
        // Set after setText, so that the generated script counts as unsaved text.
        window->SQL_RichEdit->setModified(true);
        window->SQL_PageControl->hide();
    }
    accept();
}

} // namespace halvora
