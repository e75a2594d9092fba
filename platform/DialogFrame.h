#pragma once
// Fixed dialog frames: a dialog whose size the user cannot change, without minimize and
// maximize buttons under any window manager.

class QDialog;

namespace halvora {

enum class FrameButtons { Close, None };

// Gives `dialog` dialog window flags (a title, and a close button unless `buttons` is None)
// and fixes its size when it is first shown: the size it was given, or the size its layout
// asks for, never smaller than its contents need (so that a longer translation still fits).
void makeFixedDialog(QDialog *dialog, FrameButtons buttons = FrameButtons::Close);

} // namespace halvora
