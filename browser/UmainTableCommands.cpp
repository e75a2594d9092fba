// The main window's table, database and server commands of the object browser: open the
// designer, drop, rename and copy a table, change its engine, the maintenance statements with
// the diagnosis window, the table status, and creating and dropping a database. Every table
// is named with the database of the node it was chosen from.

#include "app/Umain.h"
#include "app/WindowNames.h"
#include "browser/BrowserTree.h"
#include "browser/TableCommandRules.h"
#include "browser/UCopyTable.h"
#include "browser/UDDLGen.h"
#include "browser/UDiagnosis.h"
#include "browser/UTableStatus.h"
#include "platform/Dialogs.h"
#include "platform/Localizer.h"
#include "platform/LanguageSource.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>

namespace halvora {

namespace {

constexpr int kAllObjectPage = 1;

// Modal windows of the commands are made on demand and freed when they close.
template <typename W>
int runModal(TFmain *main, W *window)
{
    if (main->LangSource)
        localize(window, *main->LangSource, window->objectName());
    QPointer<W> guard = window;
    const int result = window->exec();
    delete guard.data();
    return result;
}

} // namespace

void TFmain::reloadVisibleTree(const QString &database)
{
    SqlError err;
    bool ok = true;
    if (Object_PageControl->currentIndex() == kAllObjectPage) {
        int reopen = -1;
        if (QTreeWidgetItem *root = AllObject_Tree->topLevelItem(0))
            for (int i = 0; i < root->childCount(); ++i)
                if (root->child(i)->text(0) == database)
                    reopen = i;
        ok = LoadAllObjectTree(reopen, &err);
    } else {
        ok = LoadObjectTree(&err);
    }
    if (!ok)
        Dialogs::showMessage(this, err.text, Dialogs::Kind::Error);
}

// ------------------------------------------------------------------------------------------
// The designer

namespace {

void openDesigner(TFmain *main, int mode)
{
    const int tab = main->Session_PageControl->currentIndex();
    SessionSlot *slot = main->sessionOfTab(tab);
    if (tab < 0 || !slot) {
        Dialogs::showMessage(main, main->message(22));
        return;
    }
    if (mode == 2 && main->SelectedTableRef.isNull())
        return;
    main->DesignerMode = mode;
    const QString login = slot->login();
    // A new table goes into the database that is current now, whatever is chosen later.
    const TableRef table = mode == 2 ? main->SelectedTableRef : TableRef{main->sessionTabHint(), QString()};
    auto *designer = new TFDDLGen(main, mode, SessionRef(slot), table, login);
    designer->setObjectName(childWindowName(kDesignerKind, main->childWindowNames()));
    if (main->LangSource)
        localize(designer, *main->LangSource, QStringLiteral("FDDLGen"));
    const QString caption = mode == 2 ? login + QStringLiteral("@ / ") + main->SelectedTable
                                      : login + QStringLiteral("@ / CREATE") + QString::number(main->NextCreateNumber);
    if (mode == 1)
        ++main->NextCreateNumber;
    QMdiSubWindow *active = main->MDIArea->activeSubWindow();
    main->addChildWindow(designer, caption, kDesignerKind, active && active->isMaximized());
    designer->FormShow();
}

} // namespace

void TFmain::EditTable_BtnClick() { openDesigner(this, 2); }

void TFmain::CreateTable_BtnClick() { openDesigner(this, 1); }

// ------------------------------------------------------------------------------------------
// Drop, rename, copy

void TFmain::Drop_BtnClick()
{
    const TableRef t = SelectedTableRef;
    if (t.isNull())
        return;
    SelectedTable = t.table;
    const QString shown = t.database + QLatin1Char('.') + t.table;
    if (Dialogs::ask(this, message(112).arg(shown), Dialogs::Buttons::YesNo) != Dialogs::Answer::Yes)
        return;
    if (ExecSQLText(sender(), dropTableSql(t, IdentQuote)))
        reloadVisibleTree(t.database);
}

void TFmain::RenameTable_BtnClick()
{
    const TableRef t = SelectedTableRef;
    if (t.isNull())
        return;
    SelectedTable = t.table;
    const auto answer = Dialogs::inputText(this, message(110), message(111), t.table);
    if (!answer || answer->isEmpty() || *answer == t.table)
        return;
    if (ExecSQLText(sender(), renameTableSql(t, *answer, IdentQuote)))
        reloadVisibleTree(t.database);
}

void TFmain::saveasTable_BtnClick()
{
    const TableRef t = SelectedTableRef;
    if (t.isNull())
        return;
    SelectedTable = t.table;
    auto *dialog = new TFCopyTable(this);
    dialog->Rename_Edit->setText(QStringLiteral("Copy_") + t.table);
    bool withData = false;
    QString name;
    connect(dialog, &QDialog::accepted, this, [&] {
        withData = dialog->withData();
        name = dialog->Rename_Edit->text();
    });
    if (runModal(this, dialog) != QDialog::Accepted)
        return;
    Session *s = activeConnection();
    const QuoteString qs = [s](const QString &v) { return s ? s->quoteString(v) : QString(); };
    const auto type = OpenSQLText(sender(), tableTypeSql(t, qs));
    if (!type)
        return;
    bool ok;
    if (type->rowCount() > 0 && isViewType(type->text(0, 0))) {
        // LIKE refuses a view: its rows become a table.
        ok = ExecSQLText(sender(), copyViewSql(t, name, !withData, IdentQuote));
    } else {
        ok = ExecSQLText(sender(), copyLikeSql(t, name, IdentQuote));
        if (ok && withData) {
            const auto columns = OpenSQLText(sender(), storedColumnsSql(t, qs));
            QStringList names;
            for (int r = 0; columns && r < columns->rowCount(); ++r)
                names << columns->text(r, 0);
            // The new table stays (with its structure) when its rows could not follow; the
            // error window says why. The rows are committed: the session may run with
            // autocommit off, and a copy that another session cannot see, or that a disconnect
            // throws away, is no copy. (CREATE ... LIKE has already committed whatever was
            // pending before, after the statement helper asked the user, so the COMMIT takes
            // in the copied rows alone.)
            if (columns && !names.isEmpty() && ExecSQLText(sender(), copyRowsSql(t, name, names, IdentQuote)))
                ExecSQLText(sender(), QStringLiteral("COMMIT"));
        }
    }
    if (ok)
        reloadVisibleTree(t.database);
}

// ------------------------------------------------------------------------------------------
// Engine and maintenance

void TFmain::isam_btnClick(const QString &engine)
{
    const TableRef t = SelectedTableRef;
    if (t.isNull())
        return;
    // A MERGE table holds no rows of its own: the rows would be gone.
    if (engine.compare(QLatin1String("MERGE"), Qt::CaseInsensitive) == 0 &&
        Dialogs::askNoByDefault(this, message(136).arg(t.database + QLatin1Char('.') + t.table)) != Dialogs::Answer::Yes)
        return;
    if (!ExecSQLText(sender(), changeEngineSql(t, engine, IdentQuote)))
        return;
    // Without NO_ENGINE_SUBSTITUTION an unknown engine only warns and nothing changes.
    if (const auto warnings = OpenSQLText(sender(), QStringLiteral("SHOW WARNINGS")); warnings && engineWasRefused(*warnings)) {
        showErrorWindow(QStringList{message(7)} + warningLines(*warnings));
        return;
    }
    Dialogs::showMessage(this, message(135).arg(t.table, engine));
}

namespace {
void runMaintenance(TFmain *main, Maintenance kind)
{
    const TableRef t = main->SelectedTableRef;
    if (t.isNull())
        return;
    auto rows = main->OpenSQLText(main, maintenanceSql(kind, t, main->IdentQuote));
    if (!rows)
        return;
    runModal(main, new TFDiagnosis(main, std::make_shared<const ResultSet>(std::move(*rows))));
}
} // namespace

void TFmain::OptimizeTable_BtnClick() { runMaintenance(this, Maintenance::Optimize); }
void TFmain::CheckTable_BtnClick() { runMaintenance(this, Maintenance::Check); }
void TFmain::AnalyzeTable_BtnClick() { runMaintenance(this, Maintenance::Analyze); }
void TFmain::RepareTable_BtnClick() { runMaintenance(this, Maintenance::Repair); }

// ------------------------------------------------------------------------------------------
// Status and databases

void TFmain::TableState_BtnClick()
{
    if (!ActiveSession || ActiveSession->Tag != 1) {
        Dialogs::showMessage(this, message(96));
        return;
    }
    auto *window = new TFTableStatus(this);
    if (LangSource)
        localize(window, *LangSource, window->objectName());
    window->FormShow();
    QPointer<TFTableStatus> guard = window;
    window->exec();
    delete guard.data();
}

void TFmain::CreataDatabase_BtnClick()
{
    const auto name = Dialogs::inputText(this, message(93), message(94));
    if (!name || name->isEmpty())
        return;
    if (!ExecSQLText(sender(), createDatabaseSql(*name, IdentQuote)))
        return;
    setSessionTabHint(*name);
    SqlError err;
    if (!LoadDatabaseList(&err))
        Dialogs::showMessage(this, err.text, Dialogs::Kind::Error);
    DatabaseComboBoxChange();
}

void TFmain::DropDatabase_BtnClick()
{
    const QString db = SelectedDatabase;
    if (db.isEmpty())
        return;
    if (isSystemDatabase(db)) {
        Dialogs::showMessage(this, message(28) + db);
        return;
    }
    const QString question = message(154).arg(db) + QStringLiteral("\n\n") + message(29) + db;
    if (Dialogs::ask(this, question, Dialogs::Buttons::YesNo) != Dialogs::Answer::Yes)
        return;
    if (!ExecSQLText(sender(), dropDatabaseSql(db, IdentQuote)))
        return;
    SqlError err;
    if (!LoadDatabaseList(&err))
        Dialogs::showMessage(this, err.text, Dialogs::Kind::Error);
    DatabaseComboBoxChange();
}

// ------------------------------------------------------------------------------------------

void TFmain::connectTableCommands()
{
    const auto on = [this](const char *name, auto slot) {
        if (QAction *a = action(QString::fromLatin1(name))) {
            a->setEnabled(true);
            connect(a, &QAction::triggered, this, slot);
        }
    };
    on("EditTable_Btn", &TFmain::EditTable_BtnClick);
    on("CreateTable_Btn", &TFmain::CreateTable_BtnClick);
    on("Drop_Btn", &TFmain::Drop_BtnClick);
    on("RenameTable_Btn", &TFmain::RenameTable_BtnClick);
    on("saveasTable_Btn", &TFmain::saveasTable_BtnClick);
    on("OptimizeTable_Btn", &TFmain::OptimizeTable_BtnClick);
    on("CheckTable_Btn", &TFmain::CheckTable_BtnClick);
    on("AnalyzeTable_Btn", &TFmain::AnalyzeTable_BtnClick);
    on("RepareTable_Btn", &TFmain::RepareTable_BtnClick);
    on("TableState_Btn", &TFmain::TableState_BtnClick);
    on("CreataDatabase_Btn", &TFmain::CreataDatabase_BtnClick);
    on("DropDatabase_Btn", &TFmain::DropDatabase_BtnClick);
    // The engine items send their own keyword, whatever caption the language file gives them.
    static constexpr std::pair<const char *, const char *> kEngines[] = {
        {"isam_btn", "ISAM"}, {"myisam_btn", "MyISAM"}, {"heap_btn", "HEAP"},
        {"merge_btn", "MERGE"}, {"InnoDB_btn", "InnoDB"}, {"bdb_btn", "BDB"},
    };
    for (const auto &[name, keyword] : kEngines) {
        if (QAction *a = action(QString::fromLatin1(name))) {
            a->setEnabled(true);
            const QString word = QString::fromLatin1(keyword);
            connect(a, &QAction::triggered, this, [this, word] { isam_btnClick(word); });
        }
    }
}

} // namespace halvora
