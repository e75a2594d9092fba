#include "sql/CodeTemplates.h"

#include "sql/SqlTextFile.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace halvora {

namespace {

const QString kItems2 = QStringLiteral("itemlist2.txt");
const QString kInserts2 = QStringLiteral("insertlist2.txt");
const QString kLineBreak = QStringLiteral("#13");

// The lines of a file's text; a final line break starts no further line.
QStringList linesOf(const QByteArray &bytes)
{
    const QString text = SqlTextFile::decode(bytes).text;
    if (text.isEmpty())
        return {};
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
    if (QFile::exists(user.filePath(kInserts2)))
        return {user.filePath(kItems2), user.filePath(kInserts2)};
    const QDir data(dataInsite);
    return {data.filePath(QStringLiteral("itemlist.txt")), data.filePath(QStringLiteral("insertlist.txt"))};
}

TemplateLists parse(const QByteArray &itemBytes, const QByteArray &insertBytes)
{
    TemplateLists lists;
    lists.items = linesOf(itemBytes);
    for (QString line : linesOf(insertBytes))
        lists.inserts << line.replace(kLineBreak, QStringLiteral("\n"));
    return lists;
}

TemplateLists read(const Pair &files) { return parse(readAll(files.items), readAll(files.inserts)); }

QString encodeText(const QString &text)
{
    QString line = text;
    line.replace(QStringLiteral("\r\n"), kLineBreak);
    line.replace(QLatin1Char('\r'), kLineBreak);
    line.replace(QLatin1Char('\n'), kLineBreak);
    if (line.endsWith(kLineBreak))
        line.chop(kLineBreak.size());
    return line;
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

bool write(const QString &userInsite, const QList<CodeTemplate> &templates, QString *error)
{
    if (!QDir().mkpath(userInsite)) {
        if (error)
            *error = QStringLiteral("%1: the folder cannot be created").arg(userInsite);
        return false;
    }
    QByteArray items, inserts;
    for (const CodeTemplate &t : templates) {
        items += itemLine(t).toUtf8() + '\n';
        inserts += encodeText(t.text).toUtf8() + '\n';
    }
    const QDir dir(userInsite);
    QSaveFile itemFile(dir.filePath(kItems2)), insertFile(dir.filePath(kInserts2));
    const auto fail = [error](const QSaveFile &f) {
        if (error)
            *error = f.fileName() + QStringLiteral(": ") + f.errorString();
        return false;
    };
    if (!itemFile.open(QIODevice::WriteOnly) || itemFile.write(items) != items.size())
        return fail(itemFile);
    if (!insertFile.open(QIODevice::WriteOnly) || insertFile.write(inserts) != inserts.size())
        return fail(insertFile);
    if (!itemFile.commit())
        return fail(itemFile);
    if (!insertFile.commit())
        return fail(insertFile);
    return true;
}

} // namespace CodeTemplateFiles

} // namespace halvora
