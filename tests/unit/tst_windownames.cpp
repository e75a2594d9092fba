// Names and kinds of the main window's child windows.

#include "app/WindowNames.h"

#include <QTest>

using namespace halvora;

// Checks two text functions on names only, without creating windows or an application object.
// childWindowName picks a free name for a new window from a base name and the names already open,
// and windowKind leads from such a name back to its base. Each slot runs once per row of its _data
// partner.
class TestWindowNames : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void childWindowName_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QStringList>("open");
        QTest::addColumn<QString>("name");
        QTest::newRow("first") << "FSQL" << QStringList{} << "FSQL";
        QTest::newRow("second") << "FSQL" << QStringList{"FSQL"} << "FSQL_1";
        // The lowest free number is taken, not the highest plus one: with "_2" in use, "_1" comes
        // next.
        QTest::newRow("gap is reused") << "FSQL" << QStringList{"FSQL", "FSQL_2"} << "FSQL_1";
        QTest::newRow("base free again") << "FSQL" << QStringList{"FSQL_1", "FSQL_2"} << "FSQL";
        QTest::newRow("other kinds do not count") << "FScript" << QStringList{"FSQL", "FTable"} << "FScript";
        QTest::newRow("letter case ignored") << "FSQL" << QStringList{"fsql"} << "FSQL_1";
    }

    void childWindowName()
    {
        QFETCH(QString, base);
        QFETCH(QStringList, open);
        QFETCH(QString, name);
        // The qualifier is required: inside the class the plain name finds this slot, which takes
        // no arguments.
        QCOMPARE(halvora::childWindowName(base, open), name);
    }

    void windowKind_data()
    {
        QTest::addColumn<QString>("objectName");
        QTest::addColumn<QString>("kind");
        QTest::newRow("sql") << "FSQL_3" << "FSQL";
        QTest::newRow("script") << "FScript_1" << "FScript";
        QTest::newRow("table") << "FTable" << "FTable";
        QTest::newRow("builder") << "FQueryBuilder_2" << "FQueryBuilder";
        QTest::newRow("filter") << "FFilterBox" << "FFilterBox";
        QTest::newRow("designer") << "FDDLGen_1" << "FDDLGen";
        // A name outside the known kinds gives an empty string.
        QTest::newRow("other") << "FAbout" << "";
    }

    void windowKind()
    {
        QFETCH(QString, objectName);
        QFETCH(QString, kind);
        QCOMPARE(halvora::windowKind(objectName), kind);
    }
};

QTEST_APPLESS_MAIN(TestWindowNames)
#include "tst_windownames.moc"
