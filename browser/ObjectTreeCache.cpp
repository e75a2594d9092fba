/*
 * Converts an object tree snapshot to a checksummed byte block and back, and moves that block to
 * and from disk. Writing encodes the whole snapshot in memory first, then saves it in one go.
 * Reading goes the other way through a chain of checks, from file size to header, length, digest
 * and finally the parsed fields, and any failure gives an empty result. Writer and Reader must
 * handle the fields in the same order, since nothing in the bytes names them.
 */
#include "browser/ObjectTreeCache.h"

#include "platform/FileFailure.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QtEndian>

namespace halvora {

namespace {

constexpr char kMagic[8] = {'H', 'L', 'V', 'O', 'T', 'R', 'E', 'E'};
// Magic, version, flags and length: 16 bytes. decode() reads the last three at the fixed offsets
// 8, 10 and 12, so a change of layout has to be made there too.
constexpr qsizetype kHeaderSize = 8 + 2 + 2 + 4;
constexpr qsizetype kDigestSize = 32;
// The smallest node: an empty text (4), two images (8) and a child count (4).
constexpr qsizetype kMinNodeSize = 16;

class Writer {
public:
    void u16(quint16 v) { put(qToBigEndian(v)); }
    void u32(quint32 v) { put(qToBigEndian(v)); }
    void i32(qint32 v) { put(qToBigEndian(v)); }
    void str(const QString &s)
    {
        const QByteArray utf8 = s.toUtf8();
        u32(quint32(utf8.size()));
        out.append(utf8);
    }
    void node(const CachedTreeNode &n)
    {
        str(n.text);
        i32(n.image);
        i32(n.selectedImage);
        u32(quint32(n.children.size()));
        for (const CachedTreeNode &c : n.children)
            node(c);
    }
    QByteArray out;

private:
    // Appends the value's bytes as they lie in memory, so callers must have converted it to
    // big-endian already.
    template <typename T> void put(T v) { out.append(reinterpret_cast<const char *>(&v), sizeof v); }
};

// Reads fields in sequence and remembers the first failure. From then on need() refuses every
// request, so later reads give 0 or empty text without moving on, and a caller may read several
// fields before asking ok().
class Reader {
public:
    explicit Reader(QByteArrayView data) : m_data(data) {}
    bool ok() const { return m_ok; }
    qsizetype remaining() const { return m_data.size() - m_pos; }

    quint32 u32()
    {
        if (!need(4))
            return 0;
        const quint32 v = qFromBigEndian<quint32>(m_data.data() + m_pos);
        m_pos += 4;
        return v;
    }
    qint32 i32() { return qint32(u32()); }
    QString str()
    {
        const quint32 n = u32();
        if (!m_ok || !need(qsizetype(n)))
            return {};
        const QByteArrayView bytes = m_data.sliced(m_pos, qsizetype(n));
        m_pos += qsizetype(n);
        // Text that is not valid UTF-8 did not come from this program.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString s = utf8(bytes);
        if (utf8.hasError())
            m_ok = false;
        return s;
    }
    bool node(CachedTreeNode &n, int depth)
    {
        // The root is depth 0, so nine levels pass at most. The limit also bounds the recursion.
        if (depth > ObjectTreeCache::kMaxDepth)
            return m_ok = false;
        n.text = str();
        n.image = i32();
        n.selectedImage = i32();
        // With 40 bytes left, for example, at most 40 / 16 = 2 children are accepted.
        const quint32 count = u32();
        // Each child takes at least kMinNodeSize bytes: a count beyond what is left is corrupt
        // (and must not reserve memory for it).
        if (!m_ok || qsizetype(count) > remaining() / kMinNodeSize)
            return m_ok = false;
        n.children.resize(qsizetype(count));
        for (CachedTreeNode &c : n.children)
            if (!node(c, depth + 1))
                return false;
        return m_ok;
    }

private:
    bool need(qsizetype n)
    {
        // The negative test matters where qsizetype has 32 bits: a count of 0xFFFFFFFF arrives
        // there as -1.
        if (n < 0 || remaining() < n)
            m_ok = false;
        return m_ok;
    }
    QByteArrayView m_data;
    qsizetype m_pos = 0;
    bool m_ok = true;
};

} // namespace

QByteArray ObjectTreeCache::encode(const ObjectTreeSnapshot &snapshot)
{
    // The payload is finished on its own first, because the header needs its length and the
    // trailer its digest.
    Writer payload;
    payload.str(snapshot.login);
    payload.str(snapshot.host);
    payload.u32(quint32(snapshot.port));
    payload.str(snapshot.database);
    payload.node(snapshot.root);

    Writer file;
    file.out.append(kMagic, sizeof kMagic);
    file.u16(kObjectTreeCacheVersion);
    file.u16(0);
    file.u32(quint32(payload.out.size()));
    file.out.append(payload.out);
    file.out.append(QCryptographicHash::hash(payload.out, QCryptographicHash::Sha256));
    return file.out;
}

std::optional<ObjectTreeSnapshot> ObjectTreeCache::decode(QByteArrayView bytes)
{
    // At least 48 bytes must be present before the fixed offsets below may be read; this also
    // keeps the subtraction for the length from going negative.
    if (bytes.size() < kHeaderSize + kDigestSize || bytes.first(8) != QByteArrayView(kMagic, 8))
        return std::nullopt;
    if (qFromBigEndian<quint16>(bytes.data() + 8) != kObjectTreeCacheVersion ||
        qFromBigEndian<quint16>(bytes.data() + 10) != 0)
        return std::nullopt;
    const quint32 length = qFromBigEndian<quint32>(bytes.data() + 12);
    // The length must match exactly: a 148-byte file has to state 100, so both a cut-off file and
    // one with extra bytes are refused.
    if (qsizetype(length) != bytes.size() - kHeaderSize - kDigestSize)
        return std::nullopt;
    const QByteArrayView payload = bytes.sliced(kHeaderSize, qsizetype(length));
    const QByteArrayView digest = bytes.last(kDigestSize);
    if (QCryptographicHash::hash(payload, QCryptographicHash::Sha256) != digest)
        return std::nullopt;

    Reader in(payload);
    ObjectTreeSnapshot s;
    s.login = in.str();
    s.host = in.str();
    s.port = int(in.u32());
    s.database = in.str();
    // Bytes left over after the root mean the payload does not have the expected shape, even
    // though its digest matched.
    if (!in.ok() || !in.node(s.root, 0) || in.remaining() != 0)
        return std::nullopt;
    return s;
}

bool ObjectTreeCache::write(const QString &path, const ObjectTreeSnapshot &snapshot, QString *error)
{
    QSaveFile file(path);
    const QByteArray bytes = encode(snapshot);
    // The commit comes last and only after a full write. Without it QSaveFile discards its
    // temporary file, so the target is not touched.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !commitSaveFile(file)) {
        if (error)
            *error = fileFailureText(path, true, file);
        return false;
    }
    return true;
}

std::optional<ObjectTreeSnapshot> ObjectTreeCache::read(const QString &path)
{
    QFile file(path);
    // The size is checked before readAll(), which would otherwise load a file of any size into
    // memory.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFileSize)
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    // readAll() returns whatever it got and has no failure value of its own, so the error state
    // must be asked for separately.
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return decode(bytes);
}

} // namespace halvora
