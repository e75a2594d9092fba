#include "app/SessionRules.h"

#include <QLocale>
#include <QRegularExpression>

namespace halvora {

bool serverUsesBackquotes(const QString &version)
{
    const QStringList parts = version.trimmed().split(QLatin1Char('.'));
    const QString number = parts.size() >= 2 ? parts.at(0) + QLatin1Char('.') + parts.at(1) : parts.value(0);
    bool ok = false;
    const double v = QLocale::c().toDouble(number, &ok);
    return !(ok && v == 3.22);
}

QString maskPasswordLiterals(const QString &statement)
{
    // A quoted literal as the server reads it: '...' or "..." with backslash escapes and
    // doubled quotes.
    static const QString literal = QStringLiteral(R"(('(?:[^'\\]|\\.|'')*'|"(?:[^"\\]|\\.|"")*"))");
    static const QRegularExpression identified(
        QStringLiteral(R"(\b(IDENTIFIED\s+(?:WITH\s+\S+\s+)?(?:BY|AS|USING)\s+(?:PASSWORD\s+)?))") + literal,
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression passwordCall(
        QStringLiteral(R"(\b((?:OLD_)?PASSWORD\s*\(\s*))") + literal,
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression setPassword(
        QStringLiteral(R"(\b(SET\s+PASSWORD\b[^=;]*=\s*))") + literal,
        QRegularExpression::CaseInsensitiveOption);
    QString s = statement;
    for (const QRegularExpression *re : {&identified, &passwordCall, &setPassword})
        s.replace(*re, QStringLiteral("\\1'****'"));
    return s;
}

QString monitorText(const QString &statement)
{
    QString t = statement;
    if (t.endsWith(QLatin1String("\r\n"))) {
        t.chop(2);
        t += QLatin1Char(';');
    }
    return maskPasswordLiterals(t);
}

QString treeCacheFileName(const QString &login, const QString &host)
{
    const auto encode = [](const QString &part) {
        QString out;
        for (const QChar ch : part) {
            const char16_t c = ch.unicode();
            const bool plain = c >= 0x80 || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
                               (c >= 'a' && c <= 'z') || c == '_' || c == '-' || c == ' ' || c == '.';
            out += plain ? QString(ch) : QStringLiteral("%%1").arg(int(c), 2, 16, QLatin1Char('0')).toUpper();
        }
        return out;
    };
    QString name = encode(login) + QLatin1Char('@') + encode(host);
    if (name.startsWith(QLatin1Char('.')))  // never a hidden file, never "." or ".."
        name.replace(0, 1, QStringLiteral("%2E"));
    return name;
}

QString sessionCaption(const QString &login, const QString &host, const QString &title)
{
    return login + QLatin1Char('@') + host + QStringLiteral("    -") + title;
}

} // namespace halvora
