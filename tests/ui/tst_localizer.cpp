// The localizer (platform/Localizer) on a small window of its own: every kind of translated
// property (captions, hints, whole item lists and single items, lines, column headers, bands)
// on the widgets that carry it, keys that name nothing or reach past a list's end, and the
// built-in English behind a language file that lacks a text.

#include "platform/LanguageSource.h"
#include "platform/Localizer.h"
#include "support/TestServer.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QMdiArea>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <memory>

using namespace halvora;

namespace {

// A window with one widget of each kind the localizer translates, in its design texts.
struct Fixture {
    // The window is the parent, directly or through the group box and tab widget, of the widgets
    // made in the constructor, so this pointer alone owns them. The raw pointers below are
    // borrowed; a test that deletes one of those objects has to clear its pointer itself.
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QLabel *label = nullptr;
    QAction *action = nullptr;
    QComboBox *combo = nullptr;
    QListWidget *list = nullptr;
    QGroupBox *radios = nullptr;
    QPlainTextEdit *memo = nullptr;
    QTreeWidget *tree = nullptr;
    QTableView *table = nullptr;
    // Reached by the localizer through the tree's band list set up in the constructor. Its own
    // object name appears in none of the language lines here.
    QLabel *band = nullptr;
    QTabWidget *pages = nullptr;

    // The name becomes the window's object name. Tests pass the same name to localize() as the
    // section to read, and the default goes with the [FTest] lines of the data rows.
    explicit Fixture(const QString &name = QStringLiteral("FTest"))
    {
        window->setObjectName(name);
        window->setWindowTitle(QStringLiteral("design"));
        // The object name is what a language line starts with, as in Title_Label.Caption, so
        // renaming an object here means changing the lines that address it.
        const auto named = [](QObject *o, const char *n) { o->setObjectName(QString::fromLatin1(n)); };
        label = new QLabel(QStringLiteral("design"), window.get());
        named(label, "Title_Label");
        action = new QAction(QStringLiteral("design"), window.get());
        named(action, "Run_Btn");
        combo = new QComboBox(window.get());
        // Three items let the rows try both mismatches: a text of one item has to leave b and c
        // alone, and a text of four has to lose its last one.
        combo->addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        named(combo, "Kind_Combo");
        list = new QListWidget(window.get());
        list->addItems({QStringLiteral("a"), QStringLiteral("b")});
        named(list, "Choice_List");
        radios = new QGroupBox(window.get());
        // The buttons get no names of their own. A line addresses them through the group, by
        // position, so their order of creation is the order in which the items are handed out.
        new QRadioButton(QStringLiteral("a"), radios);
        new QRadioButton(QStringLiteral("b"), radios);
        named(radios, "Option_RadioGroup");
        memo = new QPlainTextEdit(QStringLiteral("design"), window.get());
        named(memo, "Note_Memo");
        tree = new QTreeWidget(window.get());
        tree->setHeaderLabels({QStringLiteral("a"), QStringLiteral("b")});
        named(tree, "Plan_TreeList");
        table = new QTableView(window.get());
        // Without header labels the model answers with the column's number, counted from 1. That
        // is where the "2" in the expected "Name|2" comes from. The table is made the model's
        // parent because setModel() does not take ownership.
        auto *model = new QStandardItemModel(0, 2, table);
        table->setModel(model);
        named(table, "Data_Grid");
        band = new QLabel(QStringLiteral("design"), window.get());
        named(band, "Plan_Band");
        // Makes the label band 0 of the tree. With a single band in the list, Bands[0] finds it
        // and Bands[1] is already past the end.
        setBands(tree, {band});
        pages = new QTabWidget(window.get());
        // Made without a parent because addTab() takes the page over. The caption belongs to the
        // tab widget and not to the page, so a line for Main_TabSheet has to end up in tabText(0).
        auto *page = new QWidget;
        named(page, "Main_TabSheet");
        pages->addTab(page, QStringLiteral("design"));
    }

    // Reads the buttons back from the group's children, in the order they were added.
    QList<QRadioButton *> radioButtons() const { return radios->findChildren<QRadioButton *>(); }
};

} // namespace

// Each test writes a language file into m_dir, loads it through sourceWith(), runs localize() on a
// window still showing its design texts or those of an earlier pass, and compares what the widgets
// then show. The folder lasts as long as the test object.
class TestLocalizer : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // A language source whose active file holds `text`.
    std::unique_ptr<LanguageSource> sourceWith(const QByteArray &text, const QString &name = QStringLiteral("lang.lng"))
    {
        // A test that uses two sources passes different names, so that the second file does not
        // replace the first.
        const QString path = m_dir.filePath(name);
        test::writeText(path, text);
        auto source = std::make_unique<LanguageSource>();
        source->addLanguage(QStringLiteral("Test"), path);
        // Index 0 is the language added just above, the only one this source has.
        source->setActive(0);
        return source;
    }

private Q_SLOTS:
    // Each row is one line for the [FTest] section. Lists are expected with '|' between their
    // entries, so a row also checks how many entries are left.
    void properties_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("expected");
        // expected: what the object then shows, read by the test as named in `object`
        QTest::newRow("window caption") << QByteArray("Caption=\"Fenster\"") << "window" << "Fenster";
        QTest::newRow("label caption") << QByteArray("Title_Label.Caption=\"Titel\"") << "label" << "Titel";
        // The window has no Panel1. The label is still found, so the leading part of a path does
        // not have to name an existing object.
        QTest::newRow("nested path") << QByteArray("Panel1.Title_Label.Caption=\"Titel\"") << "label" << "Titel";
        QTest::newRow("other letter case") << QByteArray("title_label.CAPTION=\"Titel\"") << "label" << "Titel";
        QTest::newRow("action caption") << QByteArray("Run_Btn.Caption=\"&Los\"") << "action" << "&Los";
        QTest::newRow("action hint") << QByteArray("Run_Btn.Hint=\"Startet\"") << "action hint" << "Startet";
        // Two quoting levels: a doubled quote inside the value stands for one quote, which gives
        // eins,"zwei, drei",vier. The inner quotes then keep the second comma from splitting, so
        // three items come out and not four.
        QTest::newRow("combo items, quoted item")
            << QByteArray("Kind_Combo.Items=\"eins,\"\"zwei, drei\"\",vier\"") << "combo" << "eins|zwei, drei|vier";
        QTest::newRow("combo items, fewer than the list")
            << QByteArray("Kind_Combo.Items=\"eins\"") << "combo" << "eins|b|c";
        // Items are replaced, not added: w has no fourth place to go to, and the combo keeps its
        // three entries.
        QTest::newRow("combo items, more than the list")
            << QByteArray("Kind_Combo.Items=\"x,y,z,w\"") << "combo" << "x|y|z";
        QTest::newRow("list item") << QByteArray("Choice_List.Items[1]=\"zwei\"") << "list" << "a|zwei";
        QTest::newRow("list item past the end") << QByteArray("Choice_List.Items[7]=\"sieben\"") << "list" << "a|b";
        QTest::newRow("radio group items") << QByteArray("Option_RadioGroup.Items=\"nur,\"\"mit Daten\"\"\"")
                                           << "radios" << "nur|mit Daten";
        // The value is split like an item list, but it replaces the whole text: "design" is gone
        // and the two items become two lines.
        QTest::newRow("memo lines") << QByteArray("Note_Memo.Lines=\"erste,\"\"zweite Zeile\"\"\"") << "memo"
                                    << "erste\nzweite Zeile";
        QTest::newRow("tree column") << QByteArray("Plan_TreeList.Columns[1].Caption=\"Typ\"") << "tree" << "a|Typ";
        QTest::newRow("tree column past the end")
            << QByteArray("Plan_TreeList.Columns[5].Caption=\"x\"") << "tree" << "a|b";
        QTest::newRow("grid column over a model") << QByteArray("Data_Grid.Columns[0].Caption=\"Name\"") << "table"
                                                  << "Name|2";
        QTest::newRow("tab page caption") << QByteArray("Main_TabSheet.Caption=\"Seite\"") << "tab" << "Seite";
        QTest::newRow("band") << QByteArray("Plan_TreeList.Bands[0].Caption=\"Plan\"") << "band" << "Plan";
        QTest::newRow("band past the end") << QByteArray("Plan_TreeList.Bands[1].Caption=\"x\"") << "band" << "design";
        QTest::newRow("unknown object") << QByteArray("Nobody.Caption=\"x\"") << "label" << "design";
        // A key without an object part that is no property of the window must leave the title
        // alone.
        QTest::newRow("text the window reads itself") << QByteArray("Untitled=\"x\"") << "window" << "design";
        // A label is found under this name but holds no items, so the line has to be ignored and
        // not be taken for its caption.
        QTest::newRow("item of a label is nothing") << QByteArray("Title_Label.Items[0]=\"x\"") << "label" << "design";
    }

    void properties()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, object);
        QFETCH(QString, expected);
        Fixture f;
        // The row's line is the sole entry of the section, so any change seen below comes from it.
        auto source = sourceWith("[FTest]\n" + line + "\n");
        localize(f.window.get(), *source, QStringLiteral("FTest"));

        QStringList shown;
        if (object == u"window") {
            shown << f.window->windowTitle();
        } else if (object == u"label") {
            shown << f.label->text();
        } else if (object == u"action") {
            shown << f.action->text();
        } else if (object == u"action hint") {
            shown << f.action->toolTip();
            // A hint goes to two places, the tool tip and the status tip, and both have to agree.
            QCOMPARE(f.action->statusTip(), f.action->toolTip());
        } else if (object == u"combo") {
            for (int i = 0; i < f.combo->count(); ++i)
                shown << f.combo->itemText(i);
        } else if (object == u"list") {
            for (int i = 0; i < f.list->count(); ++i)
                shown << f.list->item(i)->text();
        } else if (object == u"radios") {
            for (QRadioButton *r : f.radioButtons())
                shown << r->text();
        } else if (object == u"memo") {
            shown << f.memo->toPlainText();
        } else if (object == u"tree") {
            for (int c = 0; c < f.tree->columnCount(); ++c)
                shown << f.tree->headerItem()->text(c);
        } else if (object == u"table") {
            // The view takes its header texts from the model, so the translated caption is looked
            // for there.
            for (int c = 0; c < f.table->model()->columnCount(); ++c)
                shown << f.table->model()->headerData(c, Qt::Horizontal).toString();
        } else if (object == u"band") {
            shown << f.band->text();
        } else if (object == u"tab") {
            shown << f.pages->tabText(0);
        }
        // An object name that no branch above handles leaves the list empty. The join is then an
        // empty string and the row fails, so a misspelt name cannot pass unnoticed.
        QCOMPARE(shown.join(u'|'), expected);
    }

    void shortFileFallsBackToEnglish()
    {
        // A window of the program's own section, first in Korean, then in a language whose
        // file has only one of its texts: the others show in English, not in Korean.
        Fixture f(QStringLiteral("FSQL"));
        // Both texts are set to Korean first, so that one left over from this pass would be
        // visible after the next.
        auto korean = sourceWith("[FSQL]\nRun_Btn.Caption=\"실행\"\nPlan_TreeList.Bands[0].Caption=\"실행 계획\"\n",
                                 QStringLiteral("ko.lng"));
        localize(f.window.get(), *korean, QStringLiteral("FSQL"));
        QCOMPARE(f.action->text(), QStringLiteral("실행"));
        QCOMPARE(f.band->text(), QStringLiteral("실행 계획"));

        auto shortFile = sourceWith("[FSQL]\nPlan_TreeList.Bands[0].Caption=\"Plan\"\n", QStringLiteral("short.lng"));
        localize(f.window.get(), *shortFile, QStringLiteral("FSQL"));
        QCOMPARE(f.band->text(), QStringLiteral("Plan"));
        // The first comparison tells where the text comes from, the second what it is. If the
        // built-in texts lacked the key, an empty caption could still pass the first but not the
        // second.
        QCOMPARE(f.action->text(),
                 LanguageSource::builtinEnglish().value(QStringLiteral("FSQL"), QStringLiteral("Run_Btn.Caption")));
        QCOMPARE(f.action->text(), QStringLiteral("Run"));

        // A missing file: the English texts throughout.
        auto missing = std::make_unique<LanguageSource>();
        missing->addLanguage(QStringLiteral("None"), m_dir.filePath(QStringLiteral("absent.lng")));
        missing->setActive(0);
        // Back to Korean before the missing file is tried. Otherwise the action would still show
        // "Run" from the step before, and its check would pass even if nothing had been done.
        localize(f.window.get(), *korean, QStringLiteral("FSQL"));
        localize(f.window.get(), *missing, QStringLiteral("FSQL"));
        QCOMPARE(f.action->text(), QStringLiteral("Run"));
        // "Explain" is the built-in text and differs from the "Plan" of the short file, so the two
        // sources cannot be confused.
        QCOMPARE(f.band->text(), QStringLiteral("Explain"));
    }

    // A window translates its own objects only: a same-named object inside another window
    // (an MDI sub-window, a dialog), made before the window's own and named in another letter
    // case, keeps its text; among the window's own, the exact spelling is taken first.
    void ownObjectsOnly()
    {
        // Parent of all that follows, directly or through the MDI area, the dialog or the menu.
        // Being on the stack, it takes them with it at the end of the test.
        QWidget main;
        main.setObjectName(QStringLiteral("FMainTest"));
        auto *area = new QMdiArea(&main);
        auto *child = new QWidget;
        child->setObjectName(QStringLiteral("FChild1"));
        auto *childButton = new QPushButton(QStringLiteral("child"), child);
        childButton->setObjectName(QStringLiteral("ForeignKey_Btn"));
        auto *childRefresh = new QToolButton(child);
        childRefresh->setObjectName(QStringLiteral("Refresh_Btn"));
        childRefresh->setToolTip(QStringLiteral("child tip"));
        area->addSubWindow(child);
        // The dialog is a child of the main window, and its button has exactly the spelling of the
        // key. Only the fact that the dialog is a window of its own keeps the button out.
        auto *dialog = new QDialog(&main);
        auto *dialogButton = new QPushButton(QStringLiteral("dialog"), dialog);
        dialogButton->setObjectName(QStringLiteral("foreignKey_Btn"));

        auto *own = new QAction(QStringLiteral("own"), &main);
        own->setObjectName(QStringLiteral("foreignKey_Btn"));
        auto *ownRefresh = new QToolButton(&main);
        ownRefresh->setObjectName(QStringLiteral("refresh_Btn"));
        // Belongs to the main window and is made before the action named Undo_Btn. A search that
        // ignores case and takes the first hit would stop here, so the exact spelling has to be
        // tried first.
        auto *otherCase = new QAction(QStringLiteral("other case"), &main);
        otherCase->setObjectName(QStringLiteral("UnDo_Btn"));
        // A menu is a popup window as far as Qt is concerned, yet its actions count as the main
        // window's own. A search that stopped at every kind of window would miss the action in it.
        auto *menu = new QMenu(&main);
        auto *inMenu = new QAction(QStringLiteral("menu item"), menu);
        inMenu->setObjectName(QStringLiteral("Undo_Btn"));

        auto source = sourceWith("[FMainTest]\nforeignKey_Btn.Caption=\"mine\"\nrefresh_Btn.Hint=\"my tip\"\n"
                                 "Undo_Btn.Caption=\"undo\"\n");
        localize(&main, *source, QStringLiteral("FMainTest"));
        QCOMPARE(own->text(), QStringLiteral("mine"));
        QCOMPARE(ownRefresh->toolTip(), QStringLiteral("my tip"));
        QCOMPARE(inMenu->text(), QStringLiteral("undo"));
        QCOMPARE(otherCase->text(), QStringLiteral("other case"));
        QCOMPARE(childButton->text(), QStringLiteral("child"));
        QCOMPARE(childRefresh->toolTip(), QStringLiteral("child tip"));
        QCOMPARE(dialogButton->text(), QStringLiteral("dialog"));
    }

    void bandOutlivedByItsList()
    {
        // A band deleted before its list is skipped, never touched.
        Fixture f;
        // Deleting the label also takes it out of the window's children, so the window does not
        // delete it a second time.
        delete f.band;
        f.band = nullptr;
        auto source = sourceWith("[FTest]\nPlan_TreeList.Bands[0].Caption=\"x\"\n");
        localize(f.window.get(), *source, QStringLiteral("FTest"));
        // Reaching this line shows that localize() got past the dead band. The check itself makes
        // sure that the band's text did not land in the first column instead.
        QCOMPARE(f.tree->headerItem()->text(0), QStringLiteral("a"));
    }
};

QTEST_MAIN(TestLocalizer)
#include "tst_localizer.moc"
