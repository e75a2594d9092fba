/*
 * Converts a list of editor windows to XML bytes and back, and prepares restored windows to join
 * those already open. On the way out, the editor text is escaped once here and again by the XML
 * writer; on the way in, the reader undoes one layer and unescaped the other. Reading first
 * collects raw strings for the whole document, then checks and converts them, so a failure late in
 * the file yields no windows at all. The caller runs holdsUnwritableCharacter before write, and
 * renumber after read, since read leaves duplicate window numbers as they are.
 */
#include "sql/WorkspaceXml.h"

#include "platform/FileFailure.h"
#include "sql/SqlTextFile.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace halvora::WorkspaceXml {

namespace {

// Compared exactly, letter case included, when reading; changing either string makes existing
// files lose their windows without an error.
const QString kSqlKind = QStringLiteral("FSQL");
const QString kScriptKind = QStringLiteral("FScript");

// The window counters count on from the highest number restored: a number near the top of
// int would make them overflow. No session opens this many windows.
constexpr int kMaxWindowNumber = 999'999;

bool isXmlCharacter(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

bool holdsOnlyXmlCharacters(const QString &s)
{
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        // A proper surrogate pair encodes U+10000 to U+10FFFF, all of which XML allows, so both
        // halves are skipped together. A half without its partner falls through to the refusal
        // below.
        if (c.isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        if (c.isSurrogate() || !isXmlCharacter(c.unicode()))
            return false;
    }
    return true;
}

// The ampersand goes first: "<" becomes "&lt;", and replacing ampersands afterwards would turn
// that into "&amp;lt;".
QString preEscaped(QString s)
{
    s.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    s.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    s.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    return s;
}

// Reverses preEscaped, so the ampersand comes last: a typed "&lt;" was stored as "&amp;lt;" and
// must return as "&lt;", not "<".
QString unescaped(QString s)
{
    s.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    s.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    s.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return s;
}

// Files of older versions declare a Korean code page, which is read as CP949.
bool declaresKoreanCodePage(const QByteArray &bytes)
{
    static const QRegularExpression declaration(
        QStringLiteral("^\\s*<\\?xml[^>]*encoding\\s*=\\s*[\"'](euc-kr|cp949|ks_c_5601-1987|windows-949)[\"']"),
        QRegularExpression::CaseInsensitiveOption);
    // Latin-1 maps every byte to one character, so the search works before the real encoding is
    // known. Only the first 200 bytes are examined.
    return declaration.match(QString::fromLatin1(bytes.left(200))).hasMatch();
}

// The child texts of one window as found. TAG stays text so that a bad number matters only for the
// kinds that are restored.
struct Element {
    QString tabName, typeSql, hint, tag, sql;
};

} // namespace

bool textIsInFile(const QString &documentName, const QString &text)
{
    const QFileInfo info(documentName);
    if (documentName.isEmpty() || !info.isAbsolute() || !info.isFile())
        return false;
    // A text of n UTF-16 units takes at most 3n bytes in UTF-8 (fewer in CP949), plus a
    // byte-order mark and a CR for each line end.
    if (info.size() > 4 * qint64(text.size()) + 3)
        return false;
    SqlTextFile::Decoded file;
    QString error;
    if (!SqlTextFile::read(documentName, &file, &error))
        return false;
    // CR LF pairs are replaced before single CRs; otherwise each pair would become two line feeds
    // and the comparison would fail.
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return file.text == t;
}

bool holdsUnwritableCharacter(const WorkspaceWindow &w)
{
    return !holdsOnlyXmlCharacters(w.caption) || !holdsOnlyXmlCharacters(w.kind) ||
           !holdsOnlyXmlCharacters(w.documentName) || !holdsOnlyXmlCharacters(w.text);
}

QByteArray write(const QList<WorkspaceWindow> &windows)
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.writeStartDocument(QStringLiteral("1.0"));
    xml.writeStartElement(QStringLiteral("WORKSPACE"));
    for (qsizetype i = 0; i < windows.size(); ++i) {
        const WorkspaceWindow &w = windows[i];
        xml.writeStartElement(QStringLiteral("WORK"));
        // Counts from 0. Reading ignores it and goes by document order.
        xml.writeAttribute(QStringLiteral("SEQ"), QString::number(i));
        xml.writeTextElement(QStringLiteral("TABNAME"), w.caption);
        xml.writeTextElement(QStringLiteral("TYPESQL"), w.kind);
        xml.writeTextElement(QStringLiteral("HINT"), w.documentName);
        xml.writeTextElement(QStringLiteral("TAG"), QString::number(w.number));
        xml.writeTextElement(QStringLiteral("GRIDHEIGHT"), QString::number(w.gridHeight));
        // "a<b" lands in the file as "a&amp;lt;b". Only this field has the second layer; the
        // others are escaped by the writer alone.
        xml.writeTextElement(QStringLiteral("SQL"), preEscaped(w.text));
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}

std::optional<QList<WorkspaceWindow>> read(const QByteArray &bytes, QString *xmlFault)
{
    QXmlStreamReader xml;
    QString decoded;
    if (declaresKoreanCodePage(bytes)) {
        decoded = SqlTextFile::decode(bytes).text;
        // Passed as a string already decoded, so the reader does not apply the encoding named in
        // the declaration.
        xml.addData(decoded);
    } else {
        xml.addData(bytes);
    }

    QList<Element> elements;
    // Number of open elements: 1 inside the root, 2 inside a window, 3 inside one of its fields.
    int depth = 0;
    bool rootSeen = false;
    Element *current = nullptr;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::EntityReference)
            return std::nullopt;
        if (token == QXmlStreamReader::EndElement) {
            --depth;
            // Back at the root level, so the window just ended and must receive no more fields.
            if (depth == 1)
                current = nullptr;
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        ++depth;
        if (depth == 1) {
            if (rootSeen || xml.name() != QLatin1String("WORKSPACE"))
                return std::nullopt;
            rootSeen = true;
        } else if (depth == 2) {
            // The element's name is not checked; one without a known TYPESQL is dropped later.
            // Appending may move the list's storage, so the pointer is taken again each time.
            elements.append(Element());
            current = &elements.last();
        } else if (depth == 3 && current) {
            const QString name = xml.name().toString();
            // The text of a child element; one that holds elements of its own reads as empty.
            QString text = xml.readElementText(QXmlStreamReader::SkipChildElements);
            --depth;  // readElementText consumed the end element
            if (xml.hasError())
                break;
            if (name == QLatin1String("TABNAME")) current->tabName = text;
            else if (name == QLatin1String("TYPESQL")) current->typeSql = text;
            else if (name == QLatin1String("HINT")) current->hint = text;
            else if (name == QLatin1String("TAG")) current->tag = text;
            else if (name == QLatin1String("SQL")) current->sql = text;
        }
    }
    // Also reached by input that breaks off early, which the reader reports as an error.
    if (xml.hasError()) {
        if (xmlFault)
            *xmlFault = xmlFailureText(xml);
        return std::nullopt;
    }
    if (!rootSeen)
        return std::nullopt;

    QList<WorkspaceWindow> windows;
    for (const Element &e : elements) {
        if (e.typeSql != kSqlKind && e.typeSql != kScriptKind)
            continue;
        bool ok = false;
        // Text that is empty, not numeric or beyond int leaves ok false, and one such TAG rejects
        // the whole file.
        const int number = e.tag.trimmed().toInt(&ok);
        if (!ok || number < 1 || number > kMaxWindowNumber)
            return std::nullopt;
        windows.append({e.tabName, e.typeSql, e.hint, number, 0, unescaped(e.sql)});
    }
    return windows;
}

// The sets are copies, so the caller's stay unchanged. With SQL number 1 open and file windows 1,
// 2, 1, the first gets 3 (2 is held in the file), the second keeps 2 and the third gets 4; the
// result is 2.
int renumber(QList<WorkspaceWindow> &windows, QSet<int> usedSql, QSet<int> usedScript)
{
    // A new number avoids the numbers of the file's later windows too, so that a window that
    // keeps its number is never moved by one renumbered before it.
    QSet<int> inFileSql, inFileScript;
    for (const WorkspaceWindow &w : windows)
        (w.kind == kScriptKind ? inFileScript : inFileSql).insert(w.number);
    int changed = 0;
    for (WorkspaceWindow &w : windows) {
        const bool script = w.kind == kScriptKind;
        QSet<int> &used = script ? usedScript : usedSql;
        const QSet<int> &inFile = script ? inFileScript : inFileSql;
        if (used.contains(w.number)) {
            int free = 1;
            while (used.contains(free) || inFile.contains(free))
                ++free;
            w.number = free;
            ++changed;
        }
        // Recorded for kept and new numbers alike, which is how a later duplicate within the file
        // is noticed.
        used.insert(w.number);
    }
    return changed;
}

} // namespace halvora::WorkspaceXml
