#pragma once
// The options dialog: six pages over the options of myapp.ini. It shows what the file holds
// (with the dialog's defaults for missing keys), and OK writes every option back in one
// replace of the file; the main window then applies them. Cancel writes and applies nothing.

#include "app/AppOptions.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class QsciScintilla;

namespace halvora {

class TFOptions : public QDialog {
    Q_OBJECT
public:
    explicit TFOptions(QWidget *parent = nullptr);

    // "Default"
    QLineEdit *EditInterval_Edit = nullptr;
    QCheckBox *MutilineCheckBox = nullptr;
    QGroupBox *StartDesktop_radio = nullptr;
    QGroupBox *Object_RadioGroup = nullptr;
    QCheckBox *SQLResult_CheckBox = nullptr;
    QCheckBox *FieldList_CheckBox = nullptr;
    // "SQL Edit"
    QGroupBox *Large_RadioGroup = nullptr;
    QPushButton *Font_Edit = nullptr;
    QLineEdit *fontSpace_edit = nullptr;
    QLineEdit *StartTab_Edit = nullptr;
    QCheckBox *LineNumber_CheckBox = nullptr;
    // "Data Grid"
    QPushButton *Font2_Edit = nullptr;
    QCheckBox *GridView_CheckBox = nullptr;
    QCheckBox *MutiSelect_CheckBox = nullptr;
    // "MySQL Configuration"
    QGroupBox *Char_RadioGroup = nullptr;
    QGroupBox *LanguageOption = nullptr;
    QCheckBox *Commit_CheckBox = nullptr;
    // "Highlighter": a style box and a colour box per kind of word, in HighlightKind order.
    QComboBox *styleBox[kHighlightKinds] = {};
    QComboBox *colorBox[kHighlightKinds] = {};
    QsciScintilla *SynEdit1 = nullptr;
    // "Proxy Setting"
    QLineEdit *Port_Edit = nullptr;
    QLineEdit *Server_Edit = nullptr;

    QTabWidget *PageControl = nullptr;
    QPushButton *OkBtn = nullptr;
    QPushButton *CancelBtn = nullptr;

    // The fields as OK would write them.
    OptionsForm form() const;
    // The highlighting the preview shows.
    const HighlighterSettings &previewHighlight() const { return m_preview; }

    // The stored colours the colour boxes offer by name (Windows colour values).
    static const quint32 kStandardColors[16];

protected:
    void showEvent(QShowEvent *event) override;

private:
    void build();
    void FormShow();
    void OkBtnClick();
    void fill(const OptionsForm &f);
    void chooseFont(QPushButton *button);
    void setFontButton(QPushButton *button, const QString &name, int size);
    // Adds `delta` to the whole number in `edit`; a text that is no whole number is reported
    // and stays.
    void spin(QLineEdit *edit, int delta);
    void styleChanged(int kind);
    void colorChanged(int kind);
    void selectColor(QComboBox *box, quint32 color);

    HighlighterSettings m_preview{};
    bool m_filled = false;
};

} // namespace halvora
