#pragma once
// Addresses the Help menu and the about box open. Only web pages (https, http) and mail
// (mailto) addresses are opened; anything else a settings file may hold is refused.

#include <QString>
#include <QUrl>

namespace halvora {

bool isOpenableAddress(const QUrl &url);

// "mailto:" + address + "?subject=Bug title:&body=Halvora for MySQL <version> bug Information ",
// with subject and body percent-encoded.
QUrl bugReportMailUrl(const QString &address, const QString &versionText);

} // namespace halvora
