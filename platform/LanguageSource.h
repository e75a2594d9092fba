#pragma once
// Language files and the language source of the main window.
//
// A language file is INI-like text (UTF-8): one section per window, named by the window's
// object name ("Fmain", "FSQL", "FAbout", ...), one key per translated property
// ("Login_Btn.Caption", "Caption" for the window itself), values in double quotes with inner
// quotes doubled and control characters written outside the quotes as "#" and their code:
//     Close_Btn.Caption="&Close"
//     Ml.Items[7]="The server reported an error:"#10
// The message catalogue is the item list of the main window's list "Ml": key Ml.Items[N] in
// section "Fmain" is message N.

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

namespace halvora {

// Decodes one value as written in a language file; text without quotes is taken as it stands.
QString decodeLanguageValue(QStringView raw);
// The inverse: the value written so that decodeLanguageValue gives it back.
QString encodeLanguageValue(const QString &value);

// A string list (the items of a list, the lines of a text) as one value in comma-separated
// form: items separated by commas or blanks; an item in double quotes may hold commas and
// blanks, a double quote inside it written twice.
QStringList parseCommaText(QStringView text);
QString toCommaText(const QStringList &items);

class LanguageFile {
public:
    struct Entry { QString key; QString value; };

    // Reads a file; false when it cannot be read (the object is left empty).
    bool load(const QString &path);
    void parse(const QString &text);

    bool isEmpty() const { return m_sections.isEmpty(); }
    // The section names, in lower case.
    QStringList sections() const { return m_sections.keys(); }
    // The entries of a section in file order (section names compare without letter case).
    QList<Entry> entries(const QString &section) const;
    // One value, or a null QString when the section or key is missing.
    QString value(const QString &section, const QString &key) const;

private:
    struct Section { QList<Entry> entries; QHash<QString, qsizetype> index; };  // index by lower-case key
    QHash<QString, Section> m_sections;  // by lower-case name
};

class LanguageSource : public QObject {
    Q_OBJECT
public:
    struct Language { QString name; QString file; };

    explicit LanguageSource(QObject *parent = nullptr);
    ~LanguageSource() override;

    // The source whose language the program shows (the main window's); languageText reads it.
    // Cleared when that source is destroyed.
    static void setCurrent(const LanguageSource *source);

    void addLanguage(const QString &name, const QString &file);
    const QList<Language> &languages() const { return m_languages; }

    int activeIndex() const { return m_active; }
    // Makes position `index` active and loads its file; emits languageChanged when the position
    // changed. A file that cannot be read leaves an empty text set (design texts stay).
    void setActive(int index);

    const LanguageFile &file() const { return m_file; }

    // Message N of the catalogue: the active file's entry unless missing or empty, else the
    // built-in English entry, else an empty text.
    QString message(int n) const;
    // A translated text of a window, falling back to the built-in English file.
    QString text(const QString &section, const QString &key) const;

    static const LanguageFile &builtinEnglish();

Q_SIGNALS:
    void languageChanged();

private:
    QList<Language> m_languages;
    int m_active = -1;
    LanguageFile m_file;
};

// A text of `section` in the language the program shows: the current source's (see
// LanguageSource::setCurrent); `english` when there is none or it lacks the text. Code without windows (file readers and writers) words its reasons through this.
QString languageText(const QString &section, const QString &key, const QString &english);

} // namespace halvora
