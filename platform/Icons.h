#pragma once
// Icons come from a full freedesktop icon theme made for Qt programs (breeze, or breeze-dark
// on a dark palette), chosen by the program whatever the desktop's own theme is, and from the
// program's own small SVGs (light and dark variants) for the few database commands no theme
// draws. The numbered images that commands, window tabs and tree nodes show map to icon names
// in one table.

#include <QIcon>
#include <QString>

#include <span>

namespace halvora {

// The two numbered image lists: the commands' and window tabs' pictures, and the pictures of
// the database trees (browser, table picker, user manager).
enum class ImageList { Commands, Tree };

struct ImageIconSpec {
    ImageList list;
    int index;
    const char *name;  // icon-theme name, or the name of one of the program's own SVGs
};

// Every numbered image with its icon name.
std::span<const ImageIconSpec> imageIconTable();
// The icon name of a numbered image, empty for a number the table lacks.
QString imageIconName(int index, ImageList list = ImageList::Commands);
// The icon of a numbered image (a null icon for a number the table lacks).
QIcon imageIcon(int index, ImageList list = ImageList::Commands);

// Chooses the program's icon theme and its own icons once (breeze-dark and the dark SVGs on a
// dark palette); themeIcon calls it, the program calls it at start.
void useProgramIcons();

// The theme's (or the program's own) icon `name`: a null icon when neither has it, so that a
// button shows its text instead of a picture that means nothing.
QIcon themeIcon(const QString &name);

// True when `icon` is a named icon of the theme or one of the program's own.
bool isNamedIcon(const QIcon &icon);

// A key, drawn: gold for a primary key, grey for another index.
QIcon keyIcon(bool primary);

} // namespace halvora
