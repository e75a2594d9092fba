// Which main-window commands one enabling pass sets, by situation.

#include "app/CommandEnabling.h"

#include <QTest>

using namespace halvora;

namespace {
// "+" enabled, "-" disabled, "=" not set by the pass (keeps the previous state).
QString state(const QHash<QString, bool> &pass, const char *command)
{
    const auto it = pass.constFind(QString::fromLatin1(command));
    return it == pass.cend() ? QStringLiteral("=") : (*it ? QStringLiteral("+") : QStringLiteral("-"));
}
} // namespace

class TestCommandEnabling : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void situations_data()
    {
        QTest::addColumn<bool>("connected");
        QTest::addColumn<QString>("child");  // empty: no active child window
        QTest::addColumn<bool>("editorFocus");
        // New SQL window, Run, Commit, Copy (editing), Run & Edit, Save to XML, Create Table
        QTest::addColumn<QString>("expected");
        QTest::newRow("no session") << false << "" << false << "- - - - - - -";
        QTest::newRow("no session, SQL window open") << false << "FSQL" << false << "- - - - - - -";
        QTest::newRow("connected, no window") << true << "" << false << "+ - - - - - +";
        QTest::newRow("SQL window") << true << "FSQL_2" << false << "+ + + + + + +";
        QTest::newRow("table window") << true << "FTable" << false << "+ + + - - + +";
        QTest::newRow("filter window") << true << "FFilterBox_1" << false << "+ + + - - + +";
        QTest::newRow("query builder, editor focused") << true << "FQueryBuilder" << true << "+ + + + - - +";
        QTest::newRow("query builder, grid focused") << true << "FQueryBuilder" << false << "+ + + - - - +";
        QTest::newRow("table designer") << true << "FDDLGen" << false << "+ - - - - - +";
        // The script window has no rule of its own: what Connect enables stays enabled.
        QTest::newRow("script window") << true << "FScript" << false << "+ + + + + + +";
    }

    void situations()
    {
        QFETCH(bool, connected);
        QFETCH(QString, child);
        QFETCH(bool, editorFocus);
        QFETCH(QString, expected);
        EnablingSituation s;
        s.sessionConnected = connected;
        s.hasActiveChild = !child.isEmpty();
        s.activeChildName = child;
        s.builderEditorFocused = editorFocus;
        const auto pass = commandEnabling(s);
        QStringList got;
        for (const char *c : {"New_Btn", "Excute_Btn", "Commit_Btn", "Copy_Btn", "RunEdit_Btn", "SaveXML_Btn", "CreateTable_Btn"})
            got << state(pass, c);
        // Commands in no group are never set.
        QCOMPARE(state(pass, "Login_Btn"), QStringLiteral("="));
        QCOMPARE(state(pass, "plsqlNew_Btn"), QStringLiteral("="));
        QCOMPARE(got.join(QLatin1Char(' ')), expected);
    }
};

QTEST_APPLESS_MAIN(TestCommandEnabling)
#include "tst_commandenabling.moc"
