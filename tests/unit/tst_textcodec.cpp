// The connection's text encoder: exact bytes for what a character set holds, and for what it
// does not, no bytes and the first such character with its place.

#include "platform/mysql/Charset.h"

#include <QtTest>

using namespace halvora;
using namespace Qt::StringLiterals;

class TestTextCodec : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void encodes_data()
    {
        QTest::addColumn<QString>("charset");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");  // the exact bytes, or empty for a refusal
        QTest::addColumn<qsizetype>("position");  // the refused character's place, -1 for none
        QTest::addColumn<uint>("character");
        // What each set holds goes over exactly.
        QTest::newRow("cp1251 Cyrillic") << u"cp1251"_s << u"Жук ёж"_s << QByteArray("\xC6\xF3\xEA \xB8\xE6") << qsizetype(-1) << 0u;
        QTest::newRow("cp866 Cyrillic") << u"cp866"_s << u"Ёж"_s << QByteArray("\xF0\xA6") << qsizetype(-1) << 0u;
        QTest::newRow("koi8r Cyrillic") << u"koi8r"_s << u"Ёж"_s << QByteArray("\xB3\xD6") << qsizetype(-1) << 0u;
        QTest::newRow("koi8u Ukrainian") << u"koi8u"_s << u"Ї"_s << QByteArray("\xB7") << qsizetype(-1) << 0u;
        QTest::newRow("latin2 Polish") << u"latin2"_s << u"Żół"_s << QByteArray("\xAF\xF3\xB3") << qsizetype(-1) << 0u;
        QTest::newRow("cp1250 Czech") << u"cp1250"_s << u"ř"_s << QByteArray("\xF8") << qsizetype(-1) << 0u;
        QTest::newRow("utf8mb4 emoji") << u"utf8mb4"_s << u"a😀"_s << QByteArray("a\xF0\x9F\x98\x80") << qsizetype(-1) << 0u;
        QTest::newRow("Ctrl+Z itself") << u"cp1251"_s << u"a\x1a"_s << QByteArray("a\x1A") << qsizetype(-1) << 0u;
        // What it does not is refused at its first such character, never substituted.
        for (const char *cs : {"cp1251", "cp866", "koi8r", "koi8u", "latin2", "cp1250"}) {
            QTest::addRow("%s Hangul", cs) << QString::fromLatin1(cs) << u"ab한글"_s << QByteArray() << qsizetype(2) << 0xD55Cu;
            QTest::addRow("%s emoji", cs) << QString::fromLatin1(cs) << u"x😀"_s << QByteArray() << qsizetype(1) << 0x1F600u;
        }
        QTest::newRow("cp1251 a-acute") << u"cp1251"_s << u"Жá"_s << QByteArray() << qsizetype(1) << 0xE1u;
        QTest::newRow("koi8r Ukrainian") << u"koi8r"_s << u"Ї"_s << QByteArray() << qsizetype(0) << 0x407u;
        QTest::newRow("utf8mb3 emoji") << u"utf8mb3"_s << u"한😀"_s << QByteArray() << qsizetype(1) << 0x1F600u;
        QTest::newRow("utf8mb4 lone surrogate") << u"utf8mb4"_s << u"a"_s + QChar(0xD800) + u"b"_s << QByteArray()
                                                << qsizetype(1) << 0xD800u;
    }
    void encodes()
    {
        QFETCH(QString, charset);
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QFETCH(qsizetype, position);
        QFETCH(uint, character);
        const TextCodec codec(charset);
        Unencodable where;
        const std::optional<QByteArray> encoded = codec.encode(text, &where);
        // Appended to bytes already held: the same bytes after them, or nothing at all.
        QByteArray appended("head");
        Unencodable whereAppended;
        const bool appendedOk = codec.encodeAppend(text, appended, &whereAppended);
        if (position < 0) {
            QVERIFY(encoded);
            QCOMPARE(*encoded, bytes);
            QCOMPARE(codec.decode(*encoded), text);
            QVERIFY(appendedOk);
            QCOMPARE(appended, "head" + bytes);
            return;
        }
        QVERIFY(!encoded);
        QCOMPARE(where.position, position);
        QCOMPARE(uint(where.character), character);
        QVERIFY(!appendedOk);
        QCOMPARE(appended, QByteArray("head"));
        QCOMPARE(whereAppended.position, position);
        // The codec stays usable for the next text.
        QCOMPARE(codec.encode(u"ok"_s).value_or(QByteArray()), QByteArray("ok"));
    }

    void messageNamesCharacterAndPlace()
    {
        QCOMPARE(unencodableInStatement(u"SELECT 1,\n  '한'"_s, 13), u"at line 2, column 4 of the statement"_s);
        QCOMPARE(unencodableInStatement(u"한"_s, 0), u"at line 1, column 1 of the statement"_s);
        QCOMPARE(unencodableText(u"cp1251"_s, 0x1F600, unencodableInValue(u"note"_s, 3)),
                 u"The character '😀' (U+1F600) in column note of row 3 has no place in the connection's character set "
                 "cp1251; nothing was sent."_s);
        // A character that cannot stand alone is shown by its code only.
        QVERIFY(unencodableText(u"utf8mb4"_s, 0xD800, u"here"_s).startsWith(u"The character '' (U+D800) here"_s));
    }
};

QTEST_GUILESS_MAIN(TestTextCodec)
#include "tst_textcodec.moc"
