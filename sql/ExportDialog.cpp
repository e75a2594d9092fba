/*
 * Lets the user choose a format, columns and a target for a result, then writes it. The
 * constructor fills both lists and stores the format or column number in each item's UserRole, so
 * translated captions and the list position have no bearing on what is exported. exportNow builds
 * a new source from the ticked items and sends it to the clipboard or to a file. The Export button
 * closes the dialog when exportNow returns true; otherwise it stays open for a correction.
 */
#include "sql/ExportDialog.h"

#include "app/AppTexts.h"
#include "app/Umain.h"
#include "platform/Dialogs.h"
#include "platform/LanguageSource.h"
#include "platform/Localizer.h"

#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace halvora {

namespace {

const QString kExportSection = QStringLiteral("ExportDialog");

QString exportText(const char *key, const QString &fallback)
{
    return windowText(kExportSection, QString::fromLatin1(key), fallback);
}

} // namespace

ExportDialog::ExportDialog(const ExportSource &source, std::shared_ptr<const void> keepAlive, const QString &tableName,
                           QWidget *parent)
    : QDialog(parent), m_source(source), m_keepAlive(std::move(keepAlive)), m_tableName(tableName)
{
    // The copied source still points at the caller's order vector, which may change or go away
    // while the dialog is open. Pointing it at m_order freezes the row order as it was on opening;
    // a null order stays null.
    if (source.order) {
        m_order = *source.order;
        m_source.order = &m_order;
    }
    setObjectName(QStringLiteral("ExportDialog"));
    setWindowTitle(QStringLiteral("Export data"));
    if (Fmain)
        setFont(Fmain->font());

    FormatList = new QListWidget(this);
    FormatList->setObjectName(QStringLiteral("FormatList"));
    for (const ExportFormatInfo &f : exportFormats()) {
        auto *item = new QListWidgetItem(exportText((QByteArray("Format.") + f.key).constData(), QString::fromUtf8(f.caption)),
                                         FormatList);
        item->setData(Qt::UserRole, int(f.format));
    }
    FileEdit = new QLineEdit(this);
    FileEdit->setObjectName(QStringLiteral("FileEdit"));
    Browse_Btn = new QPushButton(QStringLiteral("..."), this);
    Browse_Btn->setObjectName(QStringLiteral("Browse_Btn"));
    ColumnList = new QListWidget(this);
    ColumnList->setObjectName(QStringLiteral("ColumnList"));
    HeaderCheck = new QCheckBox(QStringLiteral("Column names in the first line"), this);
    HeaderCheck->setObjectName(QStringLiteral("HeaderCheck"));
    HeaderCheck->setChecked(true);
    Encoding_ComboBox = new QComboBox(this);
    Encoding_ComboBox->setObjectName(QStringLiteral("Encoding_ComboBox"));
    // The position in this list is the value: exportNow casts the index to TextEncoding, so the
    // entries must stay in the order of that enum.
    Encoding_ComboBox->addItems({QStringLiteral("UTF-8"), QStringLiteral("CP949"), QStringLiteral("Latin-1")});
    Encoding_ComboBox->setToolTip(QStringLiteral("The encoding of a DBF file's text"));
    Ok_Btn = new QPushButton(QStringLiteral("&Export"), this);
    Ok_Btn->setObjectName(QStringLiteral("Ok_Btn"));
    Ok_Btn->setDefault(true);
    Cancel_Btn = new QPushButton(QStringLiteral("&Close"), this);
    Cancel_Btn->setObjectName(QStringLiteral("Cancel_Btn"));

    // Every column of the result, the shown ones ticked, in the shown order first.
    const int all = source.result ? source.result->columnCount() : 0;
    // An empty source.columns stands for the whole result, so the flags then start as ticked.
    // Otherwise they start clear and the loop sets the listed ones; the listed numbers must lie
    // below the result's column count.
    std::vector<bool> shown(size_t(all), source.columns.empty());
    for (int c : source.columns) {
        shown[size_t(c)] = true;
        m_allColumns.push_back(c);
    }
    // Adds the columns not taken above. With four columns and source.columns {2, 0} the list reads
    // 2, 0, 1, 3 with the first two ticked; with an empty source.columns it reads 0, 1, 2, 3, all
    // ticked.
    for (int c = 0; c < all; ++c)
        if (!shown[size_t(c)] || source.columns.empty())
            m_allColumns.push_back(c);
    for (int c : m_allColumns) {
        auto *item = new QListWidgetItem(source.result->field(c).name, ColumnList);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(shown[size_t(c)] ? Qt::Checked : Qt::Unchecked);
        // The row in this list can differ from the column's number in the result, so the number
        // travels with the item.
        item->setData(Qt::UserRole, c);
    }

    auto *formatLabel = new QLabel(QStringLiteral("Format"), this);
    formatLabel->setObjectName(QStringLiteral("FormatLabel"));
    auto *fileLabel = new QLabel(QStringLiteral("File"), this);
    fileLabel->setObjectName(QStringLiteral("FileLabel"));
    auto *columnsLabel = new QLabel(QStringLiteral("Columns"), this);
    columnsLabel->setObjectName(QStringLiteral("ColumnsLabel"));
    auto *grid = new QGridLayout;
    grid->addWidget(formatLabel, 0, 0);
    grid->addWidget(columnsLabel, 0, 1);
    grid->addWidget(FormatList, 1, 0);
    grid->addWidget(ColumnList, 1, 1);
    auto *file = new QHBoxLayout;
    file->addWidget(fileLabel);
    file->addWidget(FileEdit, 1);
    file->addWidget(Browse_Btn);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(HeaderCheck);
    auto *encodingLabel = new QLabel(QStringLiteral("DBF enco&ding"), this);
    encodingLabel->setObjectName(QStringLiteral("EncodingLabel"));
    encodingLabel->setBuddy(Encoding_ComboBox);
    buttons->addWidget(encodingLabel);
    buttons->addWidget(Encoding_ComboBox);
    buttons->addStretch(1);
    buttons->addWidget(Ok_Btn);
    buttons->addWidget(Cancel_Btn);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid, 1);
    layout->addLayout(file);
    layout->addLayout(buttons);
    resize(560, 400);

    // Tab follows the layout: the two lists side by side, the file, then the row of options.
    setTabOrder(FormatList, ColumnList);
    setTabOrder(ColumnList, FileEdit);
    setTabOrder(FileEdit, Browse_Btn);
    setTabOrder(Browse_Btn, HeaderCheck);
    setTabOrder(HeaderCheck, Encoding_ComboBox);
    setTabOrder(Encoding_ComboBox, Ok_Btn);
    setTabOrder(Ok_Btn, Cancel_Btn);

    // Connected before setCurrentRow(0) below, so that the first selection already runs
    // formatChanged and sets which fields are enabled.
    connect(FormatList, &QListWidget::currentRowChanged, this, &ExportDialog::formatChanged);
    connect(Browse_Btn, &QPushButton::clicked, this, &ExportDialog::browse);
    connect(Ok_Btn, &QPushButton::clicked, this, [this] {
        if (exportNow())
            accept();
    });
    connect(Cancel_Btn, &QPushButton::clicked, this, &QDialog::reject);
    FormatList->setCurrentRow(0);
    // Translation comes last, when the controls exist and have their object names and English
    // captions.
    if (Fmain && Fmain->LangSource)
        localize(this, *Fmain->LangSource, kExportSection);
}

// Excel is the answer while no item is current.
ExportFormat ExportDialog::format() const
{
    const QListWidgetItem *item = FormatList->currentItem();
    return item ? ExportFormat(item->data(Qt::UserRole).toInt()) : ExportFormat::Excel;
}

// Selecting the row also runs formatChanged through the signal; a format missing from the list
// leaves the selection as it is.
void ExportDialog::setFormat(ExportFormat format)
{
    for (int i = 0; i < FormatList->count(); ++i)
        if (FormatList->item(i)->data(Qt::UserRole).toInt() == int(format))
            FormatList->setCurrentRow(i);
}

void ExportDialog::formatChanged()
{
    const ExportFormatInfo &info = exportFormatInfo(format());
    const bool toFile = info.format != ExportFormat::Clipboard;
    FileEdit->setEnabled(toFile);
    Browse_Btn->setEnabled(toFile);
    Encoding_ComboBox->setEnabled(info.format == ExportFormat::Dbf);
    // The file name follows the format's extension.
    const QString path = FileEdit->text();
    // Only the last suffix is exchanged: "/tmp/sales.q1.csv" keeps "sales.q1" and gets the new
    // extension. Choosing the clipboard leaves the path alone, so it is still there on switching
    // back to a file format.
    if (toFile && !path.isEmpty()) {
        const QFileInfo fi(path);
        FileEdit->setText(fi.dir().filePath(fi.completeBaseName() + QLatin1Char('.') + QString::fromLatin1(info.extension)));
    }
}

void ExportDialog::browse()
{
    const ExportFormatInfo &info = exportFormatInfo(format());
    const std::optional<QString> path =
        Dialogs::getSaveFileName(this, windowTitle(), FileEdit->text(),
                                 QString::fromLatin1(info.filter) + QStringLiteral(";;All Files (*)"),
                                 QString::fromLatin1(info.extension));
    if (path && !path->isEmpty()) {
        FileEdit->setText(*path);
        // Kept as the exact text. Editing the name, or a format change that gives it another
        // extension, makes it differ, and exportNow then asks about replacing again.
        m_confirmedPath = *path;
    }
}

bool ExportDialog::exportNow()
{
    // Works on a copy, so a failed export leaves m_source as it was for the next try. The ticked
    // columns are gathered from top to bottom, which makes the list's order the order of the
    // exported columns.
    ExportSource source = m_source;
    source.columns.clear();
    for (int i = 0; i < ColumnList->count(); ++i)
        if (ColumnList->item(i)->checkState() == Qt::Checked)
            source.columns.push_back(ColumnList->item(i)->data(Qt::UserRole).toInt());
    // An empty column list means the whole result to the constructor above, so having nothing
    // ticked is refused here and not passed on.
    if (source.columns.empty()) {
        Dialogs::showMessage(this, Fmain ? Fmain->message(118) : QStringLiteral("Tick at least one column."));
        return false;
    }
    ExportOptions options;
    options.header = HeaderCheck->isChecked();
    options.tableName = m_tableName;
    // A combo box without a selection reports -1; the clamp turns that into 0, the first entry.
    options.encoding = TextEncoding(std::clamp(Encoding_ComboBox->currentIndex(), 0, 2));
    QString error;
    if (format() == ExportFormat::Clipboard) {
        // The text is built in memory first, so a failed write leaves the clipboard's content
        // alone. The bytes are then read as UTF-8, which the clipboard writer has to produce.
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        if (!writeExport(ExportFormat::Clipboard, source, options, buffer, &error)) {
            Dialogs::showMessage(this, error, Dialogs::Kind::Error);
            return false;
        }
        QGuiApplication::clipboard()->setText(QString::fromUtf8(buffer.data()));
        return true;
    }
    const QString path = FileEdit->text().trimmed();
    // The empty name needs its own test, because its folder would be the current directory, which
    // exists. A bare name such as "out.csv" passes and is taken relative to that directory.
    if (path.isEmpty() || !QFileInfo(path).dir().exists()) {
        Dialogs::showMessage(this, Fmain ? Fmain->message(119) : QStringLiteral("Enter a valid file name."));
        return false;
    }
    // An existing folder passes the test above, since its parent exists too, but it cannot be
    // written as a file.
    if (QFileInfo(path).isDir()) {
        Dialogs::showMessage(this, Fmain ? Fmain->message(119) : QStringLiteral("Enter a valid file name."));
        return false;
    }
    // The tests run from left to right: a name confirmed in the file dialog skips the question,
    // and so does a file that does not exist yet.
    if (path != m_confirmedPath && QFileInfo::exists(path) &&
        Dialogs::ask(this, exportText("ReplaceQuestion", QStringLiteral("The file %1 already exists. Replace it?")).arg(path),
                     Dialogs::Buttons::YesNo, Dialogs::Kind::Warning) != Dialogs::Answer::Yes)
        return false;
    if (!exportToFile(format(), source, options, path, &error)) {
        Dialogs::showMessage(this, exportText("ExportFailed", QStringLiteral("The file %1 could not be written: %2")).arg(path, error),
                             Dialogs::Kind::Error);
        return false;
    }
    // The number is filled in first and the path last, so a "%2" within a file name is not taken
    // for a placeholder. The failure message above gets the same effect by passing both values to
    // one arg call.
    Dialogs::showMessage(this, exportText("ExportDone", QStringLiteral("%1 rows were written to %2.")).arg(source.rowCount()).arg(path));
    return true;
}

// open() returns at once, so the export happens later, from the event loop. The returned pointer
// is valid only until the dialog closes, since closing deletes it.
ExportDialog *ExportDialog::showFor(const ExportSource &source, std::shared_ptr<const void> keepAlive,
                                    const QString &tableName, QWidget *parent)
{
    auto *dialog = new ExportDialog(source, std::move(keepAlive), tableName, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}

} // namespace halvora
