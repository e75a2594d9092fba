/*
 * Tells the kinds of child windows apart and finds free names for new ones, comparing object names
 * without regard to letter case.
 */
#include "app/WindowNames.h"

namespace halvora {

QString windowKind(const QString &objectName)
{
    // The order matters: for a name that contains two kinds, the earlier one wins.
    for (const QString *kind : {&kSqlKind, &kScriptKind, &kTableKind, &kBuilderKind, &kFilterKind, &kDesignerKind})
        if (objectName.contains(*kind, Qt::CaseInsensitive))
            return *kind;
    return {};
}

bool isKind(const QString &objectName, const QString &kind)
{
    // An empty `kind` matches names of no kind.
    return windowKind(objectName) == kind;
}

QString childWindowName(const QString &base, const QStringList &openNames)
{
    const auto taken = [&openNames](const QString &name) {
        return openNames.contains(name, Qt::CaseInsensitive);
    };
    if (!taken(base))
        return base;
    for (int n = 1;; ++n) {
        const QString name = base + QLatin1Char('_') + QString::number(n);
        if (!taken(name))
            return name;
    }
}

} // namespace halvora
