// Rules of the session pool: the identifier quote by server version, what a monitor pane
// shows of a statement, the masking of password values in statements and in error texts, and
// the cached object tree's file name, what tells one connection from another and the tabs'
// captions.

#include "app/SessionRules.h"
#include "platform/mysql/SqlLexer.h"
#include "support/QuotingModes.h"

#include <QDir>
#include <QLocale>
#include <QTest>

#include <functional>
#include <vector>

using namespace halvora;
using namespace Qt::StringLiterals;

// QTest columns need a type known to Qt's metatype system; this makes the identity one, and with
// it the QList of identities that sessionTabCaptions takes as a column.
Q_DECLARE_METATYPE(halvora::ConnectionIdentity)

class TestSessionRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void backquotesByVersion_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("backquotes");
        // The change lies between 3.22 and 3.23. A version that cannot be read as major.minor
        // ("8", "unknown", empty) counts as a newer server and gets backquotes.
        QTest::newRow("3.22") << "3.22.32" << false;
        QTest::newRow("3.23") << "3.23.58" << true;
        QTest::newRow("4.1 community") << "4.1.22-community-nt" << true;
        // Major and minor have to be compared as numbers: as text "10.3" would sort before "3.23"
        // and this server would lose its backquotes.
        QTest::newRow("MariaDB 10.3.22") << "10.3.22-MariaDB" << true;
        QTest::newRow("no dot") << "8" << true;
        QTest::newRow("not a number") << "unknown" << true;
        QTest::newRow("empty") << "" << true;
    }

    void backquotesByVersion()
    {
        QFETCH(QString, version);
        QFETCH(bool, backquotes);
        QCOMPARE(serverUsesBackquotes(version), backquotes);
        // A locale whose decimal separator is a comma reads the version the same way.
        const QLocale saved;
        // The default locale is shared by the whole process, so it is put back below for the slots
        // that run later. In German the dot groups digits, so a locale-aware parse would not read
        // "3.22" as a decimal.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QCOMPARE(serverUsesBackquotes(version), backquotes);
        QLocale::setDefault(saved);
    }

    void monitorText_data()
    {
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << "SELECT 1" << "SELECT 1";
        // A line break at the end is replaced by a semicolon, while text without one gets nothing
        // added, as the row before shows. Breaks inside the statement are left as they are.
        QTest::newRow("trailing CR LF") << "SELECT 1\r\n" << "SELECT 1;";
        QTest::newRow("inner CR LF stays") << "SELECT\r\n1" << "SELECT\r\n1";
        // The literal holds a doubled quote and a backslash-escaped one. Both belong to the value,
        // so the mask has to reach to the last quote; stopping at an inner one would show "et".
        QTest::newRow("identified by") << "CREATE USER 'a'@'%' IDENTIFIED BY 'se''cr\\'et'"
                                       << "CREATE USER 'a'@'%' IDENTIFIED BY '****'";
        // The mask is written in single quotes whatever quotes the value had, and the clause
        // behind it, "password expire", is no value and stays.
        QTest::newRow("identified by, lower case, double quotes")
            << "alter user x identified by \"p,w\" password expire" << "alter user x identified by '****' password expire";
        QTest::newRow("mixed case, after Korean text, one statement per line")
            << "-- 사용자\nsEt pAsSwOrD fOr u = 'pw'" << "-- 사용자\nsEt pAsSwOrD fOr u = '****'";
        // The word PASSWORD after BY is part of the syntax here and is kept; the hash behind it is
        // treated as a secret like a plain password.
        QTest::newRow("identified by password hash")
            << "GRANT ALL ON *.* TO u IDENTIFIED BY PASSWORD '*ABC'" << "GRANT ALL ON *.* TO u IDENTIFIED BY PASSWORD '****'";
        QTest::newRow("identified via using") << "CREATE USER u IDENTIFIED VIA ed25519 USING PASSWORD('pw')"
                                              << "CREATE USER u IDENTIFIED VIA ed25519 USING PASSWORD('****')";
        QTest::newRow("password()") << "SET PASSWORD FOR u = PASSWORD('pw')" << "SET PASSWORD FOR u = PASSWORD('****')";
        QTest::newRow("set password to hash") << "SET PASSWORD = '*94BDCEBE'" << "SET PASSWORD = '****'";
        // The word password followed by = and a string is not enough to mask: it has to stand in
        // one of the password forms, or ordinary queries would lose their values.
        QTest::newRow("a column named password stays") << "SELECT password FROM t WHERE password = 'x'"
                                                       << "SELECT password FROM t WHERE password = 'x'";
    }

    void monitorText()
    {
        QFETCH(QString, sent);
        QFETCH(QString, shown);
        // Inside this class the plain name means the test slot, which hides the function of the
        // same name, hence the qualifier. No quoting is passed, so these rows read the text with
        // the default one.
        QCOMPARE(halvora::monitorText(sent), shown);
    }

    // Each row: the statement and what is shown of it. No row's shown text may hold "pw".
    void maskPasswords_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("shown");

        // ---- replication and servers ----
        QTest::newRow("CHANGE MASTER, neighbours kept")
            << "CHANGE MASTER TO MASTER_HOST='h', MASTER_PASSWORD='pw1', MASTER_PORT=3306"
            << "CHANGE MASTER TO MASTER_HOST='h', MASTER_PASSWORD='****', MASTER_PORT=3306";
        // The connection name 'c1' is also a string before the password and must survive, so
        // masking goes by the option name and not by the first literal found.
        QTest::newRow("CHANGE MASTER of a named connection, double quotes")
            << "change master 'c1' to master_password = \"pw\"" << "change master 'c1' to master_password = '****'";
        QTest::newRow("START SLAVE with a password") << "START SLAVE USER='u' PASSWORD='pw'"
                                                     << "START SLAVE USER='u' PASSWORD='****'";
        // Inside OPTIONS the value follows the word PASSWORD directly, without an equals sign. The
        // strings of HOST and USER are kept.
        QTest::newRow("CREATE SERVER options")
            << "CREATE SERVER s FOREIGN DATA WRAPPER mysql OPTIONS (HOST 'h', USER 'u', PASSWORD 'pw', PORT 3306)"
            << "CREATE SERVER s FOREIGN DATA WRAPPER mysql OPTIONS (HOST 'h', USER 'u', PASSWORD '****', PORT 3306)";
        QTest::newRow("ALTER SERVER options") << "ALTER SERVER s OPTIONS (PASSWORD \"pw\")"
                                              << "ALTER SERVER s OPTIONS (PASSWORD '****')";

        // ---- SET PASSWORD ----
        QTest::newRow("SET PASSWORD for a user whose name holds =")
            << "SET PASSWORD FOR 'a=b'@'%' = '*pw'" << "SET PASSWORD FOR 'a=b'@'%' = '****'";
        // The = that introduces the value is the one outside quotes. Taking the one in 'x=y' would
        // put the value's start inside the host name.
        QTest::newRow("SET PASSWORD = PASSWORD(), = in a quoted host")
            << "SET PASSWORD FOR `a`@'x=y' = PASSWORD('pw')" << "SET PASSWORD FOR `a`@'x=y' = PASSWORD('****')";
        // Comments may stand between any two words and are copied unchanged. One of them holds an
        // = of its own, which must not be taken for the assignment, and the -- and # comments end
        // at their line break.
        QTest::newRow("SET PASSWORD with comments everywhere")
            << "SET /* a */ PASSWORD -- b\nFOR u /* = */ = # c\n OLD_PASSWORD ( 'pw' )"
            << "SET /* a */ PASSWORD -- b\nFOR u /* = */ = # c\n OLD_PASSWORD ( '****' )";

        // ---- IDENTIFIED ----
        QTest::newRow("VIA ed25519 USING a hash") << "CREATE USER u IDENTIFIED VIA ed25519 USING 'pwhash'"
                                                  << "CREATE USER u IDENTIFIED VIA ed25519 USING '****'";
        // OR joins several plugins in one clause. Masking goes on after the first value, so both
        // PASSWORD() arguments are covered, while the plugin names, also the last one without a
        // value, stay readable.
        QTest::newRow("VIA … USING PASSWORD() OR plugin USING PASSWORD()")
            << "ALTER USER u IDENTIFIED VIA ed25519 USING PASSWORD('pw1') OR mysql_native_password USING PASSWORD('pw2') OR unix_socket"
            << "ALTER USER u IDENTIFIED VIA ed25519 USING PASSWORD('****') OR mysql_native_password USING PASSWORD('****') OR unix_socket";
        QTest::newRow("WITH plugin AS hash") << "CREATE USER u IDENTIFIED WITH mysql_native_password AS '*pw'"
                                             << "CREATE USER u IDENTIFIED WITH mysql_native_password AS '****'";
        QTest::newRow("comments between the words")
            << "CREATE USER u IDENTIFIED/* c */BY -- note\n 'pw'" << "CREATE USER u IDENTIFIED/* c */BY -- note\n '****'";
        // The N belongs to the literal but tells nothing of the value, so it stays in front of the
        // mask. The same holds for the character set names and the x in the next rows.
        QTest::newRow("N'…'") << "CREATE USER u IDENTIFIED BY N'pw'" << "CREATE USER u IDENTIFIED BY N'****'";
        QTest::newRow("_utf8mb4'…' and _latin1 '…'")
            << "CREATE USER a IDENTIFIED BY _utf8mb4'pw', b IDENTIFIED BY _latin1 'pw'"
            << "CREATE USER a IDENTIFIED BY _utf8mb4'****', b IDENTIFIED BY _latin1 '****'";
        QTest::newRow("x'…'") << "CREATE USER u IDENTIFIED BY x'7077'" << "CREATE USER u IDENTIFIED BY x'****'";
        // Neighbouring strings form one value for the server, even with a comment between them.
        // Masking only the first would show the rest, so each piece gets its own mask and the
        // comment stays.
        QTest::newRow("strings the server joins") << "CREATE USER u IDENTIFIED BY 'p' /* */ 'w'"
                                                  << "CREATE USER u IDENTIFIED BY '****' /* */ '****'";
        QTest::newRow("escaped and doubled quotes, a line break")
            << "CREATE USER u IDENTIFIED BY 'p\\'w''\npw'" << "CREATE USER u IDENTIFIED BY '****'";
        QTest::newRow("several users, GRANT OPTION after")
            << "GRANT ALL ON *.* TO a IDENTIFIED BY 'pw1', 'b'@'%' IDENTIFIED BY 'pw2' WITH GRANT OPTION"
            << "GRANT ALL ON *.* TO a IDENTIFIED BY '****', 'b'@'%' IDENTIFIED BY '****' WITH GRANT OPTION";
        // The string after REPLACE is the current password, so it is as secret as the new one and
        // the form does not end at the first value.
        QTest::newRow("current password after REPLACE")
            << "ALTER USER u IDENTIFIED BY 'pw1' REPLACE 'pw2'" << "ALTER USER u IDENTIFIED BY '****' REPLACE '****'";
        QTest::newRow("inside an executable comment")
            << "CREATE USER u /*!50706 IDENTIFIED BY 'pw' */" << "CREATE USER u /*!50706 IDENTIFIED BY '****' */";
        // PASS stands where the value belongs and is masked as one; the string after it is masked
        // too, so a typing error in front of a password does not bring it into view.
        QTest::newRow("mistyped keyword, then the secret")
            << "CREATE USER u IDENTIFIED BY PASS 'pw'" << "CREATE USER u IDENTIFIED BY **** '****'";
        // A value written without quotes gets a mask without quotes; the number in the next row is
        // treated the same way.
        QTest::newRow("value without quotes") << "ALTER USER u IDENTIFIED BY pw" << "ALTER USER u IDENTIFIED BY ****";
        QTest::newRow("a number") << "SET PASSWORD = 0x7077" << "SET PASSWORD = ****";
        // A string without its closing quote reaches to the end of the text. The mask is written
        // with both quotes, so the result has a quote that the statement lacks.
        QTest::newRow("string left open") << "CREATE USER u IDENTIFIED BY 'pw" << "CREATE USER u IDENTIFIED BY '****'";
        // A call of PASSWORD() or OLD_PASSWORD() is a form of its own in any statement, here a
        // SELECT. What tells it from a column named password is the parenthesis.
        QTest::newRow("PASSWORD() anywhere") << "SELECT PASSWORD('pw'), OLD_PASSWORD(\"pw\")"
                                             << "SELECT PASSWORD('****'), OLD_PASSWORD('****')";

        // ---- what stays ----
        QTest::newRow("the form inside a string or a comment is no form")
            << "SELECT 'IDENTIFIED BY x' /* PASSWORD('y') */" << "SELECT 'IDENTIFIED BY x' /* PASSWORD('y') */";
        // This SET belongs to UPDATE and assigns a column. Only a statement that itself starts
        // with SET PASSWORD makes the string after = a secret.
        QTest::newRow("a column named password compared or set")
            << "UPDATE t SET password = 'x' WHERE password = 'y'" << "UPDATE t SET password = 'x' WHERE password = 'y'";
        // The semicolon ends the password form, so 'x' in the next statement is shown again.
        QTest::newRow("a second statement is read afresh")
            << "SET PASSWORD = 'pw'; SELECT 'x'" << "SET PASSWORD = '****'; SELECT 'x'";
    }

    void maskPasswords()
    {
        QFETCH(QString, statement);
        QFETCH(QString, shown);
        const QString got = maskPasswordLiterals(statement);
        QCOMPARE(got, shown);
        // By now got equals the expected text, so this also checks the table: a row whose expected
        // text holds the secret by mistake fails here.
        QVERIFY(!got.contains(QLatin1String("pw")));
        // Masking what is shown changes nothing more.
        QCOMPARE(maskPasswordLiterals(got), got);
    }

    // The keyword is found wherever it stands in the text, in any letter case: a text that
    // holds it is never passed over unmasked.
    void maskPasswordsAtEveryPlace()
    {
        const QList<std::pair<QString, QString>> forms = {
            {QStringLiteral("SET PASSWORD = 'pw'"), QStringLiteral("SET PASSWORD = '****'")},
            {QStringLiteral("set password='pw'"), QStringLiteral("set password='****'")},
            {QStringLiteral("CREATE USER u IdEnTiFiEd BY 'pw'"), QStringLiteral("CREATE USER u IdEnTiFiEd BY '****'")},
            {QStringLiteral("SELECT PASSWORD('pw')"), QStringLiteral("SELECT PASSWORD('****')")},
        };
        for (const auto &[statement, shown] : forms) {
            // Thirteen leads, from 0 to 12 blanks, put the keyword at thirteen neighbouring
            // offsets, so a search that moves through the text in steps cannot miss one of them
            // unnoticed. The blanks must come back unchanged.
            for (int lead = 0; lead <= 12; ++lead) {
                const QString blanks(lead, QLatin1Char(' '));
                QCOMPARE(maskPasswordLiterals(blanks + statement), blanks + shown);
            }
        }
    }

    // The password forms read in the session's quoting mode: the value's string ends where the
    // server ends it, so no part of the password is taken for code and left unmasked.
    void maskPasswordsInModes_data()
    {
        QTest::addColumn<QString>("statement");
        // The mode is an index into test::kQuotingModes, and the four texts of S stand in the same
        // order, so a change to that order has to be made in both places.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("shown");
        using S = std::array<QString, 4>;  // default, ANSI_QUOTES, NO_BACKSLASH_ESCAPES, both
        // Where a backslash escapes, 'Ab\'' is a string and the rest is read as code
        // (the server rejects it): all the same, no part of the secret shows.
        const QString nbe = u"CREATE USER 'u'@'%' IDENTIFIED BY '****'; SELECT 1"_s;
        // Read with escapes, 'Ab\'' is a whole string, Leak9 a bare word, and the next quote opens
        // a string that runs to the end: three masks side by side. Without escapes the doubled
        // quote belongs to the value, and "; SELECT 1" stays.
        const QString escaping = u"CREATE USER 'u'@'%' IDENTIFIED BY '****'****'****'"_s;
        test::addModeRows("\\'' in a password", u"CREATE USER 'u'@'%' IDENTIFIED BY 'Ab\\''Leak9'; SELECT 1"_s,
                          S{escaping, escaping, nbe, nbe});
        // The reverse case: with escapes this is one string, without them it ends after the
        // backslash. Then Leak9 is a bare word and the last quote opens an empty string, and both
        // are masked as well.
        test::addModeRows("\\' in a password", u"SET PASSWORD = 'Ab\\'Leak9'"_s,
                          S{u"SET PASSWORD = '****'"_s, u"SET PASSWORD = '****'"_s, u"SET PASSWORD = '****'****'****'"_s,
                            u"SET PASSWORD = '****'****'****'"_s});
        // The SQL text has two backslashes before the first closing quote, so that quote ends the
        // string in every mode. 'Leak9\' is left open where a backslash escapes and closed where
        // it does not; the mask looks the same either way.
        test::addModeRows("\\\\ then a quote", u"ALTER USER u IDENTIFIED BY 'Le\\\\' REPLACE 'Leak9\\'"_s,
                          S{u"ALTER USER u IDENTIFIED BY '****' REPLACE '****'"_s, u"ALTER USER u IDENTIFIED BY '****' REPLACE '****'"_s,
                            u"ALTER USER u IDENTIFIED BY '****' REPLACE '****'"_s, u"ALTER USER u IDENTIFIED BY '****' REPLACE '****'"_s});
        // By default \" is an escaped quote, so the string swallows "; SELECT 2" and the mask does
        // too. Under ANSI_QUOTES the text is a quoted name, in which a backslash escapes nothing,
        // and its mask has no quotes.
        test::addModeRows("double-quoted, a name under ANSI_QUOTES", u"CREATE USER u IDENTIFIED BY \"Leak9\\\"; SELECT 2"_s,
                          S{u"CREATE USER u IDENTIFIED BY '****'"_s, u"CREATE USER u IDENTIFIED BY ****; SELECT 2"_s,
                            u"CREATE USER u IDENTIFIED BY '****'; SELECT 2"_s, u"CREATE USER u IDENTIFIED BY ****; SELECT 2"_s});
        test::addModeRows("inside an executable comment", u"CREATE USER u /*!50706 IDENTIFIED BY 'Leak9\\' */"_s,
                          S{u"CREATE USER u /*!50706 IDENTIFIED BY '****'"_s, u"CREATE USER u /*!50706 IDENTIFIED BY '****'"_s,
                            u"CREATE USER u /*!50706 IDENTIFIED BY '****' */"_s, u"CREATE USER u /*!50706 IDENTIFIED BY '****' */"_s});
    }

    void maskPasswordsInModes()
    {
        QFETCH(QString, statement);
        QFETCH(int, mode);
        QFETCH(QString, shown);
        const SqlQuoting q = test::kQuotingModes[size_t(mode)].quoting;
        QCOMPARE(maskPasswordLiterals(statement, q), shown);
        QCOMPARE(halvora::monitorText(statement, q), shown);
        // The error quotes the whole statement, with its quotes unescaped as the server writes
        // them. It is checked for the secret only, since the exact texts are compared in
        // maskInError.
        const QString error = u"You have an error in your SQL syntax; near '"_s + statement + u"' at line 1"_s;
        QVERIFY(!maskPasswordsInError(error, statement, q).contains(u"Leak9"_s));
    }

    void maskInError_data()
    {
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("shown");

        // The beginning of the server's syntax error; each row adds the quotation and the line
        // number after it.
        const QString syntax = "You have an error in your SQL syntax; check the manual that corresponds to your "
                               "MariaDB server version for the right syntax to use near ";
        // The quotes inside the quotation are not escaped, so its end cannot be found by taking
        // the next quote. The text is matched with the statement: PASS and 'Sec9' are masked as
        // they would be there, and x stays.
        QTest::newRow("quotation holding the secret")
            << syntax + "'PASS 'Sec9' x' at line 1" << "CREATE USER u IDENTIFIED BY PASS 'Sec9' x"
            << syntax + "'**** '****' x' at line 1";
        // The server cuts long quotations, so the error may hold just the beginning of the secret
        // and no closing quote of its own. The piece, with the quote that opens it, shrinks to one
        // mask.
        QTest::newRow("quotation cut inside the secret")
            << syntax + "''Sec9xyz' at line 2" << "SET PASSWORD =\n 'Sec9xyz is long'"
            << syntax + "'****' at line 2";
        // A quotation that does not occur in the statement cannot be split into secret and
        // harmless parts, so all of it is masked. This applies when the statement has a password
        // form; without one the error stays as it is, as the last row shows.
        QTest::newRow("quotation not in the statement") << syntax + "'other' at line 1"
                                                        << "CREATE USER u IDENTIFIED BY 'Sec9'" << syntax + "'****' at line 1";
        // Outside a quotation of the statement, the error is searched for the value itself. 'field
        // list' is no such value and is kept.
        QTest::newRow("the value named as the server read it")
            << "Unknown column 'colpw' in 'field list'" << "SET PASSWORD = PASSWORD(colpw)"
            << "Unknown column '****' in 'field list'";
        // The statement writes it''s, but the error names the value as read, it's. The search
        // therefore needs the decoded value as well as its spelling in the statement.
        QTest::newRow("doubled quote read as one") << "Bad value it's here" << "CREATE USER u IDENTIFIED BY 'it''s'"
                                                   << "Bad value **** here";
        QTest::newRow("no password form: left alone") << syntax + "'x' at line 1" << "SELECT x 'y'"
                                                      << syntax + "'x' at line 1";
    }

    void maskInError()
    {
        QFETCH(QString, error);
        QFETCH(QString, statement);
        QFETCH(QString, shown);
        QCOMPARE(maskPasswordsInError(error, statement), shown);
    }

    // Every password form, with every kind of password literal, written plainly and as dynamic
    // SQL (a string the server runs as a statement), in every quoting mode where the literal
    // is valid: no character of the password is shown, neither in the statement nor in the
    // server's quotation of it ("near '…'"), wherever that quotation starts.
    void maskFormsTimesLiterals()
    {
        // Each secret holds "ZQ" (or, written in hexadecimal, "5A51"): one search finds them all.
        struct Literal {
            const char *text;
            unsigned modes;  // bit m: valid in kQuotingModes[m]
        };
        // Bits 0 and 1 stand for the modes where a backslash escapes, bits 2 and 3 for those with
        // NO_BACKSLASH_ESCAPES. The order is that of kQuotingModes.
        constexpr unsigned all = 0xF, escaping = 0x3, nbe = 0xC;
        // The limits follow from the backslash: 'ZQX\'c3' would end too early without escapes, and
        // 'ZQX\' would stay open with them. Several others hold characters that would end a
        // statement or open a comment outside a string.
        const Literal literals[] = {
            {"'ZQXa1'", all},        {"'ZQX''b2'", all},        {"'ZQX\\'c3'", escaping},
            {"'ZQX\\\\'", all},      {"'ZQX\\'", nbe},          {"'ZQX;d4'", all},
            {"'ZQX/*e5'", all},      {"'ZQX-- f6'", all},       {"'ZQX#g7'", all},
            {"\"ZQXh8\"", all},      {"\"ZQX\"\"i9\"", all},    {"x'5A5158'", all},
            {"0x5A5158", all},       {"_utf8mb4'ZQXj'", all},   {"N'ZQXk'", all},
            {"_latin1 'ZQXl'", all}, {"'ZQ' 'Xm'", all},        {"'ZQX\nn'", all},
            {"'ZQX*/o'", all},
        };
        // arg() puts the literal in every place marked %1, so forms with two values get it twice.
        // The '%' host is no marker, since no digit follows it.
        const char *forms[] = {
            "CREATE USER u IDENTIFIED BY %1",
            "ALTER USER u IDENTIFIED BY %1 REPLACE %1",
            "SET PASSWORD = PASSWORD(%1)",
            "SET PASSWORD FOR 'a=b'@'%' = %1",
            "GRANT ALL ON *.* TO u IDENTIFIED BY %1 WITH GRANT OPTION",
            "CREATE USER u IDENTIFIED VIA ed25519 USING PASSWORD(%1) OR mysql_native_password USING PASSWORD(%1)",
            "CREATE USER u IDENTIFIED WITH mysql_native_password AS %1",
            "CREATE USER u IDENTIFIED BY PASSWORD %1",
            "CREATE USER u IDENTIFIED BYE %1",
            "CHANGE MASTER TO MASTER_HOST='h', MASTER_PASSWORD=%1, MASTER_PORT=1",
            "START SLAVE USER='u' PASSWORD=%1",
            "CREATE SERVER s FOREIGN DATA WRAPPER mysql OPTIONS (USER 'u', PASSWORD %1)",
            "ALTER SERVER s OPTIONS (PASSWORD %1)",
            "SELECT OLD_PASSWORD(%1)",
            "CREATE USER u /*!50706 IDENTIFIED BY %1 */",
        };
        // A text as the content of a '…' string in the mode: the server reads it back unchanged.
        const auto quoted = [](QString text, SqlQuoting q) {
            // Backslashes are doubled only where they escape; in the other modes a doubled one
            // would be read back as two and change the text. Quotes are doubled in every mode, so
            // 'pw' becomes '''pw'''.
            if (q.backslashEscapes)
                text.replace(u"\\"_s, u"\\\\"_s);
            return u"'"_s + text.replace(u"'"_s, u"''"_s) + u"'"_s;
        };
        struct Wrapper {
            const char *name;
            // A std::function, since the lambdas below have different types: the plain one
            // captures nothing, the others reach quoted by reference and must not outlive it.
            std::function<QString(const QString &form, const QString &literal, SqlQuoting)> wrap;
        };
        const std::vector<Wrapper> wrappers = {
            {"plain", [](const QString &f, const QString &l, SqlQuoting) { return f.arg(l); }},
            {"EXECUTE IMMEDIATE",
             [&](const QString &f, const QString &l, SqlQuoting q) { return u"EXECUTE IMMEDIATE "_s + quoted(f.arg(l), q); }},
            {"PREPARE FROM",
             [&](const QString &f, const QString &l, SqlQuoting q) { return u"PREPARE s FROM "_s + quoted(f.arg(l), q); }},
            {"SET @s",
             [&](const QString &f, const QString &l, SqlQuoting q) { return u"SET @s := "_s + quoted(f.arg(l), q); }},
            {"CONCAT pieces",
             [&](const QString &f, const QString &l, SqlQuoting q) {
                 QStringList pieces;
                 // The form is cut at its markers. "SET PASSWORD = PASSWORD(%1)" gives two parts
                 // and so three pieces with the literal between them; where %1 ends the form, the
                 // last part is empty and becomes ''.
                 const QStringList parts = f.split(u"%1"_s);
                 for (qsizetype i = 0; i < parts.size(); ++i) {
                     pieces << quoted(parts[i], q);
                     if (i + 1 < parts.size())
                         pieces << quoted(l, q);
                 }
                 return u"EXECUTE IMMEDIATE CONCAT("_s + pieces.join(u", "_s) + u")"_s;
             }},
            {"nested",
             [&](const QString &f, const QString &l, SqlQuoting q) {
                 // Quoting is applied twice, so each single quote of the innermost statement is
                 // written four times. Masking has to unwrap both levels to find the value and
                 // still place the mask in the outer text.
                 return u"PREPARE s FROM "_s + quoted(u"EXECUTE IMMEDIATE "_s + quoted(f.arg(l), q), q);
             }},
        };
        const auto leaks = [](const QString &shown) {
            return shown.contains(u"ZQ"_s) || shown.contains(u"5A51"_s);
        };
        const QString syntax = u"You have an error in your SQL syntax; check the manual that corresponds to your "
                               "MariaDB server version for the right syntax to use near '"_s;
        // The server's quotation of a text from each of its tokens on.
        const auto quotations = [&](const QString &text, SqlQuoting q) {
            QStringList out;
            // Each error quotes from the start of one token to the end of the text, so for some of
            // them the quotation starts at the value itself or behind it, with the keywords that
            // mark it as a password cut off.
            for (const SqlToken &t : TokenizeSql(text, q))
                out << syntax + text.sliced(t.start) + u"' at line 1"_s;
            return out;
        };
        int checked = 0;
        for (int m = 0; m < 4; ++m) {
            const SqlQuoting q = test::kQuotingModes[size_t(m)].quoting;
            for (const Literal &literal : literals) {
                if (!(literal.modes & (1u << m)))
                    continue;
                for (const char *form : forms) {
                    // The statement as the server sees it after unwrapping. For the plain wrapper
                    // it equals the statement, and its quotations are then not added a second time
                    // below.
                    const QString inner = QString::fromUtf8(form).arg(QString::fromUtf8(literal.text));
                    for (const Wrapper &w : wrappers) {
                        const QString statement = w.wrap(QString::fromUtf8(form), QString::fromUtf8(literal.text), q);
                        // arg() with several arguments fills the markers in one pass, so a % in
                        // the statement is not taken for a marker.
                        const QString where = u"%1 | %2 | %3: "_s.arg(test::kQuotingModes[size_t(m)].name,
                                                                        QString::fromUtf8(w.name), statement);
                        const QString shown = maskPasswordLiterals(statement, q);
                        QVERIFY2(!leaks(shown), qPrintable(where + shown));
                        // The first word must survive; otherwise a function that masks the entire
                        // text would pass the check above.
                        QVERIFY2(shown.section(u' ', 0, 0) == statement.section(u' ', 0, 0), qPrintable(where + shown));
                        // The server quotes the statement, or the dynamic SQL it ran.
                        QStringList errors = quotations(statement, q);
                        if (statement != inner)
                            errors << quotations(inner, q);
                        for (const QString &error : std::as_const(errors)) {
                            // The statement passed is the outer one, also when the error quotes
                            // the inner text. With CONCAT that text stands nowhere in the
                            // statement in one piece, so it has to be recognised from the joined
                            // strings.
                            const QString masked = maskPasswordsInError(error, statement, q);
                            QVERIFY2(!leaks(masked), qPrintable(where + masked));
                        }
                        ++checked;
                    }
                }
            }
        }
        // Guards against loops that skip nearly everything, for example after a wrong mode mask.
        // At present each mode accepts 18 literals, and with 15 forms, 6 wrappers and 4 modes this
        // makes 6480 checks.
        QVERIFY(checked > 1000);
    }

    // Dynamic SQL keeps its quotes: only the characters of the value are masked, where they
    // stand in the string; the statement's other strings stay as written.
    void maskDynamicSql_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("shown");
        using S = std::array<QString, 4>;
        const auto same = [](const QString &s) { return S{s, s, s, s}; };
        // The doubled quotes around the value belong to the outer string's spelling and stay, so
        // the masked text is still a well-formed string.
        test::addModeRows("EXECUTE IMMEDIATE", u"EXECUTE IMMEDIATE 'CREATE USER u IDENTIFIED BY ''pw'''"_s,
                          same(u"EXECUTE IMMEDIATE 'CREATE USER u IDENTIFIED BY ''****'''"_s));
        test::addModeRows("PREPARE FROM, SET PASSWORD = PASSWORD()",
                          u"PREPARE s FROM 'SET PASSWORD = PASSWORD(''pw'')'"_s,
                          same(u"PREPARE s FROM 'SET PASSWORD = PASSWORD(''****'')'"_s));
        // The keywords and the value are in different strings, and neither shows a password form
        // alone. The pieces have to be read as one text, with the variable @u as a gap, and the
        // mask then goes back into the piece 'pw'.
        test::addModeRows("CONCAT, the value its own piece",
                          u"EXECUTE IMMEDIATE CONCAT('ALTER USER ', @u, ' IDENTIFIED BY ''', 'pw', '''')"_s,
                          same(u"EXECUTE IMMEDIATE CONCAT('ALTER USER ', @u, ' IDENTIFIED BY ''', '****', '''')"_s));
        // The password itself is not in the text. The statement comes back unchanged, and the list
        // of masks must then be empty, which maskDynamicSql() checks.
        test::addModeRows("CONCAT, the value from a variable: nothing to mask",
                          u"EXECUTE IMMEDIATE CONCAT('ALTER USER u IDENTIFIED BY ''', @p, '''')"_s,
                          same(u"EXECUTE IMMEDIATE CONCAT('ALTER USER u IDENTIFIED BY ''', @p, '''')"_s));
        // The string assigned to @s is read as dynamic SQL. The two backslashes stand for one or
        // for two depending on the mode, but the mask covers the value's full spelling each time.
        test::addModeRows("a user variable's value, a backslash in the value",
                          u"SET @s = 'CREATE USER u IDENTIFIED BY ''p\\\\w'''; PREPARE s FROM @s"_s,
                          same(u"SET @s = 'CREATE USER u IDENTIFIED BY ''****'''; PREPARE s FROM @s"_s));
        test::addModeRows("a string that is no dynamic SQL stays", u"SELECT 'IDENTIFIED BY ''x''' AS a"_s,
                          same(u"SELECT 'IDENTIFIED BY ''x''' AS a"_s));
        test::addModeRows("hexadecimal text is not read", u"EXECUTE IMMEDIATE x'50415353574F5244'"_s,
                          same(u"EXECUTE IMMEDIATE x'50415353574F5244'"_s));
        test::addModeRows("double-quoted values", u"ALTER USER u IDENTIFIED BY PASSWORD \"pw\" REPLACE \"pw\""_s,
                          S{u"ALTER USER u IDENTIFIED BY PASSWORD '****' REPLACE '****'"_s,
                            u"ALTER USER u IDENTIFIED BY PASSWORD **** REPLACE ****"_s,
                            u"ALTER USER u IDENTIFIED BY PASSWORD '****' REPLACE '****'"_s,
                            u"ALTER USER u IDENTIFIED BY PASSWORD **** REPLACE ****"_s});
        // (without ANSI_QUOTES "password" is a string where a name belongs: refused, and masked)
        test::addModeRows("a column named password in ALTER TABLE stays",
                          u"ALTER TABLE t CHANGE password \"password\" TEXT"_s,
                          S{u"ALTER TABLE t CHANGE password '****' TEXT"_s, u"ALTER TABLE t CHANGE password \"password\" TEXT"_s,
                            u"ALTER TABLE t CHANGE password '****' TEXT"_s, u"ALTER TABLE t CHANGE password \"password\" TEXT"_s});
    }

    // A versioned comment the server skips (its version above the server's) still shows its
    // text: the values in it are masked all the same.
    void maskInSkippedVersionedComment()
    {
        SqlQuoting q;
        // Sets the version that versioned comments are compared with. 999999 is far above it, so
        // the server would skip the IDENTIFIED BY 'pw' in the second statement and run the one
        // behind the comment; both values must be masked.
        q.setServerVersion(u"10.11.6-MariaDB");
        for (const QString &statement : {u"CREATE USER u /*!50706 IDENTIFIED BY 'pw' */"_s,
                                         u"CREATE USER u /*M!999999 IDENTIFIED BY 'pw' */ IDENTIFIED BY 'pw2'"_s}) {
            const QString shown = maskPasswordLiterals(statement, q);
            QVERIFY2(!shown.contains(u"pw"_s), qPrintable(shown));
            // "CREATE USER u " has 14 characters, so the quotation starts exactly at the versioned
            // comment, and the words in front are missing from it.
            const QString error = u"near '"_s + statement.sliced(14) + u"' at line 1"_s;
            QVERIFY2(!maskPasswordsInError(error, statement, q).contains(u"pw"_s), qPrintable(error));
        }
    }

    void maskDynamicSql()
    {
        QFETCH(QString, statement);
        QFETCH(int, mode);
        QFETCH(QString, shown);
        const SqlQuoting q = test::kQuotingModes[size_t(mode)].quoting;
        QList<MaskedPart> parts;
        // The third argument collects where masks were placed. The offsets count in the returned
        // text, not in the statement, whose length differs once a value is replaced.
        const QString got = maskPasswordLiterals(statement, q, &parts);
        QCOMPARE(got, shown);
        // Each mask is where the result shows one.
        for (const MaskedPart &p : std::as_const(parts))
            QVERIFY2(got.sliced(p.start, p.length).contains(u"****"_s), qPrintable(got.sliced(p.start, p.length)));
        // Holds in both directions: a changed text must report at least one mask, and an unchanged
        // one must report none.
        QCOMPARE(parts.isEmpty(), got == statement);
    }

    void treeCacheFileName_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "root" << "127.0.0.1" << "root@127.0.0.1";
        QTest::newRow("Korean kept") << "관리자" << "db.example.org" << "관리자@db.example.org";
        // Slashes are written as %2F, and the dot at the start of the name as %2E; later dots
        // stay. The result is thus neither a path nor a hidden file.
        QTest::newRow("slashes") << "../../etc" << "h/x" << "%2E.%2F..%2Fetc@h%2Fx";
        QTest::newRow("dot dot") << ".." << "" << "%2E.@";
        // The @ of the login is encoded, so the plain @ is the one that joins login and host.
        QTest::newRow("at sign in login") << "a@b" << "h" << "a%40b@h";
        // The NUL is added as a QChar, because a C string literal would end at it and the row
        // would test less than it says.
        QTest::newRow("control and NUL") << QString("a") + QChar(0) + "\n" << "h" << "a%00%0A@h";
        // The percent sign is encoded too. Otherwise a login typed as "a%40b" would get the same
        // file name as "a@b".
        QTest::newRow("percent") << "50%" << "h" << "50%25@h";
    }

    void treeCacheFileName()
    {
        QFETCH(QString, login);
        QFETCH(QString, host);
        QFETCH(QString, name);
        const QString got = halvora::treeCacheFileName(login, host);
        QCOMPARE(got, name);
        // Whatever the input, the name is one file inside the folder.
        QVERIFY(!got.contains(QLatin1Char('/')));
        // cleanPath resolves dot segments, so a name of ".." would turn the path into "/" and the
        // first two sections would no longer give "/cache".
        QCOMPARE(QDir::cleanPath(QStringLiteral("/cache/") + got).section(QLatin1Char('/'), 0, 1), QStringLiteral("/cache"));
    }

    // The login dialog's "already connected": the port is part of the server.
    void sameConnection_data()
    {
        QTest::addColumn<QString>("typedPort");
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("database");
        QTest::addColumn<bool>("same");
        // Held: halvora @ Db.Example.org : 3306, database Shop.
        QTest::newRow("all equal") << "3306" << "halvora" << "Db.Example.org" << "Shop" << true;
        QTest::newRow("letter case ignored") << "3306" << "HALVORA" << "db.example.org" << "shop" << true;
        // The port is compared as a number: blanks around it and a leading zero do not matter, so
        // this is 3306 again.
        QTest::newRow("the port in other digits") << " 03306 " << "halvora" << "Db.Example.org" << "Shop" << true;
        QTest::newRow("another port: another server") << "3307" << "halvora" << "Db.Example.org" << "Shop" << false;
        QTest::newRow("another login") << "3306" << "reader" << "Db.Example.org" << "Shop" << false;
        QTest::newRow("another host") << "3306" << "halvora" << "db2.example.org" << "Shop" << false;
        QTest::newRow("another database") << "3306" << "halvora" << "Db.Example.org" << "Shop2" << false;
        QTest::newRow("a port that is no number") << "33o6" << "halvora" << "Db.Example.org" << "Shop" << false;
        // The fields are compared one by one. Joined with colons, a login that contains the host
        // could look like the held login and host together.
        QTest::newRow("colons do not join fields") << "3306" << "halvora:Db.Example.org" << "" << "Shop" << false;
    }

    void sameConnection()
    {
        QFETCH(QString, typedPort);
        QFETCH(QString, login);
        QFETCH(QString, host);
        QFETCH(QString, database);
        QFETCH(bool, same);
        const halvora::ConnectionIdentity held{"halvora", "Db.Example.org", 3306, "Shop"};
        // The local typedPort made by QFETCH hides the function of that name, so the call needs
        // its namespace.
        const halvora::ConnectionIdentity typed{login, host, halvora::typedPort(typedPort), database};
        QCOMPARE(halvora::sameConnection(held, typed), same);
        // The answer may not depend on which side is the held connection, so the comparison is
        // made both ways round.
        QCOMPARE(halvora::sameConnection(typed, held), same);
    }

    void sessionTabCaptions_data()
    {
        using Tabs = QList<halvora::ConnectionIdentity>;
        QTest::addColumn<Tabs>("tabs");
        QTest::addColumn<QStringList>("captions");
        QTest::newRow("one tab") << Tabs{{"a", "h", 3306, "d"}} << QStringList{"a@h"};
        // The ports differ, but the hosts already tell the tabs apart, so no port is shown.
        QTest::newRow("two hosts") << Tabs{{"a", "h1", 3306, "d"}, {"a", "h2", 3307, "d"}}
                                   << QStringList{"a@h1", "a@h2"};
        QTest::newRow("one server, two logins") << Tabs{{"a", "h", 3306, "d"}, {"b", "h", 3306, "d"}}
                                                << QStringList{"a@h", "b@h"};
        // "h" and "H" are one host, so the ports are needed to tell the tabs apart. Each caption
        // keeps the host's own spelling.
        QTest::newRow("one host, two ports") << Tabs{{"a", "h", 3306, "d"}, {"a", "H", 3307, "d"}}
                                             << QStringList{"a@h:3306", "a@H:3307"};
        // The port is added per host and not for the whole row of tabs: x occurs once and stays
        // short. The captions come in the order of the tabs.
        QTest::newRow("only the shared host") << Tabs{{"a", "h", 3306, "d"}, {"a", "x", 3306, "d"}, {"a", "h", 4000, "d"}}
                                              << QStringList{"a@h:3306", "a@x", "a@h:4000"};
    }

    void sessionTabCaptions()
    {
        // The list type is written out because the alias Tabs exists only inside the _data slot;
        // QFETCH needs the same type as the column.
        QFETCH(QList<halvora::ConnectionIdentity>, tabs);
        QFETCH(QStringList, captions);
        QCOMPARE(halvora::sessionTabCaptions(tabs), captions);
    }
};

// Starts the tests with a QCoreApplication, so no display is needed. The .moc file is included
// afterwards because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestSessionRules)
#include "tst_sessionrules.moc"

