#include "platform/EditorFactory.h"

#include <QFontDatabase>
#include <QFontInfo>

#include <Qsci/qscicommandset.h>
#include <Qsci/qscilexersql.h>
#include <Qsci/qsciscintilla.h>

namespace halvora {

namespace {

EditorLook &look()
{
    static EditorLook l = [] {
        EditorLook d;
        d.editorFont = resolveFixedFont(QString(), 9);
        d.highlight = {{{StyleBold, kMaroon}, {StyleItalic, kGreen}, {StyleItalic, kBlue},
                        {StyleItalic, kBlue}, {StyleItalic, kBlue}, {StyleItalic, kBlue}}};
        return d;
    }();
    return l;
}

// MySQL word lists for the lexer's keyword sets.
class MySqlLexer : public QsciLexerSQL {
public:
    using QsciLexerSQL::QsciLexerSQL;
    const char *keywords(int set) const override
    {
        switch (set) {
        case 1:
            return "accessible add algorithm all alter analyze and as asc auto_increment before between "
                   "bigint binary blob both by call cascade case change char character check collate "
                   "column columns commit condition constraint continue convert create cross current_date "
                   "current_time current_timestamp current_user cursor database databases date datetime "
                   "day_hour decimal declare default definer delayed delete desc describe deterministic "
                   "distinct distinctrow div double drop dual each else elseif enclosed engine enum "
                   "escaped event exists exit explain false fetch float flush for force foreign from "
                   "fulltext function grant group having high_priority if ignore in index infile inner "
                   "inout insert int integer interval into is iterate join key keys kill leading leave "
                   "left like limit lines load lock long longblob longtext loop low_priority match "
                   "mediumblob mediumint mediumtext modifies natural not null numeric on optimize option "
                   "optionally or order out outer outfile precision primary privileges procedure purge "
                   "read reads real references regexp release rename repair repeat replace require "
                   "restrict return returns revoke right rlike rollback schema schemas select set show "
                   "smallint spatial sql_calc_found_rows sql_no_cache start starting status straight_join "
                   "table tables temporary terminated text then time timestamp tinyblob tinyint tinytext "
                   "to trailing transaction trigger true truncate undo union unique unlock unsigned "
                   "update usage use using values varbinary varchar varying view when where while with "
                   "write xor year_month zerofill";
        case 5:  // functions
            return "abs avg bin bit_and bit_or cast ceil ceiling char_length coalesce concat concat_ws "
                   "count curdate curtime date_add date_format date_sub datediff dayname dayofmonth "
                   "dayofweek dayofyear floor format from_unixtime greatest group_concat hex ifnull "
                   "inet_aton inet_ntoa instr isnull last_insert_id lcase least length locate lower "
                   "lpad ltrim max md5 min mod month monthname now nullif password pow power quarter "
                   "rand round row_count rpad rtrim sha1 sha2 sign sqrt std stddev str_to_date substr "
                   "substring substring_index sum sysdate trim ucase unhex unix_timestamp upper uuid "
                   "variance version week weekday year";
        case 6:  // packages: none in MySQL
            return "";
        case 7:  // procedural keywords
            return "begin end declare handler cursor open close fetch loop leave iterate repeat until "
                   "while do signal resignal return";
        default:
            return QsciLexerSQL::keywords(set);
        }
    }
};

void applyAttr(QsciLexerSQL *lexer, const QFont &base, const HighlightAttr &a, std::initializer_list<int> styles,
               int designedStyle)
{
    const int s = (a.style >= StylePlain && a.style <= StyleBoldItalic) ? a.style : designedStyle;
    QFont f = base;
    f.setBold(s == StyleBold || s == StyleBoldItalic);
    f.setItalic(s == StyleItalic || s == StyleBoldItalic);
    const QColor color = QColor::fromRgb(settingsColorToRgb(a.color));
    for (int st : styles) {
        lexer->setFont(f, st);
        lexer->setColor(color, st);
    }
}

void configureLexer(QsciLexerSQL *lexer, const EditorLook &l)
{
    lexer->setDefaultFont(l.editorFont);
    lexer->setFont(l.editorFont);
    using L = QsciLexerSQL;
    const auto &h = l.highlight;
    applyAttr(lexer, l.editorFont, h[size_t(HighlightKind::Keyword)], {L::Keyword}, StyleBold);
    applyAttr(lexer, l.editorFont, h[size_t(HighlightKind::Comment)],
              {L::Comment, L::CommentLine, L::CommentDoc, L::CommentLineHash}, StyleItalic);
    applyAttr(lexer, l.editorFont, h[size_t(HighlightKind::String)],
              {L::SingleQuotedString, L::DoubleQuotedString}, StylePlain);
    applyAttr(lexer, l.editorFont, h[size_t(HighlightKind::Function)], {L::KeywordSet5}, StylePlain);
    applyAttr(lexer, l.editorFont, h[size_t(HighlightKind::Package)], {L::KeywordSet6}, StylePlain);
    applyAttr(lexer, l.editorFont, h[size_t(HighlightKind::Plsql)], {L::KeywordSet7, L::PlusKeyword},
              StylePlain);
}

} // namespace

QFont resolveFixedFont(const QString &family, int pointSize)
{
    QFont f;
    const bool useSystem = family.isEmpty() || family == QStringLiteral("굴림체") ||
                           !QFontDatabase::families().contains(family, Qt::CaseInsensitive);
    if (useSystem)
        f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    else
        f = QFont(family);
    f.setPointSize(pointSize > 0 ? pointSize : 9);
    return f;
}

void setEditorLook(const EditorLook &l) { look() = l; }

const EditorLook &editorLook() { return look(); }

void applyEditorLook(QsciScintilla *editor)
{
    const EditorLook &l = look();
    auto *lexer = qobject_cast<QsciLexerSQL *>(editor->lexer());
    if (lexer) {
        configureLexer(lexer, l);
        editor->setLexer(lexer);  // makes the editor take the lexer's new styles
    }
    editor->setFont(l.editorFont);
    const bool monitor = editor->property("editorRole").toInt() == int(EditorRole::Monitor);
    const bool numbers = monitor || l.lineNumbers;
    editor->setMarginLineNumbers(0, numbers);
    editor->setMarginsFont(l.editorFont);
    editor->setMarginWidth(0, numbers ? (monitor ? QStringLiteral("000") : QStringLiteral("00000")) : QString());
    if (!numbers)
        editor->setMarginWidth(0, 0);
}

QsciScintilla *createSqlEditor(QWidget *parent, EditorRole role)
{
    auto *e = new QsciScintilla(parent);
    e->setProperty("editorRole", int(role));
    auto *lexer = new MySqlLexer(e);
    e->setLexer(lexer);
    e->setUtf8(true);
    e->setEolMode(QsciScintilla::EolUnix);
    e->setIndentationsUseTabs(false);
    e->setTabWidth(4);
    e->setAutoIndent(true);
    e->setMarginWidth(1, 0);
    e->setWrapMode(QsciScintilla::WrapNone);
    e->setCaretLineVisible(false);
    e->setBraceMatching(QsciScintilla::SloppyBraceMatch);
    // Keys the main window uses for its own commands.
    QsciCommandSet *commands = e->standardCommands();
    for (int key : {Qt::CTRL | Qt::Key_L, Qt::CTRL | Qt::Key_Y, Qt::CTRL | Qt::Key_U,
                    Qt::CTRL | Qt::Key_D, Qt::CTRL | Qt::Key_T, Qt::CTRL | Qt::SHIFT | Qt::Key_L,
                    Qt::CTRL | Qt::SHIFT | Qt::Key_U, Qt::CTRL | Qt::SHIFT | Qt::Key_T}) {
        if (QsciCommand *c = commands->boundTo(key)) {
            if (c->key() == key)
                c->setKey(0);
            if (c->alternateKey() == key)
                c->setAlternateKey(0);
        }
    }
    if (role == EditorRole::Monitor || role == EditorRole::Viewer)
        e->setReadOnly(true);
    applyEditorLook(e);
    return e;
}

bool hasSelection(const QsciScintilla *editor)
{
    return editor && editor->SendScintilla(QsciScintilla::SCI_GETSELECTIONSTART) !=
                         editor->SendScintilla(QsciScintilla::SCI_GETSELECTIONEND);
}

} // namespace halvora
