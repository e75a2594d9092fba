/*
 * Accepts or refuses a link by its scheme and the part that scheme needs, and assembles the
 * bug-report mail link.
 */
#include "app/HelpLinks.h"

#include <QUrlQuery>

namespace halvora {

bool isOpenableAddress(const QUrl &url)
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    // A web address without a host, such as "https:page", is refused.
    if (scheme == QLatin1String("https") || scheme == QLatin1String("http"))
        return !url.host().isEmpty();
    // The recipient stands in the path, so a bare "mailto:" is refused.
    if (scheme == QLatin1String("mailto"))
        return !url.path().isEmpty();
    return false;
}

QUrl bugReportMailUrl(const QString &address, const QString &versionText)
{
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(address.trimmed());
    QUrlQuery q;
    // QUrlQuery reads % as the start of an escape, so values are encoded first: "Bug title:"
    // becomes "Bug%20title%3A".
    const auto enc = [](const QString &s) { return QString::fromLatin1(QUrl::toPercentEncoding(s)); };
    q.addQueryItem(QStringLiteral("subject"), enc(QStringLiteral("Bug title:")));
    q.addQueryItem(QStringLiteral("body"),
                   enc(QStringLiteral("Halvora for MySQL ") + versionText + QStringLiteral(" bug Information ")));
    url.setQuery(q.query(QUrl::FullyEncoded), QUrl::StrictMode);
    return url;
}

} // namespace halvora
