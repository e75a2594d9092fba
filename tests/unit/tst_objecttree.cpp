// The object browser's rules without a display: the cache file format (a tree written must
// read back the same; anything damaged must not read at all), the image of a table node, the
// qualified name of a chosen table, and the texts the lists copy and insert.

#include "browser/ObjectBrowserRules.h"
#include "browser/ObjectTreeCache.h"

#include <QCryptographicHash>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

using namespace halvora;

namespace {

// Checks the object tree cache and the text rules of the object browser. One sample tree feeds the
// cache tests: it is encoded, decoded and compared, then damaged in rows that must be refused.
// Some rows break the file around the payload; others break the payload itself and go through
// reseal(), so that the digest still matches and the reader behind it has to object. A slot ending
// in _data fills a table, and Qt Test runs the slot of the same name once per row.
ObjectTreeSnapshot sample()
{
    ObjectTreeSnapshot s;
    s.login = QStringLiteral("root");
    s.host = QStringLiteral("db.example.org");
    s.port = 3307;
    // A backquote, a dot and Korean letters in one name show that the cache keeps text as it is,
    // neither quoting nor splitting it.
    s.database = QStringLiteral("Shop`s.한글");
    s.root = {QStringLiteral("root@db.example.org"), TreeImage::Root, TreeImage::Root, {}};
    CachedTreeNode db{s.database, TreeImage::Database, TreeImage::Database, {}};
    // The leaves cover both table images and an empty name, which must come back as a node of its
    // own.
    db.children << CachedTreeNode{QStringLiteral("Orders"), TreeImage::InnoDBTable, TreeImage::InnoDBTable, {}}
                << CachedTreeNode{QStringLiteral("a_b"), TreeImage::Table, TreeImage::Table, {}}
                << CachedTreeNode{QString(), TreeImage::Table, TreeImage::Table, {}};
    // The root takes a copy of db, so the tables have to be in place before this line.
    s.root.children << db;
    return s;
}

// Re-seals a changed payload with a correct length and digest, so that the checks behind the
// digest are what refuses it.
QByteArray reseal(QByteArray payload)
{
    // The layout is 8 bytes of magic, 2 of version, 2 of flags, 4 of payload length, the payload,
    // then 32 bytes of SHA-256 over the payload alone.
    QByteArray out("HLVOTREE");
    // The numbers are put in big-endian order first because the appends below copy their raw
    // memory; zero flags look the same in either order.
    const quint16 version = qToBigEndian<quint16>(kObjectTreeCacheVersion), flags = 0;
    const quint32 length = qToBigEndian<quint32>(quint32(payload.size()));
    out.append(reinterpret_cast<const char *>(&version), 2);
    out.append(reinterpret_cast<const char *>(&flags), 2);
    out.append(reinterpret_cast<const char *>(&length), 4);
    out.append(payload);
    out.append(QCryptographicHash::hash(payload, QCryptographicHash::Sha256));
    return out;
}

// Drops the 16 header bytes (8 + 2 + 2 + 4) and the 32 digest bytes. It checks nothing, so it is
// meant for whole files such as encode() returns.
QByteArray payloadOf(const QByteArray &file) { return file.mid(16, file.size() - 16 - 32); }

} // namespace

class TestObjectTree : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void roundTrip()
    {
        const ObjectTreeSnapshot s = sample();
        const QByteArray bytes = ObjectTreeCache::encode(s);
        QVERIFY(bytes.startsWith("HLVOTREE"));
        const auto back = ObjectTreeCache::decode(bytes);
        QVERIFY(back.has_value());
        QCOMPARE(*back, s);
        // The damaged cases below are sealed like this; whole, the seal reads back.
        QCOMPARE(ObjectTreeCache::decode(reseal(payloadOf(bytes))), back);

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("root@db.example.org"));
        QVERIFY(ObjectTreeCache::write(path, s));
        QCOMPARE(ObjectTreeCache::read(path), std::optional<ObjectTreeSnapshot>(s));
        // A missing file gives an empty optional, the same answer as a damaged one.
        QVERIFY(!ObjectTreeCache::read(dir.filePath(QStringLiteral("missing"))).has_value());
    }

    void damagedFilesDoNotRead_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray good = ObjectTreeCache::encode(sample());
        const QByteArray payload = payloadOf(good);

        QTest::newRow("empty") << QByteArray();
        QTest::newRow("other magic") << QByteArray("XLVOTREE").append(good.mid(8));
        QByteArray version = good;
        // Byte 9 is the low half of the version stored at offset 8. The digest does not cover the
        // header, so the version has to be checked by itself.
        version[9] = char(kObjectTreeCacheVersion + 1);
        QTest::newRow("other version") << version;
        QTest::newRow("truncated") << good.left(good.size() - 1);
        QTest::newRow("trailing byte") << QByteArray(good).append('\0');
        QByteArray flipped = good;
        // Offset 30 is payload byte 14. The login takes 4 + 4 bytes and the host's count 4 more,
        // so this is the first dot of db.example.org. It turns into a slash, still valid text,
        // which leaves the digest to notice.
        flipped[30] = char(flipped[30] ^ 0x01);
        QTest::newRow("flipped payload byte") << flipped;
        QByteArray digest = good;
        digest[digest.size() - 1] = char(digest[digest.size() - 1] ^ 0x01);
        QTest::newRow("wrong digest") << digest;
        // Sealed correctly but not a tree: the reader must not trust its counts.
        QTest::newRow("payload cut short") << reseal(payload.left(payload.size() - 3));
        // Length and digest both include the four extra bytes, so the reader must notice that the
        // tree ends before the payload does.
        QTest::newRow("payload with extra bytes") << reseal(payload + QByteArray(4, '\0'));
        QByteArray huge = payload;
        // 0x7fffffff is the largest signed 32-bit value, so adding an offset to it in that width
        // would overflow. Calling data() detaches huge, leaving payload whole for the rows below.
        qToBigEndian<quint32>(0x7fffffffu, huge.data());  // the login's byte count
        QTest::newRow("string longer than the file") << reseal(huge);
        QByteArray children = QByteArray(4, '\0') + QByteArray(4, '\0') + QByteArray(4, '\0') +
                              QByteArray(4, '\0');  // login, host, port, database
        // An empty name, 8 bytes of images, then a child count of 4294967295 with no data behind
        // it. The explicit lengths are needed where a literal holds NUL bytes.
        children += QByteArray(4, '\0') + QByteArray(8, '\0') + QByteArray("\xff\xff\xff\xff", 4);
        QTest::newRow("child count beyond the data") << reseal(children);
        QByteArray deep = QByteArray(16, '\0');
        // The loop makes kMaxDepth + 2 nested nodes with one child each, and the 16 zero bytes
        // after it are the leaf. Every count is honest here, so the depth limit is what refuses
        // the row.
        for (int i = 0; i <= ObjectTreeCache::kMaxDepth + 1; ++i)
            deep += QByteArray(4, '\0') + QByteArray(8, '\0') + QByteArray("\0\0\0\1", 4);
        deep += QByteArray(16, '\0');
        QTest::newRow("deeper than any tree") << reseal(deep);
        // 0xC3 opens a two-byte UTF-8 sequence that 0x28 cannot continue. mid(8) skips the old
        // login, count and letters, so the fields after the new one still line up.
        QByteArray badText = QByteArray("\0\0\0\2\xc3\x28", 6) + payload.mid(4 + 4);
        QTest::newRow("text not UTF-8") << reseal(badText);
    }

    void damagedFilesDoNotRead()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(!ObjectTreeCache::decode(bytes).has_value());
    }

    void tableImages_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("image");
        QTest::newRow("InnoDB") << "InnoDB" << TreeImage::InnoDBTable;
        QTest::newRow("innodb") << "innodb" << TreeImage::InnoDBTable;
        QTest::newRow("INNODB") << "INNODB" << TreeImage::InnoDBTable;
        // The engine name has to match whole, in any letter case; a prefix is not enough.
        QTest::newRow("longer word") << "InnoDBx" << TreeImage::Table;
        QTest::newRow("MyISAM") << "MyISAM" << TreeImage::Table;
        QTest::newRow("Aria") << "Aria" << TreeImage::Table;
        // A view (no engine, broken or not) takes the image of a table without foreign keys.
        QTest::newRow("view") << QString() << TreeImage::Table;
    }

    void tableImages()
    {
        QFETCH(QString, engine);
        QFETCH(int, image);
        QCOMPARE(tableImage(engine), image);
    }

    void qualifiedNames_data()
    {
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("quote");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "shop" << "orders" << "`" << "`shop`.`orders`";
        // Each part is quoted separately and its own backquotes are doubled, so the dot inside the
        // database name stays distinct from the separator.
        QTest::newRow("quotes doubled") << "a`b.c" << "t`" << "`" << "`a``b.c`.`t```";
        QTest::newRow("no quote") << "shop" << "orders" << "" << "shop.orders";
        QTest::newRow("no database") << "" << "orders" << "`" << "`orders`";
    }

    void qualifiedNames()
    {
        QFETCH(QString, database);
        QFETCH(QString, table);
        QFETCH(QString, quote);
        QFETCH(QString, expected);
        QCOMPARE(qualifiedTableName(TableRef{database, table}, quote), expected);
    }

    void selectedTableParts()
    {
        const OwnerAndTable plain = splitSelectedTable(QStringLiteral("orders"), QStringLiteral("root"));
        QCOMPARE(plain.owner, QStringLiteral("root"));
        QCOMPARE(plain.table, QStringLiteral("orders"));
        // Only the first dot separates the owner; later dots belong to the table. Without a dot,
        // the second argument serves as owner.
        const OwnerAndTable dotted = splitSelectedTable(QStringLiteral("a.b.orders"), QStringLiteral("root"));
        QCOMPARE(dotted.owner, QStringLiteral("a"));
        QCOMPARE(dotted.table, QStringLiteral("b.orders"));
    }

    void listTexts()
    {
        QCOMPARE(joinedFieldNames({"a", "b", "c"}, false), QStringLiteral("a,b,c"));
        QCOMPARE(joinedFieldNames({"ID", "Name"}, true), QStringLiteral("id,name"));
        QCOMPARE(joinedFieldNames({}, false), QString());
        QCOMPARE(columnInsertText(QStringLiteral("a"), QStringLiteral("`"), false), QStringLiteral("`a`,"));
        // The last argument drops the trailing comma, as for the final column of a list.
        QCOMPARE(columnInsertText(QStringLiteral("we`ird"), QStringLiteral("`"), true), QStringLiteral("`we``ird`"));
        QCOMPARE(columnInsertText(QStringLiteral("a"), QString(), false), QStringLiteral("a,"));
    }

    void snippetCaptions()
    {
        QCOMPARE(snippetCaption(QStringLiteral("Paste"), Snippet::AllRows, QStringLiteral("Orders"), false),
                 QStringLiteral("Paste | SELECT * FROM Orders"));
        // Lower case applies to the caption and the keywords, while the table name keeps its
        // spelling because it may be case-sensitive on the server.
        QCOMPARE(snippetCaption(QStringLiteral("Paste"), Snippet::FirstRows, QStringLiteral("Orders"), true),
                 QStringLiteral("paste | select * from Orders limit 0, 99"));
        QCOMPARE(snippetCaption(QStringLiteral("New Window"), Snippet::FieldList, QStringLiteral("d.T"), false),
                 QStringLiteral("New Window | SELECT FIELDS FROM d.T"));
    }
};

QTEST_MAIN(TestObjectTree)
#include "tst_objecttree.moc"
