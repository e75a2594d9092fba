#include "platform/EditorFactory.h"

#include "platform/mysql/Session.h"
#include "platform/mysql/SqlLexer.h"
#include "platform/mysql/StatementSplitter.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>

#include <Qsci/qscicommandset.h>
#include <Qsci/qscilexercustom.h>
#include <Qsci/qsciscintilla.h>

#include <QAccessible>
#include <QAccessibleWidget>

#include <algorithm>
#include <array>
#include <vector>

#include <QSet>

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

// Words the highlighter colours: MySQL keywords, functions and procedural keywords.
const char *const kKeywords =
    "accessible add algorithm all alter analyze and as asc auto_increment before between bigint "
    "binary blob both by call cascade case change char character check collate column columns commit "
    "condition constraint continue convert create cross current_date current_time current_timestamp "
    "current_user cursor database databases date datetime day_hour decimal declare default definer "
    "delayed delete desc describe deterministic distinct distinctrow div double drop dual each else "
    "elseif enclosed engine enum escaped event exists exit explain false fetch float flush for force "
    "foreign from fulltext function grant group having high_priority if ignore in index infile inner "
    "inout insert int integer interval into is iterate join key keys kill leading leave left like "
    "limit lines load lock long longblob longtext loop low_priority match mediumblob mediumint "
    "mediumtext modifies natural not null numeric on optimize option optionally or order out outer "
    "outfile precision primary privileges procedure purge read reads real references regexp release "
    "rename repair repeat replace require restrict return returns revoke right rlike rollback schema "
    "schemas select set show smallint spatial sql_calc_found_rows sql_no_cache start starting status "
    "straight_join table tables temporary terminated text then time timestamp tinyblob tinyint "
    "tinytext to trailing transaction trigger true truncate undo union unique unlock unsigned update "
    "usage use using values varbinary varchar varying view when where while with write xor year_month "
    "zerofill";
const char *const kFunctions =
    "abs avg bin bit_and bit_or cast ceil ceiling char_length coalesce concat concat_ws count curdate "
    "curtime date_add date_format date_sub datediff dayname dayofmonth dayofweek dayofyear floor "
    "format from_unixtime greatest group_concat hex ifnull inet_aton inet_ntoa instr isnull "
    "last_insert_id lcase least length locate lower lpad ltrim max md5 min mod month monthname now "
    "nullif password pow power quarter rand round row_count rpad rtrim sha1 sha2 sign sqrt std stddev "
    "str_to_date substr substring substring_index sum sysdate trim ucase unhex unix_timestamp upper "
    "uuid variance version week weekday year";
const char *const kProceduralWords =
    "begin end declare handler cursor open close fetch loop leave iterate repeat until while do "
    "signal resignal return";

// One UTF-16 code unit's share of the UTF-8 bytes the editor holds (a surrogate pair's
// four bytes are split two and two).
inline long utf8Units(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80)
        return 1;
    if (u < 0x800 || QChar::isSurrogate(u))
        return 2;
    return 3;
}

long utf8Length(QStringView text)
{
    long n = 0;
    for (QChar c : text)
        n += utf8Units(c);
    return n;
}

// Line states the highlighter keeps: a line whose start no token spans (lexing may restart
// there), and whether that start lies inside an executable comment.
constexpr int kCleanLine = 1, kInExecutableLine = 2;

long send(const QsciScintilla *e, unsigned msg, unsigned long w = 0, long l = 0)
{
    return e->SendScintilla(msg, w, l);
}

// The highlighter of every SQL editor: the program's own lexer colours the text, in the
// quoting mode of the editor's session, so that what shows as a comment, a string or a name
// is what the splitter and the server take for one.
class SqlHighlighter : public QsciLexerCustom {
public:
    explicit SqlHighlighter(QObject *parent) : QsciLexerCustom(parent)
    {
        const auto fill = [](QSet<QString> &set, const char *words) {
            for (const QString &w : QString::fromLatin1(words).split(QLatin1Char(' '), Qt::SkipEmptyParts))
                set.insert(w);
        };
        fill(m_keywords, kKeywords);
        fill(m_functions, kFunctions);
        fill(m_procedural, kProceduralWords);
    }

    const char *language() const override { return "SQL"; }

    QString description(int style) const override
    {
        switch (style) {
        case Default: return QStringLiteral("Default");
        case Comment: return QStringLiteral("Comment");
        case CommentLine: return QStringLiteral("Line comment");
        case Number: return QStringLiteral("Number");
        case Keyword: return QStringLiteral("Keyword");
        case DoubleQuotedString: return QStringLiteral("Double-quoted string");
        case SingleQuotedString: return QStringLiteral("Single-quoted string");
        case Operator: return QStringLiteral("Operator");
        case Identifier: return QStringLiteral("Identifier");
        case CommentLineHash: return QStringLiteral("# comment");
        case Function: return QStringLiteral("Function");
        case Package: return QStringLiteral("Package");
        case Procedural: return QStringLiteral("Procedural keyword");
        case QuotedIdentifier: return QStringLiteral("Quoted identifier");
        case ExecutableMarker: return QStringLiteral("Executable comment marker");
        case Hint: return QStringLiteral("Optimizer hint");
        case Invalid: return QStringLiteral("Invalid character");
        default: return QString();
        }
    }

    QColor defaultColor(int style) const override
    {
        switch (style) {
        case Number: return QColor(0x00, 0x7f, 0x7f);
        case ExecutableMarker: return QColor(0x7f, 0x00, 0x7f);
        case Hint: return QColor(0x7f, 0x7f, 0x7f);
        case Invalid: return QColor(Qt::white);
        default: return QColor(Qt::black);
        }
    }

    QColor defaultPaper(int style) const override
    {
        return style == Invalid ? QColor(Qt::red) : QsciLexerCustom::defaultPaper(style);
    }

    SqlQuoting quoting() const { return m_quoting; }

    void setQuoting(SqlQuoting quoting)
    {
        if (quoting == m_quoting)
            return;
        m_quoting = quoting;
        if (editor())
            editor()->recolor();
    }

    // The segments of an editor whose text runs as a whole: where a SET of sql_mode in it
    // changes how the statements after it are read.
    void setPlan(std::vector<std::pair<int, SqlQuoting>> plan)
    {
        if (plan == m_segments)
            return;
        m_segments = std::move(plan);
        if (editor())
            editor()->recolor();
    }

    // The text from `line` on (to the next segment) is read apart, in `quoting`: each
    // statement a monitor pane logs was sent in the mode its session had then.
    void startSegments(int first, const std::vector<std::pair<int, SqlQuoting>> &starts)
    {
        if (starts.empty())
            return;
        // Segments are kept in line order; new ones drop those from the first one's line on
        // (a log adds them at its end, one per statement, so this is an append).
        const auto from = std::lower_bound(m_segments.begin(), m_segments.end(), first + starts.front().first,
                                           [](const Segment &s, int l) { return s.first < l; });
        m_segments.erase(from, m_segments.end());
        m_segments.reserve(m_segments.size() + starts.size());
        for (const auto &[line, quoting] : starts)
            m_segments.emplace_back(first + line, quoting);
    }

    void styleText(int start, int end) override
    {
        // Segment by segment (each is read apart), up to the end asked for.
        long at = start;
        while (at < end) {
            const long styled = styleSegment(at, end);
            if (styled <= at)
                return;
            at = styled;
        }
    }

    // Styles from the segment of `start` on, to `end` or to the segment's end; the position
    // styled to.
    long styleSegment(long start, long end)
    {
        QsciScintilla *e = editor();
        if (!e || end <= start)
            return start;
        const long length = send(e, QsciScintillaBase::SCI_GETLENGTH);
        const int startLine = int(send(e, QsciScintillaBase::SCI_LINEFROMPOSITION, static_cast<unsigned long>(start)));

        // The segment of the start, and the line lexing restarts from: the nearest line at
        // or before it whose start no token spans, or the segment's first line.
        int segmentLine = 0;
        SqlQuoting quoting = m_quoting;
        long stop = length;
        if (auto it = std::upper_bound(m_segments.begin(), m_segments.end(), startLine,
                                       [](int l, const Segment &s) { return l < s.first; });
            it != m_segments.begin()) {
            if (it != m_segments.end())
                stop = std::min(stop, send(e, QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<unsigned long>(it->first)));
            --it;
            segmentLine = it->first;
            quoting = it->second;
        } else if (it != m_segments.end()) {
            stop = std::min(stop, send(e, QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<unsigned long>(it->first)));
        }
        int line = startLine;
        while (line > segmentLine
               && !(send(e, QsciScintillaBase::SCI_GETLINESTATE, static_cast<unsigned long>(line)) & kCleanLine))
            --line;
        const bool inExecutable = line > segmentLine
            && (send(e, QsciScintillaBase::SCI_GETLINESTATE, static_cast<unsigned long>(line)) & kInExecutableLine);
        const long from = send(e, QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
        // Read to the end of the line that holds `end` (a token that runs on is styled to there
        // and read again, from its start, by the next call).
        const int endLine = int(send(e, QsciScintillaBase::SCI_LINEFROMPOSITION, static_cast<unsigned long>(std::min<long>(end, stop))));
        long to = std::min(stop, send(e, QsciScintillaBase::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(endLine)));
        if (to < stop && end >= to)
            to = std::min(stop, to + 2);  // the line break itself
        if (to <= from)
            return start;
        const auto *bytes = reinterpret_cast<const char *>(e->SendScintilla(
            QsciScintillaBase::SCI_GETRANGEPOINTER, static_cast<unsigned long>(from), to - from));
        if (!bytes)
            return start;
        const QString text = QString::fromUtf8(bytes, qsizetype(to - from));

        SqlLexer lexer(text, quoting);
        lexer.setInExecutableComment(inExecutable);
        startStyling(from);
        long at = from;
        SqlToken t;
        while (lexer.next(t)) {
            const long bytesOf = utf8Length(t.text(text));
            setStyling(int(bytesOf), styleOf(t, text));
            at += bytesOf;
            // Lines inside a token that spans them cannot be restarted from; the line after a
            // line break can.
            const int tokenLine = line + t.line;
            if (t.kind == SqlTokenKind::LineBreak) {
                send(e, QsciScintillaBase::SCI_SETLINESTATE, static_cast<unsigned long>(tokenLine + 1),
                     kCleanLine | (lexer.inExecutableComment() ? kInExecutableLine : 0));
            } else if (lexer.line() > t.line) {
                for (int l = tokenLine + 1; l <= line + lexer.line(); ++l)
                    send(e, QsciScintillaBase::SCI_SETLINESTATE, static_cast<unsigned long>(l), 0);
            }
        }
        return at;
    }

    // The style numbers follow those of QScintilla's SQL lexer where it has one.
    enum Style {
        Default = 0, Comment = 1, CommentLine = 2, Number = 4, Keyword = 5, DoubleQuotedString = 6,
        SingleQuotedString = 7, Operator = 10, Identifier = 11, CommentLineHash = 15, Function = 19,
        Package = 20, Procedural = 21, QuotedIdentifier = 23, ExecutableMarker = 25, Hint = 26, Invalid = 27,
    };

    int styleOf(const SqlToken &t, QStringView text) const
    {
        switch (t.kind) {
        case SqlTokenKind::Blank:
        case SqlTokenKind::LineBreak: return Default;
        case SqlTokenKind::Word: {
            const QString w = t.text(text).toString().toLower();
            if (m_keywords.contains(w))
                return Keyword;
            if (m_functions.contains(w))
                return Function;
            if (m_procedural.contains(w))
                return Procedural;
            return Identifier;
        }
        case SqlTokenKind::QuotedName: return QuotedIdentifier;
        case SqlTokenKind::String: return text[t.start] == u'"' ? DoubleQuotedString : SingleQuotedString;
        case SqlTokenKind::Number: return Number;
        case SqlTokenKind::LineComment: return CommentLine;
        case SqlTokenKind::HashComment: return CommentLineHash;
        case SqlTokenKind::BlockComment: return Comment;
        case SqlTokenKind::ExecutableOpen:
        case SqlTokenKind::ExecutableClose: return ExecutableMarker;
        case SqlTokenKind::Hint: return Hint;
        case SqlTokenKind::Semicolon:
        case SqlTokenKind::Operator: return Operator;
        case SqlTokenKind::Invalid: return Invalid;
        }
        return Default;
    }

private:
    QSet<QString> m_keywords, m_functions, m_procedural;
    SqlQuoting m_quoting;
    using Segment = std::pair<int, SqlQuoting>;  // first line, mode
    std::vector<Segment> m_segments;
};

void applyAttr(SqlHighlighter *lexer, const QFont &base, const HighlightAttr &a, std::initializer_list<int> styles,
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

void configureLexer(SqlHighlighter *lexer, const EditorLook &l)
{
    lexer->setDefaultFont(l.editorFont);
    lexer->setFont(l.editorFont);
    using L = SqlHighlighter;
    const auto &h = l.highlight;
    applyAttr(lexer, l.editorFont, h[size_t(HighlightKind::Keyword)], {L::Keyword}, StyleBold);
    applyAttr(lexer, l.editorFont, h[size_t(HighlightKind::Comment)], {L::Comment, L::CommentLine, L::CommentLineHash, L::Hint},
              StyleItalic);
    applyAttr(lexer, l.editorFont, h[size_t(HighlightKind::String)], {L::SingleQuotedString, L::DoubleQuotedString},
              StylePlain);
    applyAttr(lexer, l.editorFont, h[size_t(HighlightKind::Function)], {L::Function}, StylePlain);
    applyAttr(lexer, l.editorFont, h[size_t(HighlightKind::Package)], {L::Package}, StylePlain);
    applyAttr(lexer, l.editorFont, h[size_t(HighlightKind::Plsql)], {L::Procedural}, StylePlain);
}

// Markers of the bookmarks: 10 to 19 (the folding markers take 25 to 31); margin 1 shows them.
constexpr int kBookmarkMarker = 10;
constexpr int kBookmarkMargin = 1;
constexpr unsigned kBookmarkMask = ((1u << kBookmarks) - 1u) << kBookmarkMarker;

// The editor's property that holds column selection mode.
const char *const kColumnModeProperty = "columnSelectionMode";

// Scintilla's flags of a change: the editors are told of text changes before they happen
// (with the position and, for an insertion, the text); kPerformedUser marks a change made by
// the user (not by undo or redo).
constexpr int kModBeforeInsert = 0x400, kModBeforeDelete = 0x800, kModChangeFold = 0x8, kPerformedUser = 0x10;


// Binds `key` to `command` in the editor's own key table, after taking it from any other
// command: in the command's first free key slot, else in place of its alternate key.
void bindKey(QsciCommandSet *commands, QsciCommand::Command command, int key)
{
    if (QsciCommand *other = commands->boundTo(key)) {
        if (other->key() == key)
            other->setKey(0);
        if (other->alternateKey() == key)
            other->setAlternateKey(0);
    }
    QsciCommand *c = commands->find(command);
    if (!c || c->key() == key || c->alternateKey() == key)
        return;
    if (c->key() == 0)
        c->setKey(key);
    else
        c->setAlternateKey(key);
}

void unbindKey(QsciCommandSet *commands, int key)
{
    if (QsciCommand *c = commands->boundTo(key)) {
        if (c->key() == key)
            c->setKey(0);
        if (c->alternateKey() == key)
            c->setAlternateKey(0);
    }
}

// The digit of Ctrl+digit and Shift+Ctrl+digit. With Shift held, keyboard layouts report the
// digit key's shifted symbol; the US symbols and the X11 key codes of the digit row (10 to 19
// for 1..9, 0) are read as the digit.
int digitOf(const QKeyEvent *event)
{
    const int k = event->key();
    if (k >= Qt::Key_0 && k <= Qt::Key_9)
        return k - Qt::Key_0;
    if (event->modifiers() & Qt::ShiftModifier) {
        static constexpr int shifted[kBookmarks] = {Qt::Key_ParenRight, Qt::Key_Exclam,    Qt::Key_At,
                                                    Qt::Key_NumberSign, Qt::Key_Dollar,    Qt::Key_Percent,
                                                    Qt::Key_AsciiCircum, Qt::Key_Ampersand, Qt::Key_Asterisk,
                                                    Qt::Key_ParenLeft};
        for (int d = 0; d < kBookmarks; ++d)
            if (shifted[d] == k)
                return d;
        const quint32 code = event->nativeScanCode();
        if (code >= 10 && code <= 19)
            return int(code - 9) % 10;
    }
    return -1;
}

// The keys of the SQL and script editors that the editor component has no command for, and
// the trimming of trailing blanks. One per editor, its child.
class EditorKeys : public QObject {
public:
    explicit EditorKeys(QsciScintilla *editor) : QObject(editor), m_editor(editor), m_viewport(editor->viewport())
    {
        setObjectName(QStringLiteral("EditorKeys"));
        editor->installEventFilter(this);
        editor->viewport()->installEventFilter(this);
        connect(editor, &QsciScintillaBase::SCN_MODIFIED, this,
                [this](int position, int type, const char *text, int length, int, int, int, int, int, int) {
                    modified(position, type, text, length);
                });
        // The caret moved some other way (a click, a command): look once the editor is done.
        connect(editor, &QsciScintilla::cursorPositionChanged, this,
                [this] { QMetaObject::invokeMethod(this, &EditorKeys::followCaret, Qt::QueuedConnection); });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The viewport is compared by the pointer kept at the start: while the editor is being
        // destroyed its viewport still sends events, and the editor is no scroll area any more.
        if (watched == m_viewport) {
            if (event->type() == QEvent::MouseButtonRelease)
                followCaret();
            return false;
        }
        if (watched != m_editor)
            return false;
        switch (event->type()) {
        case QEvent::ShortcutOverride: {
            // Every key press comes here first, also one that a window's filter then takes
            // (Tab in the SQL window): what it types is the user's.
            followCaret();
            markUserInput();
            // These keys belong to the editor even where a window binds them.
            auto *key = static_cast<QKeyEvent *>(event);
            if (action(key) != Action::None) {
                key->accept();
                return true;
            }
            // Alt with a letter or digit is a menu's key: left to the window's shortcuts (the
            // editor component would take it as typing).
            if (isMenuKey(key))
                return true;
            return false;
        }
        case QEvent::KeyPress: {
            followCaret();
            auto *key = static_cast<QKeyEvent *>(event);
            if (run(key))
                return true;
            if (isMenuKey(key))
                return true;  // no menu has that key: nothing is typed
            markUserInput();
            return false;
        }
        case QEvent::KeyRelease:
        case QEvent::FocusOut:
            // An editor being destroyed loses the focus once it is a plain widget again: its
            // text is gone, nothing to follow.
            if (qobject_cast<QsciScintilla *>(watched))
                followCaret();
            return false;
        case QEvent::InputMethod:
            followCaret();
            markUserInput();
            return false;
        default:
            return false;
        }
    }

private:
    enum class Action { None, Indent, Unindent, GotoBookmark, SetBookmark, Normal, Column, Line, Bracket };

    static bool isMenuKey(const QKeyEvent *event)
    {
        const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        const int k = event->key();
        return mods == Qt::AltModifier && ((k >= Qt::Key_A && k <= Qt::Key_Z) || (k >= Qt::Key_0 && k <= Qt::Key_9));
    }

    static Action action(const QKeyEvent *event)
    {
        const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier |
                                                                 Qt::AltModifier | Qt::MetaModifier);
        const bool ctrl = mods == Qt::ControlModifier;
        const bool shiftCtrl = mods == (Qt::ControlModifier | Qt::ShiftModifier);
        if (!ctrl && !shiftCtrl)
            return Action::None;
        if (digitOf(event) >= 0)
            return ctrl ? Action::GotoBookmark : Action::SetBookmark;
        if (!shiftCtrl)
            return Action::None;
        switch (event->key()) {
        case Qt::Key_I: return Action::Indent;
        case Qt::Key_U: return Action::Unindent;
        case Qt::Key_N: return Action::Normal;
        case Qt::Key_C: return Action::Column;
        case Qt::Key_L: return Action::Line;
        case Qt::Key_B: return Action::Bracket;
        default: return Action::None;
        }
    }

    // In column mode Shift and a caret key extend the block of columns.
    bool extendColumnBlock(const QKeyEvent *event)
    {
        if (!m_editor->property(kColumnModeProperty).toBool())
            return false;
        const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier |
                                                                 Qt::AltModifier | Qt::MetaModifier);
        if (mods != Qt::ShiftModifier)
            return false;
        using B = QsciScintillaBase;
        unsigned message = 0;
        switch (event->key()) {
        case Qt::Key_Left: message = B::SCI_CHARLEFTRECTEXTEND; break;
        case Qt::Key_Right: message = B::SCI_CHARRIGHTRECTEXTEND; break;
        case Qt::Key_Up: message = B::SCI_LINEUPRECTEXTEND; break;
        case Qt::Key_Down: message = B::SCI_LINEDOWNRECTEXTEND; break;
        case Qt::Key_Home: message = B::SCI_VCHOMERECTEXTEND; break;
        case Qt::Key_End: message = B::SCI_LINEENDRECTEXTEND; break;
        case Qt::Key_PageUp: message = B::SCI_PAGEUPRECTEXTEND; break;
        case Qt::Key_PageDown: message = B::SCI_PAGEDOWNRECTEXTEND; break;
        default: return false;
        }
        m_editor->SendScintilla(message);
        return true;
    }

    bool run(const QKeyEvent *event)
    {
        QsciScintilla *e = m_editor;
        if (extendColumnBlock(event))
            return true;
        switch (action(event)) {
        case Action::None: return false;
        case Action::Indent:
        case Action::Unindent:
            if (!e->isReadOnly())
                blockIndent(e, action(event) == Action::Indent);
            return true;
        case Action::GotoBookmark: gotoBookmark(e, digitOf(event)); return true;
        case Action::SetBookmark: toggleBookmark(e, digitOf(event)); return true;
        case Action::Normal: setSelectionMode(e, SelectionMode::Normal); return true;
        case Action::Column: setSelectionMode(e, SelectionMode::Column); return true;
        case Action::Line: setSelectionMode(e, SelectionMode::Line); return true;
        case Action::Bracket:
            // Brackets are matched by their style (not inside strings or comments): the text
            // must be styled, which the editor otherwise does only as far as it painted.
            e->SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0UL, -1L);
            e->moveToMatchingBrace();
            return true;
        }
        return false;
    }

    // Changes made while a key or input-method event is handled are the user's typing; the
    // flag drops once the event has been handled.
    void markUserInput()
    {
        if (m_userInput)
            return;
        m_userInput = true;
        QMetaObject::invokeMethod(this, [this] { m_userInput = false; }, Qt::QueuedConnection);
    }

    // Text changes: typing on the caret's line marks it edited; a change the program made
    // (opening a file, a command) does not, and forgets the mark. Lines added or removed above
    // the caret's line move it. Nothing here may change the text (the editor is notifying).
    void modified(int position, int type, const char *text, int length)
    {
        if (!(type & (kModBeforeInsert | kModBeforeDelete)) || m_trimming)
            return;
        const int line = int(send(m_editor, QsciScintillaBase::SCI_LINEFROMPOSITION, position));
        int linesAdded = 0;
        if (type & kModBeforeInsert)
            linesAdded = text ? int(std::count(text, text + length, '\n')) : 0;
        else
            linesAdded = line - int(send(m_editor, QsciScintillaBase::SCI_LINEFROMPOSITION, position + length));
        if (linesAdded != 0 && line < m_caretLine)
            m_caretLine = qMax(line, m_caretLine + linesAdded);
        if (!m_userInput || !(type & kPerformedUser))
            m_caretLineEdited = false;
        else if (line == m_caretLine)
            m_caretLineEdited = true;
    }

    // When the caret is on another line than before, the line it left loses its trailing
    // blanks if the user edited it.
    void followCaret()
    {
        int line = 0, index = 0;
        m_editor->getCursorPosition(&line, &index);
        if (line == m_caretLine)
            return;
        const int left = m_caretLine;
        const bool edited = m_caretLineEdited;
        m_caretLine = line;
        m_caretLineEdited = false;
        if (edited && left >= 0 && left < m_editor->lines()) {
            m_trimming = true;
            trimTrailingBlanks(m_editor, left);
            m_trimming = false;
        }
    }

    QsciScintilla *m_editor;
    QObject *m_viewport;
    int m_caretLine = 0;
    bool m_caretLineEdited = false;
    bool m_userInput = false;
    bool m_trimming = false;
};

} // namespace

namespace {

// Change notifications of an editor. Scintilla reports only the coming insertions and
// deletions (and fold changes): QScintilla's handling of the other change notifications counts
// characters from the start of the text on every insertion or deletion, which makes typing in
// a text of many megabytes slow. textChanged() and linesChanged() are emitted here instead,
// once per event-loop turn after a change.
class ChangeNotifier : public QObject {
public:
    explicit ChangeNotifier(QsciScintilla *editor) : QObject(editor), m_editor(editor), m_lines(editor->lines())
    {
        editor->SendScintilla(QsciScintillaBase::SCI_SETMODEVENTMASK,
                              static_cast<unsigned long>(kModBeforeInsert | kModBeforeDelete | kModChangeFold));
        connect(editor, &QsciScintillaBase::SCN_MODIFIED, this,
                [this](int, int type, const char *, int, int, int, int, int, int, int) {
                    if ((type & (kModBeforeInsert | kModBeforeDelete)) && !m_queued) {
                        m_queued = true;
                        QMetaObject::invokeMethod(this, &ChangeNotifier::notify, Qt::QueuedConnection);
                    }
                });
    }

private:
    void notify()
    {
        m_queued = false;
        Q_EMIT m_editor->textChanged();
        const int lines = m_editor->lines();
        if (lines != m_lines) {
            m_lines = lines;
            Q_EMIT m_editor->linesChanged();
        }
    }

    QsciScintilla *m_editor;
    int m_lines;
    bool m_queued = false;
};

// Brace highlighting that looks at most this far from the brace at the caret: an unmatched
// brace in a large text would otherwise scan to its start or end on every caret move.
constexpr long kBraceScanBytes = 256 * 1024;

class BraceMatcher : public QObject {
public:
    explicit BraceMatcher(QsciScintilla *editor) : QObject(editor), m_editor(editor)
    {
        editor->setBraceMatching(QsciScintilla::NoBraceMatch);
        connect(editor, &QsciScintillaBase::SCN_UPDATEUI, this, [this](int updated) {
            // Only the caret or the text moved the braces.
            if (updated & (QsciScintillaBase::SC_UPDATE_CONTENT | QsciScintillaBase::SC_UPDATE_SELECTION))
                highlight();
        });
    }

private:
    void highlight()
    {
        const long caret = send(m_editor, QsciScintillaBase::SCI_GETCURRENTPOS);
        // The brace before the caret, else the one after it.
        long brace = -1;
        for (long at : {caret - 1, caret})
            if (brace < 0 && at >= 0 && isBrace(char(send(m_editor, QsciScintillaBase::SCI_GETCHARAT, at))))
                brace = at;
        if (brace < 0) {
            send(m_editor, QsciScintillaBase::SCI_BRACEHIGHLIGHT, static_cast<unsigned long>(-1), -1);
            return;
        }
        const long other = boundedBraceMatch(m_editor, brace, kBraceScanBytes);
        if (other < 0)
            send(m_editor, QsciScintillaBase::SCI_BRACEBADLIGHT, static_cast<unsigned long>(brace));
        else
            send(m_editor, QsciScintillaBase::SCI_BRACEHIGHLIGHT, static_cast<unsigned long>(brace), other);
    }

    QsciScintilla *m_editor;
};

} // namespace

void reserveEditingRoom(QsciScintilla *editor)
{
    const long length = send(editor, QsciScintillaBase::SCI_GETLENGTH);
    constexpr long kMinRoom = 1024 * 1024;
    editor->SendScintilla(QsciScintillaBase::SCI_ALLOCATE, static_cast<unsigned long>(length + qMax(kMinRoom, length / 4)));
}

bool isBrace(char c) { return c == '(' || c == ')' || c == '[' || c == ']' || c == '{' || c == '}'; }

long boundedBraceMatch(const QsciScintilla *editor, long position, long maxScan)
{
    const long length = send(editor, QsciScintillaBase::SCI_GETLENGTH);
    if (position < 0 || position >= length)
        return -1;
    const char brace = char(send(editor, QsciScintillaBase::SCI_GETCHARAT, position));
    char partner = 0;
    int step = 1;
    switch (brace) {
    case '(': partner = ')'; break;
    case '[': partner = ']'; break;
    case '{': partner = '}'; break;
    case ')': partner = '('; step = -1; break;
    case ']': partner = '['; step = -1; break;
    case '}': partner = '{'; step = -1; break;
    default: return -1;
    }
    // The range to look in, read in place; braces count only in the brace's own style (not
    // in strings or comments) where the text is styled, as the editor's own matching does.
    const long from = step > 0 ? position : qMax(0L, position - maxScan);
    const long to = step > 0 ? qMin(length, position + maxScan + 1) : position + 1;
    const auto *text = reinterpret_cast<const char *>(
        editor->SendScintilla(QsciScintillaBase::SCI_GETRANGEPOINTER, static_cast<unsigned long>(from), to - from));
    if (!text)
        return -1;
    const long endStyled = send(editor, QsciScintillaBase::SCI_GETENDSTYLED);
    const long style = send(editor, QsciScintillaBase::SCI_GETSTYLEAT, static_cast<unsigned long>(position));
    int depth = 0;
    for (long at = position; at >= from && at < to; at += step) {
        const char c = text[at - from];
        if (c != brace && c != partner)
            continue;
        if (at <= endStyled && send(editor, QsciScintillaBase::SCI_GETSTYLEAT, static_cast<unsigned long>(at)) != style)
            continue;
        depth += c == brace ? 1 : -1;
        if (depth == 0)
            return at;
    }
    return -1;
}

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

namespace {

bool isMonitor(const QsciScintilla *editor)
{
    return editor->property("editorRole").toInt() == int(EditorRole::Monitor);
}

// The look's font and highlighting (or `highlight` instead of the look's) on one editor; the
// line-number gutter keeps whether it shows and takes the font.
void styleEditor(QsciScintilla *editor, const HighlighterSettings &highlight)
{
    EditorLook l = look();
    l.highlight = highlight;
    if (auto *lexer = dynamic_cast<SqlHighlighter *>(editor->lexer())) {
        configureLexer(lexer, l);
        editor->setLexer(lexer);  // makes the editor take the lexer's new styles
    }
    editor->setFont(l.editorFont);
    editor->setMarginsFont(l.editorFont);
    fitLineNumberGutter(editor);
}

} // namespace

void fitLineNumberGutter(QsciScintilla *editor)
{
    if (!editor->marginLineNumbers(0))
        return;
    // Room for the last line's number and one digit more, never less than the design's width.
    const qsizetype digits = QString::number(qMax(1, editor->lines())).size();
    const qsizetype least = isMonitor(editor) ? 3 : 5;
    editor->setMarginWidth(0, QString(qMax(least, digits + 1), QLatin1Char('0')));
}

void applyEditorLook(QsciScintilla *editor)
{
    // A monitor pane always numbers its lines; the template editor never has a gutter; the
    // others follow the option.
    const bool numbers = isMonitor(editor) ||
                         (look().lineNumbers && editor->property("editorRole").toInt() != int(EditorRole::Template));
    editor->setMarginLineNumbers(0, numbers);
    if (!numbers)
        editor->setMarginWidth(0, 0);
    styleEditor(editor, look().highlight);
}

void restyleEditor(QsciScintilla *editor) { styleEditor(editor, look().highlight); }

void previewHighlight(QsciScintilla *editor, const HighlighterSettings &highlight)
{
    styleEditor(editor, highlight);
}

void restyleAllEditors()
{
    const QWidgetList all = QApplication::allWidgets();
    for (QWidget *w : all)
        if (auto *e = qobject_cast<QsciScintilla *>(w); e && e->property("editorRole").isValid())
            restyleEditor(e);
}

namespace {

// QScintilla's own accessible object counts characters from the start of the text on every
// change and on every repaint once it exists, which makes typing in a text of many megabytes
// slow; and showing an editor creates it even when no assistive technology listens. While
// accessibility is not active the editors get the plain widget object instead.
QAccessibleInterface *plainEditorAccessible(const QString &, QObject *object)
{
    if (QAccessible::isActive())
        return nullptr;
    auto *editor = qobject_cast<QsciScintillaBase *>(object);
    return editor ? new QAccessibleWidget(editor, QAccessible::EditableText) : nullptr;
}

bool g_plainAccessibility = false;
bool g_leanChanges = true;

} // namespace

void setPlainEditorAccessibility(bool on)
{
    if (on == g_plainAccessibility)
        return;
    g_plainAccessibility = on;
    if (on)
        QAccessible::installFactory(plainEditorAccessible);
    else
        QAccessible::removeFactory(plainEditorAccessible);
}

void setLeanEditorChanges(bool on) { g_leanChanges = on; }

namespace {

// Pasted text goes in as it is on the clipboard. QScintilla's own paste turns every line end
// into the editor's, so that a lone CR inside a "--" or "#" comment (which the server reads as
// part of the comment) would become a line feed that ends it: the text would run otherwise
// than the text pasted. Every paste command (the keys, the window's and the main window's
// Paste) comes here.
class SqlEditor : public QsciScintilla {
public:
    using QsciScintilla::QsciScintilla;

    void paste() override
    {
        const QString text = QApplication::clipboard()->text();
        if (text.isEmpty() || isReadOnly())
            return;
        replaceSelectedText(text);
    }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->matches(QKeySequence::Paste)) {
            paste();
            event->accept();
            return;
        }
        QsciScintilla::keyPressEvent(event);
    }
};

} // namespace

QsciScintilla *createSqlEditor(QWidget *parent, EditorRole role)
{
    auto *e = new SqlEditor(parent);
    // The first editor installs QScintilla's factory; ours goes in after it, since the factory
    // installed last is asked first.
    static const bool installed = [] {
        setPlainEditorAccessibility(true);
        return true;
    }();
    Q_UNUSED(installed);
    e->setProperty("editorRole", int(role));
    auto *lexer = new SqlHighlighter(e);
    e->setLexer(lexer);
    e->setUtf8(true);
    e->setEolMode(QsciScintilla::EolUnix);
    e->setIndentationsUseTabs(false);
    e->setTabWidth(4);
    e->setAutoIndent(true);
    e->setWrapMode(QsciScintilla::WrapNone);
    e->setCaretLineVisible(false);
    // Completion offers the code templates only, never words gathered from the whole text.
    e->setAutoCompletionSource(QsciScintilla::AcsNone);
    if (g_leanChanges) {
        new BraceMatcher(e);
        new ChangeNotifier(e);
    } else {
        e->setBraceMatching(QsciScintilla::SloppyBraceMatch);
    }
    // Keys the main window uses for its own commands (Ctrl+L connect, Ctrl+Y delete the line,
    // Ctrl+N and Ctrl+M new windows) and component keys the SQL editors do not have.
    QsciCommandSet *commands = e->standardCommands();
    for (int key : {Qt::CTRL | Qt::Key_L, Qt::CTRL | Qt::Key_Y, Qt::CTRL | Qt::Key_U, Qt::CTRL | Qt::Key_D,
                    Qt::CTRL | Qt::Key_T, Qt::CTRL | Qt::Key_N, Qt::CTRL | Qt::Key_M,
                    Qt::CTRL | Qt::SHIFT | Qt::Key_L, Qt::CTRL | Qt::SHIFT | Qt::Key_U,
                    Qt::CTRL | Qt::SHIFT | Qt::Key_T})
        unbindKey(commands, key);
    // The editing keys of the SQL editors (see the header).
    bindKey(commands, QsciCommand::DeleteWordRight, Qt::CTRL | Qt::Key_T);
    bindKey(commands, QsciCommand::DeleteLineRight, Qt::CTRL | Qt::SHIFT | Qt::Key_Y);
    bindKey(commands, QsciCommand::Undo, Qt::ALT | Qt::Key_Backspace);
    bindKey(commands, QsciCommand::Redo, Qt::CTRL | Qt::SHIFT | Qt::Key_Z);
    bindKey(commands, QsciCommand::Redo, Qt::ALT | Qt::SHIFT | Qt::Key_Backspace);
    bindKey(commands, QsciCommand::DeleteWordLeft, Qt::CTRL | Qt::Key_Backspace);
    bindKey(commands, QsciCommand::EditToggleOvertype, Qt::Key_Insert);

    // Bookmarks show their number in margin 1, which opens when the first one is set.
    for (int n = 0; n < kBookmarks; ++n)
        e->markerDefine(char('0' + n), kBookmarkMarker + n);
    e->setMarginMarkerMask(kBookmarkMargin, int(kBookmarkMask));
    e->setMarginWidth(kBookmarkMargin, 0);
    // A few pixels between the gutter and the text, so that a line number never touches it.
    e->SendScintilla(QsciScintillaBase::SCI_SETMARGINLEFT, 0, long(4));
    if (role == EditorRole::Sql || role == EditorRole::Script)
        new EditorKeys(e);

    if (role == EditorRole::Monitor || role == EditorRole::Viewer)
        e->setReadOnly(true);
    if (role == EditorRole::Sql || role == EditorRole::Script) {
        // The mode each statement will run in is planned again once typing pauses.
        auto *plan = new QTimer(e);
        plan->setSingleShot(true);
        plan->setInterval(300);
        QObject::connect(plan, &QTimer::timeout, e, [e] { planEditorQuoting(e); });
        QObject::connect(e, &QsciScintilla::textChanged, plan, qOverload<>(&QTimer::start));
    }
    QObject::connect(e, &QsciScintilla::linesChanged, e, [e] { fitLineNumberGutter(e); });
    if (role == EditorRole::Monitor) {
        // A log: nothing in it is undone, so an append need not copy its text into an undo
        // history first. A run logs its statements in one append; the highlighting of the
        // lines above the visible ones is left to idle time, so that the pane shows its end at
        // once instead of lexing the whole run's text first.
        e->SendScintilla(QsciScintilla::SCI_SETUNDOCOLLECTION, 0L);
        e->SendScintilla(QsciScintilla::SCI_SETIDLESTYLING, long(QsciScintilla::SC_IDLESTYLING_TOVISIBLE));
    }
    applyEditorLook(e);
    return e;
}

void setEditorQuoting(QsciScintilla *editor, SqlQuoting quoting)
{
    if (auto *h = editor ? dynamic_cast<SqlHighlighter *>(editor->lexer()) : nullptr) {
        h->setQuoting(quoting);
        planEditorQuoting(editor);
    }
}

namespace {

// Whether the editor's text holds `word` (given in lower case: ASCII letters, digits, '_') in
// any case. Searched in the editor's own UTF-8 bytes, without copying them into a text: no
// byte of another character is an ASCII one. A script of many megabytes is read this way
// after every run.
bool editorTextMentions(QsciScintilla *editor, QByteArrayView word)
{
    const qsizetype m = word.size();
    const qsizetype n = editor->length();
    const auto *bytes = reinterpret_cast<const char *>(editor->SendScintilla(QsciScintillaBase::SCI_GETCHARACTERPOINTER));
    if (!bytes || m == 0 || n < m)
        return false;
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; };
    // Horspool: the shift for the text's byte under the word's last place, both cases alike.
    std::array<qsizetype, 256> shift;
    shift.fill(m);
    for (qsizetype k = 0; k + 1 < m; ++k) {
        const char c = word[k];
        shift[uchar(c)] = m - 1 - k;
        if (c >= 'a' && c <= 'z')
            shift[uchar(c - 32)] = m - 1 - k;
    }
    for (qsizetype at = 0; at + m <= n; at += shift[uchar(bytes[at + m - 1])]) {
        qsizetype k = m - 1;
        while (k >= 0 && lower(bytes[at + k]) == word[k])
            --k;
        if (k < 0)
            return true;
    }
    return false;
}

} // namespace

void planEditorQuoting(QsciScintilla *editor)
{
    auto *h = editor ? dynamic_cast<SqlHighlighter *>(editor->lexer()) : nullptr;
    const int role = editor ? editor->property("editorRole").toInt() : -1;
    if (!h || (role != int(EditorRole::Sql) && role != int(EditorRole::Script)))
        return;
    std::vector<std::pair<int, SqlQuoting>> plan;
    if (editorTextMentions(editor, "sql_mode"))
        plan = QuotingPlan(editor->text(), h->quoting());
    h->setPlan(std::move(plan));
}

SqlQuoting editorQuoting(const QsciScintilla *editor)
{
    auto *h = editor ? dynamic_cast<SqlHighlighter *>(editor->lexer()) : nullptr;
    return h ? h->quoting() : SqlQuoting{};
}

void followSessionQuoting(QsciScintilla *editor, const Session *session)
{
    setEditorQuoting(editor, session ? session->quoting() : Session::offlineQuoting());
}

void startEditorSegments(QsciScintilla *editor, int first, const std::vector<std::pair<int, SqlQuoting>> &starts)
{
    if (auto *h = editor ? dynamic_cast<SqlHighlighter *>(editor->lexer()) : nullptr)
        h->startSegments(first, starts);
}

HighlightClass highlightClass(int style)
{
    using H = SqlHighlighter;
    switch (style) {
    case H::Comment:
    case H::CommentLine:
    case H::CommentLineHash:
    case H::Hint: return HighlightClass::Comment;
    case H::Keyword:
    case H::Function:
    case H::Package:
    case H::Procedural: return HighlightClass::Keyword;
    case H::Identifier: return HighlightClass::Word;
    case H::QuotedIdentifier: return HighlightClass::Name;
    case H::SingleQuotedString:
    case H::DoubleQuotedString: return HighlightClass::String;
    case H::Number: return HighlightClass::Number;
    case H::Operator: return HighlightClass::Operator;
    case H::ExecutableMarker: return HighlightClass::CodeMarker;
    case H::Invalid: return HighlightClass::Invalid;
    default: return HighlightClass::Plain;
    }
}

bool hasSelection(const QsciScintilla *editor)
{
    return editor && editor->SendScintilla(QsciScintilla::SCI_GETSELECTIONSTART) !=
                         editor->SendScintilla(QsciScintilla::SCI_GETSELECTIONEND);
}

} // namespace halvora

namespace halvora {

void blockIndent(QsciScintilla *editor, bool indent)
{
    int lineFrom = 0, indexFrom = 0, lineTo = 0, indexTo = 0;
    const bool selection = hasSelection(editor);
    if (selection) {
        editor->getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
    } else {
        editor->getCursorPosition(&lineFrom, &indexFrom);
        lineTo = lineFrom;
    }
    // A selection that ends at the start of a line does not take that line.
    const bool endsAtLineStart = selection && indexTo == 0 && lineTo > lineFrom;
    const int last = endsAtLineStart ? lineTo - 1 : lineTo;
    editor->beginUndoAction();
    for (int line = lineFrom; line <= last; ++line) {
        if (indent)
            editor->indent(line);
        else
            editor->unindent(line);
    }
    editor->endUndoAction();
    if (!selection)
        return;
    // The indented lines stay selected as whole lines.
    if (endsAtLineStart) {
        editor->setSelection(lineFrom, 0, lineTo, 0);
    } else {
        const long end = send(editor, QsciScintillaBase::SCI_GETLINEENDPOSITION, last);
        const long start = send(editor, QsciScintillaBase::SCI_POSITIONFROMLINE, lineFrom);
        editor->SendScintilla(QsciScintillaBase::SCI_SETSEL, start, end);
    }
}

int bookmarkLine(const QsciScintilla *editor, int number)
{
    if (number < 0 || number >= kBookmarks)
        return -1;
    return editor->markerFindNext(0, 1u << (kBookmarkMarker + number));
}

void toggleBookmark(QsciScintilla *editor, int number)
{
    if (number < 0 || number >= kBookmarks)
        return;
    int line = 0, index = 0;
    editor->getCursorPosition(&line, &index);
    const int marker = kBookmarkMarker + number;
    const int was = bookmarkLine(editor, number);
    editor->markerDeleteAll(marker);
    if (was != line) {
        editor->markerAdd(line, marker);
        editor->setProperty(QStringLiteral("bookmarkColumn%1").arg(number).toLatin1().constData(), index);
    }
    bool any = false;
    for (int n = 0; n < kBookmarks && !any; ++n)
        any = bookmarkLine(editor, n) >= 0;
    editor->setMarginWidth(kBookmarkMargin, any ? QFontMetrics(editor->font()).horizontalAdvance(QLatin1Char('0')) + 8 : 0);
}

bool gotoBookmark(QsciScintilla *editor, int number)
{
    const int line = bookmarkLine(editor, number);
    if (line < 0)
        return false;
    const int index = editor->property(QStringLiteral("bookmarkColumn%1").arg(number).toLatin1().constData()).toInt();
    // The column as far as the line reaches now.
    const long end = send(editor, QsciScintillaBase::SCI_GETLINEENDPOSITION, line);
    const long start = send(editor, QsciScintillaBase::SCI_POSITIONFROMLINE, line);
    editor->setCursorPosition(line, int(qMin<long>(index, end - start)));
    editor->ensureLineVisible(line);
    return true;
}

void setSelectionMode(QsciScintilla *editor, SelectionMode mode)
{
    using B = QsciScintillaBase;
    const long current = send(editor, B::SCI_GETSELECTIONMODE);
    const bool rectangular = current == B::SC_SEL_RECTANGLE || current == B::SC_SEL_THIN;
    const long anchor = send(editor, rectangular ? B::SCI_GETRECTANGULARSELECTIONANCHOR : B::SCI_GETANCHOR);
    const long caret = send(editor, rectangular ? B::SCI_GETRECTANGULARSELECTIONCARET : B::SCI_GETCURRENTPOS);
    editor->setProperty(kColumnModeProperty, mode == SelectionMode::Column);
    switch (mode) {
    case SelectionMode::Normal:
        send(editor, B::SCI_SETSELECTIONMODE, B::SC_SEL_STREAM);
        send(editor, B::SCI_CANCEL);  // the caret keys no longer extend the selection
        editor->SendScintilla(B::SCI_SETSEL, anchor, caret);
        break;
    case SelectionMode::Column:
        // Shift and the caret keys span the block (the editor keys); a selection there is
        // becomes its block.
        if (current == B::SC_SEL_LINES) {
            send(editor, B::SCI_SETSELECTIONMODE, B::SC_SEL_STREAM);
            send(editor, B::SCI_CANCEL);
        }
        if (anchor != caret) {
            editor->SendScintilla(B::SCI_SETRECTANGULARSELECTIONANCHOR, static_cast<unsigned long>(anchor));
            editor->SendScintilla(B::SCI_SETRECTANGULARSELECTIONCARET, static_cast<unsigned long>(caret));
        }
        break;
    case SelectionMode::Line:
        // Setting the mode the editor is extending in already would end the extending.
        if (current == B::SC_SEL_LINES && send(editor, B::SCI_GETMOVEEXTENDSSELECTION))
            return;
        send(editor, B::SCI_SETSELECTIONMODE, B::SC_SEL_LINES);
        break;
    }
}

SelectionMode selectionMode(const QsciScintilla *editor)
{
    if (editor->property(kColumnModeProperty).toBool())
        return SelectionMode::Column;
    return send(editor, QsciScintillaBase::SCI_GETSELECTIONMODE) == QsciScintillaBase::SC_SEL_LINES
               ? SelectionMode::Line
               : SelectionMode::Normal;
}

bool trimTrailingBlanks(QsciScintilla *editor, int line)
{
    if (editor->isReadOnly() || line < 0 || line >= editor->lines())
        return false;
    const long start = send(editor, QsciScintillaBase::SCI_POSITIONFROMLINE, line);
    const long end = send(editor, QsciScintillaBase::SCI_GETLINEENDPOSITION, line);
    long cut = end;
    while (cut > start) {
        const long c = send(editor, QsciScintillaBase::SCI_GETCHARAT, cut - 1);
        if (c != ' ' && c != '\t')
            break;
        --cut;
    }
    if (cut == end)
        return false;
    editor->SendScintilla(QsciScintillaBase::SCI_DELETERANGE, cut, end - cut);
    return true;
}

} // namespace halvora
