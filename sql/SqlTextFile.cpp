/*
 * Loads script files of unknown encoding into text with plain line feeds, and saves text as UTF-8.
 * Decoding goes from the strictest evidence to the weakest: a UTF-16 byte-order mark, error-free
 * UTF-8, the Korean code page, then Latin-1, which accepts any bytes. Saving takes no encoding, so
 * a file read as CP949 or UTF-16 is written as UTF-8 without a mark.
 */
#include "sql/SqlTextFile.h"

#include "platform/FileFailure.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

namespace halvora::SqlTextFile {

namespace {

// ICU knows CP949 with its Hangul extensions as "windows-949"; its "CP949" alias is another
// IBM table that garbles the extended syllables, and "EUC-KR" lacks them. The last entries
// are for builds whose codec set lacks the first.
constexpr const char *kCp949Names[] = {"windows-949", "x-windows-949", "EUC-KR"};

// Leaves `out` untouched on failure, so the caller can try one decoder after another on the same
// target. A codec name the build doesn't know gives an invalid decoder and counts as a failure.
bool decodeStrict(QStringDecoder &decoder, QByteArrayView bytes, QString *out)
{
    if (!decoder.isValid())
        return false;
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return false;
    *out = std::move(text);
    return true;
}

void normalizeLineEnds(QString &text)
{
    if (!text.contains(QLatin1Char('\r')))
        return;
    // Pairs go first: replacing lone carriage returns first would turn one "\r\n" into two line
    // feeds.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

} // namespace

Decoded decode(const QByteArray &bytes)
{
    Decoded out;
    QByteArrayView view(bytes);

    // Text saved as UTF-16 by Windows editors carries its byte-order mark.
    if (view.startsWith("\xFF\xFE") || view.startsWith("\xFE\xFF")) {
        QStringDecoder utf16(view.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
        // The mark has already told the byte order and is cut off here. If decoding reports an
        // error, the bytes go through the steps below with the mark still in place.
        if (decodeStrict(utf16, view.sliced(2), &out.text)) {
            out.encoding = Encoding::Utf8;  // written back as UTF-8
            normalizeLineEnds(out.text);
            return out;
        }
    }

    if (view.startsWith("\xEF\xBB\xBF"))
        view = view.sliced(3);

    // UTF-8 is tried before CP949 because its byte patterns are far more telling: the CP949 bytes
    // B0 A1 cannot start a UTF-8 character. Plain ASCII and an empty file therefore count as
    // UTF-8.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    if (decodeStrict(utf8, view, &out.text)) {
        out.encoding = Encoding::Utf8;
    } else {
        bool done = false;
        for (const char *name : kCp949Names) {
            QStringDecoder cp949(name, QStringConverter::Flag::ConvertInitialBom);
            if (decodeStrict(cp949, view, &out.text)) {
                out.encoding = Encoding::Cp949;
                done = true;
                break;
            }
        }
        if (!done) {
            out.text = QString::fromLatin1(view);
            out.encoding = Encoding::Latin1;
        }
    }
    normalizeLineEnds(out.text);
    return out;
}

bool read(const QString &path, Decoded *out, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = fileFailureText(path, false, file);
        return false;
    }
    const QByteArray bytes = file.readAll();
    // readAll returns whatever it got before an error, so only the file's error state tells a
    // partial read from a complete one.
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = fileDeviceText(file);
        return false;
    }
    *out = decode(bytes);
    return true;
}

bool write(const QString &path, const QString &text, QString *error)
{
    QString body = text;
    normalizeLineEnds(body);
    const QByteArray bytes = body.toUtf8();

    // The target keeps its old content until the commit; a return before that leaves it as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = fileFailureText(path, true, file);
        return false;
    }
    if (file.write(bytes) != bytes.size()) {
        if (error)
            *error = fileDeviceText(file);
        file.cancelWriting();
        return false;
    }
    if (!commitSaveFile(file)) {
        if (error)
            *error = fileFailureText(path, true, file);
        return false;
    }
    return true;
}

} // namespace halvora::SqlTextFile
