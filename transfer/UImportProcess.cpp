/*
 * Collects import settings in a dialog and runs them against a table. openReader turns the widgets
 * into one open file reader, while readFields asks the server for the destination's columns.
 * Preview joins both: it sets m_fields and m_header, shows the first records and has fillMapping
 * build the lists that mapping() reads back as column indexes. StartBtnClick repeats Preview
 * first, so that this state fits the widgets, then reads the file again from its start into a
 * TableImport. Loaded settings go into the same widgets, and a mapping that fits no lists yet
 * waits in m_loadedMapping.
 */
#include "transfer/UImportProcess.h"
#include "platform/FileFailure.h"
#include "platform/Named.h"

#include "app/WindowTexts.h"
#include "app/UIngShow.h"
#include "app/Umain.h"
#include "platform/Dialogs.h"
#include "platform/IniFile.h"
#include "transfer/SheetReaders.h"
#include "transfer/UExportProcess.h"
#include "platform/Icons.h"
#include "platform/TitlePanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace halvora {

using namespace Qt::StringLiterals;

namespace {
// Records read for the preview. Without a header line this also bounds the search for the widest
// record, and StartBtnClick passes the grid's width on as the file's column count.
constexpr int kPreviewRows = 20;
const QString kImportSection = u"Import"_s;

// Joins list positions the way applyMapping splits them: {2, 0, 1} gives "2,0,1". fillMapping
// needs the text as a copy of m_loadedMapping, because applyMapping clears that member before it
// parses.
QString mappingTextOf(const QList<int> &columns)
{
    QStringList out;
    for (int c : columns)
        out << QString::number(c);
    return out.join(u',');
}

// The cases follow the order in which the constructor fills Delimiter_ComboBox. That index is also
// what the settings file stores, so new delimiters belong at the end. Index 0 and "no selection"
// both give the comma.
QChar delimiterOf(const QComboBox *box)
{
    switch (box->currentIndex()) {
    case 1: return u';';
    case 2: return u'\t';
    case 3: return u'|';
    default: return u',';
    }
}
} // namespace

// One of the readers over an open file.
struct TFImportProcess::Reader {
    // Declared before the readers because members are destroyed in reverse order: the CSV and
    // fixed-width readers built over this file go first. It stays closed for the workbook and
    // dBase readers, which take a path instead.
    QFile file;
    std::unique_ptr<CsvReader> csv;
    std::unique_ptr<FixedWidthReader> fixed;
    std::unique_ptr<XlsxReader> xlsx;
    std::unique_ptr<DbfReader> dbf;
    // openReader sets exactly one of the four pointers before it hands a Reader out. The dBase
    // reader is the last resort and is used without a test, so a Reader with no pointer set must
    // never get here.
    bool next(QStringList &fields, qint64 *line)
    {
        if (csv)
            return csv->next(fields, line);
        if (fixed)
            return fixed->next(fields, line);
        return xlsx ? xlsx->next(fields, line) : dbf->next(fields, line);
    }
    // next() returns false at the end of the file as well as on a fault. An empty text here is how
    // Preview and StartBtnClick tell the two apart.
    QString error() const
    {
        return csv ? csv->error() : fixed ? fixed->error() : xlsx ? xlsx->error() : dbf->error();
    }
};

TFImportProcess::TFImportProcess(QWidget *parent) : QDialog(parent)
{
    setObjectName(u"FImportProcess"_s);
    setWindowTitle(u"Import Wizard"_s);
    if (Fmain)
        setFont(Fmain->font());
    resize(720, 560);
    auto *outer = new QVBoxLayout(this);
    auto *title = named(new QLabel(u"<b>Import Wizard</b><br>Data import from most popular data formats: DBF, MS Excel, TXT, CSV."_s, this),
                        "Title_Label");
    outer->addWidget(makeTitlePanel(this, {title}, themeIcon(u"document-import"_s)));
    auto *form = new QFormLayout;
    auto *pick = new QHBoxLayout;
    ED_DestinationTable = named(new QLineEdit(this), "ED_DestinationTable");
    // destination() and the picker button both work through m_choice, so it has to know the edit
    // before either is used.
    m_choice.edit = ED_DestinationTable;
    ED_DestinationTable_Btn = named(new QToolButton(this), "ED_DestinationTable_Btn");
    ED_DestinationTable_Btn->setText(u"..."_s);
    pick->addWidget(ED_DestinationTable, 1);
    pick->addWidget(ED_DestinationTable_Btn);
    form->addRow(named(new QLabel(u"Select Table "_s, this), "DestinationTable_Label"), pick);
    auto *file = new QHBoxLayout;
    FileName_Edit = named(new QLineEdit(this), "FileName_Edit");
    FileSearch_Btn = named(new QToolButton(this), "FileSearch_Btn");
    FileSearch_Btn->setText(u"..."_s);
    file->addWidget(FileName_Edit, 1);
    file->addWidget(FileSearch_Btn);
    form->addRow(named(new QLabel(u"File"_s, this), "FileName_Label"), file);
    Format_ComboBox = named(new QComboBox(this), "Format_ComboBox");
    // The positions are the format numbers used throughout: 0 CSV, 1 fixed width, 2 workbook, 3
    // dBase. Settings files store them too, so reordering the list would change what saved
    // settings mean.
    Format_ComboBox->addItems({u"CSV"_s, u"TXT (fixed width)"_s, u"MS Excel (.xlsx)"_s, u"DBF (dBase III/IV)"_s});
    form->addRow(named(new QLabel(u"Format"_s, this), "Format_Label"), Format_ComboBox);
    Sheet_ComboBox = named(new QComboBox(this), "Sheet_ComboBox");
    form->addRow(named(new QLabel(u"Worksheet"_s, this), "Sheet_Label"), Sheet_ComboBox);
    auto *csv = new QHBoxLayout;
    Delimiter_ComboBox = named(new QComboBox(this), "Delimiter_ComboBox");
    Delimiter_ComboBox->addItems({u","_s, u";"_s, u"Tab"_s, u"|"_s});
    Quote_Edit = named(new QLineEdit(u"\""_s, this), "Quote_Edit");
    Quote_Edit->setMaxLength(1);
    Quote_Edit->setMaximumWidth(40);
    Header_CheckBox = named(new QCheckBox(u"Header line"_s, this), "Header_CheckBox");
    Header_CheckBox->setChecked(true);
    Encoding_ComboBox = named(new QComboBox(this), "Encoding_ComboBox");
    // openReader casts this index to TextEncoding and FileChosen casts back, so the order must
    // match the values of that enum.
    Encoding_ComboBox->addItems({u"UTF-8"_s, u"CP949"_s, u"Latin-1"_s});
    csv->addWidget(Delimiter_ComboBox);
    csv->addWidget(Quote_Edit);
    csv->addWidget(Header_CheckBox);
    csv->addWidget(Encoding_ComboBox);
    csv->addStretch(1);
    form->addRow(named(new QLabel(u"Delimiter, quote"_s, this), "Delimiter_Label"), csv);
    Widths_Edit = named(new QLineEdit(this), "Widths_Edit");
    Widths_Edit->setPlaceholderText(u"0,10,25"_s);
    form->addRow(named(new QLabel(u"Column starts"_s, this), "Widths_Label"), Widths_Edit);
    outer->addLayout(form);
    Preview_Grid = named(new QTableWidget(this), "Preview_Grid");
    Preview_Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Preview_Grid->setTabKeyNavigation(false);  // a preview to read: Tab goes on to the column lists
    auto *data = new QHBoxLayout;
    data->addWidget(Preview_Grid, 3);
    Mapping_Box = named(new QScrollArea(this), "Mapping_Box");
    Mapping_Box->setWidgetResizable(true);
    Mapping_Box->setFocusPolicy(Qt::NoFocus);  // Tab goes to its lists, not to the area
    Mapping_Box->setWidget(new QWidget(Mapping_Box));
    // fillMapping fetches this layout with a static_cast to QFormLayout, so the inner widget must
    // keep a layout of that type.
    new QFormLayout(Mapping_Box->widget());
    auto *mappingSide = new QVBoxLayout;
    mappingSide->addWidget(named(new QLabel(u"Field ← file column"_s, this), "Mapping_Label"));
    mappingSide->addWidget(Mapping_Box, 1);
    data->addLayout(mappingSide, 2);
    outer->addLayout(data, 1);
    Result_Label = named(new QLabel(this), "Result_Label");
    Result_Label->setWordWrap(true);
    outer->addWidget(Result_Label);
    auto *buttons = new QHBoxLayout;
    Preview_Btn = rowButton(this, buttons, "Preview_Btn", "&Preview");
    LoadSettings_Btn = rowButton(this, buttons, "LoadSettings_Btn", "&Load Settings");
    SaveSettings_Btn = rowButton(this, buttons, "SaveSettings_Btn", "Sa&ve Settings");
    buttons->addStretch(1);
    StartBtn = rowButton(this, buttons, "StartBtn", "&Start Import");
    CloseBtn = rowButton(this, buttons, "CloseBtn", "&Close");
    outer->addLayout(buttons);

    // Signals are connected only once all widgets exist. Filling an empty combo box moves its
    // index from -1 to 0, and an earlier connection would run Format_ComboBoxChange while the
    // widgets it enables are still null.
    connect(ED_DestinationTable_Btn, &QToolButton::clicked, this, &TFImportProcess::ED_DestinationTableButtonClick);
    connect(FileSearch_Btn, &QToolButton::clicked, this, &TFImportProcess::FileSearchClick);
    connect(Preview_Btn, &QPushButton::clicked, this, [this] { Preview(); });
    // editingFinished also comes when the edit loses focus, so FileChosen can run again for an
    // unchanged name. ListSheets therefore takes care not to lose the chosen sheet.
    connect(FileName_Edit, &QLineEdit::editingFinished, this, &TFImportProcess::FileChosen);
    connect(Format_ComboBox, &QComboBox::currentIndexChanged, this, &TFImportProcess::Format_ComboBoxChange);
    connect(StartBtn, &QPushButton::clicked, this, [this] { StartBtnClick(); });
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(SaveSettings_Btn, &QPushButton::clicked, this, [this] {
        if (auto path = Dialogs::getSaveFileName(this, QString(), QString(), u"Import settings (*.ini)"_s, u"ini"_s))
            SaveSettings(*path);
    });
    connect(LoadSettings_Btn, &QPushButton::clicked, this, [this] {
        if (auto path = Dialogs::getOpenFileName(this, QString(), QString(), u"Import settings (*.ini)"_s))
            LoadSettings(*path);
    });
    translateWindowTexts(this, {}, {});
    // The first format was set before the signals were connected, so its enabled states are set by
    // hand here.
    Format_ComboBoxChange();
}

// The check box keeps its tick while disabled, so the format is tested as well. A dBase reader
// supplies its own header and fixed-width text is read without one, so both give false.
bool TFImportProcess::hasHeaderLine() const
{
    const int format = Format_ComboBox->currentIndex();
    return (format == 0 || format == 2) && Header_CheckBox->isChecked();
}

wizard::TableChoice TFImportProcess::destination() const { return m_choice.current(); }

void TFImportProcess::ED_DestinationTableButtonClick() { m_choice.pick(this); }

void TFImportProcess::FileSearchClick()
{
    if (auto path = Dialogs::getOpenFileName(this, QString(), FileName_Edit->text(),
                                             u"Data files (*.csv *.txt *.xlsx *.dbf);;All files (*)"_s)) {
        FileName_Edit->setText(*path);
        // setText does not emit editingFinished, so the follow-up is called directly.
        FileChosen();
    }
}

void TFImportProcess::FileChosen()
{
    // The format follows the file's type; a name of another type keeps the chosen one.
    const int format = wizard::importFormatOfFile(FileName_Edit->text().trimmed());
    // setCurrentIndex signals only a real change. Going from one .xlsx file to another leaves the
    // index at 2 and emits nothing, so the other branch has to list the new workbook's sheets
    // itself. A negative format means the name settles nothing.
    if (format >= 0 && format != Format_ComboBox->currentIndex())
        Format_ComboBox->setCurrentIndex(format);  // lists the sheets too
    else
        ListSheets();
    // Index 2 is the tab. Other CSV names leave the delimiter as the user set it.
    if (format == 0 && FileName_Edit->text().trimmed().endsWith(u".tsv"_s, Qt::CaseInsensitive))
        Delimiter_ComboBox->setCurrentIndex(2);
    // A dBase table that names its encoding is read in it.
    if (format == 3)
        if (const std::optional<TextEncoding> e = dbfMarkedEncoding(FileName_Edit->text().trimmed()))
            Encoding_ComboBox->setCurrentIndex(int(*e));
}

void TFImportProcess::Format_ComboBoxChange()
{
    // Only the settings of the chosen format can be changed.
    const int format = Format_ComboBox->currentIndex();
    Delimiter_ComboBox->setEnabled(format == 0);
    Quote_Edit->setEnabled(format == 0);
    // The same two formats that hasHeaderLine accepts; the two conditions have to change together.
    Header_CheckBox->setEnabled(format == 0 || format == 2);
    // The workbook reader is the one reader that openReader gives no encoding.
    Encoding_ComboBox->setEnabled(format != 2);
    Widths_Edit->setEnabled(format == 1);
    ListSheets();
}

// Reads the names through a temporary XlsxReader. Another format, an empty file name or a workbook
// that yields no names leaves the list empty and disabled.
void TFImportProcess::ListSheets()
{
    QStringList names;
    if (Format_ComboBox->currentIndex() == 2 && !FileName_Edit->text().trimmed().isEmpty())
        names = XlsxReader(FileName_Edit->text().trimmed()).sheetNames();
    Sheet_ComboBox->setEnabled(!names.isEmpty());
    QStringList shown;
    for (int i = 0; i < Sheet_ComboBox->count(); ++i)
        shown << Sheet_ComboBox->itemText(i);
    // Clearing and refilling would put the selection back on the first sheet, so an unchanged list
    // is left alone. A different list starts at its first sheet.
    if (shown == names)
        return;
    Sheet_ComboBox->clear();
    Sheet_ComboBox->addItems(names);
}

// Builds a new reader from the current widgets on each call, so the caller starts at the first
// record. On failure it returns null with the reason in *error, which must not be a null pointer.
std::unique_ptr<TFImportProcess::Reader> TFImportProcess::openReader(QString *error) const
{
    auto r = std::make_unique<Reader>();
    const auto encoding = TextEncoding(std::clamp(Encoding_ComboBox->currentIndex(), 0, 2));
    const QString path = FileName_Edit->text().trimmed();
    if (Format_ComboBox->currentIndex() == 2) {
        r->xlsx = std::make_unique<XlsxReader>(path);
        // With no sheet selected the index is -1, which becomes 0, the first sheet.
        if (!r->xlsx->open(std::max(0, Sheet_ComboBox->currentIndex()))) {
            *error = r->xlsx->error();
            return nullptr;
        }
        return r;
    }
    if (Format_ComboBox->currentIndex() == 3) {
        r->dbf = std::make_unique<DbfReader>(path, encoding);
        if (!r->dbf->open()) {
            *error = r->dbf->error();
            return nullptr;
        }
        return r;
    }
    // From here on only CSV and fixed-width text remain; both read through r->file, which is
    // opened before a reader is built over it.
    r->file.setFileName(path);
    if (!r->file.open(QIODevice::ReadOnly)) {
        *error = fileFailureText(path, false, r->file);
        return nullptr;
    }
    if (Format_ComboBox->currentIndex() == 1) {
        QList<int> starts;
        for (const QString &p : Widths_Edit->text().split(u',', Qt::SkipEmptyParts)) {
            bool ok = false;
            const int v = p.trimmed().toInt(&ok);
            // Each start must be greater than the one before. "0,10,25" gives three columns,
            // "0,10,10" fails at the second 10, and "0,,10" passes as 0 and 10 because empty parts
            // are skipped.
            if (!ok || v < 0 || (!starts.isEmpty() && v <= starts.last())) {
                *error = windowText(objectName(), u"BadStartsText"_s, u"Column starts must be ascending numbers: %1"_s)
                             .arg(Widths_Edit->text());
                return nullptr;
            }
            starts << v;
        }
        // An empty edit means one column that starts at 0.
        if (starts.isEmpty())
            starts << 0;
        r->fixed = std::make_unique<FixedWidthReader>(r->file, starts, encoding);
    } else {
        CsvFormat f;
        f.delimiter = delimiterOf(Delimiter_ComboBox);
        // An emptied edit does not switch quoting off: it falls back to the double quote. The test
        // also keeps at(0) from reading an empty string.
        f.quote = Quote_Edit->text().isEmpty() ? QChar(u'"') : Quote_Edit->text().at(0);
        f.encoding = encoding;
        r->csv = std::make_unique<CsvReader>(r->file, f);
    }
    return r;
}

// An empty result is the sign of failure, with the reason in *error; Preview relies on that and
// then does not open the file.
QList<ImportField> TFImportProcess::readFields(QString *error) const
{
    QList<ImportField> out;
    const wizard::TableChoice t = destination();
    Session *s = Fmain ? Fmain->activeConnection() : nullptr;
    if (!s || !t.isValid()) {
        *error = Fmain ? Fmain->message(82) : QString();
        return out;
    }
    SqlError err;
    // Database and table are quoted separately, so a dot inside either name is not taken for the
    // separator between them.
    std::optional<ResultSet> rs = s->open(u"SHOW FIELDS FROM "_s + Session::quoteIdentifier(t.database) + u'.' +
                                              Session::quoteIdentifier(t.table),
                                          &err);
    if (!rs) {
        *error = err.text;
        return out;
    }
    // Columns are found by name, not position. In MySQL, Extra is where generated columns are
    // marked; a result without it gives each field an empty text.
    const int name = rs->columnIndex(u"Field"_s), type = rs->columnIndex(u"Type"_s), null = rs->columnIndex(u"Null"_s),
              extra = rs->columnIndex(u"Extra"_s);
    for (int r = 0; r < rs->rowCount(); ++r)
        out << importFieldFromFields(rs->text(r, name), rs->text(r, type), rs->text(r, null),
                                     extra >= 0 ? rs->text(r, extra) : QString());
    return out;
}

bool TFImportProcess::Preview()
{
    QString error;
    m_fields = readFields(&error);
    // One error text serves both steps: when the fields could not be read, openReader is not
    // called and their message stays.
    std::unique_ptr<Reader> reader = m_fields.isEmpty() ? nullptr : openReader(&error);
    if (!reader) {
        Dialogs::showMessage(this, error, Dialogs::Kind::Error);
        return false;
    }
    QList<QStringList> rows;
    QStringList record;
    // m_header stays empty for a file without header names. Otherwise it comes from the dBase
    // structure or uses up the first record, which then does not appear among the preview rows.
    m_header.clear();
    if (reader->dbf)
        m_header = reader->dbf->header();
    else if (hasHeaderLine())
        reader->next(m_header, nullptr);
    int columns = int(m_header.size());
    while (rows.size() < kPreviewRows && reader->next(record, nullptr)) {
        rows << record;
        // The grid takes the widest of header and records. A header of 3 names with a record of 5
        // values gives 5 columns, the last two captioned "4" and "5".
        columns = std::max(columns, int(record.size()));
    }
    // Tested after the loop, since a fault ends it just as the end of the file does. Returning
    // here also keeps StartBtnClick from starting a run.
    if (!reader->error().isEmpty()) {
        Dialogs::showMessage(this, reader->error(), Dialogs::Kind::Error);
        return false;
    }
    QStringList captions;
    // Captions count from 1: "2: name", or just "2" where the header has no text. The number keeps
    // columns with equal names apart in the lists. value(c) gives an empty string past the end of
    // the header.
    for (int c = 0; c < columns; ++c)
        captions << (m_header.value(c).isEmpty() ? QString::number(c + 1) : QString::number(c + 1) + u": "_s + m_header[c]);
    fillMapping(mapColumns(m_fields, m_header, columns), captions);
    // clear() removes the heading texts as well, so showMappingInPreview has to come after it. It
    // also needs the new column count and the captions that fillMapping stored.
    Preview_Grid->clear();
    Preview_Grid->setColumnCount(columns);
    Preview_Grid->setRowCount(int(rows.size()));
    // A record shorter than the grid leaves its last cells without an item.
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            Preview_Grid->setItem(r, c, new QTableWidgetItem(rows[r][c]));
    showMappingInPreview();
    Preview_Grid->resizeColumnsToContents();
    return true;
}

// Builds one list per writable field, starting from the proposed columns, and then lets a waiting
// loaded mapping override them. The proposal holds one zero-based column per entry of m_fields,
// with -1 for none.
void TFImportProcess::fillMapping(const QList<int> &proposed, const QStringList &columnCaptions)
{
    QStringList fieldNames;
    for (const ImportField &f : m_fields)
        fieldNames << f.name;
    // The user's choices stay while the file's columns and the table's fields are the same.
    if (fieldNames == m_mappedFields && columnCaptions == m_columnCaptions && !Mapping_ComboBoxes.isEmpty())
        return;
    m_mappedFields = fieldNames;
    m_columnCaptions = columnCaptions;
    // The old lists are deleted before their pointers are dropped. removeRow then deletes what is
    // left of each row, its label.
    qDeleteAll(Mapping_ComboBoxes);
    Mapping_ComboBoxes.clear();
    m_mappingRows.clear();
    auto *form = static_cast<QFormLayout *>(Mapping_Box->widget()->layout());
    while (form->rowCount() > 0)
        form->removeRow(0);
    const QString none = windowText(objectName(), u"NotImported"_s, u"- (not imported)"_s);
    for (qsizetype i = 0; i < m_fields.size(); ++i) {
        // From here list numbers and field numbers can differ, and m_mappingRows records which
        // field each list serves. With fields a, g (generated) and b there are two lists, and
        // m_mappingRows is {0, 2}.
        if (m_fields[i].generated)
            continue;  // the server computes it
        auto *box = new QComboBox(Mapping_Box->widget());
        box->setObjectName(u"Mapping_ComboBox_%1"_s.arg(Mapping_ComboBoxes.size()));
        box->addItem(none);
        box->addItems(columnCaptions);
        // Entry 0 is "not imported", so a column moves up by one: column 2 selects entry 3, and -1
        // or a missing proposal selects entry 0.
        box->setCurrentIndex(std::clamp(proposed.value(i, -1) + 1, 0, int(columnCaptions.size())));
        // Connected after the first selection, so that setting the proposal does not redraw the
        // headings while the lists are still being built.
        connect(box, &QComboBox::currentIndexChanged, this, &TFImportProcess::showMappingInPreview);
        auto *label = new QLabel(m_fields[i].name, Mapping_Box->widget());
        label->setBuddy(box);
        form->addRow(label, box);
        label->show();  // at once, not on the next turn of the event loop, so that Tab finds it
        box->show();
        Mapping_ComboBoxes << box;
        m_mappingRows << int(i);
    }
    // Settings loaded before this preview choose the file columns.
    if (!m_loadedMapping.isEmpty())
        applyMapping(mappingTextOf(m_loadedMapping));
    // Tab goes from the preview through the lists, in the fields' order, to the buttons.
    QWidget *previous = Preview_Grid;
    for (QComboBox *box : std::as_const(Mapping_ComboBoxes)) {
        setTabOrder(previous, box);
        previous = box;
    }
    setTabOrder(previous, Preview_Btn);
}

// Starts with -1 for every field, so generated fields, which have no list, stay unmapped. With
// m_mappingRows {0, 2} and the lists at entries 2 and 0, the result is {1, -1, -1}.
QList<int> TFImportProcess::mapping() const
{
    QList<int> map(m_fields.size(), -1);
    for (qsizetype r = 0; r < m_mappingRows.size(); ++r)
        map[m_mappingRows[r]] = Mapping_ComboBoxes[r]->currentIndex() - 1;
    return map;
}

// Turns the mapping round, from field-to-column to column-to-fields. Two fields may take the same
// column: the heading then reads "2: name → a, b", and an unused column ends in "-".
void TFImportProcess::showMappingInPreview()
{
    const QList<int> map = mapping();
    QStringList captions;
    for (int c = 0; c < Preview_Grid->columnCount(); ++c) {
        QStringList to;
        for (qsizetype f = 0; f < map.size(); ++f)
            if (map[f] == c)
                to << m_fields[f].name;
        captions << m_columnCaptions.value(c) + u" → "_s + (to.isEmpty() ? u"-"_s : to.join(u", "_s));
    }
    Preview_Grid->setHorizontalHeaderLabels(captions);
}

// Goes through Preview even if one was just shown, because the table, file or format may have
// changed since. Choices in the lists survive that as long as field names and captions are the
// same.
bool TFImportProcess::StartBtnClick()
{
    Result_Label->clear();  // a former run's count is no report of this one
    if (!Preview())
        return false;
    const wizard::TableChoice t = destination();
    Session *s = Fmain ? Fmain->activeConnection() : nullptr;
    QString error;
    // Preview's reader has already used up the first records, so the run needs a new one.
    std::unique_ptr<Reader> reader = s ? openReader(&error) : nullptr;
    if (!reader) {
        Dialogs::showMessage(this, error, Dialogs::Kind::Error);
        return false;
    }
    // A completed import is committed, and with it whatever the session held uncommitted.
    if (!Fmain->confirmCommitOfPending(s))
        return false;
    QStringList record;
    // Skips the header record so that it is not imported as data. A dBase header is not one of the
    // records, so nothing is skipped there.
    if (!reader->dbf && hasHeaderLine())
        reader->next(record, nullptr);
    TableImport import(*s, t.database, t.table, m_fields, mapping());
    // A record wider than the header (or, without one, than the lines the preview read) has
    // values that would go nowhere.
    import.setFileColumns(m_header.isEmpty() ? Preview_Grid->columnCount() : int(m_header.size()));
    bool ok;
    {
        // The block limits the life of busy: it is destroyed before the failure report or the row
        // count below is shown.
        const BusyShown busy(Fmain->message(41));
        ok = import.begin();
        qint64 line = 0;
        // Ends when add() refuses a record, or when next() finds the end of the file or a fault;
        // only the first makes ok false. The line goes along with each record so that a failure
        // can name its place in the file.
        while (ok && reader->next(record, &line))
            ok = import.add(record, line);
        // A record read before the file's fault may have stopped the run: that is reported then.
        if (ok && !reader->error().isEmpty() && (ok = import.settle())) {
            import.abort();
            Dialogs::showMessage(this, reader->error(), Dialogs::Kind::Error);
            return false;
        }
        ok = ok && import.finish();
    }
    if (!ok) {
        // Where a table without transactions kept rows, the report says which instead.
        const bool kept = import.rowsKept() > 0;
        QString text;
        if (import.failedLine() > 0 && import.failedLastLine() > import.failedLine())
            text = (kept ? windowText(objectName(), u"FailedLinesKeptText"_s, u"The import stopped at a record of lines %1 to %2 of the file."_s)
                         : windowText(objectName(), u"FailedLinesText"_s, u"The import stopped at a record of lines %1 to %2 of the file; nothing of it was kept."_s))
                       .arg(import.failedLine())
                       .arg(import.failedLastLine()) +
                   u"\n"_s;
        else if (import.failedLine() > 0)
            text = (kept ? windowText(objectName(), u"FailedLineKeptText"_s, u"The import stopped at line %1 of the file."_s)
                         : windowText(objectName(), u"FailedLineText"_s, u"The import stopped at line %1 of the file; nothing of it was kept."_s))
                       .arg(import.failedLine()) +
                   u"\n"_s;
        text += import.error();
        // Two texts, because the row of the failed line may itself be among those that stayed.
        if (import.rowsKept() > 0 && import.failedRowKept())
            text += u"\n"_s + windowText(objectName(), u"RowsKeptAdjustedText"_s, u"The table cannot roll back: %1 rows stayed, that of line %2 as the server changed it."_s).arg(import.rowsKept()).arg(import.failedLine());
        else if (import.rowsKept() > 0)
            text += u"\n"_s + windowText(objectName(), u"RowsKeptText"_s, u"The table cannot roll back: %1 rows imported before that line stayed."_s).arg(import.rowsKept());
        Dialogs::showMessage(this, text, Dialogs::Kind::Error);
        return false;
    }
    Result_Label->setText(windowText(objectName(), u"DoneText"_s, u"%1 rows imported."_s).arg(import.rowsAdded()));
    Dialogs::showMessage(this, Result_Label->text());
    return true;
}

// Stops at the first write that fails and returns false, so later keys are then not written. Most
// choices are stored as list positions, but the sheet is stored by name because its position
// depends on the workbook.
bool TFImportProcess::SaveSettings(const QString &path)
{
    IniFile ini(path);
    return ini.writeString(kImportSection, u"Format"_s, QString::number(Format_ComboBox->currentIndex())) &&
           ini.writeString(kImportSection, u"Delimiter"_s, QString::number(Delimiter_ComboBox->currentIndex())) &&
           ini.writeString(kImportSection, u"Quote"_s, Quote_Edit->text()) &&
           ini.writeString(kImportSection, u"Header"_s, Header_CheckBox->isChecked() ? u"1"_s : u"0"_s) &&
           ini.writeString(kImportSection, u"Encoding"_s, QString::number(Encoding_ComboBox->currentIndex())) &&
           ini.writeString(kImportSection, u"Starts"_s, Widths_Edit->text()) &&
           ini.writeString(kImportSection, u"Sheet"_s, Sheet_ComboBox->currentText()) &&
           ini.writeString(kImportSection, u"Mapping"_s, mappingText());
}

// The combo index already counts file columns from 1, since entry 0 is "not imported". Generated
// fields have no list and so no number here.
QString TFImportProcess::mappingText() const
{
    // The file column of each list, from 1; 0 for "not imported".
    QStringList out;
    for (const QComboBox *box : Mapping_ComboBoxes)
        out << QString::number(box->currentIndex());
    return out.join(u',');
}

// A part that is not a number becomes 0, "not imported".
void TFImportProcess::applyMapping(const QString &text)
{
    const QStringList parts = text.split(u',', Qt::SkipEmptyParts);
    m_loadedMapping.clear();
    for (const QString &p : parts)
        m_loadedMapping << p.trimmed().toInt();
    // Before the first preview there are no lists, so the numbers wait for fillMapping to call
    // this again. If the count still differs then, they go on waiting.
    if (m_loadedMapping.size() != Mapping_ComboBoxes.size())
        return;  // applied by the next preview of a table with as many fields
    // A number beyond the list selects its last entry: "2,0,9" on lists for 3 columns selects 2, 0
    // and 3.
    for (qsizetype i = 0; i < Mapping_ComboBoxes.size(); ++i)
        Mapping_ComboBoxes[i]->setCurrentIndex(std::clamp(m_loadedMapping[i], 0, Mapping_ComboBoxes[i]->count() - 1));
    // Used once only; otherwise the next rebuild, perhaps for another table, would take these
    // columns instead of its own proposals.
    m_loadedMapping.clear();
}

// Returns false before touching a widget when the file has no import section. Numbers outside a
// list are clamped into it, so an edited file cannot leave a combo box without a selection.
bool TFImportProcess::LoadSettings(const QString &path)
{
    IniFile ini(path);
    if (!ini.sections().contains(kImportSection, Qt::CaseInsensitive))
        return false;
    Format_ComboBox->setCurrentIndex(std::clamp(ini.readInteger(kImportSection, u"Format"_s, 0), 0, 3));
    Delimiter_ComboBox->setCurrentIndex(std::clamp(ini.readInteger(kImportSection, u"Delimiter"_s, 0), 0, 3));
    Quote_Edit->setText(ini.readString(kImportSection, u"Quote"_s, u"\""_s).left(1));
    Header_CheckBox->setChecked(ini.readBool(kImportSection, u"Header"_s, true));
    Encoding_ComboBox->setCurrentIndex(std::clamp(ini.readInteger(kImportSection, u"Encoding"_s, 0), 0, 2));
    Widths_Edit->setText(ini.readString(kImportSection, u"Starts"_s));
    // Setting the format lists the sheets only if it changed, so they are listed here in any case
    // before the stored name is looked up. The settings hold no file name, so these are the sheets
    // of the file now entered; a name not found there leaves the selection alone.
    ListSheets();
    const int sheet = Sheet_ComboBox->findText(ini.readString(kImportSection, u"Sheet"_s));
    if (sheet >= 0)
        Sheet_ComboBox->setCurrentIndex(sheet);
    applyMapping(ini.readString(kImportSection, u"Mapping"_s));
    return true;
}

} // namespace halvora
