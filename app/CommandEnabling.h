#pragma once
// Which of the main window's commands are enabled, from the state of the active session and
// the kind of the active child window. The commands form five overlapping groups; a pass sets
// some of the groups in order (the last setting of a command wins) and leaves the commands it
// does not set as the previous pass left them.

#include <QHash>
#include <QString>
#include <QStringList>

namespace halvora {

struct EnablingSituation {
    bool sessionConnected = false;
    bool hasActiveChild = false;
    QString activeChildName;      // object name of the active child window
    bool builderEditorFocused = false;  // query builder: the focus is in its SQL editor
};

// The commands of each group, by object name.
const QStringList &editingGroup();       // dxBarGroup1
const QStringList &connectGroup();       // Connect
const QStringList &activeFormGroup();    // Activeform
const QStringList &activeWindowGroup();  // dxBarGroup2
const QStringList &saveDocumentGroup();  // SaveDocument

// The enabled state one pass gives each command it sets (by object name).
QHash<QString, bool> commandEnabling(const EnablingSituation &situation);

} // namespace halvora
