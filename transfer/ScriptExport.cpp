/*
 * Writes the ticked tables and views of a source database as SQL statements, one INSERT per row,
 * to a sink that either gathers them into a file or runs them on a second connection. A run saves
 * the source session's settings, reads inside one transaction and hands each table to the sink,
 * base tables before views, then puts the settings back. The file sink must be opened first and
 * ended by a commit or a discard. The target connection is readied before a copy and given back
 * afterwards by a separate pair of functions. Failures on the source and on the sink are kept
 * apart in the result.
 */
#include "transfer/ScriptExport.h"

#include "platform/FileFailure.h"

#include <QElapsedTimer>

#include <mysql.h>

namespace halvora {

using namespace Qt::StringLiterals;

namespace {
constexpr qsizetype kFileChunk = 1 << 20;  // bytes gathered before one write
} // namespace

// --- file --------------------------------------------------------------------------------

ScriptFileSink::ScriptFileSink(const QString &path) : m_file(path) { m_buffer.reserve(kFileChunk + 65536); }

bool ScriptFileSink::open()
{
    if (m_file.open(QIODevice::WriteOnly))
        return true;
    m_error = fileFailureText(m_file.fileName(), true, m_file);
    // From here on write() refuses everything, so a sink that could not be opened never gathers
    // bytes for a file that is not there.
    m_failed = true;
    return false;
}

bool ScriptFileSink::flush()
{
    // With nothing to write, the answer is that of the earlier writes: a sink that has failed once
    // stays failed.
    if (m_buffer.isEmpty())
        return !m_failed;
    const qint64 n = m_file.write(m_buffer.constData(), m_buffer.size());
    // Emptied, its memory kept: the next chunk is written into pages already in place.
    m_buffer.resize(0);
    // The device's error is looked at besides the returned count, because a buffered file may
    // accept the bytes and fail only when it passes them on.
    if (n < 0 || m_file.error() != QFileDevice::NoError) {
        m_error = fileDeviceText(m_file);
        m_failed = true;
    }
    return !m_failed;
}

bool ScriptFileSink::write(QByteArrayView bytes)
{
    if (m_failed)
        return false;
    m_buffer.append(bytes);
    // Below kFileChunk the bytes only wait in memory and the call succeeds, so a full disk shows
    // up at a later write or in commit(), not at the statement that filled the buffer.
    return m_buffer.size() < kFileChunk || flush();
}

bool ScriptFileSink::layout(QByteArrayView text) { return write(text); }

bool ScriptFileSink::statement(QByteArrayView sql, QByteArrayView end) { return write(sql) && write(end); }

// For QSaveFile, a commit after cancelWriting() drops the temporary file and leaves a file that
// already stood at the path as it was. The gathered bytes are thrown away first, since nobody will
// read them.
void ScriptFileSink::discard()
{
    m_buffer.clear();
    m_file.cancelWriting();
    m_file.commit();
}

bool ScriptFileSink::commit()
{
    // The last part chunk is still in memory and has to reach the temporary file before that file
    // takes the place of the old one. If it cannot, the save is cancelled, so a cut script never
    // replaces a whole one.
    if (!flush()) {
        m_file.cancelWriting();
        m_file.commit();
        return false;
    }
    if (!commitSaveFile(m_file)) {
        m_error = fileFailureText(m_file.fileName(), true, m_file);
        m_failed = true;
        return false;
    }
    return true;
}

// --- target connection ---------------------------------------------------------------------

ScriptStatementSink::ScriptStatementSink(Session &target, const TextCodec &sourceCodec, Failure onFailure)
    : m_target(target), m_codec(sourceCodec), m_onFailure(std::move(onFailure))
{
}

// Runs one statement on the target. The separator is ignored, since each statement is sent by
// itself. A statement the server rejects is counted and reported, yet the answer is true and the
// export goes on; only a lost connection gives false and stops it.
bool ScriptStatementSink::statement(QByteArrayView sql, QByteArrayView)
{
    const QString text = m_codec.decode(sql);
    SqlError err;
    if (m_target.exec(text, &err))
        return true;
    if (!m_target.isConnected()) {
        m_error = err.text;
        return false;
    }
    ++m_failures;
    if (m_onFailure)
        m_onFailure(err.text, text);
    return true;
}

// Gives 0 when the limit cannot be read, and the export takes 0 as no limit: its length check is
// then off.
quint64 ScriptStatementSink::statementLimit()
{
    const std::optional<ResultSet> rs = m_target.open(u"SELECT @@SESSION.max_allowed_packet"_s);
    return rs && rs->rowCount() > 0 && rs->columnCount() > 0 ? rs->raw(0, 0).toULongLong() : 0;
}

std::optional<ServerIdentity> readServerIdentity(Session &s, SqlError *err)
{
    std::optional<ResultSet> rs = s.open(u"SELECT @@hostname, @@port, @@datadir, @@SESSION.sql_mode"_s, err);
    if (!rs)
        return std::nullopt;
    if (rs->rowCount() < 1 || rs->columnCount() < 4) {
        if (err)
            *err = SqlError{0, u"The server did not describe itself"_s};
        return std::nullopt;
    }
    return ServerIdentity{rs->text(0, 0), rs->text(0, 1), rs->text(0, 2), rs->text(0, 3)};
}

// Refuses a copy onto itself, where a DROP would remove the very table about to be read. Host
// name, port and data directory together tell one server from another. Database names are compared
// without regard to case, so copying Shop to shop on one server is refused as well.
TargetRefusal checkTarget(const ServerIdentity &source, const QString &sourceDb, const ServerIdentity &target,
                          const QString &targetDb)
{
    if (source.hostname == target.hostname && source.port == target.port && source.datadir == target.datadir &&
        sourceDb.compare(targetDb, Qt::CaseInsensitive) == 0)
        return TargetRefusal::SameDatabase;
    return TargetRefusal::None;
}

namespace {
// The readers below take these four columns by position into SessionSettings, so their order here
// and the order of that struct's fields must change together.
const QString kReadSettings = u"SELECT @@SESSION.time_zone, @@SESSION.sql_mode, @@SESSION.foreign_key_checks, "
                              u"@@SESSION.sql_quote_show_create"_s;

// Runs `sql`; on failure keeps it for the caller's report.
bool execSetting(Session &s, const QString &sql, SqlError *err, QString *statement)
{
    if (s.exec(sql, err))
        return true;
    // The failed text goes back beside the error, so the caller can show which of its several
    // statements did not run.
    if (statement)
        *statement = sql;
    return false;
}
} // namespace

std::optional<SessionSettings> readSessionSettings(Session &s, SqlError *err, QString *statement)
{
    std::optional<ResultSet> rs = s.open(kReadSettings, err);
    if (!rs || rs->rowCount() < 1 || rs->columnCount() < 4) {
        if (rs && err)
            *err = SqlError{0, u"The server did not describe its session"_s};
        if (statement)
            *statement = kReadSettings;
        return std::nullopt;
    }
    return SessionSettings{rs->text(0, 0), rs->text(0, 1), rs->text(0, 2), rs->text(0, 3)};
}

bool restoreSessionSettings(Session &s, const SessionSettings &saved, SqlError *err)
{
    // Session variables end with their connection, so a lost one has nothing left to put back and
    // this is no failure.
    if (!s.isConnected())
        return true;
    // The two switches go into the SET text without quotes, so whatever was read is first brought
    // down to a plain 0 or 1.
    auto flag = [](const QString &v) { return v == u"0" ? u"0"_s : u"1"_s; };
    return s.exec(u"SET SESSION time_zone = "_s + s.quoteString(saved.timeZone) + u", SESSION sql_mode = "_s +
                      s.quoteString(saved.sqlMode) + u", SESSION foreign_key_checks = "_s + flag(saved.foreignKeyChecks) +
                      u", SESSION sql_quote_show_create = "_s + flag(saved.quoteShowCreate),
                  err)
        .has_value();
}

// Readies the target in steps whose order matters: the refusal check comes before any session
// setting is changed, and the old settings are read before they are overwritten. On any early
// return ok stays unset, and restoreTarget() then does nothing, so a step that fails after a
// change must undo that change itself.
TargetSetup prepareTarget(Session &source, const QString &sourceDb, Session &target, const QString &targetDb)
{
    TargetSetup setup;
    auto failed = [&](const QString &sql) {
        setup.statement = sql;
        return setup;
    };
    const QString use = sqlscript::useStatement(targetDb);
    if (!target.exec(use, &setup.error))
        return failed(use);
    const std::optional<ServerIdentity> from = readServerIdentity(source, &setup.error);
    if (!from)
        return failed(u"SELECT @@hostname, @@port, @@datadir, @@SESSION.sql_mode"_s);
    const std::optional<ServerIdentity> to = readServerIdentity(target, &setup.error);
    if (!to)
        return failed(u"SELECT @@hostname, @@port, @@datadir, @@SESSION.sql_mode"_s);
    setup.refusal = checkTarget(*from, sourceDb, *to, targetDb);
    if (setup.refusal != TargetRefusal::None)
        return setup;
    const std::optional<SessionSettings> saved = readSessionSettings(target, &setup.error, &setup.statement);
    if (!saved)
        return setup;
    setup.saved = *saved;
    const QString set = u"SET SESSION time_zone = '"_s + QString::fromLatin1(sqlscript::kCopyTimeZone) +
                        u"', SESSION sql_mode = '"_s + QString::fromLatin1(sqlscript::kCopySqlMode) +
                        u"', SESSION foreign_key_checks = 0"_s;
    // All three variables are set in one statement because MySQL changes none of them when one
    // assignment fails. Returning here therefore leaves nothing to restore.
    if (!execSetting(target, set, &setup.error, &setup.statement))
        return setup;
    // The statements carry every character the source holds, whatever encoding the target
    // session was given.
    if (target.codec().charset().compare(u"utf8mb4"_s, Qt::CaseInsensitive) != 0) {
        std::optional<Session::CharsetState> before = target.readCharsetState(&setup.error);
        if (!before || !target.useCharset(u"utf8mb4"_s, &setup.error)) {
            setup.statement = before ? u"SET NAMES utf8mb4"_s : u"SELECT @@SESSION.character_set_client"_s;
            // The settings were already changed above and ok will not be set, so they must be put
            // back here; restoreTarget() would skip them.
            restoreSessionSettings(target, setup.saved);
            return setup;
        }
        // Kept only when the character set was really switched. Without it restoreTarget() leaves
        // the session's character set alone.
        setup.charsets = std::move(before);
    }
    setup.ok = true;
    return setup;
}

bool restoreTarget(Session &target, const TargetSetup &setup, SqlError *err)
{
    if (!setup.ok)
        return true;
    const bool settings = restoreSessionSettings(target, setup.saved, err);
    if (!setup.charsets || !target.isConnected())
        return settings;
    // The character set is restored even when the settings were not, which is why the call stands
    // left of the &&. In that case it gets no error pointer, so the first error is the one the
    // caller sees.
    return target.restoreCharsetState(*setup.charsets, settings ? err : nullptr) && settings;
}

// --- the export ----------------------------------------------------------------------------

ScriptExport::ScriptExport(Session &source, const QString &database) : m_source(source), m_database(database) {}

// Always returns false, so that a function that reports success as a bool can record the failure
// and leave in one statement.
bool ScriptExport::sourceFailure(ExportResult &r, const QString &sql, const SqlError &err)
{
    r.sourceFailed = true;
    r.sourceError = err;
    r.sourceStatement = sql;
    return false;
}

// Turns text into bytes of the source connection's character set. An empty optional means the
// failure, with the character that does not fit, is already recorded in r; callers only have to
// stop.
std::optional<QByteArray> ScriptExport::encoded(ExportResult &r, const QString &text)
{
    Unencodable bad;
    std::optional<QByteArray> bytes = m_source.codec().encode(text, &bad);
    if (!bytes) {
        const QString why = unencodableText(m_source.codec().charset(), bad.character, unencodableInStatement(text, bad.position));
        sourceFailure(r, text, SqlError{0, why});
    }
    return bytes;
}

ExportResult ScriptExport::run(const QList<ExportTable> &tables, const ScriptExportOptions &options, ScriptSink &sink,
                               bool toFile)
{
    ExportResult r;
    SqlError err;
    QString failedSql;
    m_toFile = toFile;
    m_statementLimit = 0;
    // Asked before anything is sent: whether the transaction the rows are read in is the
    // session's own or one the export begins (and so ends).
    const bool ownTransaction = !m_source.inTransaction();
    // The source reads and the script carries every character, whatever encoding the
    // session was given for display: a script in the display's set would hold "?" for the
    // rest. Its own character set comes back when the run ends.
    const Session::WholeTextSpan whole(m_source);
    if (!whole.ok()) {
        sourceFailure(r, u"SET NAMES utf8mb4"_s, whole.error());
        return r;
    }
    if (toFile) {
        // A loading server takes a statement up to its max_allowed_packet; the source's is the
        // one known here.
        const QString sql = u"SELECT @@GLOBAL.max_allowed_packet"_s;
        const std::optional<ResultSet> limit = m_source.open(sql, &err);
        if (!limit) {
            sourceFailure(r, sql, err);
            return r;
        }
        if (limit->rowCount() > 0 && limit->columnCount() > 0)
            m_statementLimit = limit->raw(0, 0).toULongLong();
    } else {
        m_statementLimit = sink.statementLimit();
    }
    // The source reads TIMESTAMP values in the copy's time zone and writes its CREATE texts
    // with backquoted names and all their options, whatever the user's session had set.
    const std::optional<SessionSettings> saved = readSessionSettings(m_source, &err, &failedSql);
    if (!saved) {
        sourceFailure(r, failedSql, err);
        return r;
    }
    const QString set = u"SET SESSION time_zone = '"_s + QString::fromLatin1(sqlscript::kCopyTimeZone) +
                        u"', SESSION sql_mode = '', SESSION sql_quote_show_create = 1"_s;
    if (!execSetting(m_source, set, &err, &failedSql)) {
        sourceFailure(r, failedSql, err);
        return r;
    }
    // Every table read as of one moment, in a transaction that is ended below.
    const QString begin = u"START TRANSACTION WITH CONSISTENT SNAPSHOT"_s;
    // START TRANSACTION would commit a transaction the user has open, so in that case none is
    // begun and the rows are read inside the user's own. If the export's own cannot be started,
    // the run skips the tables but still reaches the restore at the end.
    const bool began = !ownTransaction || execSetting(m_source, begin, &err, &failedSql);
    if (!began)
        sourceFailure(r, failedSql, err);
    const TextCodec &codec = m_source.codec();
    bool opened = began;
    if (toFile && began) {
        // Once one line fails the && keeps the remaining ones from being sent, and no table
        // follows a broken head.
        for (const QByteArray &line : sqlscript::scriptHead(codec.charset()))
            opened = opened && sink.statement(line, sqlscript::kStatementEnd);
        if (opened && options.useLine) {
            const std::optional<QByteArray> use = encoded(r, sqlscript::useStatement(m_database));
            opened = use && sink.statement(*use, sqlscript::kStatementEnd);
        }
    }
    // The result can be replaced as a whole: opened is true only when no failure has been recorded
    // so far.
    if (opened)
        r = runTables(tables, options, sink);
    else if (began && !r.sourceFailed)
        r.sinkError = sink.errorText();
    // The tail also after a failure on the source: a script cut short still gives its
    // session's settings back.
    if (toFile && began && r.sinkError.isEmpty() && !r.oversized) {
        if (!sink.layout(sqlscript::kLineEnd)) {
            r.sinkError = sink.errorText();
        } else {
            for (const QByteArray &line : sqlscript::scriptTail()) {
                if (!sink.statement(line, sqlscript::kStatementEnd)) {
                    r.sinkError = sink.errorText();
                    r.ok = false;
                    break;
                }
            }
        }
        if (!r.sinkError.isEmpty())
            r.ok = false;
    }
    // The export's own transaction ends: it only read, so COMMIT settles nothing but the end
    // of its snapshot and its table locks.
    SqlError endErr;
    // The order of the conditions matters: commit() runs for every transaction the export began,
    // also after a failure, so that no snapshot stays open. Its own error is recorded only when
    // nothing failed earlier, since the first cause is the one worth showing.
    if (ownTransaction && began && m_source.isConnected() && !m_source.commit(&endErr) && !r.sourceFailed &&
        r.sinkError.isEmpty() && !r.oversized) {
        r.ok = false;
        sourceFailure(r, u"COMMIT"_s, endErr);
    }
    SqlError restoreErr;
    // The restore is tried after every outcome as well, and again its error counts only when no
    // earlier one is recorded.
    if (!restoreSessionSettings(m_source, *saved, &restoreErr) && !r.sourceFailed && r.sinkError.isEmpty() &&
        !r.oversized) {
        r.ok = false;
        sourceFailure(r, u"SET SESSION time_zone, sql_mode, sql_quote_show_create"_s, restoreErr);
    }
    return r;
}

// Exports the list in two passes, so that a view comes after the base tables it may read. Entries
// that are not ticked are counted as done too, which keeps the count in step with the list and not
// with the selection. The first failure returns the result without setting ok.
ExportResult ScriptExport::runTables(const QList<ExportTable> &tables, const ScriptExportOptions &options,
                                     ScriptSink &sink)
{
    ExportResult r;
    int done = 0;
    auto tableDone = [&] {
        if (m_tableDone)
            m_tableDone(++done);
    };
    // Base tables in list order.
    QList<const ExportTable *> views;
    for (const ExportTable &t : tables) {
        if (t.isView) {
            views << &t;
            continue;
        }
        if (t.ticked && !exportTable(t, options, sink, r))
            return r;
        tableDone();
    }
    // Then the views, each after the ticked views it reads: their CREATE texts are read first.
    QStringList names, texts;
    QList<QStringList> references;
    for (const ExportTable *v : std::as_const(views)) {
        // The three lists run parallel to views, so a view that is not ticked still gets an entry
        // in each. Leaving it out would shift the indexes that viewOrder() returns, and a view
        // would be written with another one's text.
        names << (v->ticked ? v->name : QString());
        QString text;
        if (v->ticked && options.schema) {
            SqlError err;
            const QString sql = sqlscript::showCreateStatement(m_database, v->name);
            std::optional<ResultSet> create = m_source.open(sql, &err);
            if (!create) {
                sourceFailure(r, sql, err);
                return r;
            }
            if (create->rowCount() > 0 && create->columnCount() > 1)
                text = create->text(0, 1);
        }
        texts << text;
        references << sqlscript::viewReferences(text, m_database);
    }
    for (const int i : sqlscript::viewOrder(names, references)) {
        const ExportTable &v = *views.at(i);
        if (v.ticked && !exportTable(v, options, sink, r, options.schema ? &texts.at(i) : nullptr))
            return r;
        tableDone();
    }
    r.ok = true;
    return r;
}

// Writes one table or view in the order a replay needs: block head, DROP, CREATE, then the rows. A
// false return means the reason is already in r, as a source failure, a sink error or an oversized
// row.
bool ScriptExport::exportTable(const ExportTable &t, const ScriptExportOptions &o, ScriptSink &sink, ExportResult &r,
                               const QString *viewText)
{
    auto sinkFailed = [&] {
        r.sinkError = sink.errorText();
        return false;
    };
    if (!sink.layout(sqlscript::kBlockHead))
        return sinkFailed();
    if (o.drop) {
        const std::optional<QByteArray> drop = encoded(r, sqlscript::dropStatement(t.name, t.isView));
        if (!drop)
            return false;
        if (!sink.statement(*drop, sqlscript::kStatementEnd))
            return sinkFailed();
    }
    SqlError err;
    if (o.schema && viewText) {
        // A view whose text was read to order the views: its database taken off its names, so
        // that the copy reads its own tables and is created where the script is replayed.
        if (!viewText->isEmpty()) {
            const std::optional<QByteArray> text = encoded(r, sqlscript::unqualifiedView(*viewText, m_database));
            if (!text)
                return false;
            if (!sink.statement(*text, sqlscript::kCreateEnd))
                return sinkFailed();
        }
    } else if (o.schema) {
        const QString sql = sqlscript::showCreateStatement(m_database, t.name);
        std::optional<ResultSet> create = m_source.open(sql, &err);
        if (!create)
            return sourceFailure(r, sql, err);
        // The whole text, however long: a table with many columns or a long comment needs it all.
        if (create->rowCount() > 0 && create->columnCount() > 1) {
            // A view's text names its tables with the source database: taken off, so that the
            // copy reads its own tables and is created where the script is replayed.
            const std::optional<QByteArray> text = t.isView
                                                       ? encoded(r, sqlscript::unqualifiedView(create->text(0, 1), m_database))
                                                       : create->raw(0, 1).toByteArray();
            // Only a view can fail here. A base table's CREATE text goes on as the very bytes the
            // server sent, while a view's is changed as text and has to be encoded again.
            if (!text)
                return false;
            if (!sink.statement(*text, sqlscript::kCreateEnd))
                return sinkFailed();
        }
    }
    if (!o.data || t.isView)
        return true;

    QString sql = sqlscript::showFieldsStatement(m_database, t.name);
    std::optional<ResultSet> fields = m_source.open(sql, &err);
    if (!fields)
        return sourceFailure(r, sql, err);
    const int nameCol = fields->columnIndex(u"Field"_s), typeCol = fields->columnIndex(u"Type"_s),
              extraCol = fields->columnIndex(u"Extra"_s);
    QList<sqlscript::Column> columns;
    for (int row = 0; row < fields->rowCount(); ++row)
        columns.append(sqlscript::columnFromFields(fields->text(row, nameCol), typeCol >= 0 ? fields->text(row, typeCol) : QString(),
                                                   extraCol >= 0 ? fields->text(row, extraCol) : QString()));
    // The count serves the progress display alone; how many rows are written depends only on the
    // stream below.
    quint64 count = 0;
    sql = sqlscript::countStatement(m_database, t.name);
    std::optional<ResultSet> counted = m_source.open(sql, &err);
    if (!counted)
        return sourceFailure(r, sql, err);
    if (counted->rowCount() > 0)
        count = counted->raw(0, 0).toULongLong();

    // Encoded once for the whole table, since every row's statement begins with the same bytes.
    const std::optional<QByteArray> head =
        encoded(r, sqlscript::insertHead(t.name, columns, sqlscript::needsColumnList(columns, o.completeInsert)));
    if (!head)
        return false;
    // The usual forms, and the compact ones for a row too long in them (files only).
    std::vector<sqlscript::ValueForm> forms, compact;
    // Compact forms are tried only for a file, with a known limit and a character set that keeps
    // raw bytes. Otherwise compact is filled as a copy of forms, and the comparison further down
    // then skips a second build that could not come out shorter.
    const bool compactable = m_toFile && m_statementLimit && sqlscript::keepsRawBytes(m_source.codec().charset());
    QByteArray line;
    line.reserve(4096);
    // row counts the rows met so far and skipped those left out as too long: 10 rows with one
    // skipped add 9 to the result.
    quint64 row = 0, skipped = 0;
    bool sinkOk = true;
    QElapsedTimer shown;
    shown.start();
    if (m_progress)
        m_progress(t.name, 0, count);
    sql = sqlscript::selectStatement(m_database, t.name, columns);
    const std::optional<quint64> streamed = m_source.stream(
        sql,
        [&](const std::vector<Field> &fs) {
            forms.resize(fs.size());
            compact.resize(fs.size());
            for (size_t i = 0; i < fs.size(); ++i) {
                const bool bit = fs[i].type == MYSQL_TYPE_BIT;
                forms[i] = sqlscript::valueForm(fs[i].isBinary, bit, false);
                compact[i] = compactable ? sqlscript::valueForm(fs[i].isBinary, bit, true) : forms[i];
            }
        },
        [&](const char *const *cells, const unsigned long *lengths) {
            auto build = [&](const std::vector<sqlscript::ValueForm> &as) {
                // Emptied with its memory kept, so that rows of like size are built without a new
                // allocation each.
                line.resize(0);
                line.append(*head);
                for (size_t c = 0; c < as.size(); ++c) {
                    if (c)
                        line.append(sqlscript::kValueSeparator);
                    sqlscript::appendValue(line, cells[c], qsizetype(lengths[c]), as[c]);
                }
                line.append(')');
            };
            // The client sends the statement without its ";"; the server refuses a packet of
            // max_allowed_packet bytes or more (the command byte counts too).
            const auto tooLong = [&] { return m_statementLimit && quint64(line.size()) >= m_statementLimit; };
            build(forms);
            // With a limit of 1000, a line of 999 bytes goes out as it is; one of 1000 is built
            // again in the compact forms and measured once more.
            if (tooLong() && compact != forms)
                build(compact);
            if (tooLong()) {
                // row still counts only the rows before this one, so the third row, met with row
                // at 2, is reported as number 3. The length is that of the form built last.
                const OversizedRow o{t.name, row + 1, quint64(line.size()), m_statementLimit};
                if (m_toFile) {
                    // A file ends here, since the script would lack a row. A copy to a connection
                    // reports the row through m_skipped instead and goes on with the next.
                    r.oversized = o;
                    return false;
                }
                if (m_skipped)
                    m_skipped(o);
                ++row;
                ++skipped;
                return true;
            }
            if (!sink.statement(line, sqlscript::kStatementEnd)) {
                // Returning false only ends the stream; the flag tells afterwards that the sink
                // was the cause and not the source.
                sinkOk = false;
                return false;
            }
            // On a target connection this includes rows the server rejected, because the sink
            // answers true for them and counts them by itself.
            ++row;
            if (m_progress && shown.elapsed() >= m_intervalMs) {
                m_progress(t.name, row, count);
                shown.restart();
            }
            return true;
        },
        &err);
    // Added before the failures are looked at, so a table cut short still contributes the rows
    // handed over until then.
    r.rows += row - skipped;
    // The two stops made by the row callback are checked before the stream's own result. The other
    // way round, a stream ended on purpose could be reported as a failure of the source.
    if (r.oversized)
        return false;
    if (!sinkOk)
        return sinkFailed();
    if (!streamed)
        return sourceFailure(r, sql, err);
    // The timed reports may have left out the last rows, so the final figure is always sent.
    if (m_progress)
        m_progress(t.name, row, count);
    // A file's rows are loaded with autocommit off (the script's head): committed per table.
    if (m_toFile && row > 0 && !sink.statement(sqlscript::kTableCommit, sqlscript::kStatementEnd))
        return sinkFailed();
    return true;
}

} // namespace halvora
