#pragma once
// Fixed dialog frames: a dialog whose size the user cannot change. The window manager is told
// it is a dialog of its parent window (transient) with equal minimum and maximum sizes and no
// minimize or maximize function (Motif hints). Window managers that honour these draw only a
// close button; openbox keeps a minimize button on every dialog and, in its default title
// layout, a disabled maximize button beside it.

class QDialog;

namespace halvora {

enum class FrameButtons { Close, None };

// Gives `dialog` dialog window flags (a title, and a close button unless `buttons` is None)
// and fixes its size when it is first shown: the size it was given, or the size its layout
// asks for, never smaller than its contents need (so that a longer translation still fits).
void makeFixedDialog(QDialog *dialog, FrameButtons buttons = FrameButtons::Close);

} // namespace halvora
