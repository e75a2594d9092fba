// The recent-files list of the File menu: loaded at the first paint, extended by the SQL
// window's Open, emptied by "Delete Open file list"; an entry opens its file in a new SQL
// window and leaves the list as it is.

#include "app/Umain.h"
#include "app/AppTexts.h"
#include "platform/AppPaths.h"
#include "platform/Dialogs.h"
#include "platform/IniFile.h"
#include "sql/USQL.h"

#include <QAction>
#include <QMenu>
#include <QSignalBlocker>

namespace halvora {

namespace {
QString recentFile() { return AppPaths::userFile(QStringLiteral("Openfile.ini")); }
} // namespace

void TFmain::LoadRecentFiles()
{
    MRUManager1.load(recentFile());
    showRecentFiles();
}

void TFmain::showRecentFiles()
{
    QMenu *recent = menu(QStringLiteral("RecentOpenfile_Btn"));
    QAction *anchor = action(QStringLiteral("recentfilelist_Btn"));
    for (QAction *item : std::as_const(recentFileItems))
        delete item;
    recentFileItems.clear();
    if (!recent || !anchor)
        return;
    // The placeholder item stands where the entries go; the entries are listed from the
    // oldest to the most recent.
    anchor->setVisible(false);
    const QStringList paths = MRUManager1.paths();
    QAction *before = nullptr;
    const QList<QAction *> items = recent->actions();
    const qsizetype at = items.indexOf(anchor);
    if (at >= 0 && at + 1 < items.size())
        before = items[at + 1];
    for (qsizetype i = paths.size() - 1; i >= 0; --i) {
        const QString path = paths[i];
        auto *item = new QAction(path, recent);
        item->setObjectName(QStringLiteral("recentfile_%1").arg(i));
        connect(item, &QAction::triggered, this, [this, path] { recentfilelist_BtnClick(path); });
        recent->insertAction(before, item);
        recentFileItems << item;
    }
}

void TFmain::addRecentFile(const QString &path)
{
    QString error;
    const bool saved = MRUManager1.addAndSave(path, recentFile(), &error);
    if (!saved && error.isEmpty())
        return;  // not a path the list can hold
    settingsWriteResult(this, recentFile(), saved, error);
    showRecentFiles();
}

void TFmain::DeleteOpenFile_BtnClick()
{
    MRUManager1.clear();
    QString error;
    settingsWriteResult(this, recentFile(), MRUManager1.save(recentFile(), &error), error);
    showRecentFiles();
}

void TFmain::recentfilelist_BtnClick(const QString &path)
{
    // Only into the window that New SQL Window opens (none without a session tab).
    const int before = NextSQLNumber;
    New_BtnClick();
    auto *window = qobject_cast<TFSQL *>(activeChild());
    if (NextSQLNumber == before || !window)
        return;
    const QVariant listText = window->property("windowsListText");
    {
        // Opening from the list does not change the list.
        const QSignalBlocker quiet(window);
        window->openFile(path);
    }
    window->setProperty("windowsListText", listText);
}

} // namespace halvora
