// Unit tests of the language layer (platform/LanguageSource):
// - the value notation: encoding and decoding of a table of values (quotes, line breaks as
//   "#10", Korean, empty), and file forms the encoder does not write itself;
// - LanguageFile: comments, blank lines, case-insensitive names with the first spelling
//   winning, text before any section, CRLF line ends and a byte-order mark;
// - LanguageSource: the active file's messages with the built-in English text behind them
//   (missing file, shorter list, empty entry), numbers beyond the catalogue, and when
//   languageChanged is emitted;
// - the comma-separated form of string lists (items, lines): quoting, blanks, empty items;
// - the two shipped language files: every message present and non-empty, the same sections
//   and the same keys in each (a text only one file has would stay in the language shown
//   before), the same placeholders in each message.

#include "platform/AppPaths.h"
#include "platform/LanguageSource.h"
#include "platform/mysql/Session.h"
#include "support/TestServer.h"

#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace halvora;

namespace {

// The message loops run over numbers 0 to 135. This is a lower bound and not the size of the
// catalogue, which may hold higher numbers; numbersOutsideTheCatalogue looks up the real end in
// the file.
constexpr int kMessageCount = 136;

// Message 1, for example, has the key "Ml.Items[1]"; the tests look these keys up in the section
// "Fmain".
QString messageKey(int n) { return QStringLiteral("Ml.Items[%1]").arg(n); }

// The result is sorted because word order differs between languages: "%1 of %2" and "%2: %1" both
// give %1, %2. Repeats are kept, so a text using %1 twice does not match one using it once.
QStringList placeholders(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("%\\d+"));
    QStringList out;
    for (auto it = re.globalMatch(text); it.hasNext();)
        out << it.next().captured();
    out.sort();
    return out;
}

// Returns the keys as the file spells them and in the order of entries(), so callers that compare
// files have to fold the case themselves.
QStringList keysOf(const LanguageFile &file, const QString &section)
{
    QStringList out;
    for (const auto &e : file.entries(section))
        out << e.key;
    return out;
}


} // namespace

// The tests climb from single values to whole files to the source that picks between them.
// Notation tests call the encode and decode functions directly, parser tests feed LanguageFile a
// text or a file written into m_dir, and the LanguageSource tests register files by path and
// switch with setActive. Expected messages are mostly taken from the built-in English or the file
// itself and not spelled out, so a changed wording does not break them. The folder m_dir is shared
// by all rows, and the tests that write there use fixed names.
class TestLanguage : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    // The second column is the text as it stands in the file, seen through C++ escapes. A quote
    // inside a value is doubled, and a control character ends the quoted piece and stands outside
    // it as "#" with its decimal code.
    void valueRoundTrip_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("encoded");
        QTest::newRow("plain") << "&Close" << "\"&Close\"";
        QTest::newRow("inner quotes") << "say \"hi\"" << "\"say \"\"hi\"\"\"";
        // Four quotes: the outer pair, and between them the one quote of the value, doubled.
        QTest::newRow("only a quote") << "\"" << "\"\"\"\"";
        QTest::newRow("trailing break") << "An error occurred:\n" << "\"An error occurred:\"#10";
        QTest::newRow("inner break") << "a\nb" << "\"a\"#10\"b\"";
        QTest::newRow("CR LF") << "a\r\nb" << "\"a\"#13#10\"b\"";
        // No empty pair of quotes is written before a leading code. The decoder accepts that form
        // too, as the first row of decodeOtherForms_data shows.
        QTest::newRow("leading break") << "\nx" << "#10\"x\"";
        QTest::newRow("quote next to break") << "a\"\n" << "\"a\"\"\"#10";
        QTest::newRow("tab") << "a\tb" << "\"a\"#9\"b\"";
        QTest::newRow("Korean") << "열린 세션이 없습니다." << "\"열린 세션이 없습니다.\"";
        QTest::newRow("blanks at the edges") << "  x  " << "\"  x  \"";
        // Inside quotes "#1" is ordinary text; only a "#" outside them starts a code.
        QTest::newRow("hash and equals") << "#1 = %1" << "\"#1 = %1\"";
        QTest::newRow("empty") << "" << "\"\"";
    }

    void valueRoundTrip()
    {
        QFETCH(QString, value);
        QFETCH(QString, encoded);
        QCOMPARE(encodeLanguageValue(value), encoded);
        QCOMPARE(decodeLanguageValue(encoded), value);

        // Through a file line as well: the value survives the parser's trimming.
        LanguageFile f;
        // Blanks are put around the "=" and at the line end on purpose. The parser has to drop
        // those, while in the row "blanks at the edges" the ones inside the quotes must survive.
        f.parse(QStringLiteral("[Fmain]\nKey = ") + encoded + QStringLiteral("  \n"));
        QCOMPARE(f.value(QStringLiteral("Fmain"), QStringLiteral("Key")), value);
    }

    // These rows are checked in the decoding direction only, because encoding the value again
    // would give a different text: the unquoted row, for instance, would come back with quotes.
    void decodeOtherForms_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("value");
        QTest::newRow("empty piece before a break") << "\"\"#10\"x\"" << "\nx";
        QTest::newRow("codes only") << "#13#10" << "\r\n";
        QTest::newRow("blanks between pieces") << "\"a\" #10 \"b\"" << "a\nb";
        QTest::newRow("blanks outside") << "   \"a b\"   " << "a b";
        QTest::newRow("without quotes") << "plain text, as it stands" << "plain text, as it stands";
        QTest::newRow("unterminated") << "\"open end" << "open end";
        // Codes are not limited to ASCII control characters: decimal 54620 is U+D55C, the
        // character expected here.
        QTest::newRow("Korean code") << "#54620" << "한";
        QTest::newRow("nothing") << "" << "";
    }

    void decodeOtherForms()
    {
        QFETCH(QString, raw);
        QFETCH(QString, value);
        QCOMPARE(decodeLanguageValue(raw), value);
    }

    void parseFile()
    {
        LanguageFile f;
        f.parse(QStringLiteral(
            "; a comment\n"
            "Orphan=\"before any section\"\n"
            "[Fmain]\n"
            "\n"
            "Login_Btn.Caption=\"&Login\"\n"
            "   ; an indented comment\n"
            "  Ml.Items[0] = \"zero\"  \n"
            "LOGIN_BTN.caption=\"second spelling\"\n"
            "=\"no key\"\n"
            "no equals sign\n"
            "Ml.Items[1]=\"a=b\"\n"
            "[ FAbout ]\n"
            "Caption=\"About\"\n"));
        QVERIFY(!f.isEmpty());
        // Of the lines under [Fmain], three keys remain. The second spelling of the button
        // caption, the line with nothing before "=" and the line without "=" add nothing and do
        // not stop the parser from reading on.
        QCOMPARE(keysOf(f, QStringLiteral("fmain")),
                 (QStringList{"Login_Btn.Caption", "Ml.Items[0]", "Ml.Items[1]"}));
        QCOMPARE(f.value(QStringLiteral("FMAIN"), QStringLiteral("login_btn.CAPTION")), QStringLiteral("&Login"));
        QCOMPARE(f.value(QStringLiteral("Fmain"), QStringLiteral("ml.items[0]")), QStringLiteral("zero"));
        // Only the first "=" splits a line, so the one inside the quotes stays in the value.
        QCOMPARE(f.value(QStringLiteral("Fmain"), QStringLiteral("Ml.Items[1]")), QStringLiteral("a=b"));
        // The header was written as "[ FAbout ]"; the blanks inside the brackets are not part of
        // the name.
        QCOMPARE(f.value(QStringLiteral("fabout"), QStringLiteral("caption")), QStringLiteral("About"));
        // Checked with isNull and not isEmpty, because a null string means there is no such entry,
        // while an entry stored as "" is empty.
        QVERIFY(f.value(QStringLiteral("Fmain"), QStringLiteral("Orphan")).isNull());
        QVERIFY(f.value(QStringLiteral("Fmain"), QStringLiteral("missing")).isNull());
        QVERIFY(f.value(QStringLiteral("FNone"), QStringLiteral("Caption")).isNull());
        QVERIFY(f.entries(QStringLiteral("FNone")).isEmpty());

        // Parsing again starts from nothing.
        f.parse(QStringLiteral("[FSplash]\nTitle_Label.Caption=\"t\"\n"));
        QVERIFY(f.entries(QStringLiteral("Fmain")).isEmpty());
    }

    void loadLineEndsAndByteOrderMark_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray text = "[Fmain]\n; c\nMl.Items[0]=\"\xEC\xA0\x95\xEB\xB3\xB4\"#10\nCaption=\"x\"\n";
        // The CR LF variant is derived from the same text, so all four rows must give identical
        // results.
        QByteArray crlf = text;
        crlf.replace("\n", "\r\n");
        QTest::newRow("LF") << text;
        QTest::newRow("CR LF") << crlf;
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF" + text);
        QTest::newRow("byte-order mark, CR LF") << QByteArray("\xEF\xBB\xBF" + crlf);
    }

    void loadLineEndsAndByteOrderMark()
    {
        QFETCH(QByteArray, bytes);
        const QString path = m_dir.filePath(QStringLiteral("lines.lng"));
        test::writeText(path, bytes);
        LanguageFile f;
        QVERIFY(f.load(path));
        // With a byte-order mark left in place, the header would not be recognised and this list
        // would be empty.
        QCOMPARE(keysOf(f, QStringLiteral("Fmain")), (QStringList{"Ml.Items[0]", "Caption"}));
        // The line break comes from the code #10 alone. A carriage return left over from a CR LF
        // line end would show up here as an extra character.
        QCOMPARE(f.value(QStringLiteral("Fmain"), QStringLiteral("Ml.Items[0]")), QStringLiteral("정보\n"));
    }

    void loadMissingFile()
    {
        LanguageFile f;
        // The object is filled first so that the failed load has something to clear; otherwise
        // isEmpty would hold trivially. A caller must not go on seeing the previous language after
        // a failure.
        f.parse(QStringLiteral("[Fmain]\nCaption=\"x\"\n"));
        QVERIFY(!f.load(m_dir.filePath(QStringLiteral("missing.lng"))));
        QVERIFY(f.isEmpty());
    }

    void builtinEnglishHasEveryMessage()
    {
        const LanguageFile &english = LanguageSource::builtinEnglish();
        QVERIFY2(!english.isEmpty(), "resource :/builtin/MySQL_English.lng not compiled in");
        // No language is added or activated, so the texts can come only from the built-in table.
        LanguageSource none;  // no language chosen
        for (int n = 0; n < kMessageCount; ++n)
            QVERIFY2(!none.message(n).isEmpty(), qPrintable(messageKey(n)));
        // Ties the number to the key: message(1) has to be the entry with index 1, not the first
        // or second in some list.
        QCOMPARE(none.message(1), english.value(QStringLiteral("Fmain"), messageKey(1)));
    }

    void messagesFallBackToEnglish_data()
    {
        QTest::addColumn<QByteArray>("content");  // empty: no file at all
        QTest::addColumn<QString>("message0");     // empty: the English text
        QTest::newRow("missing file") << QByteArray() << QString();
        QTest::newRow("shorter list") << QByteArray("[Fmain]\nMl.Items[0]=\"Null\"\n") << "Null";
        // The first entry is present but empty, so English takes its place, while "Zwei" is used
        // for message 2. The header and first key are also spelled in another case than the
        // lookups use.
        QTest::newRow("empty entry") << QByteArray("[FMAIN]\nml.items[0]=\"\"\nMl.Items[2]=\"Zwei\"\n") << QString();
        QTest::newRow("other sections only") << QByteArray("[FAbout]\nCaption=\"Info\"\n") << QString();
    }

    void messagesFallBackToEnglish()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, message0);
        const QString path = m_dir.filePath(QStringLiteral("Other.lng"));
        // The row before may have left a file under this name, and the row "missing file" would
        // then not test a missing file.
        QFile::remove(path);
        if (!content.isEmpty())
            test::writeText(path, content);

        const LanguageFile &english = LanguageSource::builtinEnglish();
        LanguageSource source;
        source.addLanguage(QStringLiteral("Other"), path);
        source.setActive(0);
        // Choosing a language whose file is missing still makes it the active one; only its texts
        // come from English.
        QCOMPARE(source.activeIndex(), 0);

        QCOMPARE(source.message(0),
                 message0.isEmpty() ? english.value(QStringLiteral("Fmain"), messageKey(0)) : message0);
        for (int n = 1; n < kMessageCount; ++n) {
            // The expected value is worked out entry by entry: the file's own text if it has one,
            // otherwise English. For the row "shorter list" that means English for every number
            // from 1 on.
            const QString own = source.file().value(QStringLiteral("Fmain"), messageKey(n));
            QCOMPARE(source.message(n), own.isEmpty() ? english.value(QStringLiteral("Fmain"), messageKey(n)) : own);
            QVERIFY(!source.message(n).isEmpty());
        }
        // Window texts fall back the same way.
        QCOMPARE(source.text(QStringLiteral("FSplash"), QStringLiteral("Title_Label.Caption")),
                 english.value(QStringLiteral("FSplash"), QStringLiteral("Title_Label.Caption")));
    }

    void numbersOutsideTheCatalogue_data()
    {
        QTest::addColumn<int>("n");
        // Entries are numbered in blocks per feature, so the last one is found in the file.
        int last = -1;
        const QString english = QString::fromUtf8(test::readText(AppPaths::dataFile(QStringLiteral("language/MySQL_English.lng"))));
        // The multiline option lets "^" match at the start of every line; without it only the very
        // start of the text could match.
        static const QRegularExpression item(QStringLiteral("^Ml\\.Items\\[(\\d+)\\]="), QRegularExpression::MultilineOption);
        for (auto it = item.globalMatch(english); it.hasNext();)
            last = qMax(last, it.next().captured(1).toInt());
        // If this fails, the function returns before adding its rows. It also catches an
        // unreadable file, where last would still be -1.
        QVERIFY(last >= kMessageCount - 1);
        QTest::newRow("one past the end") << last + 1;
        QTest::newRow("far beyond") << 100000;
        QTest::newRow("negative") << -1;
    }

    void numbersOutsideTheCatalogue()
    {
        QFETCH(int, n);
        LanguageSource source;
        source.addLanguage(QStringLiteral("English"), AppPaths::dataFile(QStringLiteral("language/MySQL_English.lng")));
        source.setActive(0);
        // Neither the active file nor the built-in English has such a number, and the answer is an
        // empty text, not a crash or a neighbouring entry.
        QVERIFY(source.message(n).isEmpty());
    }

    void languageChangedOnlyOnNewPosition()
    {
        LanguageSource source;
        source.addLanguage(QStringLiteral("English"), AppPaths::dataFile(QStringLiteral("language/MySQL_English.lng")));
        source.addLanguage(QStringLiteral("Korean"), AppPaths::dataFile(QStringLiteral("language/MySQL_korean.lng")));
        QSignalSpy spy(&source, &LanguageSource::languageChanged);
        // Adding languages does not activate one: the position stays -1 until setActive is called.
        QCOMPARE(source.activeIndex(), -1);

        source.setActive(1);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(source.message(1), QStringLiteral("정보"));
        // Choosing the position that is already active must not emit again, so the count stays at
        // 1.
        source.setActive(1);
        QCOMPARE(spy.count(), 1);
        source.setActive(0);
        QCOMPARE(spy.count(), 2);
        QCOMPARE(source.message(1), QStringLiteral("Information"));
        // Both positions lie outside the list of two. They are ignored: no signal, and position 0
        // stays active, so -1 cannot be used to go back to no language.
        source.setActive(2);   // no such language
        source.setActive(-1);
        QCOMPARE(spy.count(), 2);
        QCOMPARE(source.activeIndex(), 0);
    }

    // The connection's own failure texts follow the language shown, like the file failures.
    void connectionFailureInTheLanguageShown()
    {
        LanguageSource source;
        source.addLanguage(QStringLiteral("English"), AppPaths::dataFile(QStringLiteral("language/MySQL_English.lng")));
        source.addLanguage(QStringLiteral("Korean"), AppPaths::dataFile(QStringLiteral("language/MySQL_korean.lng")));
        LanguageSource::setCurrent(&source);
        // The session is never connected, so exec fails without any server and the test needs
        // none.
        Session session;
        SqlError err;
        source.setActive(1);
        QVERIFY(!session.exec(QStringLiteral("SELECT 1"), &err));
        QCOMPARE(err.text, QStringLiteral("서버에 연결되어 있지 않습니다"));
        // The same session is asked again after the switch, so the text has to be looked up at the
        // time of the failure and not kept from before.
        source.setActive(0);
        QVERIFY(!session.exec(QStringLiteral("SELECT 1"), &err));
        QCOMPARE(err.text, QStringLiteral("Not connected to a server"));
        // The source is a local object, so the shared pointer to it is cleared while it still
        // exists; later tests would otherwise see a dangling one.
        LanguageSource::setCurrent(nullptr);
    }

    // Blanks and commas both separate items, but only commas can produce empty ones: the blank
    // after the comma in "one two, three" adds nothing, while "a,,b" has an empty item in the
    // middle and "a," one at the end.
    void commaText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("plain") << "a,b,c" << QStringList{"a", "b", "c"};
        QTest::newRow("blanks separate unquoted items") << "one two, three" << QStringList{"one", "two", "three"};
        QTest::newRow("quoted comma and blank") << "\"a, b\",c" << QStringList{"a, b", "c"};
        QTest::newRow("doubled quote") << "\"say \"\"hi\"\"\"" << QStringList{"say \"hi\""};
        QTest::newRow("empty item between commas") << "a,,b" << QStringList{"a", "", "b"};
        QTest::newRow("trailing comma") << "a," << QStringList{"a", ""};
        QTest::newRow("Korean") << "\"보통 크기\",최소화" << QStringList{"보통 크기", "최소화"};
        QTest::newRow("empty text") << "" << QStringList{};
        QTest::newRow("unclosed quote takes the rest") << "\"a,b" << QStringList{"a,b"};
    }

    void commaText()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, items);
        // The comparison is between lists and not texts, since several texts mean the same list.
        // "one two, three" may well be written back with commas only.
        QCOMPARE(parseCommaText(text), items);
        // What the writer makes reads back as the same list (an empty list aside, which has
        // no text of its own).
        if (!items.isEmpty())
            QCOMPARE(parseCommaText(toCommaText(items)), items);
    }

    void shippedFiles_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("English") << "language/MySQL_English.lng";
        QTest::newRow("Korean") << "language/MySQL_korean.lng";
    }

    // Uses LanguageFile directly. Through LanguageSource a missing Korean message would be filled
    // in from English and go unnoticed.
    void shippedFiles()
    {
        QFETCH(QString, file);
        LanguageFile f;
        QVERIFY2(f.load(AppPaths::dataFile(file)), qPrintable(AppPaths::dataFile(file)));
        for (int n = 0; n < kMessageCount; ++n)
            QVERIFY2(!f.value(QStringLiteral("Fmain"), messageKey(n)).isEmpty(), qPrintable(messageKey(n)));
    }

    void shippedFilesAgree()
    {
        LanguageFile english, korean;
        QVERIFY(english.load(AppPaths::dataFile(QStringLiteral("language/MySQL_English.lng"))));
        QVERIFY(korean.load(AppPaths::dataFile(QStringLiteral("language/MySQL_korean.lng"))));

        QStringList sections = english.sections();
        QStringList koreanSections = korean.sections();
        // The order of the sections may differ between the files, so both lists are sorted first.
        // Names are compared as spelled, unlike the keys below.
        sections.sort();
        koreanSections.sort();
        QCOMPARE(koreanSections, sections);
        for (const QString &section : std::as_const(sections)) {
            const QStringList englishKeys = keysOf(english, section);
            const QStringList koreanKeys = keysOf(korean, section);
            // Keys are put in lower case because lookups ignore case, so a difference in spelling
            // alone is no missing text.
            QSet<QString> e, k;
            for (const QString &key : englishKeys)
                e.insert(key.toLower());
            for (const QString &key : koreanKeys)
                k.insert(key.toLower());
            // The set is copied first because subtract changes the set it is called on, and both
            // are needed again for the opposite direction.
            QStringList onlyEnglish = QSet<QString>(e).subtract(k).values();
            QStringList onlyKorean = QSet<QString>(k).subtract(e).values();
            onlyEnglish.prepend(section);  // names the section when the lists differ
            onlyKorean.prepend(section);
            // If the Korean file lacked "Caption" in Fmain, the left side would be {"Fmain",
            // "caption"} against {"Fmain"}, and the failure would name the section.
            QCOMPARE(onlyEnglish, QStringList{section});  // missing in Korean
            QCOMPARE(onlyKorean, QStringList{section});   // missing in English
        }

        // A translation that drops or adds a placeholder would lose an argument or show a bare
        // "%2" to the user, so each pair must use the same ones.
        for (int n = 0; n < kMessageCount; ++n) {
            const QString key = messageKey(n);
            QVERIFY2(placeholders(english.value(QStringLiteral("Fmain"), key))
                         == placeholders(korean.value(QStringLiteral("Fmain"), key)),
                     qPrintable(key));
        }
    }
};

// No window system is needed here either: the tests use texts, files and signals, for which a
// QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestLanguage)
#include "tst_language.moc"
