/*
 * Swaps the single installed toolkit translator, which a function-local static owns between calls.
 */
#include "platform/ToolkitTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace halvora {

bool useToolkitTranslation(const QString &locale)
{
    static std::unique_ptr<QTranslator> installed;
    // Removed before the load is tried, so a failed switch leaves no earlier language behind.
    if (installed) {
        QCoreApplication::removeTranslator(installed.get());
        installed.reset();
    }
    if (locale.isEmpty())
        return true;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral("qtbase_") + locale, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    QCoreApplication::installTranslator(translator.get());
    // Installing does not take ownership; the static keeps the translator alive.
    installed = std::move(translator);
    return true;
}

} // namespace halvora
