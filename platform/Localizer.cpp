#include "platform/Localizer.h"
#include "platform/LanguageSource.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTabWidget>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTextEdit>
#include <QTreeWidget>
#include <QWidget>

namespace halvora {

namespace {

const char *const kBandsProperty = "localizerBands";

// The property names a key may end with; what stands before the first of them names the object.
bool isPropertyName(QStringView segment)
{
    const qsizetype bracket = segment.indexOf(u'[');
    const QStringView name = bracket < 0 ? segment : segment.left(bracket);
    for (const char *p : {"caption", "text", "hint", "items", "lines", "columns", "bands"})
        if (name.compare(QLatin1String(p), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The radio buttons of a radio group, in the order they were made.
QList<QRadioButton *> radioItems(QGroupBox *group)
{
    return group->findChildren<QRadioButton *>(Qt::FindDirectChildrenOnly);
}

bool setItem(QObject *object, int index, const QString &text)
{
    if (index < 0)
        return false;
    if (auto *c = qobject_cast<QComboBox *>(object)) {
        if (index >= c->count())
            return false;
        c->setItemText(index, text);
        return true;
    }
    if (auto *l = qobject_cast<QListWidget *>(object)) {
        if (index >= l->count())
            return false;
        l->item(index)->setText(text);
        return true;
    }
    if (auto *g = qobject_cast<QGroupBox *>(object)) {
        const auto radios = radioItems(g);
        if (index >= radios.size())
            return false;
        radios.at(index)->setText(text);
        return true;
    }
    return false;
}

int itemCount(QObject *object)
{
    if (auto *c = qobject_cast<QComboBox *>(object))
        return c->count();
    if (auto *l = qobject_cast<QListWidget *>(object))
        return l->count();
    if (auto *g = qobject_cast<QGroupBox *>(object))
        return int(radioItems(g).size());
    return -1;
}

bool setColumnCaption(QObject *object, int column, const QString &text)
{
    if (column < 0)
        return false;
    if (auto *t = qobject_cast<QTreeWidget *>(object)) {
        if (column >= t->columnCount())
            return false;
        t->headerItem()->setText(column, text);
        return true;
    }
    if (auto *t = qobject_cast<QTableWidget *>(object)) {
        if (column >= t->columnCount())
            return false;
        if (QTableWidgetItem *h = t->horizontalHeaderItem(column))
            h->setText(text);
        else
            t->setHorizontalHeaderItem(column, new QTableWidgetItem(text));
        return true;
    }
    if (auto *v = qobject_cast<QAbstractItemView *>(object))
        return v->model() && column < v->model()->columnCount() &&
               v->model()->setHeaderData(column, Qt::Horizontal, text);
    return false;
}

bool setBandCaption(QObject *object, int band, const QString &text)
{
    const QList<QPointer<QLabel>> bands = object->property(kBandsProperty).value<QList<QPointer<QLabel>>>();
    if (band < 0 || band >= bands.size() || !bands.at(band))
        return false;
    bands.at(band)->setText(text);
    return true;
}

bool setLines(QObject *object, const QString &value)
{
    const QString text = parseCommaText(value).join(u'\n');
    if (auto *p = qobject_cast<QPlainTextEdit *>(object)) p->setPlainText(text);
    else if (auto *t = qobject_cast<QTextEdit *>(object)) t->setPlainText(text);
    else if (auto *l = qobject_cast<QLabel *>(object)) l->setText(text);
    else return false;
    return true;
}

} // namespace

void setBands(QWidget *list, const QList<QLabel *> &bands)
{
    QList<QPointer<QLabel>> guarded;
    for (QLabel *l : bands)
        guarded << QPointer<QLabel>(l);
    list->setProperty(kBandsProperty, QVariant::fromValue(guarded));
}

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
        else if (auto *w = qobject_cast<QWidget *>(object)) {
            w->setWindowTitle(value);
            // A page of a tab widget: its tab shows the caption.
            if (auto *tabs = w->parentWidget() ? qobject_cast<QTabWidget *>(w->parentWidget()->parentWidget()) : nullptr)
                if (const int i = tabs->indexOf(w); i >= 0)
                    tabs->setTabText(i, value);
        } else return false;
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
        const QStringList items = parseCommaText(value);
        const int count = itemCount(object);
        if (count < 0)
            return false;
        // The list keeps its length: the texts replace the items there are.
        for (int i = 0; i < count && i < items.size(); ++i)
            setItem(object, i, items.at(i));
        return true;
    }
    if (p == QLatin1String("lines"))
        return setLines(object, value);

    // Indexed forms: Items[N], Columns[N].Caption, Bands[N].Caption.
    static const QRegularExpression indexed(QStringLiteral("^(items|columns|bands)\\[(\\d{1,6})\\](?:\\.(\\w+))?$"));
    const QRegularExpressionMatch m = indexed.match(p);
    if (!m.hasMatch())
        return false;
    const QString list = m.captured(1);
    const int index = m.captured(2).toInt();
    const QString sub = m.captured(3);
    if (list == QLatin1String("items"))
        return sub.isEmpty() && setItem(object, index, value);
    if (sub != QLatin1String("caption"))
        return false;
    return list == QLatin1String("columns") ? setColumnCaption(object, index, value)
                                            : setBandCaption(object, index, value);
}

namespace {

// The objects of one window by name, letter case ignored: every object below the window that
// is not part of another window (a window of its own, such as a dialog, or a sub-window of an
// MDI area, with the objects inside it). Another window translates its own objects by its own
// section; a same-named object in it must not take this window's text.
class OwnObjects {
public:
    explicit OwnObjects(QWidget *window) { collect(window); }

    // The object named `name`: the one spelled exactly so, else the first of that name in
    // another letter case; null for none.
    QObject *find(const QString &name) const
    {
        const QList<QObject *> same = m_byName.value(name.toLower());
        for (QObject *o : same)
            if (o->objectName() == name)
                return o;
        return same.value(0);
    }

private:
    void collect(QObject *parent)
    {
        for (QObject *o : parent->children()) {
            if (!o->objectName().isEmpty())
                m_byName[o->objectName().toLower()].append(o);
            if (auto *w = qobject_cast<QWidget *>(o)) {
                // Menus are windows of the toolkit's but belong to the window that made them.
                if (qobject_cast<QMdiSubWindow *>(w) || (w->isWindow() && !qobject_cast<QMenu *>(w)))
                    continue;
            }
            collect(o);
        }
    }

    QHash<QString, QList<QObject *>> m_byName;
};

void applySection(QWidget *window, const OwnObjects &objects, const QList<LanguageFile::Entry> &entries)
{
    for (const auto &e : entries) {
        // Object path and property: the property starts at the first segment that is a
        // property name; the last object of a nested path (Panel.Button) is the one meant
        // (names are unique in a window).
        const QStringList segments = e.key.split(u'.');
        qsizetype first = -1;
        for (qsizetype i = 0; i < segments.size() && first < 0; ++i)
            if (isPropertyName(segments.at(i)))
                first = i;
        if (first < 0)
            continue;  // a text the window reads itself (messages, dialog titles)
        const QString property = segments.mid(first).join(u'.');
        QObject *o = window;
        if (first > 0) {
            const QString name = segments.at(first - 1);
            o = name.compare(window->objectName(), Qt::CaseInsensitive) == 0 ? window : objects.find(name);
        }
        if (o)
            setLocalizedProperty(o, property, e.value);
    }
}

} // namespace

void localize(QWidget *window, const LanguageSource &source, const QString &section)
{
    if (!window)
        return;
    const auto english = LanguageSource::builtinEnglish().entries(section);
    const auto entries = source.file().entries(section);
    if (entries.isEmpty() && english.isEmpty())
        return;
    const OwnObjects objects(window);
    // English first: what the active file lacks stays in English.
    applySection(window, objects, english);
    applySection(window, objects, entries);
}

} // namespace halvora
