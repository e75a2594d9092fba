/*
 * Puts translated texts into a window, builds its row buttons and runs it modally. The window's
 * object name is the section under which its texts are looked up, and pages and lists add their
 * own object names to the key, so these must be set before the translation.
 */
#include "app/WindowTexts.h"

#include "app/Umain.h"
#include "platform/Dialogs.h"
#include "platform/LanguageSource.h"
#include "platform/Localizer.h"

#include <QBoxLayout>
#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

namespace halvora {

void translateWindowTexts(QWidget *window, const QList<QTabWidget *> &pages, const QList<QTreeWidget *> &lists)
{
    const QString section = window->objectName();
    if (Fmain && Fmain->LangSource)
        localize(window, *Fmain->LangSource, section);
    for (QTabWidget *tabs : pages) {
        for (int i = 0; i < tabs->count(); ++i) {
            const QString page = tabs->widget(i)->objectName();
            tabs->setTabText(i, windowText(section, page + QStringLiteral(".Caption"), tabs->tabText(i)));
        }
    }
    for (QTreeWidget *list : lists) {
        QTreeWidgetItem *header = list->headerItem();
        for (int c = 0; c < list->columnCount(); ++c)
            header->setText(c, windowText(section, QStringLiteral("%1.Columns[%2].Caption").arg(list->objectName()).arg(c),
                                          header->text(c)));
    }
}

QPushButton *rowButton(QWidget *window, QBoxLayout *row, const char *name, const char *caption)
{
    auto *b = new QPushButton(QString::fromLatin1(caption), window);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    row->addWidget(b);
    return b;
}

void showModalWindow(QDialog *window)
{
    if (Dialogs::isScripted()) {
        // show() returns at once, so the window has to free itself later.
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setWindowModality(Qt::ApplicationModal);
        window->show();
        return;
    }
    // The window may be destroyed while exec() runs its event loop; the guard is then null and the
    // delete below does nothing.
    QPointer<QDialog> guard = window;
    window->exec();
    delete guard.data();
}

} // namespace halvora
