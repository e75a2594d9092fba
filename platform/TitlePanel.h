#pragma once
// The title panel at the top of a dialog: its heading (bold), further lines below it and a
// picture at the right, on the base colour.

#include <QIcon>
#include <QList>

class QLabel;
class QWidget;

namespace halvora {

// A panel named "Title_Panel" holding `lines` (the first one drawn bold) and `icon` at 32
// pixels; the labels keep their names, so the language files still reach them.
QWidget *makeTitlePanel(QWidget *parent, const QList<QLabel *> &lines, const QIcon &icon);

} // namespace halvora
