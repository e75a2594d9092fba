#include "transfer/ScriptExport.h"

#include <QElapsedTimer>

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
    m_error = m_file.errorString();
    m_failed = true;
    return false;
}

bool ScriptFileSink::flush()
{
    if (m_buffer.isEmpty())
        return !m_failed;
    const qint64 n = m_file.write(m_buffer);
    m_buffer.clear();
    if (n < 0 || m_file.error() != QFileDevice::NoError) {
        m_error = m_file.errorString();
        m_failed = true;
    }
    return !m_failed;
}

bool ScriptFileSink::write(QByteArrayView bytes)
{
    if (m_failed)
        return false;
    m_buffer.append(bytes);
    return m_buffer.size() < kFileChunk || flush();
}

bool ScriptFileSink::layout(QByteArrayView text) { return write(text); }

bool ScriptFileSink::statement(QByteArrayView sql, QByteArrayView end) { return write(sql) && write(end); }

bool ScriptFileSink::commit()
{
    if (!flush()) {
        m_file.cancelWriting();
        m_file.commit();
        return false;
    }
    if (!m_file.commit()) {
        m_error = m_file.errorString();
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

TargetRefusal checkTarget(const ServerIdentity &source, const QString &sourceDb, const ServerIdentity &target,
                          const QString &targetDb)
{
    if (source.hostname == target.hostname && source.port == target.port && source.datadir == target.datadir &&
        sourceDb.compare(targetDb, Qt::CaseInsensitive) == 0)
        return TargetRefusal::SameDatabase;
    const QStringList modes = target.sqlMode.toUpper().split(u',', Qt::SkipEmptyParts);
    if (modes.contains(u"NO_BACKSLASH_ESCAPES"_s))
        return TargetRefusal::NoBackslashEscapes;
    if (modes.contains(u"ANSI_QUOTES"_s))
        return TargetRefusal::AnsiQuotes;
    return TargetRefusal::None;
}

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
    const QString readChecks = u"SELECT @@SESSION.foreign_key_checks"_s;
    std::optional<ResultSet> checks = target.open(readChecks, &setup.error);
    if (!checks)
        return failed(readChecks);
    setup.foreignKeyChecks = checks->rowCount() > 0 ? checks->text(0, 0) : u"1"_s;
    const QString off = QString::fromLatin1(sqlscript::kForeignKeysOff);
    if (!target.exec(off, &setup.error))
        return failed(off);
    setup.ok = true;
    return setup;
}

bool restoreTarget(Session &target, const TargetSetup &setup, SqlError *err)
{
    if (!setup.ok || setup.foreignKeyChecks.isEmpty() || !target.isConnected())
        return true;
    const QString value = setup.foreignKeyChecks == u"0" ? u"0"_s : u"1"_s;
    return target.exec(u"SET FOREIGN_KEY_CHECKS="_s + value, err).has_value();
}

// --- the export ----------------------------------------------------------------------------

ScriptExport::ScriptExport(Session &source, const QString &database) : m_source(source), m_database(database) {}

bool ScriptExport::sourceFailure(ExportResult &r, const QString &sql, const SqlError &err)
{
    r.sourceFailed = true;
    r.sourceError = err;
    r.sourceStatement = sql;
    return false;
}

ExportResult ScriptExport::run(const QList<ExportTable> &tables, const ScriptExportOptions &options, ScriptSink &sink,
                               bool toFile)
{
    ExportResult r;
    const TextCodec &codec = m_source.codec();
    if (toFile) {
        if (options.useLine && !sink.statement(codec.encode(sqlscript::useStatement(m_database)),
                                               sqlscript::kStatementEnd)) {
            r.sinkError = sink.errorText();
            return r;
        }
        if (!sink.statement(sqlscript::kForeignKeysOff, sqlscript::kStatementEnd)) {
            r.sinkError = sink.errorText();
            return r;
        }
    }
    // Base tables in list order, then the views.
    int done = 0;
    for (const bool views : {false, true}) {
        for (const ExportTable &t : tables) {
            if (t.isView != views)
                continue;
            if (t.ticked && !exportTable(t, options, sink, r))
                return r;
            if (m_tableDone)
                m_tableDone(++done);
        }
    }
    r.ok = true;
    return r;
}

bool ScriptExport::exportTable(const ExportTable &t, const ScriptExportOptions &o, ScriptSink &sink, ExportResult &r)
{
    const TextCodec &codec = m_source.codec();
    auto sinkFailed = [&] {
        r.sinkError = sink.errorText();
        return false;
    };
    if (!sink.layout(sqlscript::kBlockHead))
        return sinkFailed();
    if (o.drop && !sink.statement(codec.encode(sqlscript::dropStatement(t.name, t.isView)), sqlscript::kStatementEnd))
        return sinkFailed();
    SqlError err;
    if (o.schema) {
        const QString sql = sqlscript::showCreateStatement(m_database, t.name);
        std::optional<ResultSet> create = m_source.open(sql, &err);
        if (!create)
            return sourceFailure(r, sql, err);
        // The whole text, however long: a table with many columns or a long comment needs it all.
        if (create->rowCount() > 0 && create->columnCount() > 1) {
            // A view's text names its tables with the source database: taken off, so that the
            // copy reads its own tables and is created where the script is replayed.
            const QByteArray text = t.isView ? codec.encode(sqlscript::unqualifiedView(create->text(0, 1), m_database))
                                             : create->raw(0, 1).toByteArray();
            if (!sink.statement(text, sqlscript::kCreateEnd))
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
    quint64 count = 0;
    sql = sqlscript::countStatement(m_database, t.name);
    std::optional<ResultSet> counted = m_source.open(sql, &err);
    if (!counted)
        return sourceFailure(r, sql, err);
    if (counted->rowCount() > 0)
        count = counted->raw(0, 0).toULongLong();

    const QByteArray head =
        codec.encode(sqlscript::insertHead(t.name, columns, sqlscript::needsColumnList(columns, o.completeInsert)));
    std::vector<char> binary;
    QByteArray line;
    line.reserve(4096);
    quint64 row = 0;
    bool sinkOk = true;
    QElapsedTimer shown;
    shown.start();
    if (m_progress)
        m_progress(t.name, 0, count);
    sql = sqlscript::selectStatement(m_database, t.name, columns);
    const std::optional<quint64> streamed = m_source.stream(
        sql,
        [&](const std::vector<Field> &fs) {
            binary.resize(fs.size());
            for (size_t i = 0; i < fs.size(); ++i)
                binary[i] = fs[i].isBinary;
        },
        [&](const char *const *cells, const unsigned long *lengths) {
            line.resize(0);
            line.append(head);
            for (size_t c = 0; c < binary.size(); ++c) {
                if (c)
                    line.append(sqlscript::kValueSeparator);
                sqlscript::appendValue(line, cells[c], qsizetype(lengths[c]), binary[c]);
            }
            line.append(')');
            if (!sink.statement(line, sqlscript::kStatementEnd)) {
                sinkOk = false;
                return false;
            }
            ++row;
            if (m_progress && shown.elapsed() >= m_intervalMs) {
                m_progress(t.name, row, count);
                shown.restart();
            }
            return true;
        },
        &err);
    r.rows += row;
    if (!sinkOk)
        return sinkFailed();
    if (!streamed)
        return sourceFailure(r, sql, err);
    if (m_progress)
        m_progress(t.name, row, count);
    return true;
}

} // namespace halvora
