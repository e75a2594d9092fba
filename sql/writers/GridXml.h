#pragma once
// Save to XML of a result grid: the rows as an XML file F and, beside it, an XSL style sheet
// X that shows them as an HTML table in a browser (or through an XSLT 1.0 processor).
//
// F: the declaration, a style-sheet instruction naming X by its file: address, the root
// element ROOT holding one RECORD per row (attribute ROWNUM from 0) with one element per
// column, named by the column's name, holding the value as text (empty for NULL). Of two
// columns with one name, the first gives the element. Both files are UTF-8; characters that
// XML 1.0 cannot carry become U+FFFD.
//
// X: the window's template with the header cells, the value cells and the table width filled
// in; lines end with CR LF.

#include "sql/writers/ExportSource.h"

#include <QIODevice>
#include <QString>
#include <QStringList>

namespace halvora {

// "rows.xml" -> "rows.XSL" in the same folder; a name without an extension gets ".XSL".
QString gridXslPath(const QString &xmlPath);

// The first column name that cannot be an XML element name (an expression such as
// COUNT(*)); empty when every name can.
QString invalidXmlName(const ExportSource &source);
bool isXmlName(const QString &name);

// A column's display width: its declared length in characters (bytes divided by the
// connection character set's longest character), at most 255.
int displayWidth(const Field &field, const QString &connectionCharset);

// The style sheet's text for the columns of `source`.
QByteArray gridXslText(const ExportSource &source, const QString &connectionCharset);

// Writes F into a device (the style-sheet instruction naming `xslHref`, already a URI).
// The names must have been checked. False with *error when the device fails.
bool writeGridXmlData(const ExportSource &source, QIODevice &out, const QString &xslHref, QString *error);

// Writes F and X. Checks the names before any file is written; a failure leaves neither
// file behind (an existing file stays as it was). False with *error.
bool writeGridXml(const ExportSource &source, const QString &xmlPath, const QString &connectionCharset,
                  QString *error);

} // namespace halvora
