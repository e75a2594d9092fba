/*
 * Builds a fixed dialog of program details in its constructor and turns a click on the home page
 * label into a request to open that address. The widgets hang under the dialog or its white top
 * panel, so Qt deletes them with it. A mouse release on the label passes through the event filter
 * to the click handler, which checks the address before handing it to the desktop.
 */
#include "app/UAbout.h"
#include "app/HelpLinks.h"
#include "platform/ProgramTitle.h"
#include "platform/DialogFrame.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace halvora {

namespace {
// The parent owns the returned label; the object name lets style sheets and findChild pick it out.
QLabel *label(QWidget *parent, const char *name, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}
} // namespace

TFAbout::TFAbout(QWidget *parent, const QString &versionText, const QString &homePage)
    : QDialog(parent), m_homePage(homePage)
{
    setObjectName(QStringLiteral("FAbout"));
    const QString title = programTitle();
    setWindowTitle(QStringLiteral("About - ") + title);
    // A dialog is a window and does not take its parent's font by itself. This comes before the
    // labels are made because the title's size is computed from the font it inherits.
    if (parent)
        setFont(parent->font());
    resize(584, 340);
    makeFixedDialog(this);

    auto *top = new QFrame(this);
    top->setObjectName(QStringLiteral("Top_Panel"));
    // Without this a plain child frame does not paint its palette's window colour, and the white
    // would not show.
    top->setAutoFillBackground(true);
    QPalette pal = top->palette();
    pal.setColor(QPalette::Window, Qt::white);
    top->setPalette(pal);
    top->setFixedHeight(289);

    auto *icon = new QLabel(top);
    icon->setFrameShape(QFrame::Box);
    icon->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(48, 48));
    auto *titleLabel = label(top, "Title_Label", QStringLiteral("Halvora  for MySQL"));
    QFont bold = titleLabel->font();
    bold.setBold(true);
    // Scales with the inherited font: 10 points become 16.
    bold.setPointSizeF(bold.pointSizeF() * 1.6);
    titleLabel->setFont(bold);

    auto *banner = new QFrame(top);
    banner->setFixedHeight(6);
    banner->setStyleSheet(QStringLiteral("background: qlineargradient(x1:0,y1:0,x2:1,y2:0, stop:0 #163c6e, stop:1 #2878aa);"));

    Version_Label = label(top, "Version_Label", title);
    VersionInfor_Label = label(top, "VersionInfor_Label", versionText);
    urlLabel = label(top, "urlLabel", homePage);
    urlLabel->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline;"));
    urlLabel->setCursor(Qt::PointingHandCursor);
    // QLabel has no clicked signal, so the dialog watches the label's events itself.
    urlLabel->installEventFilter(this);
    auto *notice = label(top, "Notice_Label", QString());
    notice->setWordWrap(true);

    auto *grid = new QGridLayout(top);
    grid->addWidget(icon, 0, 0, 2, 1, Qt::AlignTop);
    grid->addWidget(titleLabel, 0, 1);
    auto *desc = new QVBoxLayout;
    desc->addWidget(label(top, "Desc1_Label",
                          QStringLiteral("Halvora application to work with MySQL directly through TCP/IP protocol ")));
    desc->addWidget(label(top, "Desc2_Label", QStringLiteral("    and doesn't require MySQL client software")));
    grid->addLayout(desc, 1, 1);
    grid->addWidget(banner, 2, 0, 1, 2);
    auto *pairs = new QGridLayout;
    pairs->addWidget(label(top, "ProgramName_Label", QStringLiteral("Program Name :")), 0, 0);
    pairs->addWidget(Version_Label, 0, 1);
    pairs->addWidget(label(top, "VersionCaption_Label", QStringLiteral("Version :")), 1, 0);
    pairs->addWidget(VersionInfor_Label, 1, 1);
    pairs->setColumnStretch(1, 1);
    grid->addLayout(pairs, 3, 1);
    grid->addWidget(notice, 4, 1);
    grid->addWidget(urlLabel, 5, 1);
    // The notice row takes the spare height, which keeps the address at the bottom of the panel.
    grid->setRowStretch(4, 1);

    auto *bevel = new QFrame(this);
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);
    auto *footer = label(this, "Footer_Label", QString());
    footer->setEnabled(false);
    auto *close = new QPushButton(QStringLiteral("&Close"), this);
    close->setObjectName(QStringLiteral("Close_Btn"));
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    auto *bottom = new QHBoxLayout;
    // The stretch holds the button at the right edge even while the footer text is empty.
    bottom->addWidget(footer, 1);
    bottom->addWidget(close);
    auto *lay = new QVBoxLayout(this);
    // No side or top margins, so the white panel reaches the dialog's edges; the button row gets
    // its own 10 pixel side margins below.
    lay->setContentsMargins(0, 0, 0, 8);
    lay->addWidget(top);
    lay->addWidget(bevel);
    auto *bottomWrap = new QHBoxLayout;
    bottomWrap->setContentsMargins(10, 0, 10, 0);
    bottomWrap->addLayout(bottom);
    lay->addLayout(bottomWrap);
}

bool TFAbout::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == urlLabel && event->type() == QEvent::MouseButtonRelease)
        urlLabelClick();
    // The event is passed on even after a click, so the label still receives it.
    return QDialog::eventFilter(watched, event);
}

void TFAbout::urlLabelClick()
{
    const QUrl url(m_homePage);
    // An address that fails the check makes the click do nothing.
    if (isOpenableAddress(url))
        QDesktopServices::openUrl(url);
}

} // namespace halvora
