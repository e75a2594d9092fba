#pragma once
// A step the UI tests share: a command of the object browser's table menu, clicked as a user
// clicks it (the table's node in a browser tab, the right button, the menu item).

#include "app/Umain.h"
#include "support/MainWindowHarness.h"

#include <QMenu>
#include <QTest>
#include <QTreeWidget>

namespace halvora::test {

// `command` (an action's name) of the table menu of `database`.`table` on browser tab `page`
// (0 the object tree, 1 the All Object tree); false when the node, the menu or the command is
// missing.
inline bool clickTableMenuCommand(TFmain *main, int page, const QString &database, const QString &table,
                                  const QString &command)
{
    if (!openTableMenu(main, page, database, table))
        return false;
    QTreeWidget *tree = page == 0 ? main->Object_Tree : main->AllObject_Tree;
    click(tree->viewport(), Qt::RightButton, tree->visualItemRect(tree->currentItem()).center());
    QMenu *menu = main->Treeview_Popupmenu;
    QAction *action = main->action(command);
    if (!menu->isVisible() || !action)
        return false;
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
    return true;
}

} // namespace halvora::test
