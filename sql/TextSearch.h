#pragma once
// Searching and replacing in an SQL editor, and the dialogs that ask for it.
//
// One engine over QScintilla's own search serves the main window's Find, Replace, Find next
// and Find previous (on whichever editor is ActiveEditor) and the script window's own find
// and replace boxes. The text is matched literally (a "(" matches itself), with or without
// letter case, whole words or not, forwards or backwards, from the caret or over the whole
// text, or within the selection only, without wrapping round. A search that finds nothing
// beeps and collapses the selection. A replace is one undo step.

#include "sql/SearchRules.h"

#include <QDialog>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QsciScintilla;

namespace halvora {

struct SearchOptions {
    bool matchCase = false;
    bool wholeWords = false;
    bool backward = false;
    bool entireScope = false;   // the whole text (from its start, or its end backwards)
    bool selectedOnly = false;  // within the selection (when there is one)
};

enum class ReplaceAction { Replace, Skip, ReplaceAll, Cancel };
// Asked for each match before it is replaced: the match is selected in the editor.
using ReplaceConfirm = std::function<ReplaceAction(QsciScintilla *editor, const QString &match)>;

// Finds the next match and selects it; false (after a beep, the selection collapsed) when
// there is none.
bool findInEditor(QsciScintilla *editor, const QString &text, const SearchOptions &options);
// Replaces the next match, or every match in the scope when `all` is set, asking `confirm`
// for each one when given. A replacement equal to the search text replaces nothing and asks
// nothing. Returns the number of replacements; a scope without a match beeps.
int replaceInEditor(QsciScintilla *editor, const QString &text, const QString &replacement,
                    const SearchOptions &options, bool all, const ReplaceConfirm &confirm = {});

// The beep of a search without a match; the count is for tests.
void searchBeep();
int searchBeepCount();

// --- the main window's dialogs -----------------------------------------------------------

class TFTextSearchDialog : public QDialog {
    Q_OBJECT
public:
    explicit TFTextSearchDialog(QWidget *parent = nullptr);

    QComboBox *cbSearchText = nullptr;
    QCheckBox *cbSearchCaseSensitive = nullptr;
    QCheckBox *cbSearchWholeWords = nullptr;
    QCheckBox *cbSearchFromCursor = nullptr;
    QCheckBox *cbSearchSelectedOnly = nullptr;
    QGroupBox *rgSearchDirection = nullptr;
    QRadioButton *rbForward = nullptr;
    QRadioButton *rbBackward = nullptr;
    QPushButton *OkBtn = nullptr;
    QPushButton *CancelBtn = nullptr;

    // Fills the controls from the state (the search text given separately).
    virtual void setState(const SearchState &state);
    // Writes the controls back into the state (the histories: the first ten entries).
    virtual void storeState(SearchState &state) const;

    void accept() override;

protected:
    TFTextSearchDialog(QWidget *parent, bool withReplace);
    QLabel *m_searchLabel = nullptr;
    QLabel *m_replaceLabel = nullptr;
    QComboBox *m_replaceBox = nullptr;
};

class TFTextReplaceDialog : public TFTextSearchDialog {
    Q_OBJECT
public:
    explicit TFTextReplaceDialog(QWidget *parent = nullptr);
    QComboBox *cbReplaceText = nullptr;

    void setState(const SearchState &state) override;
    void storeState(SearchState &state) const override;
};

class TFConfirmReplaceDialog : public QDialog {
    Q_OBJECT
public:
    // The dialog's results for its buttons "Yes", "No" and "Yes to all".
    static constexpr int kYes = 6;
    static constexpr int kNo = 7;
    static constexpr int kYesToAll = 10;

    explicit TFConfirmReplaceDialog(QWidget *parent = nullptr);
    QLabel *lblConfirmation = nullptr;

    // Sets the question for the match and places the dialog (screen coordinates).
    void PrepareShow(const QRect &area, int x, int y1, int y2, const QString &matched);
    // Shows the dialog modally and gives the user's answer.
    ReplaceAction ask();

private:
    QString m_template;
};

class TFgoto : public QDialog {
    Q_OBJECT
public:
    explicit TFgoto(QWidget *parent = nullptr);
    QLineEdit *gotoline_Edit = nullptr;
    // The line number typed, or nothing when cancelled.
    static std::optional<QString> askLine(QWidget *parent, const QPoint &at);
};

// The script window's own find and replace box: not modal, searching from the caret,
// backwards unless "Down" is chosen, replacing without confirmation.
class TextFindDialog : public QDialog {
    Q_OBJECT
public:
    TextFindDialog(QsciScintilla *editor, bool replace, QWidget *parent);

    QLineEdit *FindText = nullptr;
    QLineEdit *ReplaceWith = nullptr;
    QCheckBox *MatchCase = nullptr;
    QCheckBox *WholeWord = nullptr;
    QRadioButton *Up = nullptr;
    QRadioButton *Down = nullptr;
    QPushButton *FindNextBtn = nullptr;
    QPushButton *ReplaceBtn = nullptr;
    QPushButton *ReplaceAllBtn = nullptr;

    void setReplaceMode(bool replace);
    void findNext();
    void replaceOne();
    void replaceAll();

private:
    SearchOptions options() const;
    QsciScintilla *m_editor;
    QLabel *m_replaceLabel = nullptr;
};

} // namespace halvora
