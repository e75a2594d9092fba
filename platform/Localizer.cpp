#include "platform/Localizer.h"
#include "platform/LanguageSource.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QToolBar>
#include <QWidget>

namespace halvora {

bool setLocalizedProperty(QObject *object, const QString &property, const QString &value)
{
    const QString p = property.toLower();
    if (p == QLatin1String("caption") || p == QLatin1String("text")) {
        if (auto *a = qobject_cast<QAction *>(object)) a->setText(value);
        else if (auto *m = qobject_cast<QMenu *>(object)) m->setTitle(value);
        else if (auto *l = qobject_cast<QLabel *>(object)) l->setText(value);
        else if (auto *b = qobject_cast<QAbstractButton *>(object)) b->setText(value);
        else if (auto *g = qobject_cast<QGroupBox *>(object)) g->setTitle(value);
        else if (auto *e = qobject_cast<QLineEdit *>(object)) e->setText(value);
        else if (auto *w = qobject_cast<QWidget *>(object)) w->setWindowTitle(value);
        else return false;
        return true;
    }
    if (p == QLatin1String("hint")) {
        if (auto *a = qobject_cast<QAction *>(object)) {
            a->setToolTip(value);
            a->setStatusTip(value);
        } else if (auto *w = qobject_cast<QWidget *>(object)) {
            w->setToolTip(value);
        } else {
            return false;
        }
        return true;
    }
    if (p == QLatin1String("items")) {
        if (auto *c = qobject_cast<QComboBox *>(object)) {
            const QStringList items = value.split(QLatin1Char('\n'));
            for (int i = 0; i < c->count() && i < items.size(); ++i)
                c->setItemText(i, items.at(i));
            return true;
        }
        return false;
    }
    return false;
}

void localize(QWidget *window, const LanguageSource &source, const QString &section)
{
    const auto entries = source.file().entries(section);
    if (entries.isEmpty() || !window)
        return;
    QHash<QString, QObject *> byName;
    const auto children = window->findChildren<QObject *>();
    for (QObject *o : children) {
        const QString n = o->objectName().toLower();
        if (!n.isEmpty() && !byName.contains(n))
            byName.insert(n, o);
    }
    for (const auto &e : entries) {
        const qsizetype dot = e.key.lastIndexOf(QLatin1Char('.'));
        if (dot < 0) {
            setLocalizedProperty(window, e.key, e.value);
            continue;
        }
        QString objectPath = e.key.left(dot);
        const QString property = e.key.mid(dot + 1);
        // A nested path (Panel.Button) names the last object; names are unique in a window.
        objectPath = objectPath.mid(objectPath.lastIndexOf(QLatin1Char('.')) + 1);
        if (objectPath.contains(QLatin1Char('[')))
            continue;  // list items are read by their owners (the message catalogue)
        QObject *o = objectPath.compare(window->objectName(), Qt::CaseInsensitive) == 0
                         ? window : byName.value(objectPath.toLower());
        if (o)
            setLocalizedProperty(o, property, e.value);
    }
}

} // namespace halvora
