/*
 * Builds a dialog heading from labels the caller made, stacked at the left, with the icon in a
 * label of its own beside them.
 */
#include "platform/TitlePanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

namespace halvora {

QWidget *makeTitlePanel(QWidget *parent, const QList<QLabel *> &lines, const QIcon &icon)
{
    auto *panel = new QWidget(parent);
    panel->setObjectName(QStringLiteral("Title_Panel"));
    panel->setAutoFillBackground(true);
    panel->setBackgroundRole(QPalette::Base);
    auto *row = new QHBoxLayout(panel);
    auto *texts = new QVBoxLayout;
    for (int i = 0; i < lines.size(); ++i) {
        QLabel *line = lines.at(i);
        // Makes the panel the label's owner, so the label is deleted with it.
        line->setParent(panel);
        if (i == 0) {
            QFont bold = line->font();
            bold.setBold(true);
            line->setFont(bold);
        }
        texts->addWidget(line);
    }
    // The stretch of 1 gives the texts the spare width, which keeps the picture at the right edge.
    row->addLayout(texts, 1);
    auto *picture = new QLabel(panel);
    picture->setObjectName(QStringLiteral("Title_Image"));
    picture->setPixmap(icon.pixmap(32, 32));
    picture->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(picture);
    return panel;
}

} // namespace halvora
