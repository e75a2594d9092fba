/*
 * Saves a grid as an XML data file plus an XSL style sheet that lays the same columns out as an
 * HTML table. writeGridXml() runs the whole save: it checks the column names, writes the rows into
 * a pending file, commits the style sheet and commits the data last. Both outputs take their
 * columns from elementColumns(), so each cell of the style sheet selects an element that the
 * records hold. gridXslText() and writeGridXmlData() put names into markup unescaped and rely on
 * invalidXmlName() having passed them.
 */
#include "sql/writers/GridXml.h"

#include "platform/FileFailure.h"

#include "sql/writers/DataWriters.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>

#include <mysql.h>

namespace halvora {

namespace {

// The result is the divisor in displayWidth(), so it must not be 0: a name that is not listed
// gives 1 and leaves the length undivided. MySQL's utf8 is the three-byte form, unlike utf8mb4.
int maxBytesPerChar(const QString &charset)
{
    const QString c = charset.toLower();
    if (c == QLatin1String("utf8mb4") || c == QLatin1String("utf16") || c == QLatin1String("utf32"))
        return 4;
    if (c == QLatin1String("utf8") || c == QLatin1String("utf8mb3"))
        return 3;
    if (c == QLatin1String("euckr") || c == QLatin1String("gbk") || c == QLatin1String("big5") ||
        c == QLatin1String("sjis") || c == QLatin1String("cp932") || c == QLatin1String("ucs2"))
        return 2;
    return 1;
}

// $xsltitlestr, $xslloofstr and $xslwidth are placeholders that gridXslText() fills. The path
// /ROOT/RECORD must match the elements that writeGridXmlData() writes, or the table shows no rows.
const char *const kTemplate[] = {
    R"(<?xml version="1.0" encoding="utf-8"?>)",
    R"(<xsl:stylesheet version="1.0" )",
    R"(xmlns:xsl="http://www.w3.org/1999/XSL/Transform"><xsl:template match="/">)",
    "<html>",
    "<head>",
    "<title>halvora xml preview</title>",
    R"(<meta http-equiv="content-type" content="text/html; )",
    R"(charset=utf-8" />)",
    "<style>",
    " <![CDATA[",
    ".band{font-family: tahoma; font-size: 9pt; color: #000000}",
    ".header{font-family: tahoma; font-size: 9pt; color: #000000}",
    ".footer{font-family: tahoma; font-size: 9pt; color: #000000}",
    ".rowfooter{font-family: tahoma; font-size: 9pt; color: #000000}",
    ".group{font-family: tahoma; font-size: 9pt; color: #000000}",
    " ]]>",
    "  </style>",
    "</head>",
    R"(<body bgcolor="#c0c0c0">)",
    R"(<table border="1" cellspacing="0" cellpadding="1" )",
    R"(bgcolor="#c0c0c0"><tr><td>)",
    R"(<table border="0" cellspacing="1" cellpadding="2" )",
    R"(bgcolor="#c0c0c0">)",
    R"(    <tr valign="top" class="header" width="$xslwidth" )",
    "bgcolor=\"#d4d0c8\">\t",
    "          $xsltitlestr",
    "    </tr>",
    "   \t<xsl:for-each select=\"/ROOT/RECORD\">",
    "    <tr>",
    "    \t$xslloofstr",
    "    </tr>",
    "\t</xsl:for-each>",
    "</table>",
    "</td></tr></table>",
    "</body>",
    "</html>",
    "</xsl:template>",
    "</xsl:stylesheet>",
};

// Columns that give an element: the first of each name.
std::vector<int> elementColumns(const ExportSource &s)
{
    std::vector<int> out;
    QStringList seen;
    for (int c = 0; c < s.columnCount(); ++c) {
        const QString name = s.caption(c);
        // Names compare case-sensitively, as XML does, so id and ID both stay. What is kept is the
        // output position, which caption(), field() and isNull() expect, not the result's own
        // column number.
        if (seen.contains(name))
            continue;
        seen << name;
        out.push_back(c);
    }
    return out;
}

} // namespace

QString gridXslPath(const QString &xmlPath)
{
    const QFileInfo info(xmlPath);
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Only the last extension goes: a.b.xml gives a.b.XSL. A leading dot starts no extension, so
    // .xml gives .xml.XSL.
    const QString base = dot > 0 ? name.left(dot) : name;
    return info.dir().filePath(base + QStringLiteral(".XSL"));
}

bool isXmlName(const QString &name)
{
    // XML 1.0 (fifth edition) names, without ":" (no namespaces in these files).
    if (name.isEmpty())
        return false;
    const auto start = [](char32_t c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || (c >= 0xC0 && c <= 0xD6) ||
               (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D) ||
               (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
               (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) ||
               (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
    };
    bool first = true;
    // toUcs4() joins surrogate pairs, so the ranges above U+FFFF are tested on whole code points.
    // Digits, hyphen and dot pass only after the first character: a1 is a name, 1a is not, and
    // COUNT(*) fails at the parenthesis.
    for (const char32_t c : name.toUcs4()) {
        const bool ok = start(c) || (!first && ((c >= '0' && c <= '9') || c == '-' || c == '.' || c == 0xB7 ||
                                                (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040)));
        if (!ok)
            return false;
        first = false;
    }
    return true;
}

QString invalidXmlName(const ExportSource &s)
{
    // An empty caption is reported as two quote marks, because an empty return value means that
    // every name is good.
    for (int c = 0; c < s.columnCount(); ++c)
        if (!isXmlName(s.caption(c)))
            return s.caption(c).isEmpty() ? QStringLiteral("\"\"") : s.caption(c);
    return QString();
}

int displayWidth(const Field &f, const QString &charset)
{
    // For text the length is in bytes: a VARCHAR(50) under utf8mb4 has 200, and 200 / 4 gives 50.
    // Other kinds are not divided.
    unsigned long chars = f.length;
    if (cellKind(f) == CellKind::Text)
        chars /= unsigned(maxBytesPerChar(charset));
    // Limiting before the cast keeps the huge length of a LONGTEXT from overflowing int.
    return int(qMin<unsigned long>(chars, 255));
}

QByteArray gridXslText(const ExportSource &s, const QString &charset)
{
    QByteArray titles, values;
    qint64 width = 0;
    for (int c : elementColumns(s)) {
        const Field &f = s.field(c);
        // Four units of table width per character: 50 characters give 200, and the cap of 255
        // gives at most 1020. The sum over the columns becomes the header row's width.
        const int w = displayWidth(f, charset) * 4;
        width += w;
        // Names were checked as XML names: nothing in them needs escaping.
        const QByteArray name = s.caption(c).toUtf8();
        titles += "\t<td width=\"" + QByteArray::number(w) + "\">" + name + "</td>\r";
        const bool floating = f.type == MYSQL_TYPE_FLOAT || f.type == MYSQL_TYPE_DOUBLE;
        values += QByteArray("\t<td  nowrap=\"true\" align=\"") + (floating ? "right" : "left") +
                  "\" bgcolor=\"FFFFFF\" class=\"group\"><xsl:value-of select=\"./" + name + "\"/></td>\r";
    }
    QByteArray text;
    for (const char *line : kTemplate)
        text += QByteArray(line) + "\r\n";
    text += "\r\n\r\n";
    // An XML name cannot hold a dollar sign, so the cells filled in here never contain a
    // placeholder that a later replace would catch.
    text.replace("$xsltitlestr", titles);
    text.replace("$xslloofstr", values);
    text.replace("$xslwidth", QByteArray::number(width));
    return text;
}

bool writeGridXmlData(const ExportSource &s, QIODevice &out, const QString &xslHref, QString *error)
{
    // The address stands inside a quoted value of the style-sheet instruction, so quotes are
    // escaped too.
    const QByteArray href = xmlEscaped(xslHref.toUtf8(), true);
    QByteArray b;
    b.reserve(512 * 1024);
    b += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<?xml-stylesheet type=\"text/xsl\" href=\"" + href +
         "\"?>\r\n<ROOT>\r\n";
    const std::vector<int> columns = elementColumns(s);
    std::vector<QByteArray> open(columns.size()), close(columns.size()), empty(columns.size());
    for (size_t k = 0; k < columns.size(); ++k) {
        const QByteArray name = s.caption(columns[k]).toUtf8();
        open[k] = "<" + name + ">";
        close[k] = "</" + name + ">";
        empty[k] = "<" + name + "/>";
    }
    const int rows = s.rowCount();
    for (int i = 0; i < rows; ++i) {
        b += "<RECORD ROWNUM=\"";
        b += QByteArray::number(i);
        b += "\">";
        for (size_t k = 0; k < columns.size(); ++k) {
            const int c = columns[k];
            if (s.isNull(i, c)) {
                b += empty[k];
                continue;
            }
            b += open[k];
            appendXmlEscaped(b, s.utf8(i, c));
            b += close[k];
        }
        b += "</RECORD>\r\n";
        // The size is tested only between records, so the buffer can pass 256 KB by up to one
        // record, however long that is.
        if (b.size() >= 256 * 1024) {
            if (out.write(b) != b.size())
                return failWith(error, fileDeviceText(out));
            b.clear();
        }
    }
    b += "</ROOT>\r\n";
    // Sends what is left since the last flush, at least the closing root tag; a small result is
    // written whole by this one call.
    if (out.write(b) != b.size())
        return failWith(error, fileDeviceText(out));
    return true;
}

bool writeGridXml(const ExportSource &s, const QString &xmlPath, const QString &charset, QString *error)
{
    const QString bad = invalidXmlName(s);
    if (!bad.isEmpty())
        return failWith(error, fileReasonText("XmlBadName", QStringLiteral("The column name %1 cannot be an XML element name. Give the column a name with AS and run the statement again."))
                                   .arg(bad));
    const QString xslPath = gridXslPath(xmlPath);

    // QSaveFile writes to a temporary file and touches the target only on commit, so the rows can
    // still be dropped if the style sheet fails.
    QSaveFile xml(xmlPath);
    if (!xml.open(QIODevice::WriteOnly))
        return failWith(error, fileFailureText(xmlPath, true, xml));
    const QString href = QUrl::fromLocalFile(QFileInfo(xslPath).absoluteFilePath()).toString(QUrl::FullyEncoded);
    if (!writeGridXmlData(s, xml, href, error)) {
        xml.cancelWriting();
        return false;
    }

    QSaveFile xsl(xslPath);
    const QByteArray sheet = gridXslText(s, charset);
    // The tests stop at the first failure, so the style sheet is committed only when fully
    // written, and before the data file that names it.
    if (!xsl.open(QIODevice::WriteOnly) || xsl.write(sheet) != sheet.size() || !commitSaveFile(xsl)) {
        // The reason is read before cancelWriting(), which puts an error of its own into the file
        // object.
        const QString why = fileFailureText(xslPath, true, xsl);
        xsl.cancelWriting();
        xml.cancelWriting();
        return failWith(error, why);
    }
    if (!commitSaveFile(xml)) {
        const QString why = fileFailureText(xmlPath, true, xml);
        QFile::remove(xslPath);
        return failWith(error, why);
    }
    return true;
}

} // namespace halvora
