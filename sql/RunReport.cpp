/*
 * Builds the texts shown and logged about statements that ran, failed or were never sent. The
 * error-list entry is the error report with a trimmed statement, while the log entries and the
 * caption are put together on their own. Statements pass through the password masking before they
 * are added to a text, and the functions keep no state between calls.
 */
#include "sql/RunReport.h"

#include "app/SessionRules.h"

#include <QLocale>

namespace halvora {

QString reportSeparator() { return QString(kReportSeparatorLength, QLatin1Char('-')); }

QString elapsedText(qint64 milliseconds)
{
    // A negative time counts as 0 and gives "0.000 Secs.".
    const qint64 ms = qMax<qint64>(0, milliseconds);
    // A fixed locale keeps the comma as thousands separator whatever the user's settings: 1234567
    // ms gives "1,234.567 Secs.".
    static const QLocale grouping(QLocale::English, QLocale::UnitedStates);
    return grouping.toString(ms / 1000) + QLatin1Char('.') +
           QStringLiteral("%1").arg(ms % 1000, 3, 10, QLatin1Char('0')) + QStringLiteral(" Secs.");
}

namespace {

// Blanks and control characters at both ends go.
QString trimmed(const QString &s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && s.at(b).unicode() <= 32)
        ++b;
    // The bound b stops this loop on a text of blanks alone, which becomes empty.
    while (e > b && s.at(e - 1).unicode() <= 32)
        --e;
    return s.mid(b, e - b);
}

} // namespace

QString errorReport(const QString &message7, const QString &error, const std::optional<QString> &statement,
                    const QString &sent, SqlQuoting quoting)
{
    QString shownError = error;
    // The sent text can hold a bound value where the statement has only ":name", so the error is
    // masked against both. The sent text itself is never added to the report.
    if (!sent.isEmpty())
        shownError = maskPasswordsInError(shownError, sent, quoting);
    if (statement)
        shownError = maskPasswordsInError(shownError, *statement, quoting);
    QString text = message7 + shownError + QLatin1Char('\n') + reportSeparator();
    // Presence counts, not content: an empty statement still adds its line break after the
    // separator.
    if (statement)
        text += QLatin1Char('\n') + maskPasswordLiterals(*statement, quoting);
    return text;
}

QString errorListEntry(const QString &message7, const QString &error, const QString &statement, const QString &sent,
                       SqlQuoting quoting)
{
    return errorReport(message7, error, trimmed(statement), sent, quoting) + QLatin1Char('\n');
}

QString notSentEntry(const QString &note, const QStringList &statements, SqlQuoting quoting)
{
    QString text = note;
    // With no statements the entry is just the note and a line break.
    for (const QString &statement : statements)
        text += QLatin1Char('\n') + reportSeparator() + QLatin1Char('\n') + maskPasswordLiterals(trimmed(statement), quoting);
    return text + QLatin1Char('\n');
}

QString rowsLogEntry(const QString &statement, qint64 rows, const QString &message104, SqlQuoting quoting)
{
    // The message follows the number directly, so any blank between them has to come from the
    // message.
    return maskPasswordLiterals(statement, quoting) + QLatin1Char('\n') + reportSeparator() + QLatin1Char('\n') +
           QStringLiteral("SELECT ") + QString::number(rows) + message104 + QLatin1Char('\n');
}

QString executeLogEntry(const QString &statement, SqlQuoting quoting)
{
    return maskPasswordLiterals(statement, quoting) + QLatin1Char('\n') + reportSeparator() + QLatin1Char('\n') +
           QStringLiteral("EXECUTE ") + QLatin1Char('\n');
}

QString resultPanelCaption(const QString &statement, SqlQuoting quoting)
{
    // The pairs go without a blank in their place, so "a\r\nb" becomes "ab"; a lone "\n" stays.
    // Masking runs first, while the statement still has its line ends.
    return maskPasswordLiterals(statement, quoting).remove(QStringLiteral("\r\n"));
}

} // namespace halvora
