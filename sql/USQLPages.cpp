// The SQL window's Code Generator commands: an ASP, JSP or PHP page built from the template
// of its kind and the result of the grid the user worked in last.

#include "sql/USQL.h"
#include "app/AppTexts.h"

#include "app/Umain.h"
#include "platform/AppPaths.h"
#include "platform/Dialogs.h"
#include "sql/HalvDBGrid.h"
#include "sql/WebPage.h"
#include "sql/writers/GridXml.h"

#include <QFile>
#include <QSaveFile>

namespace halvora {

namespace {

QString pageFilter(PageKind kind)
{
    switch (kind) {
    case PageKind::Asp: return QStringLiteral("ASP (*.asp);;All Files (*)");
    case PageKind::Jsp: return QStringLiteral("JSP (*.jsp);;All Files (*)");
    case PageKind::Php: return QStringLiteral("PHP (*.php *.php3 *.php4 *.html);;All Files (*)");
    }
    return QString();
}

} // namespace

void TFSQL::asp_btnClick() { makeWebPage(int(PageKind::Asp)); }

void TFSQL::jsp_btnClick() { makeWebPage(int(PageKind::Jsp)); }

void TFSQL::php_btnClick() { makeWebPage(int(PageKind::Php)); }

bool TFSQL::makeWebPage(int kindNumber)
{
    const auto kind = PageKind(kindNumber);
    THalvDBGrid *grid = activeGrid();
    if (!grid) {
        Dialogs::showMessage(this, message(40));
        return false;
    }
    const QString templatePath = AppPaths::dataFile(QStringLiteral("webscript/") + pageKindName(kind) + QStringLiteral(".hvl"));
    QFile templateFile(templatePath);
    if (!templateFile.open(QIODevice::ReadOnly)) {
        Dialogs::showMessage(this, message(144).arg(templatePath), Dialogs::Kind::Error);
        return false;
    }
    const QString templateText = QString::fromUtf8(templateFile.readAll());
    if (!grid->hasResult()) {
        Dialogs::showMessage(this, message(145));
        return false;
    }
    const std::optional<QString> path = Dialogs::getSaveFileName(
        this, text("SaveGridDialog.Title", QStringLiteral("Save")), QString(), pageFilter(kind), pageKindName(kind));
    if (!path || path->isEmpty())
        return false;

    PageConnection connection;
    if (SessionSlot *slot = Fmain ? Fmain->ActiveSession.data() : nullptr)
        connection = {slot->host(), slot->database(), slot->port(), slot->login()};
    const std::shared_ptr<const ResultSet> &result = grid->result();
    // Field lengths count bytes of the character set the result came in.
    std::vector<int> widths;
    for (const Field &f : result->fields())
        widths.push_back(displayWidth(f, result->codec().charset()));
    const QString page = fillPageTemplate(
        templateText, pageReplacements(kind, result->fields(), widths, grid->statementText(), connection));

    // Written once, at the end: a failed write leaves an existing file as it was.
    QSaveFile out(*path);
    if (!out.open(QIODevice::WriteOnly) || out.write(page.toUtf8()) < 0 || !commitSaveFile(out)) {
        Dialogs::showMessage(this, text("SaveFailed", QStringLiteral("The file %1 could not be written: %2"))
                                       .arg(*path, fileFailureText(*path, true, out)),
                             Dialogs::Kind::Error);
        return false;
    }
    return true;
}

} // namespace halvora
