#pragma once
// A step the UI tests of the schema windows share: a dialog driven from inside its own modal
// loop.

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

} // namespace halvora::test
