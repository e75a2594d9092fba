#pragma once
// The toolkit's own texts (the standard buttons of message boxes and dialogs: Yes, No,
// Cancel, OK) in the language the program shows. Our own texts come from the language files;
// these come from the toolkit's translation catalogue that the system installs.

#include <QString>

namespace halvora {

// Installs the toolkit's catalogue for `locale` ("ko") or, for an empty locale, removes the
// one installed before (English). False when the catalogue for the locale is not installed;
// the standard texts then stay in English.
bool useToolkitTranslation(const QString &locale);

} // namespace halvora
