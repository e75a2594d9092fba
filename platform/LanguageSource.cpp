/*
 * Turns language-file text into values, keeps them by section and key, and answers lookups for the
 * language in use. Loading reads the whole file, splits it into lines and decodes each value once,
 * so later lookups are plain hash searches. A language has to be added before it can be made
 * active by its position; until then lookups fall through to the built-in English texts. A
 * file-level pointer names the source that code without a window reads through.
 */
#include "platform/LanguageSource.h"

#include <QFile>
#include <QStringDecoder>

namespace halvora {

namespace {

// The text between the double quote at `i` and its closing quote, a doubled quote inside read
// as one; `i` ends after the closing quote (or at the end of an unclosed text).
QString readQuoted(QStringView s, qsizetype &i)
{
    // On entry `i` must stand on the opening quote, which is skipped unread. Leaving `i` behind
    // the closing quote lets the caller go on with the next piece.
    QString out;
    const qsizetype n = s.size();
    ++i;
    while (i < n) {
        if (s[i] == u'"') {
            if (i + 1 < n && s[i + 1] == u'"') {
                out += u'"';
                i += 2;
                continue;
            }
            ++i;
            break;
        }
        out += s[i++];
    }
    return out;
}

} // namespace

QString decodeLanguageValue(QStringView raw)
{
    // Only a value that begins with a quote or "#" is read as pieces, so `"a ""b"""#10` gives a
    // "b" and a line feed.
    const QStringView s = raw.trimmed();
    if (!s.startsWith(u'"') && !s.startsWith(u'#'))
        return s.toString();
    QString out;
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n) {
        const QChar c = s[i];
        if (c == u'"') {
            out += readQuoted(s, i);
        } else if (c == u'#') {
            ++i;
            qsizetype start = i;
            while (i < n && s[i].isDigit())
                ++i;
            bool ok = false;
            const int code = s.mid(start, i - start).toInt(&ok);
            // A "#" without digits fails the conversion and adds nothing, and so does a code that
            // does not fit one UTF-16 unit.
            if (ok && code >= 0 && code <= 0xFFFF)
                out += QChar(code);
        } else {
            ++i;  // blanks between pieces
        }
    }
    return out;
}

QString encodeLanguageValue(const QString &value)
{
    // `open` tells whether a quoted piece is being written. A control character closes it first,
    // so a, line feed, b becomes `"a"#10"b"`.
    QString out;
    bool open = false;
    for (const QChar c : value) {
        if (c.unicode() < 32) {
            if (open) {
                out += u'"';
                open = false;
            }
            out += u'#' + QString::number(c.unicode());
            continue;
        }
        if (!open) {
            out += u'"';
            open = true;
        }
        out += c;
        if (c == u'"')
            out += u'"';
    }
    if (open)
        out += u'"';
    return out.isEmpty() ? QStringLiteral("\"\"") : out;
}

QStringList parseCommaText(QStringView text)
{
    QStringList items;
    const qsizetype n = text.size();
    const auto isBlank = [](QChar c) { return c.unicode() <= u' '; };
    qsizetype i = 0;
    while (i < n && isBlank(text[i]))
        ++i;
    while (i < n) {
        QString item;
        if (text[i] == u'"') {
            item = readQuoted(text, i);
        } else {
            // An unquoted item may come out empty when the text stands on a comma, as between the
            // commas of `a,,b`. The comma is consumed below, so the loop still moves on.
            while (i < n && text[i] != u',' && !isBlank(text[i]))
                item += text[i++];
        }
        items << item;
        while (i < n && isBlank(text[i]))
            ++i;
        if (i < n && text[i] == u',') {
            ++i;
            while (i < n && isBlank(text[i]))
                ++i;
            if (i == n)
                items << QString();  // a trailing comma ends with an empty item
        }
    }
    return items;
}

QString toCommaText(const QStringList &items)
{
    QStringList parts;
    for (const QString &item : items) {
        // An empty item must be quoted, or it would leave no trace when it is the only one; a b,
        // an empty item and c become `"a b","",c`.
        bool plain = !item.isEmpty();
        for (const QChar c : item)
            plain = plain && c.unicode() > u' ' && c != u',' && c != u'"';
        parts << (plain ? item : u'"' + QString(item).replace(u'"', QStringLiteral("\"\"")) + u'"');
    }
    return parts.join(u',');
}

bool LanguageFile::load(const QString &path)
{
    // Cleared before the file is opened, so that a failed load does not keep the previous
    // language's texts.
    m_sections.clear();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QByteArray data = f.readAll();
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);
    parse(QString::fromUtf8(data));
    return true;
}

void LanguageFile::parse(const QString &text)
{
    m_sections.clear();
    Section *current = nullptr;
    const auto lines = QStringView(text).split(u'\n');
    for (QStringView line : lines) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            // A section that appears again goes on filling the same entry. The pointer into the
            // hash is good only until the next insertion, which happens here and replaces it at
            // once.
            current = &m_sections[line.mid(1, line.size() - 2).trimmed().toString().toLower()];
            continue;
        }
        // The first "=" divides the line, so a value may hold more of them. Lines before the first
        // section or without a key are skipped.
        const qsizetype eq = line.indexOf(u'=');
        if (!current || eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed().toString();
        const QString lower = key.toLower();
        if (current->index.contains(lower))
            continue;  // the first spelling wins, as in the settings files
        // The size before the append is the position the new entry gets, so the index must be
        // filled first.
        current->index.insert(lower, current->entries.size());
        current->entries.append({key, decodeLanguageValue(line.mid(eq + 1))});
    }
}

QList<LanguageFile::Entry> LanguageFile::entries(const QString &section) const
{
    const auto it = m_sections.constFind(section.toLower());
    return it == m_sections.cend() ? QList<Entry>{} : it->entries;
}

QString LanguageFile::value(const QString &section, const QString &key) const
{
    const auto it = m_sections.constFind(section.toLower());
    if (it == m_sections.cend())
        return {};
    const auto k = it->index.constFind(key.toLower());
    return k == it->index.cend() ? QString() : it->entries.at(*k).value;
}

namespace {
const LanguageSource *g_current = nullptr;
}

LanguageSource::LanguageSource(QObject *parent) : QObject(parent) {}

LanguageSource::~LanguageSource()
{
    // Another source may have become current meanwhile; its pointer must stay.
    if (g_current == this)
        g_current = nullptr;
}

void LanguageSource::setCurrent(const LanguageSource *source) { g_current = source; }

QString languageText(const QString &section, const QString &key, const QString &english)
{
    const QString t = g_current ? g_current->text(section, key) : QString();
    return t.isEmpty() ? english : t;
}

void LanguageSource::addLanguage(const QString &name, const QString &file)
{
    // The file is not opened here. Its position in the list is the index that setActive() takes.
    m_languages.append({name, file});
}

void LanguageSource::setActive(int index)
{
    if (index < 0 || index >= m_languages.size() || index == m_active)
        return;
    m_active = index;
    // The result is not checked: a failed load leaves the file empty, and text() and message()
    // then answer in English. The signal comes last, so that its receivers already read the new
    // texts.
    m_file.load(m_languages.at(index).file);
    Q_EMIT languageChanged();
}

const LanguageFile &LanguageSource::builtinEnglish()
{
    // Loaded from the program's resources at the first call and kept for the rest of the run.
    static const LanguageFile builtin = [] {
        LanguageFile f;
        f.load(QStringLiteral(":/builtin/MySQL_English.lng"));
        return f;
    }();
    return builtin;
}

QString LanguageSource::text(const QString &section, const QString &key) const
{
    QString v = m_file.value(section, key);
    // value() reports a missing entry as a null string, which is what sends the lookup on to
    // English.
    if (v.isNull())
        v = builtinEnglish().value(section, key);
    return v.isNull() ? QString(QLatin1String("")) : v;
}

QString LanguageSource::message(int n) const
{
    if (n < 0)
        return {};
    const QString section = QStringLiteral("Fmain");
    const QString key = QStringLiteral("Ml.Items[%1]").arg(n);
    // An empty entry counts as missing: a message box never shows an empty text when the
    // built-in English one has words.
    const QString v = m_file.value(section, key);
    if (!v.isEmpty())
        return v;
    const QString english = builtinEnglish().value(section, key);
    return english.isNull() ? QString(QLatin1String("")) : english;
}

} // namespace halvora
