/*
 * Builds a dialog that shows error text and reports through its result code how the user left it:
 * the stop button ends it with Accepted, Esc with Rejected. The text is held in m_lines; setLines
 * and addLine change that list and then rewrite the memo from it, while text() and the clipboard
 * button read the list and never the memo. A change to the memo alone would therefore not be
 * copied.
 */
#include "app/UError.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace halvora {

TFError *FError = nullptr;

TFError::TFError(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FError"));
    setWindowTitle(QStringLiteral("Error message"));
    // A sizeable tool window.
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    // A separate window does not inherit its parent's font, so it is copied here.
    if (parent)
        setFont(parent->font());

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    Error_Memo = new QPlainTextEdit(this);
    Error_Memo->setObjectName(QStringLiteral("Error_Memo"));
    Error_Memo->setReadOnly(true);
    Error_Memo->setFocusPolicy(Qt::ClickFocus);  // skipped by Tab
    Error_Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Error_Memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    QPalette pal = Error_Memo->palette();
    pal.setColor(QPalette::Base, pal.color(QPalette::Button));
    Error_Memo->setPalette(pal);
    outer->addWidget(Error_Memo, 1);

    auto *bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("Bottom_Panel"));
    auto *buttons = new QHBoxLayout(bottom);
    buttons->setContentsMargins(6, 6, 6, 6);
    Clipboard_Btn = new QPushButton(QStringLiteral("&Copy Clipboard"), bottom);
    Clipboard_Btn->setObjectName(QStringLiteral("Clipboard_Btn"));
    // QDialog makes its buttons auto-default; with that off on both, Enter cannot press one by
    // accident.
    Clipboard_Btn->setAutoDefault(false);
    StopQueryBtn = new QPushButton(QStringLiteral("&Stop Query"), bottom);
    StopQueryBtn->setObjectName(QStringLiteral("StopQueryBtn"));
    StopQueryBtn->setAutoDefault(false);
    buttons->addWidget(Clipboard_Btn);
    buttons->addStretch(1);
    buttons->addWidget(StopQueryBtn);
    outer->addWidget(bottom);

    connect(Clipboard_Btn, &QPushButton::clicked, this, &TFError::Clipboard_BtnClick);
    connect(StopQueryBtn, &QPushButton::clicked, this, &TFError::StopQueryBtnClick);

    // Keys reach the window before its controls.
    Error_Memo->installEventFilter(this);
    Clipboard_Btn->installEventFilter(this);
    StopQueryBtn->installEventFilter(this);

    resize(415, 320);
    // Centred on the screen of the window it belongs to.
    QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        // Starts from the area's own left and top, which need not be 0. On a 1920 by 1040 area at
        // 0,0 the 415 by 320 window lands at 960 - 207 = 753 and 520 - 160 = 360.
        move(area.left() + area.width() / 2 - width() / 2, area.top() + area.height() / 2 - height() / 2);
    }
}

void TFError::setLines(const QStringList &lines)
{
    m_lines = lines;
    Error_Memo->setPlainText(m_lines.join(QLatin1Char('\n')));
}

void TFError::addLine(const QString &text)
{
    m_lines << text;
    // setPlainText replaces the whole document, so the cursor and the view go back to the start.
    Error_Memo->setPlainText(m_lines.join(QLatin1Char('\n')));
}

QString TFError::text() const
{
    // The lines as given: the document's own plain text would turn non-breaking spaces into
    // blanks.
    return m_lines.join(QLatin1Char('\n'));
}

void TFError::Clipboard_BtnClick()
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text());
}

void TFError::StopQueryBtnClick() { done(QDialog::Accepted); }

bool TFError::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        reject();
        // True stops the event here, so the focused control never sees Esc.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Handles Esc when the dialog itself has the focus, where the filter on its controls is not asked.
void TFError::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace halvora
