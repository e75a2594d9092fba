/*
 * Stores code templates as two parallel line files and matches typed words against the item lines.
 * Reading runs from choose through read to parse, which splits both files into lines but decodes
 * only the insert lines; templates() then joins the two lists by index. Writing goes back through
 * itemLine and encodeText, each giving one line per template, and swaps in the whole folder at the
 * end. What holds it together is that line i of one file belongs to line i of the other, so the
 * lookup functions return positions in the full item list.
 */
#include "sql/CodeTemplates.h"

#include "sql/SqlTextFile.h"

#include "platform/FileFailure.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>

namespace halvora {

namespace {

const QString kItems2 = QStringLiteral("itemlist2.txt");
const QString kInserts2 = QStringLiteral("insertlist2.txt");
const QString kLineBreak = QStringLiteral("#13");
// A "#" of the text that would read back as the start of "#13" or of itself written this way.
const QString kHash = QStringLiteral("#35");

// `rest` is the text after a "#", so the code's own "#" is cut off before comparing: for "#13"
// this looks for "13".
bool startsCode(QStringView rest, QStringView code) { return rest.startsWith(code.mid(1)); }

// The lines of a file's text; a final line break starts no further line.
QStringList linesOf(const QByteArray &bytes)
{
    const QString text = SqlTextFile::decode(bytes).text;
    if (text.isEmpty())
        return {};
    // "a\n\n" splits into "a", "" and ""; only the last is dropped. The empty line before it
    // stays, because it can be the insert line of a template with no text.
    QStringList lines = text.split(QLatin1Char('\n'));
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

} // namespace

QList<CodeTemplate> TemplateLists::templates() const
{
    QList<CodeTemplate> out;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QString &line = items[i];
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        if (tab < 0)
            continue;
        out.append({line.mid(tab + 1), line.left(tab), i < inserts.size() ? inserts[i] : QString()});
    }
    return out;
}

namespace CodeTemplateFiles {

Pair choose(const QString &userInsite, const QString &dataInsite)
{
    const QDir user(userInsite);
    // Both paths come from one folder, so the user's texts are never paired with the shipped item
    // lines.
    if (QFile::exists(user.filePath(kInserts2)))
        return {user.filePath(kItems2), user.filePath(kInserts2)};
    const QDir data(dataInsite);
    return {data.filePath(QStringLiteral("itemlist.txt")), data.filePath(QStringLiteral("insertlist.txt"))};
}

TemplateLists parse(const QByteArray &itemBytes, const QByteArray &insertBytes)
{
    TemplateLists lists;
    // Item lines stay undecoded: itemLine writes no codes, so a "#13" in a description is plain
    // text.
    lists.items = linesOf(itemBytes);
    for (const QString &line : linesOf(insertBytes))
        lists.inserts << decodeText(line);
    return lists;
}

TemplateLists read(const Pair &files) { return parse(readAll(files.items), readAll(files.inserts)); }

QString encodeText(const QString &text)
{
    QStringView body(text);
    // Only one break is dropped, with CR LF counted as one: "a\n\n" becomes "a#13".
    if (body.endsWith(QLatin1Char('\n')))
        body.chop(body.endsWith(QStringLiteral("\r\n")) ? 2 : 1);
    else if (body.endsWith(QLatin1Char('\r')))
        body.chop(1);
    QString line;
    line.reserve(body.size());
    for (qsizetype i = 0; i < body.size(); ++i) {
        const QChar c = body.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            if (c == QLatin1Char('\r') && i + 1 < body.size() && body.at(i + 1) == QLatin1Char('\n'))
                ++i;
            line += kLineBreak;
        } else if (c == QLatin1Char('#') && (startsCode(body.mid(i + 1), kLineBreak) || startsCode(body.mid(i + 1), kHash))) {
            // A typed "#13" is written "#3513" and a typed "#35" becomes "#3535", while "#7" stays
            // as it is.
            line += kHash;
        } else {
            line += c;
        }
    }
    return line;
}

// A single pass from left to right that never looks again at what it has produced. "#3513" gives
// "#" and then "13"; replacing "#35" throughout first and "#13" afterwards would turn it into a
// line break.
QString decodeText(const QString &line)
{
    QString text;
    text.reserve(line.size());
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QStringView rest = QStringView(line).mid(i);
        if (rest.startsWith(kLineBreak)) {
            text += QLatin1Char('\n');
            i += kLineBreak.size() - 1;
        } else if (rest.startsWith(kHash)) {
            text += QLatin1Char('#');
            i += kHash.size() - 1;
        } else {
            text += line.at(i);
        }
    }
    return text;
}

QString itemLine(const CodeTemplate &t)
{
    // A tab would move the split between description and shortcut; a line break (pasted into
    // the dialog) would start a line of its own and pair every later item with the wrong text.
    const auto oneField = [](QString s) {
        for (QChar c : {QLatin1Char('\t'), QLatin1Char('\r'), QLatin1Char('\n')})
            s.replace(c, QLatin1Char(' '));
        return s;
    };
    return oneField(t.description) + QLatin1Char('\t') + oneField(t.shortcut);
}

// Two passes, so that an exact shortcut further down beats an earlier one that merely starts with
// the word: with the shortcuts "selw" and "sel", the word "sel" gives 1. A line without a tab has
// an empty shortcut, which no non-empty word matches.
int entryForShortcut(const QStringList &items, const QString &word, bool descriptionMatched)
{
    if (word.isEmpty())
        return -1;
    const auto shortcutOf = [](const QString &item) {
        const qsizetype tab = item.indexOf(QLatin1Char('\t'));
        return tab < 0 ? QString() : item.mid(tab + 1);
    };
    for (qsizetype i = 0; i < items.size(); ++i)
        if (shortcutOf(items.at(i)).compare(word, Qt::CaseInsensitive) == 0)
            return int(i);
    if (descriptionMatched)
        return -1;
    for (qsizetype i = 0; i < items.size(); ++i)
        if (shortcutOf(items.at(i)).startsWith(word, Qt::CaseInsensitive))
            return int(i);
    return -1;
}

CompletionMatch completionMatches(const QStringList &items, const QString &word)
{
    CompletionMatch out;
    int firstDescription = -1;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QString &item = items.at(i);
        const qsizetype tab = item.indexOf(QLatin1Char('\t'));
        const QStringView description = tab < 0 ? QStringView(item) : QStringView(item).left(tab);
        const QStringView shortcut = tab < 0 ? QStringView() : QStringView(item).mid(tab + 1);
        const bool byDescription = description.startsWith(word, Qt::CaseInsensitive);
        if (!byDescription && !shortcut.startsWith(word, Qt::CaseInsensitive))
            continue;
        // The size before the append is the place this entry is about to get in `entries`, which
        // is what `current` counts in, not the position in `items`.
        if (byDescription && firstDescription < 0 && !word.isEmpty())
            firstDescription = int(out.entries.size());
        out.entries.append(int(i));
    }
    if (out.entries.isEmpty())
        return out;
    // Passing true limits the lookup to exact shortcuts. Such an entry also passed the filter
    // above, so indexOf finds it. For "select all<TAB>sa" and "insert<TAB>sel", the word "sel"
    // keeps both and selects the second.
    const int exact = entryForShortcut(items, word, true);
    out.current = exact >= 0 ? int(out.entries.indexOf(exact)) : qMax(0, firstDescription);
    return out;
}

bool write(const QString &userInsite, const QList<CodeTemplate> &templates, QString *error)
{
    const auto failWith = [error](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    const QFileInfo folder(userInsite);
    // Only the parent folder is made here; the user's folder itself arrives by the rename below.
    // The staging folder goes into the same parent because a rename cannot cross file systems.
    if (!QDir().mkpath(folder.absolutePath()))
        return failWith(fileReasonText("FolderNotCreated", QStringLiteral("The folder %1 cannot be created.")).arg(folder.absolutePath()));
    QByteArray items, inserts;
    for (const CodeTemplate &t : templates) {
        // Each template adds one line to both arrays, an empty text included, which keeps the line
        // numbers paired.
        items += itemLine(t).toUtf8() + '\n';
        inserts += encodeText(t.text).toUtf8() + '\n';
    }
    // The pair is written into a new folder beside the user's, which then takes the place of
    // the old one in one step (the two folders are exchanged), so that a reader finds the old
    // pair or the new one, never one file of each. The old folder's other files come along.
    QTemporaryDir staging(folder.absolutePath() + QStringLiteral("/.") + folder.fileName() + QStringLiteral("-XXXXXX"));
    if (!staging.isValid())
        return failWith(staging.path() + QStringLiteral(": ") + systemReasonText(staging.errorString()));
    const QDir old(userInsite), fresh(staging.path());
    if (folder.isDir()) {
        for (const QFileInfo &f : old.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot)) {
            if (f.fileName() == kItems2 || f.fileName() == kInserts2)
                continue;
            if (!QFile::copy(f.absoluteFilePath(), fresh.filePath(f.fileName())))
                return failWith(fileReasonText("TemplateCopy", QStringLiteral("The file %1 cannot be copied.")).arg(f.absoluteFilePath()));
        }
    }
    for (const auto &[name, bytes] : {std::pair{kItems2, items}, std::pair{kInserts2, inserts}}) {
        QSaveFile file(fresh.filePath(name));
        // A short write counts as a failure too. The message names the file's place in the user's
        // folder, since the staging path is gone once this returns.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !commitSaveFile(file))
            return failWith(old.filePath(name) + QStringLiteral(": ") + fileDeviceText(file));
    }
    const QByteArray from = QFile::encodeName(fresh.absolutePath()), to = QFile::encodeName(folder.absoluteFilePath());
    // An exchange needs both names to exist, so the first save is a plain rename.
    if (!folder.exists()) {
        if (::rename(from.constData(), to.constData()) != 0) {
            // errno is taken at once, before building the message can change it.
            const int err = errno;
            return failWith(userInsite + QStringLiteral(": ") + systemErrorText(err));
        }
        staging.setAutoRemove(false);  // it is the user's folder now
        return true;
    }
    // The exchange would accept a plain file as well, so anything that is not a folder is refused
    // first.
    if (!folder.isDir())
        return failWith(fileReasonText("TemplateNotFolder", QStringLiteral("%1 is not a folder.")).arg(userInsite));
    // The staging folder holds the old pair afterwards and goes with it.
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE) != 0) {
        const int err = errno;
        return failWith(userInsite + QStringLiteral(": ") + systemErrorText(err));
    }
    return true;
}

} // namespace CodeTemplateFiles

} // namespace halvora
