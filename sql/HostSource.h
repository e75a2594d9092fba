#pragma once
// SQL text as source lines of a host language that build the same text in a variable named
// SQL, for pasting into a program. Every generated line ends with "\n".
//
// Tabs become four blanks, except inside an SQL string or quoted name, where a tab is part of
// the value: there it is written as the language writes a tab ("'#9'" between Delphi
// literals, "& vbTab &" in Visual Basic and ASP, "\t" in PHP and JSP). Each line is padded with blanks so that the closing quotes stand
// one above the other; the width is taken from the lines as they are written out (escapes
// included), so every padded line ends in at least one blank and lines joined into one
// string never run into each other.
//
// The one-string forms (Visual Basic, ASP, PHP, JSP) join the lines with those blanks. A line
// that ends in a "-- " or "#" comment, or inside a quoted string or name, would swallow or
// change what follows, so it gets the language's line break: "\n" inside the PHP and JSP
// literal, "& vbLf" after the Visual Basic and ASP one (a line feed, as the editor's text
// holds). Lines inside an executable comment ("/*!" … "*/", code to the server) keep their
// breaks too. A line that ends inside a quoted string is not padded (blanks there would
// become part of the string's value), and in the Delphi form the line after it starts
// right after its opening quote.

#include <QString>

namespace halvora {

enum class HostLanguage { Delphi, VisualBasic, Asp, Php, Jsp };

QString hostSource(HostLanguage language, const QString &sqlText);

} // namespace halvora
