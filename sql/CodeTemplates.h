#pragma once
// Code templates: named pieces of SQL text with a shortcut and a description, kept in a pair
// of line files in the folder "insite". Line i of the item file ("description<TAB>shortcut")
// and line i of the insert file (the text on one line, each line break written "#13", a "#"
// that would read as such a code written "#35") belong to one template. The program ships "itemlist.txt" and
// "insertlist.txt"; the user's edits are saved as "itemlist2.txt" and "insertlist2.txt", which
// are read instead once "insertlist2.txt" exists.
//
// Files are written UTF-8 with "\n" line ends and read as SQL text files are (UTF-8, else
// CP949, the code page older copies were written in).

#include <QList>
#include <QString>
#include <QStringList>

namespace halvora {

struct CodeTemplate {
    QString shortcut;
    QString description;
    QString text;
    friend bool operator==(const CodeTemplate &, const CodeTemplate &) = default;
};

struct TemplateLists {
    // The item lines as read, lines without a tab too: the completion list, whose position i
    // pairs with inserts[i].
    QStringList items;
    // The insert lines decoded: "#13" turned into "\n", "#35" into "#".
    QStringList inserts;
    // The rows of the template list: one per item line that holds a tab, with the insert line
    // of the same number as its text (empty when the insert file is shorter).
    QList<CodeTemplate> templates() const;
};

namespace CodeTemplateFiles {

// The pair to read: the user's copies when `userInsite`/insertlist2.txt exists (also when
// itemlist2.txt is missing), else the shipped files of `dataInsite`.
struct Pair {
    QString items;
    QString inserts;
};
Pair choose(const QString &userInsite, const QString &dataInsite);

// Reads a pair; a missing or unreadable file reads as no lines.
TemplateLists read(const Pair &files);
// The lists of two files' contents.
TemplateLists parse(const QByteArray &itemBytes, const QByteArray &insertBytes);

// A template's text on one insert line: each CR LF, CR or LF becomes "#13"; a last line break
// is dropped. A "#" that the reader would take for the start of "#13" or "#35" is written
// "#35", so that a "#13" the user typed reads back as typed.
QString encodeText(const QString &text);
// An insert line's text: "#13" is a line break ("\n"), "#35" a "#"; everything else as written.
QString decodeText(const QString &line);
// A template's item line; a tab or line break inside the description or shortcut becomes a
// blank (it would move the split between them, or start a line of its own).
QString itemLine(const CodeTemplate &t);

// The entry of the completion list (an item line "description<TAB>shortcut") that a typed
// word names by its shortcut, letter case aside: the first entry of exactly that shortcut;
// else, unless the list already matched the word against a description
// (`descriptionMatched`), the first whose shortcut starts with it. -1 for none or an empty word.
int entryForShortcut(const QStringList &items, const QString &word, bool descriptionMatched);

// What the completion list shows for a typed word: the positions of the entries it keeps, in
// list order (all for an empty word; else those whose description or shortcut starts with the
// word, letter case aside; a line without a tab counts as a description), and the one to
// select: the entry of exactly that shortcut, else the first whose description matched, else
// the first kept. `current` is -1 when nothing is kept.
struct CompletionMatch {
    QList<int> entries;
    int current = -1;
};
CompletionMatch completionMatches(const QStringList &items, const QString &word);

// Writes the user's copies into `userInsite` (created when missing). Both files are written
// into a new folder that then takes the place of the old one in one step, so that a reader
// (or a failure at any point) finds the whole old pair or the whole new one, never a new
// item file beside an old insert file. False with a reason when the pair could not be
// written; the old pair is then as it was.
bool write(const QString &userInsite, const QList<CodeTemplate> &templates, QString *error);

} // namespace CodeTemplateFiles

} // namespace halvora
