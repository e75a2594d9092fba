// The main window's object browser: the database list and the object tree of the active
// session.

#include "app/UDM.h"
#include "app/Umain.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <QTreeWidget>

namespace halvora {

void TFmain::LoadDatabaseList()
{
    // Filling the list is not a choice of the user: the change handler does not run.
    const QSignalBlocker block(DatabaseComboBox);
    DatabaseComboBox->clear();
    Session *s = activeConnection();
    if (!s)
        return;
    const auto rows = s->open(QStringLiteral("SHOW DATABASES"));
    if (!rows)
        return;
    for (int r = 0; r < rows->rowCount(); ++r)
        DatabaseComboBox->addItem(rows->text(r, 0));
    DatabaseComboBox->setCurrentIndex(DatabaseComboBox->findText(sessionTabHint(), Qt::MatchExactly));
}

void TFmain::LoadObjectTree()
{
    if (!Object_Panel->isVisible())
        return;
    Object_Tree->clear();
    SessionSlot *slot = ActiveSession;
    if (!slot || !slot->connected())
        return;
    auto *root = new QTreeWidgetItem(Object_Tree, {slot->login() + QLatin1Char('@') + slot->host()});
    const QString database = sessionTabHint();
    if (!database.isEmpty())
        new QTreeWidgetItem(root, {database});
    root->setExpanded(true);
}

void TFmain::clearObjectBrowser()
{
    const QSignalBlocker block(DatabaseComboBox);
    DatabaseComboBox->clear();
    Object_Tree->clear();
}

void TFmain::saveObjectTreeCache(const QString &) {}

bool TFmain::loadObjectTreeCache(const QString &) { return false; }

} // namespace halvora
