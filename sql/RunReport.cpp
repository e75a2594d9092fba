#include "sql/RunReport.h"

#include <QLocale>

namespace halvora {

QString elapsedText(qint64 milliseconds)
{
    const qint64 ms = qMax<qint64>(0, milliseconds);
    static const QLocale grouping(QLocale::English, QLocale::UnitedStates);
    return grouping.toString(ms / 1000) + QLatin1Char('.') +
           QStringLiteral("%1").arg(ms % 1000, 3, 10, QLatin1Char('0')) + QStringLiteral(" Secs.");
}

namespace {
QString hyphens() { return QString(kRunHyphens, QLatin1Char('-')); }

// Blanks and control characters at both ends go.
QString trimmed(const QString &s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && s.at(b).unicode() <= 32)
        ++b;
    while (e > b && s.at(e - 1).unicode() <= 32)
        --e;
    return s.mid(b, e - b);
}
} // namespace

QString errorListEntry(const QString &message7, const QString &error, const QString &statement)
{
    return message7 + error + QLatin1Char('\n') + hyphens() + QLatin1Char('\n') + trimmed(statement) +
           QLatin1Char('\n');
}

QString rowsLogEntry(const QString &statement, qint64 rows, const QString &message104)
{
    return statement + QLatin1Char('\n') + hyphens() + QLatin1Char('\n') + QStringLiteral("SELECT ") +
           QString::number(rows) + message104 + QLatin1Char('\n');
}

QString executeLogEntry(const QString &statement)
{
    return statement + QLatin1Char('\n') + hyphens() + QLatin1Char('\n') + QStringLiteral("EXECUTE ") +
           QLatin1Char('\n');
}

} // namespace halvora
