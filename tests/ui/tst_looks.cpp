// How the program looks to a new user: every numbered image has a picture of the icon theme or
// of our own, no two items of one menu share a mnemonic in either language, the fixed dialogs
// have a dialog frame whose size cannot change, and with Korean chosen no text of the English
// language file shows in the windows and boxes a user opens.

#include "app/FmainCommands.h"
#include "app/UAbout.h"
#include "app/UOptions.h"
#include "app/Umain.h"
#include "browser/UingDDL.h"
#include "platform/Dialogs.h"
#include "platform/Icons.h"
#include "platform/LanguageSource.h"
#include "sql/TextSearch.h"
#include "sql/QueryDiagramView.h"
#include "sql/UCodeInsight.h"
#include "sql/UQueryBuilder.h"
#include "sql/UScript.h"
#include "sql/USQL.h"
#include "support/CommandWindow.h"
#include "support/FileConditions.h"
#include "support/TestServer.h"
#include "support/UiTestCase.h"
#include "support/WindowSteps.h"
#include "transfer/UTableObject_Form.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

#include <Qsci/qsciscintilla.h>

#include <functional>
#include <memory>

using namespace halvora;

namespace {

// The letter after a single "&" of a caption, upper-cased; null for none ("&&" is a plain "&").
QChar mnemonic(const QString &caption)
{
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption.at(i) != QLatin1Char('&'))
            continue;
        if (caption.at(i + 1) == QLatin1Char('&')) {
            ++i;
            continue;
        }
        return caption.at(i + 1).toUpper();
    }
    return {};
}

// "menu: letter item, item" for every letter that two shown items of `actions` share.
QStringList sharedMnemonics(const QString &menu, const QList<QAction *> &actions)
{
    QHash<QChar, QStringList> byLetter;
    for (QAction *a : actions) {
        if (a->isSeparator() || !a->isVisible())
            continue;
        if (const QChar m = mnemonic(a->text()); !m.isNull())
            byLetter[m] << a->text();
    }
    QStringList out;
    for (auto it = byLetter.cbegin(); it != byLetter.cend(); ++it)
        if (it.value().size() > 1)
            out << menu + QStringLiteral(": ") + it.key() + QLatin1Char(' ') + it.value().join(QStringLiteral(", "));
    return out;
}

QString languageFile(const QString &name)
{
    return QDir(QString::fromUtf8(HALVORA_SOURCE_DIR)).filePath(QStringLiteral("language/") + name);
}

QString plain(QString s)
{
    s.remove(QLatin1Char('&'));
    return s.trimmed();
}

// The texts of the English file that the Korean file translates (its value for the same key
// differs), long enough to mean something: a window showing one of them with Korean chosen
// shows English.
QSet<QString> englishOnlyTexts()
{
    LanguageFile english, korean;
    if (!english.load(languageFile(QStringLiteral("MySQL_English.lng")))
        || !korean.load(languageFile(QStringLiteral("MySQL_korean.lng"))))
        return {};
    QSet<QString> koreanTexts;
    for (const QString &section : korean.sections())
        for (const LanguageFile::Entry &e : korean.entries(section))
            koreanTexts << plain(e.value);
    QSet<QString> out;
    for (const QString &section : english.sections()) {
        for (const LanguageFile::Entry &e : english.entries(section)) {
            const QString text = plain(e.value);
            const QString translated = korean.value(section, e.key);
            if (translated.isNull() || plain(translated) == text || koreanTexts.contains(text))
                continue;
            // Short words and bare names ("OK", "SQL") and templates are not telling.
            if (text.size() < 4 || text.contains(QLatin1Char('%')) || !text.contains(QLatin1Char(' ')))
                continue;
            out << text;
        }
    }
    return out;
}

// Every text `root` shows: window title, labels, buttons, group titles, tab texts, list
// headers and the items of its menus, with the name of the widget that shows it.
QList<std::pair<QString, QString>> shownTexts(QWidget *root)
{
    QList<std::pair<QString, QString>> out;
    const auto add = [&out](const QObject *o, const QString &text) {
        if (!text.trimmed().isEmpty())
            out.append({o->objectName(), plain(text)});
    };
    add(root, root->windowTitle());
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    widgets.prepend(root);
    for (QWidget *w : widgets) {
        if (auto *l = qobject_cast<QLabel *>(w))
            add(l, l->text());
        else if (auto *b = qobject_cast<QAbstractButton *>(w))
            add(b, b->text());
        else if (auto *g = qobject_cast<QGroupBox *>(w))
            add(g, g->title());
        else if (auto *t = qobject_cast<QTabBar *>(w))
            for (int i = 0; i < t->count(); ++i)
                add(t, t->tabText(i));
        else if (auto *tree = qobject_cast<QTreeWidget *>(w))
            for (int i = 0; i < tree->columnCount(); ++i)
                add(tree, tree->headerItem()->text(i));
        else if (auto *h = qobject_cast<QHeaderView *>(w); h && h->model())
            for (int i = 0; i < h->count(); ++i)
                add(h, h->model()->headerData(i, h->orientation()).toString());
        for (QAction *a : w->actions())
            add(a, a->text());
    }
    return out;
}

QStringList englishShown(QWidget *root, const QSet<QString> &english)
{
    QStringList found;
    for (const auto &[name, text] : shownTexts(root))
        if (english.contains(text))
            found << QStringLiteral("%1 in %2: \"%3\"").arg(root->objectName(), name, text);
    return found;
}

using DialogMaker = std::function<QDialog *(QWidget *)>;

} // namespace

Q_DECLARE_METATYPE(DialogMaker)

class TestLooks : public test::UiTestCase {
    Q_OBJECT

    void chooseLanguage(const QString &language)
    {
        window->action(language == QLatin1String("Korean") ? QStringLiteral("KoreanLanguage_Btn")
                                                           : QStringLiteral("EnglishLanguage_Btn"))
            ->trigger();
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(setUpProgram()); }
    void init() { QVERIFY(startWindow(QStringLiteral("mysql"))); }
    void cleanup() { stopWindow(); }

    // Every numbered image and every command the tables give a numbered image or an icon name
    // shows a picture of the theme or of our own, not an empty button.
    void imagesHaveIcons()
    {
        for (const ImageIconSpec &s : imageIconTable())
            QVERIFY2(isNamedIcon(imageIcon(s.index, s.list)),
                     qPrintable(QStringLiteral("image %1 (%2) theme %3 null %4 name '%5' paths %6")
                                    .arg(s.index)
                                    .arg(QString::fromLatin1(s.name), QIcon::themeName())
                                    .arg(imageIcon(s.index, s.list).isNull())
                                    .arg(imageIcon(s.index, s.list).name(), QIcon::themeSearchPaths().join(QLatin1Char(',')))));
        for (const CommandImage &c : fmainCommandImages()) {
            QAction *a = window->action(QString::fromLatin1(c.name));
            QVERIFY2(a && isNamedIcon(a->icon()), c.name);
        }
        for (const CommandSpec &c : fmainCommands()) {
            if (!c.name || !*c.icon)
                continue;
            QAction *a = window->action(QString::fromLatin1(c.name));
            if (QMenu *submenu = window->menu(QString::fromLatin1(c.name)))
                a = submenu->menuAction();
            QVERIFY2(a && isNamedIcon(a->icon()), qPrintable(QString::fromLatin1(c.name) + QLatin1Char(' ') + QString::fromLatin1(c.icon)));
        }
        // A button on a toolbar of the main window always has its picture.
        for (const ToolbarSpec &t : fmainToolbars()) {
            auto *bar = window->findChild<QToolBar *>(QString::fromLatin1(t.name));
            QVERIFY(bar);
            for (QAction *a : bar->actions())
                if (!a->isSeparator() && a->isVisible())
                    QVERIFY2(isNamedIcon(a->icon()), qPrintable(bar->objectName() + QLatin1Char(' ') + a->objectName()));
        }
    }

    void mnemonicsDiffer_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << QStringLiteral("English");
        QTest::newRow("Korean") << QStringLiteral("Korean");
    }

    // No two shown items of one menu (the menu bar, its menus and submenus, the pop-up menus
    // of the main window and of an SQL and a script window) share a mnemonic.
    void mnemonicsDiffer()
    {
        QFETCH(QString, language);
        chooseLanguage(language);
        QVERIFY(window->CreateSQLWindow(QStringLiteral("root@ / SQL1"), QStringLiteral("SQL1"), 1));
        QVERIFY(window->CreateScriptWindow(QStringLiteral("root@ / PLSQL1"), QStringLiteral("PLSQL1"), 1));
        QStringList shared = sharedMnemonics(QStringLiteral("menu bar"), window->menuBar()->actions());
        for (QMenu *menu : window->findChildren<QMenu *>())
            shared << sharedMnemonics(menu->objectName(), menu->actions());
        QVERIFY2(shared.isEmpty(), qPrintable(shared.join(QLatin1Char('\n'))));

        // Every command of the File, Tools and Window menus and their submenus has one (the
        // entries the program lists itself, recent files and windows, aside).
        QStringList missing;
        std::function<void(QMenu *)> walk = [&](QMenu *menu) {
            for (QAction *a : menu->actions()) {
                if (a->isSeparator() || !a->isVisible() || a->objectName().isEmpty() ||
                    a->objectName().startsWith(QLatin1String("recentfile_")))
                    continue;
                if (mnemonic(a->text()).isNull())
                    missing << menu->objectName() + QStringLiteral(": ") + a->text();
                if (a->menu())
                    walk(a->menu());
            }
        };
        for (const char *name : {"File1", "Tools1", "Window1"})
            walk(window->menu(QString::fromLatin1(name)));
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char('\n'))));
    }

    // The dialogs with a fixed frame: no minimize or maximize button, and a size that the
    // user cannot change once shown.
    void fixedDialogs_data()
    {
        QTest::addColumn<DialogMaker>("make");
        QTest::addColumn<bool>("closeButton");
        QTest::newRow("about") << DialogMaker([](QWidget *p) {
            return new TFAbout(p, QStringLiteral("1.0"), QStringLiteral("https://example.org"));
        }) << true;
        QTest::newRow("options") << DialogMaker([](QWidget *p) { return new TFOptions(p); }) << false;
        QTest::newRow("goto") << DialogMaker([](QWidget *p) { return new TFgoto(p); }) << true;
        QTest::newRow("search") << DialogMaker([](QWidget *p) { return new TFTextSearchDialog(p); }) << true;
        QTest::newRow("confirm replace")
            << DialogMaker([](QWidget *p) { return new TFConfirmReplaceDialog(p); }) << true;
        QTest::newRow("code template") << DialogMaker([](QWidget *p) { return new TFCodeInsight(p); }) << true;
        QTest::newRow("DDL print") << DialogMaker([](QWidget *p) { return new TFingDDL(p); }) << false;
        QTest::newRow("table picker")
            << DialogMaker([](QWidget *p) { return new TFTableObject_Form(p); }) << true;
    }

    void fixedDialogs()
    {
        QFETCH(DialogMaker, make);
        QFETCH(bool, closeButton);
        std::unique_ptr<QDialog> d(make(window));
        d->show();
        QVERIFY(QTest::qWaitForWindowExposed(d.get()));
        const Qt::WindowFlags flags = d->windowFlags();
        QVERIFY(flags & Qt::CustomizeWindowHint);
        QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        QCOMPARE(bool(flags & Qt::WindowCloseButtonHint), closeButton);
        QCOMPARE(d->minimumSize(), d->maximumSize());
        QVERIFY(d->width() >= d->minimumSizeHint().width());
        QVERIFY(d->height() >= d->minimumSizeHint().height());
    }

    // The texts the SQL and script windows put into their status panels follow a switch of
    // the language, as their captions do.
    void statusFollowsLanguage()
    {
        chooseLanguage(QStringLiteral("English"));
        QVERIFY(window->CreateSQLWindow(QStringLiteral("root@ / SQL1"), QStringLiteral("SQL1"), 1));
        TFSQL *sql = sqlWindow();
        QVERIFY(sql);
        QVERIFY(window->CreateScriptWindow(QStringLiteral("root@ / PLSQL1"), QStringLiteral("PLSQL1"), 1));
        auto *script = window->findChild<TFScript *>();
        QVERIFY(script);
        script->SQL_RichEdit->setFocus();
        QTest::keyClicks(script->SQL_RichEdit, QStringLiteral("abc"));
        QCOMPARE(sql->statusText(TFSQL::MessagePanel), QStringLiteral("Ready"));
        QTRY_COMPARE(script->statusText(TFScript::CaretPanel), QStringLiteral("1 Line, 4 Column"));
        auto *builder = test::openFromCommand<TFQueryBuilder>(window, QStringLiteral("QueryBuilder_Btn"));
        QVERIFY(builder);
        QCOMPARE(builder->emsQueryBuilder1->removeCaption, QStringLiteral("Remove"));
        chooseLanguage(QStringLiteral("Korean"));
        QCOMPARE(builder->emsQueryBuilder1->removeCaption, QStringLiteral("제거"));
        QCOMPARE(sql->statusText(TFSQL::MessagePanel), QStringLiteral("준비"));
        QCOMPARE(script->statusText(TFScript::CaretPanel), QStringLiteral("1행, 4열"));
    }

    // Files the SQL window cannot write: the reason is told in Korean, not in the words of the
    // system or the toolkit. Each condition is made real (a folder of the name, a folder no
    // file can be made in, a full disk, the process's file size limit) and the save driven
    // through Save As.
    void fileErrorsInKorean_data()
    {
        QTest::addColumn<QString>("condition");
        QTest::addColumn<QString>("korean");
        QTest::newRow("a folder of the name") << "folder" << QStringLiteral("폴더의 이름입니다.");
        QTest::newRow("a read-only folder") << "read-only" << QStringLiteral("접근이 거부되었습니다.");
        QTest::newRow("a full disk") << "full" << QStringLiteral("디스크에 남은 공간이 없습니다.");
        // The system cuts the write short without a reason: the kind of failure is told.
        QTest::newRow("the file size limit") << "size limit" << QStringLiteral("파일을 쓸 수 없습니다.");
    }

    void fileErrorsInKorean()
    {
        QFETCH(QString, condition);
        QFETCH(QString, korean);
        chooseLanguage(QStringLiteral("Korean"));
        QVERIFY(window->CreateSQLWindow(QStringLiteral("root@ / SQL1"), QStringLiteral("SQL1"), 1));
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QDir d(dir.path());
        QString target = d.filePath(QStringLiteral("out.sql"));
        QString text = QStringLiteral("SELECT 1");
        std::unique_ptr<test::FileCondition> made;
        std::unique_ptr<test::FileSizeLimit> limit;
        if (condition == QLatin1String("folder")) {
            QVERIFY(d.mkdir(QStringLiteral("out.sql")));
            Dialogs::queueAnswers({Dialogs::Answer::Yes});  // it "exists": overwrite it
        } else if (condition == QLatin1String("read-only")) {
            made = test::FileCondition::lockedFolder(d.filePath(QStringLiteral("locked")));
            target = d.filePath(QStringLiteral("locked/out.sql"));
        } else if (condition == QLatin1String("full")) {
            // A short text: it stays in the toolkit's buffer until the file is committed.
            made = test::FileCondition::fullDisk(d.filePath(QStringLiteral("disk")));
            target = d.filePath(QStringLiteral("disk/out.sql"));
        } else {
            limit = std::make_unique<test::FileSizeLimit>(64 * 1024);
            QVERIFY(limit->active());
            text = QStringLiteral("SELECT '%1'").arg(QString(256 * 1024, QLatin1Char('x')));
        }
        if (made && !made->holds())
            QSKIP(qPrintable(made->why()));
        Dialogs::clearShown();
        Dialogs::queueFileNames({target});
        sqlWindow()->SQL_RichEdit->setText(text);
        QAction *saveAs = window->action(QStringLiteral("SaveAs_Btn"));
        QTRY_VERIFY(saveAs->isEnabled());
        saveAs->trigger();
        made.reset();
        limit.reset();
        const QStringList shown = Dialogs::shownTexts();
        QVERIFY2(!shown.isEmpty() && shown.last().contains(korean), qPrintable(shown.join(QLatin1Char('\n'))));
        const QStringList english = test::englishRuns(shown.last(), {target});
        QVERIFY2(english.isEmpty(), qPrintable(shown.last() + QStringLiteral(" / English: ") + english.join(QStringLiteral(", "))));
    }

    // Files that are not what they claim, with Korean chosen: a workspace whose XML is broken
    // says so in Korean, with the place.
    void brokenWorkspaceInKorean_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("korean");
        QTest::newRow("mismatched end tag") << QByteArray("<WORKSPACE>\n<WORK></SQL></WORKSPACE>")
                                            << QStringLiteral("XML 형식이 올바르지 않습니다(2행, ");
        QTest::newRow("cut short") << QByteArray("<WORKSPACE><WORK><SQL>SELECT")
                                   << QStringLiteral("XML 문서가 끝나기 전에 파일이 끝납니다(1행, ");
    }

    void brokenWorkspaceInKorean()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, korean);
        chooseLanguage(QStringLiteral("Korean"));
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = QDir(dir.path()).filePath(QStringLiteral("broken.xml"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        file.close();
        Dialogs::clearShown();
        Dialogs::queueFileNames({path});
        QAction *open = window->action(QStringLiteral("OpenWork_Btn"));
        QTRY_VERIFY(open->isEnabled());
        open->trigger();
        const QStringList shown = Dialogs::shownTexts();
        QVERIFY2(shown.size() == 1 && shown.first().startsWith(window->message(25)) && shown.first().contains(korean),
                 qPrintable(shown.join(QLatin1Char('\n'))));
        const QStringList english = test::englishRuns(shown.first(), {path});
        QVERIFY2(english.isEmpty(), qPrintable(shown.first() + QStringLiteral(" / English: ") + english.join(QStringLiteral(", "))));
        QVERIFY(window->childWindows().isEmpty());
    }

    // With Korean chosen, the main window, an SQL and a script window and the dialogs a user
    // opens first show no text of the English file.
    void koreanEverywhere()
    {
        const QSet<QString> english = englishOnlyTexts();
        QVERIFY(!english.isEmpty());
        chooseLanguage(QStringLiteral("Korean"));
        QVERIFY(window->CreateSQLWindow(QStringLiteral("root@ / SQL1"), QStringLiteral("SQL1"), 1));
        QVERIFY(window->CreateScriptWindow(QStringLiteral("root@ / PLSQL1"), QStringLiteral("PLSQL1"), 1));
        QStringList found = englishShown(window, english);

        // The dialogs, opened by their commands as a user does.
        const auto inspect = [&](const char *command) {
            auto seen = std::make_shared<QStringList>();
            auto opened = std::make_shared<bool>(false);
            test::whenModal([seen, opened, english](QWidget *modal) {
                *opened = true;
                *seen = englishShown(modal, english);
                if (auto *d = qobject_cast<QDialog *>(modal))
                    d->reject();
                else
                    modal->close();
                return true;
            });
            window->action(QString::fromLatin1(command))->trigger();
            QTRY_VERIFY2(*opened, command);  // a window shown without a loop of its own too
            found << *seen;
        };
        inspect("About1");
        inspect("ProgramOption1");
        inspect("TableState_Btn");
        inspect("HostProperty_Btn");
        inspect("PrintDDL_Btn");
        inspect("Usermanager_Btn");
        inspect("ExportFile_Btn");
        window->MDIArea->setActiveSubWindow(window->MDIArea->subWindowList().first());
        QTest::qWait(10);
        inspect("GotoLine_BTn");
        inspect("Find_Btn");
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(TestLooks)
#include "tst_looks.moc"
