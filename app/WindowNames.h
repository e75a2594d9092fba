#pragma once
// Names of the main window's child windows. A window's kind is told by its object name: the
// kind whose base name the object name contains. The first open window of a kind bears the
// base name itself, a further one the base name, "_" and the smallest number from 1 up that
// no open window bears.

#include <QString>
#include <QStringList>

namespace halvora {

inline const QString kSqlKind = QStringLiteral("FSQL");
inline const QString kScriptKind = QStringLiteral("FScript");
inline const QString kTableKind = QStringLiteral("FTable");
inline const QString kBuilderKind = QStringLiteral("FQueryBuilder");
inline const QString kFilterKind = QStringLiteral("FFilterBox");
inline const QString kDesignerKind = QStringLiteral("FDDLGen");

// The kind of a window by its object name, or an empty text.
QString windowKind(const QString &objectName);
bool isKind(const QString &objectName, const QString &kind);

// The name for a new window of `base` among the names of the open windows.
QString childWindowName(const QString &base, const QStringList &openNames);

} // namespace halvora
