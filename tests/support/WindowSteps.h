#pragma once
// Small steps the UI tests of the schema windows share: a dialog driven from inside its own
// modal loop, a main window started with one session, and test databases made and removed.

#include "app/Umain.h"
#include "platform/mysql/Session.h"
#include "sql/TextSearch.h"
#include "sql/USQL.h"
#include "support/MainWindowHarness.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidgetItem>

#include <Qsci/qsciscintilla.h>
#include <functional>
#include <memory>

namespace halvora::test {

// Runs `steps` on the dialog of type D that the next command opens modally; a dialog the
// steps leave open is cancelled.
template <typename D>
void inModal(std::function<void(D *)> steps)
{
    whenModal([steps](QWidget *modal) {
        auto *d = qobject_cast<D *>(modal);
        if (!d)
            return false;
        steps(d);
        if (d->isVisible())
            d->reject();
        return true;
    });
}

// Answers the goto dialog that the next command opens: types `typed` into its line box and
// presses Return, or Esc with `cancel`. `at`, when given, receives where the dialog stood.
inline void answerGoto(const QString &typed, bool cancel = false, std::shared_ptr<QPoint> at = {})
{
    whenModal([typed, cancel, at](QWidget *modal) {
        auto *d = qobject_cast<TFgoto *>(modal);
        if (!d)
            return false;
        if (at)
            *at = d->pos();
        QTest::keyClicks(d->gotoline_Edit, typed);
        QTest::keyClick(d->gotoline_Edit, cancel ? Qt::Key_Escape : Qt::Key_Return);
        return true;
    });
}

// The text put into the SQL window's editor (set-up), then F5 pressed there as a user does.
inline void runByKey(TFSQL *w, const QString &text)
{
    w->SQL_RichEdit->setText(text);
    w->SQL_RichEdit->setFocus();
    QTest::qWait(10);  // the program falls idle, as between typing and a key, and enables its commands
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
}

// The UI test program's first step: scripted boxes, the data module, and `admin` connected to
// the test server for setting up and checking tables behind the windows' backs.
inline bool setUpWithAdmin(MainWindowHarness &harness, Session &admin)
{
    if (!harness.server().valid())
        return false;
    MainWindowHarness::setUpOnce();
    return admin.connect(connectParams(harness.server()));
}

// The child node of `parent` whose text is `text`, or null.
inline QTreeWidgetItem *childNamed(QTreeWidgetItem *parent, const QString &text)
{
    for (int i = 0; parent && i < parent->childCount(); ++i)
        if (parent->child(i)->text(0) == text)
            return parent->child(i);
    return nullptr;
}

// A fresh main window of `size` with session 1 connected to `database` (auto-commit on);
// null when either failed.
inline TFmain *startConnected(MainWindowHarness &harness, const QString &database, const QSize &size)
{
    TFmain *window = harness.start();
    if (!window)
        return nullptr;
    window->resize(size);
    return harness.connect(1, database, true) ? window : nullptr;
}

// Drops the databases (those that exist); with `create`, makes them again empty.
inline bool resetDatabases(Session &admin, const QStringList &databases, bool create)
{
    for (const QString &db : databases) {
        const QString q = Session::quoteIdentifier(db);
        if (!admin.exec(QStringLiteral("DROP DATABASE IF EXISTS ") + q))
            return false;
        if (create && !admin.exec(QStringLiteral("CREATE DATABASE ") + q))
            return false;
    }
    return true;
}

} // namespace halvora::test
