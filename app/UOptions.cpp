/*
 * Builds the option pages in code, fills them from the settings file and hands the fields back as
 * one OptionsForm for writing. On the first show the form travels from readOptionsForm() through
 * fill() into the widgets; on OK it travels from the widgets through form() to writeMany(). The
 * highlighter page also keeps m_preview, a working copy of the highlighting for the sample editor,
 * and a choice in a style or colour box changes that copy and repaints the sample. The widgets
 * must exist before localize() or fill() runs, so the constructor builds them first.
 */
#include "app/UOptions.h"

#include "app/AppTexts.h"
#include "app/Umain.h"
#include "platform/AppPaths.h"
#include "platform/Dialogs.h"
#include "platform/EditorFactory.h"
#include "platform/IniFile.h"
#include "platform/LanguageSource.h"
#include "platform/Localizer.h"
#include "platform/Icons.h"
#include "platform/TitlePanel.h"
#include "platform/DialogFrame.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <Qsci/qsciscintilla.h>

#include <tuple>

namespace halvora {

// Blue sits in the high byte and red in the low one, so 0x000080 is maroon and 0xFF0000 is blue.
// The order is that of the names in build(): entry 9, 0x0000FF, takes the tenth name, Red. A new
// order here needs the same order in the name list and its translations.
const quint32 TFOptions::kStandardColors[16] = {
    0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0x808080,
    0xC0C0C0, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF,
};

namespace {

// Section of the language texts for this window, the same word as the object name the constructor
// passes to localize().
const QString kSection = QStringLiteral("FOptions");
// Stored as an int, while the colours are stored as quint32. The entry is told apart by the type
// of its item data, not by its value, so a plain int must not be used for a colour.
constexpr int kCustomColor = -1;  // item data of the colour boxes' "Custom..." entry

QString text(const QString &key, const QString &english) { return windowText(kSection, key, english); }

// A radio group as the localizer knows it: the radio buttons are the group box's direct
// children, in item order.
QGroupBox *radioGroup(QWidget *parent, const char *name, const QString &title, const QStringList &items,
                      int columns = 1)
{
    auto *box = new QGroupBox(title, parent);
    box->setObjectName(QString::fromLatin1(name));
    auto *grid = new QGridLayout(box);
    auto *group = new QButtonGroup(box);
    for (int i = 0; i < items.size(); ++i) {
        auto *r = new QRadioButton(items.at(i), box);
        // The names count from 0, so the second button of StartDesktop_radio is
        // StartDesktop_radio_1.
        r->setObjectName(QString::fromLatin1(name) + QStringLiteral("_%1").arg(i));
        group->addButton(r, i);
        // Fills row by row: with 4 columns, item 5 goes to row 1, column 1.
        grid->addWidget(r, i / columns, i % columns);
    }
    return box;
}

// The buttons come in the order they were created, so a position in this list is the item's index.
// selected() and select() rest on that.
QList<QRadioButton *> radios(const QGroupBox *box) { return box->findChildren<QRadioButton *>(Qt::FindDirectChildrenOnly); }

// Gives -1 when no button is checked, as after select() with a position outside the items. form()
// passes the -1 on instead of picking an item.
int selected(const QGroupBox *box)
{
    const auto items = radios(box);
    for (int i = 0; i < items.size(); ++i)
        if (items.at(i)->isChecked())
            return i;
    return -1;
}

void select(QGroupBox *box, int index)
{
    const auto items = radios(box);
    if (index >= 0 && index < items.size()) {
        items.at(index)->setChecked(true);
        return;
    }
    // A stored position outside the items selects none.
    auto *group = items.isEmpty() ? nullptr : items.first()->group();
    // An exclusive group refuses to uncheck its checked button, so the rule is lifted while the
    // buttons are cleared and put back afterwards.
    if (group)
        group->setExclusive(false);
    for (QRadioButton *r : items)
        r->setChecked(false);
    if (group)
        group->setExclusive(true);
}

QCheckBox *checkBox(QWidget *parent, const char *name, const QString &caption)
{
    auto *c = new QCheckBox(caption, parent);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

// 32767 is also the limit a QLineEdit has by itself, so a caller that gives no length gets a plain
// field.
QLineEdit *lineEdit(QWidget *parent, const char *name, int maxLength = 32767)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setMaxLength(maxLength);
    return e;
}

QLabel *label(QWidget *parent, const char *name, const QString &caption)
{
    auto *l = new QLabel(caption, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

// The parameter is a stored colour value with blue in the high byte; QColor expects red there,
// hence the conversion.
QIcon swatch(quint32 bgr)
{
    QPixmap p(14, 14);
    p.fill(QColor::fromRgb(settingsColorToRgb(bgr)));
    QPainter painter(&p);
    painter.setPen(Qt::black);
    // A one pixel pen draws one pixel beyond the given width and height, so 13 puts the frame on
    // the last pixels of the 14 pixel square.
    painter.drawRect(0, 0, 13, 13);
    return QIcon(p);
}

} // namespace

TFOptions::TFOptions(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FOptions"));
    // No system menu: a title bar without the window buttons.
    makeFixedDialog(this, FrameButtons::None);
    setWindowTitle(QStringLiteral("Program option"));
    if (Fmain)
        setFont(Fmain->font());
    build();
    // Runs after build(), once the widgets and their object names are there. Without a main window
    // or a language source the English texts set in build() stay.
    if (Fmain && Fmain->LangSource)
        localize(this, *Fmain->LangSource, objectName());
}

// Creates the pages and connects the signals; the stored option values come later, in fill().
// Captions are given in English for localize() to work on, except the colour names and the
// "Custom..." entry, which are item texts and are fetched here through text().
void TFOptions::build()
{
    auto *layout = new QVBoxLayout(this);

    layout->addWidget(makeTitlePanel(this,
                                     {label(this, "Title_Label", QStringLiteral("Program Option")),
                                      label(this, "SubTitle_Label", QStringLiteral("Configuration program option"))},
                                     themeIcon(QStringLiteral("preferences-system"))));

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    layout->addWidget(PageControl, 1);
    const auto page = [this](const char *name, const QString &caption) {
        // Made without a parent: addTab() hands the page to the tab widget, which then owns it.
        auto *w = new QWidget;
        w->setObjectName(QString::fromLatin1(name));
        PageControl->addTab(w, caption);
        return w;
    };
    // Two small buttons that add one to and subtract one from the number in `edit`; null
    // `edit`: the buttons have no action.
    const auto spinButtons = [this](QWidget *parent, const char *name, QLineEdit *edit) {
        auto *box = new QWidget(parent);
        box->setObjectName(QString::fromLatin1(name));
        auto *v = new QVBoxLayout(box);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(0);
        for (const auto &[suffix, arrow, delta] : {std::tuple{"Top", Qt::UpArrow, 1}, std::tuple{"Bottom", Qt::DownArrow, -1}}) {
            auto *b = new QToolButton(box);
            b->setObjectName(QString::fromLatin1(name) + QString::fromLatin1(suffix));
            b->setArrowType(arrow);
            b->setFixedSize(18, 11);
            // A click leaves the keyboard focus where it was, for instance in the number field.
            b->setFocusPolicy(Qt::NoFocus);
            if (edit) {
                // A copy, because a lambda can capture a structured binding only from C++20 on.
                const int d = delta;
                connect(b, &QToolButton::clicked, this, [this, edit, d] { spin(edit, d); });
            }
            v->addWidget(b);
        }
        return box;
    };

    // "Default"
    QWidget *defaults = page("Default_TabSheet", QStringLiteral("Default"));
    auto *dv = new QVBoxLayout(defaults);
    auto *tabGroup = new QGroupBox(QStringLiteral("Tab"), defaults);
    tabGroup->setObjectName(QStringLiteral("Tab_GroupBox"));
    auto *th = new QHBoxLayout(tabGroup);
    th->addWidget(label(tabGroup, "EditInterval_Label", QStringLiteral("Space SQL Edit & Data Grid")));
    EditInterval_Edit = lineEdit(tabGroup, "EditInterval_Edit", 2);
    EditInterval_Edit->setMaximumWidth(40);
    th->addWidget(EditInterval_Edit);
    th->addWidget(spinButtons(tabGroup, "RxSpinButton2", nullptr));
    th->addWidget(label(tabGroup, "Percent_Label", QStringLiteral("%")));
    th->addStretch(1);
    dv->addWidget(tabGroup);
    MutilineCheckBox = checkBox(defaults, "MutilineCheckBox", QStringLiteral("SQL Edit multi line"));
    dv->addWidget(MutilineCheckBox);
    StartDesktop_radio = radioGroup(defaults, "StartDesktop_radio", QStringLiteral("Start Configuration "),
                                    {QStringLiteral("SQL Edit + Data Grid"),
                                     QStringLiteral("SQL Edit + Data Grid +  Object Window")});
    dv->addWidget(StartDesktop_radio);
    Object_RadioGroup = radioGroup(defaults, "Object_RadioGroup", QStringLiteral("Postion Object Window"),
                                   {QStringLiteral("Left"), QStringLiteral("Right")}, 2);
    dv->addWidget(Object_RadioGroup);
    SQLResult_CheckBox = checkBox(defaults, "SQLResult_CheckBox", QStringLiteral("Start View SQL Result box"));
    dv->addWidget(SQLResult_CheckBox);
    FieldList_CheckBox = checkBox(defaults, "FieldList_CheckBox", QStringLiteral("Start View Field List Box"));
    dv->addWidget(FieldList_CheckBox);
    dv->addStretch(1);

    // "SQL Edit"
    QWidget *edit = page("SQLEdit_TabSheet", QStringLiteral("SQL Edit"));
    auto *ev = new QVBoxLayout(edit);
    Large_RadioGroup = radioGroup(edit, "Large_RadioGroup", QStringLiteral("Select a Large letter or Small letter "),
                                  {QStringLiteral("Large letter"), QStringLiteral("Small letter")}, 2);
    ev->addWidget(Large_RadioGroup);
    auto *fontGroup = new QGroupBox(QStringLiteral("SQL Edit Font"), edit);
    fontGroup->setObjectName(QStringLiteral("Font_GroupBox"));
    auto *fg = new QGridLayout(fontGroup);
    fg->addWidget(label(fontGroup, "Font_Label", QStringLiteral("Font")), 0, 0);
    Font_Edit = new QPushButton(fontGroup);
    Font_Edit->setObjectName(QStringLiteral("Font_Edit"));
    Font_Edit->setFlat(true);
    fg->addWidget(Font_Edit, 0, 1, 1, 3);
    fg->addWidget(label(fontGroup, "Space_Label", QStringLiteral("Space")), 1, 0);
    fontSpace_edit = lineEdit(fontGroup, "fontSpace_edit");
    fontSpace_edit->setMaximumWidth(40);
    fg->addWidget(fontSpace_edit, 1, 1);
    fg->addWidget(spinButtons(fontGroup, "RxSpinButton1", fontSpace_edit), 1, 2);
    fg->setColumnStretch(3, 1);
    ev->addWidget(fontGroup);
    auto *startRow = new QHBoxLayout;
    startRow->addWidget(label(edit, "StartTab_Label", QStringLiteral("Start SQL Edit")));
    // Two characters at most: the spin buttons get no further than 99 upwards and -9 downwards,
    // while typed text is not limited to digits.
    StartTab_Edit = lineEdit(edit, "StartTab_Edit", 2);
    StartTab_Edit->setMaximumWidth(40);
    startRow->addWidget(StartTab_Edit);
    startRow->addWidget(spinButtons(edit, "RxSpinButton3", StartTab_Edit));
    startRow->addStretch(1);
    ev->addLayout(startRow);
    LineNumber_CheckBox = checkBox(edit, "LineNumber_CheckBox", QStringLiteral("Start View Line Number"));
    ev->addWidget(LineNumber_CheckBox);
    ev->addStretch(1);

    // "Data Grid"
    QWidget *grid = page("DataGrid_TabSheet", QStringLiteral("Data Grid"));
    auto *gv = new QVBoxLayout(grid);
    auto *font2Group = new QGroupBox(QStringLiteral("Data Grid Font"), grid);
    font2Group->setObjectName(QStringLiteral("Font2_GroupBox"));
    auto *f2 = new QHBoxLayout(font2Group);
    f2->addWidget(label(font2Group, "Font2_Label", QStringLiteral("Font")));
    Font2_Edit = new QPushButton(font2Group);
    Font2_Edit->setObjectName(QStringLiteral("Font2_Edit"));
    Font2_Edit->setFlat(true);
    f2->addWidget(Font2_Edit, 1);
    gv->addWidget(font2Group);
    GridView_CheckBox = checkBox(grid, "GridView_CheckBox", QStringLiteral("Start View Data Grid"));
    gv->addWidget(GridView_CheckBox);
    MutiSelect_CheckBox = checkBox(grid, "MutiSelect_CheckBox", QStringLiteral("Record MultiSelect"));
    gv->addWidget(MutiSelect_CheckBox);
    gv->addStretch(1);

    // "MySQL Configuration"
    QWidget *mysql = page("MySQL_TabSheet", QStringLiteral("MySQL Configuration"));
    auto *mv = new QVBoxLayout(mysql);
    // The form holds the charset as the position of the item, so moving an item changes the
    // meaning of stored settings.
    Char_RadioGroup = radioGroup(mysql, "Char_RadioGroup", QStringLiteral("Encoding"),
                                 {QStringLiteral("None"), QStringLiteral("866"), QStringLiteral("Cp1250"),
                                  QStringLiteral("Cp1251"), QStringLiteral("Iso88592"), QStringLiteral("Koi8r"),
                                  QStringLiteral("Koi8u")},
                                 4);
    mv->addWidget(Char_RadioGroup);
    // Position 1 must stay Korean: fill() and form() turn it into the `korean` flag and back.
    LanguageOption = radioGroup(mysql, "LanguageOption", QStringLiteral("Uses Languages"),
                                {QStringLiteral("English"), QStringLiteral("Korean")}, 2);
    mv->addWidget(LanguageOption);
    Commit_CheckBox = checkBox(mysql, "Commit_CheckBox", QStringLiteral("Auto Commit"));
    mv->addWidget(Commit_CheckBox);
    mv->addStretch(1);

    // "Highlighter"
    QWidget *highlighter = page("Highlighter_TabSheet", QStringLiteral("Highlighter"));
    auto *hv = new QVBoxLayout(highlighter);
    auto *rows = new QGridLayout;
    // First the prefix of the object names, then the caption. The row number k is also the index
    // into styleBox, colorBox and the highlight array of the form.
    static const char *const kRows[kHighlightKinds][2] = {
        {"Keyword", "Keyword"}, {"Comment", "Comment"}, {"String", "String"},
        {"Function", "Function"}, {"Package", "Package"}, {"Plsql", "PL/SQL"},
    };
    // One string holds all the names, so a translation replaces them together; they are matched to
    // kStandardColors by position alone.
    const QStringList colorNames =
        parseCommaText(text(QStringLiteral("ColorNames"),
                            QStringLiteral("Black,Maroon,Green,Olive,Navy,Purple,Teal,Gray,Silver,Red,Lime,"
                                           "Yellow,Blue,Fuchsia,Aqua,White")));
    const QString custom = text(QStringLiteral("CustomColor"), QStringLiteral("Custom..."));
    for (int k = 0; k < kHighlightKinds; ++k) {
        const QString name = QString::fromLatin1(kRows[k][0]);
        QLabel *l = label(highlighter, "", QString::fromLatin1(kRows[k][1]));
        l->setObjectName(name + QStringLiteral("_Label"));
        rows->addWidget(l, k, 0);
        styleBox[k] = new QComboBox(highlighter);
        styleBox[k]->setObjectName(name + QStringLiteral("_ComboBox"));
        // The position is the style number: 0 default, 1 bold, 2 italic, 3 bold italic. fill() and
        // form() use it unchanged.
        styleBox[k]->addItems({QStringLiteral("default"), QStringLiteral("bold"), QStringLiteral("italic"),
                               QStringLiteral("bold italic")});
        rows->addWidget(styleBox[k], k, 1);
        colorBox[k] = new QComboBox(highlighter);
        colorBox[k]->setObjectName(name + QStringLiteral("_ColorBox"));
        // value() gives an empty string past the end of a short translated list, where at() would
        // be out of range; such an entry shows its swatch alone.
        for (int c = 0; c < 16; ++c)
            colorBox[k]->addItem(swatch(kStandardColors[c]), colorNames.value(c), kStandardColors[c]);
        // Must stay the last entry: selectColor() inserts a new colour right before it.
        colorBox[k]->addItem(custom, kCustomColor);
        rows->addWidget(colorBox[k], k, 2);
        // This signal also comes when code sets the index, so fill() has to block it. The colour
        // boxes use activated, which comes only from a user's choice.
        connect(styleBox[k], &QComboBox::currentIndexChanged, this, [this, k] { styleChanged(k); });
        connect(colorBox[k], &QComboBox::activated, this, [this, k] { colorChanged(k); });
    }
    rows->setColumnStretch(3, 1);
    hv->addLayout(rows);
    SynEdit1 = createSqlEditor(highlighter, EditorRole::Viewer);
    SynEdit1->setObjectName(QStringLiteral("SynEdit1"));
    // The sample only shows the colours: Tab (which an editor keeps) passes it by, so that
    // Tab and Ctrl+Tab go on through the options.
    SynEdit1->setFocusPolicy(Qt::ClickFocus);
    SynEdit1->setText(QStringLiteral("-- sample query --\nselect *\nfrom sample_table\nwhere name = 'pemvor'"));
    hv->addWidget(SynEdit1, 1);

    // "Proxy Setting"
    QWidget *proxy = page("Proxy_TabSheet", QStringLiteral("Proxy Setting"));
    auto *pg = new QGridLayout(proxy);
    pg->addWidget(label(proxy, "Port_Label", QStringLiteral("Proxy Port")), 0, 0);
    Port_Edit = lineEdit(proxy, "Port_Edit");
    pg->addWidget(Port_Edit, 0, 1);
    pg->addWidget(label(proxy, "Server_Label", QStringLiteral("Proxy Server")), 1, 0);
    Server_Edit = lineEdit(proxy, "Server_Edit");
    pg->addWidget(Server_Edit, 1, 1);
    pg->setRowStretch(2, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    OkBtn = new QPushButton(QStringLiteral("Ok"), this);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    OkBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    layout->addLayout(buttons);
    connect(OkBtn, &QPushButton::clicked, this, &TFOptions::OkBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(Font_Edit, &QPushButton::clicked, this, [this] { chooseFont(Font_Edit); });
    connect(Font2_Edit, &QPushButton::clicked, this, [this] { chooseFont(Font2_Edit); });
    resize(600, 430);
}

void TFOptions::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only the first show reads the settings and centres the window; a later show of the same
    // object keeps its fields and its position.
    if (m_filled)
        return;
    m_filled = true;
    FormShow();
    // The centre of the usable screen minus the centre of the dialog gives the top left corner: on
    // a free area of 1920 by 1040, a dialog of 600 by 430 goes to 660, 305.
    if (QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());
}

void TFOptions::FormShow()
{
    // The preview starts with the highlighting in effect; the boxes show what the file holds.
    m_preview = editorLook().highlight;
    // The file's highlighting reaches the boxes but not m_preview, so the two can differ until the
    // user picks a style or colour, and that choice updates only its own part of m_preview.
    fill(readOptionsForm(IniFile(AppPaths::settingsFile())));
    // The qualified name is needed: inside the class, previewHighlight means the member without
    // parameters.
    halvora::previewHighlight(SynEdit1, m_preview);
}

// Must cover the same fields as form(). One left out here would go back to the file on OK with the
// widget's initial state instead of the stored value.
void TFOptions::fill(const OptionsForm &f)
{
    EditInterval_Edit->setText(f.editInterval);
    MutilineCheckBox->setChecked(f.multiLine);
    select(StartDesktop_radio, f.startDesktop);
    select(Object_RadioGroup, f.objectAlign);
    SQLResult_CheckBox->setChecked(f.sqlResult);
    FieldList_CheckBox->setChecked(f.fieldList);
    select(Large_RadioGroup, f.objectLarge);
    setFontButton(Font_Edit, f.editFontName, f.editFontSize);
    fontSpace_edit->setText(f.editRowSpace);
    StartTab_Edit->setText(f.startTab);
    LineNumber_CheckBox->setChecked(f.lineNumbers);
    setFontButton(Font2_Edit, f.gridFontName, f.gridFontSize);
    GridView_CheckBox->setChecked(f.gridView);
    MutiSelect_CheckBox->setChecked(f.multiSelect);
    select(Char_RadioGroup, f.charset);
    select(LanguageOption, f.korean ? 1 : 0);
    Commit_CheckBox->setChecked(f.autoCommit);
    for (int k = 0; k < kHighlightKinds; ++k) {
        const HighlightAttr &a = f.highlight[size_t(k)];
        // Without the block setCurrentIndex() would call styleChanged(), which overwrites this
        // kind's style in m_preview and repaints the sample.
        const QSignalBlocker block(styleBox[k]);
        // A style outside 0 to 3 leaves the box without a selection; form() then gives -1 for it,
        // not the number that was stored.
        styleBox[k]->setCurrentIndex(a.style >= 0 && a.style <= 3 ? a.style : -1);
        selectColor(colorBox[k], a.color);
    }
    Port_Edit->setText(f.proxyPort);
    Server_Edit->setText(f.proxyServer);
}

// Reads the widgets and checks nothing: number fields stay the text the user typed, and a radio
// group or style box without a selection gives -1.
OptionsForm TFOptions::form() const
{
    OptionsForm f;
    f.editInterval = EditInterval_Edit->text();
    f.startTab = StartTab_Edit->text();
    f.editRowSpace = fontSpace_edit->text();
    f.startDesktop = selected(StartDesktop_radio);
    f.objectAlign = selected(Object_RadioGroup);
    f.objectLarge = selected(Large_RadioGroup);
    f.charset = selected(Char_RadioGroup);
    f.multiLine = MutilineCheckBox->isChecked();
    f.fieldList = FieldList_CheckBox->isChecked();
    f.sqlResult = SQLResult_CheckBox->isChecked();
    f.lineNumbers = LineNumber_CheckBox->isChecked();
    f.gridView = GridView_CheckBox->isChecked();
    f.multiSelect = MutiSelect_CheckBox->isChecked();
    f.autoCommit = Commit_CheckBox->isChecked();
    // No selection, -1, counts as English.
    f.korean = selected(LanguageOption) == 1;
    // Name and size come from the properties that setFontButton() sets; the button's caption and
    // its own font are only for display.
    f.editFontName = Font_Edit->property("fontName").toString();
    f.editFontSize = Font_Edit->property("fontSize").toInt();
    f.gridFontName = Font2_Edit->property("fontName").toString();
    f.gridFontSize = Font2_Edit->property("fontSize").toInt();
    for (int k = 0; k < kHighlightKinds; ++k) {
        f.highlight[size_t(k)].style = styleBox[k]->currentIndex();
        // The item data is the stored colour, also for an entry that selectColor() added.
        f.highlight[size_t(k)].color = colorBox[k]->currentData().toUInt();
    }
    f.proxyPort = Port_Edit->text();
    f.proxyServer = Server_Edit->text();
    return f;
}

void TFOptions::OkBtnClick()
{
    IniFile ini(AppPaths::settingsFile());
    // The two-argument arg() in the failure message fills both places in one pass, so a percent
    // sign in the path is not taken for a place marker.
    if (!ini.writeMany(optionsFormEntries(form()))) {
        // Nothing was written: the dialog stays open with the user's choices.
        Dialogs::showMessage(this, catalogMessage(kSettingsNotWrittenMessage).arg(ini.path(), ini.lastError()),
                             Dialogs::Kind::Error);
        return;
    }
    // Reached only after the write succeeded, so an accepted dialog means the options are in the
    // file.
    accept();
}

// Keeps name and size as properties, where form() reads them back. The caption is built from them:
// Courier and 10 give "Courier,10 pt". resolveFixedFont() supplies the font to draw with, and
// whatever it returns does not change the stored name.
void TFOptions::setFontButton(QPushButton *button, const QString &name, int size)
{
    button->setProperty("fontName", name);
    button->setProperty("fontSize", size);
    button->setText(name + QLatin1Char(',') + QString::number(size) + QStringLiteral(" pt"));
    button->setFont(resolveFixedFont(name, size));
}

void TFOptions::chooseFont(QPushButton *button)
{
    QFontDialog dialog(button->font(), this);
    dialog.setObjectName(QStringLiteral("FontDialog"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QFont chosen = dialog.selectedFont();
    // pointSize() is -1 for a font sized in pixels; the size already kept on the button is used
    // then.
    const int size = chosen.pointSize() > 0 ? chosen.pointSize() : button->property("fontSize").toInt();
    setFontButton(button, chosen.family(), size);
}

void TFOptions::spin(QLineEdit *edit, int delta)
{
    bool ok = false;
    // Blanks around the number are accepted; an empty field counts as no number.
    const int value = edit->text().trimmed().toInt(&ok);
    if (!ok) {
        Dialogs::showMessage(this, catalogMessage(kNotAWholeNumberMessage).arg(edit->text()), Dialogs::Kind::Error);
        return;
    }
    // A number longer than the field takes is not put in.
    const QString next = QString::number(qint64(value) + delta);
    // The sum is made in 64 bits, so 2147483647 plus 1 gives 2147483648 instead of overflowing an
    // int. In a field of 2 characters, 99 plus 1 makes 100, which has 3, so 99 stays; 0 minus 1
    // makes -1 and is put in.
    if (next.size() <= edit->maxLength())
        edit->setText(next);
}

// The index of the box is the style number. The change goes to the sample at once and to the file
// only on OK.
void TFOptions::styleChanged(int kind)
{
    m_preview[size_t(kind)].style = styleBox[kind]->currentIndex();
    halvora::previewHighlight(SynEdit1, m_preview);
}

// A listed colour goes straight to the preview. "Custom..." first asks for a colour and selects an
// entry for it, so that the last step finds a real colour in currentData() either way.
void TFOptions::colorChanged(int kind)
{
    QComboBox *box = colorBox[kind];
    if (box->currentData().metaType().id() == QMetaType::Int) {
        // "Custom...": the colour dialog, preset with the colour in effect.
        const quint32 was = m_preview[size_t(kind)].color;
        const QColor chosen = QColorDialog::getColor(QColor::fromRgb(settingsColorToRgb(was)), this);
        // settingsColorToRgb() serves both directions, as a swap of the red and blue bytes undoes
        // itself: 0x000080 becomes 0x800000 and back. rgb() fills the top byte with the alpha
        // value; the mask removes it, since the stored colours have none.
        const quint32 color = chosen.isValid() ? settingsColorToRgb(chosen.rgb() & 0xFFFFFF) : was;
        // Needed after a cancelled colour dialog too: it takes the box off "Custom..." and back to
        // the colour it had.
        selectColor(box, color);
    }
    m_preview[size_t(kind)].color = box->currentData().toUInt();
    halvora::previewHighlight(SynEdit1, m_preview);
}

// Leaves the box on an entry that holds exactly `color`, adding one when none does. An added entry
// is found the next time, so a colour is not listed twice.
void TFOptions::selectColor(QComboBox *box, quint32 color)
{
    const QSignalBlocker block(box);
    for (int i = 0; i < box->count(); ++i) {
        const QVariant d = box->itemData(i);
        // The type test leaves out "Custom...", whose int is no colour.
        if (d.metaType().id() == QMetaType::UInt && d.toUInt() == color) {
            box->setCurrentIndex(i);
            return;
        }
    }
    // A colour of its own: an entry before "Custom...".
    const int at = box->count() - 1;
    const QColor c = QColor::fromRgb(settingsColorToRgb(color));
    // With the 16 standard colours and "Custom..." the count is 17, so the first added colour goes
    // to index 16 and "Custom..." moves to 17. The caption is the colour in web notation: the
    // stored 0x563412 reads #123456.
    box->insertItem(at, swatch(color), c.name(), color);
    box->setCurrentIndex(at);
}

} // namespace halvora
