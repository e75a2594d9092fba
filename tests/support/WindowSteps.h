#pragma once
// A step the UI tests of the schema windows share: a dialog driven from inside its own modal
// loop.

#include "app/Umain.h"
#include "platform/mysql/Session.h"
#include "support/MainWindowHarness.h"

#include <QTest>
#include <QTreeWidgetItem>
#include <functional>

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

} // namespace halvora::test
