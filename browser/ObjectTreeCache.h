#pragma once
// The object tree's cache file: one file per server login in the user folder's "session"
// folder, holding the tree the object browser last showed for that login, so that switching
// back to a session shows its tree without asking the server.
//
// Our own binary format:
//
//   magic    8 bytes   "HLVOTREE"
//   version  u16       kObjectTreeCacheVersion
//   flags    u16       0
//   length   u32       bytes of the payload
//   payload            login, host (strings), port (u32), database (string), root node
//   digest   32 bytes  SHA-256 of the payload
//
// A string is a u32 byte count and UTF-8 bytes; a node is its text, its image and selected
// image (i32 each), a u32 child count and the children. Integers are big-endian. A file that
// is not exactly this (other magic or version, wrong length, digest mismatch, counts that run
// past the payload, a tree deeper than kMaxDepth) does not decode, and the caller rebuilds
// the tree from the server.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

namespace halvora {

// 2: the tree holds only the four images of the browser (views carry the table image).
inline constexpr quint16 kObjectTreeCacheVersion = 2;

struct CachedTreeNode {
    QString text;
    int image = 0;
    int selectedImage = 0;
    QList<CachedTreeNode> children;
    friend bool operator==(const CachedTreeNode &, const CachedTreeNode &) = default;
};

struct ObjectTreeSnapshot {
    // The session the tree belongs to and the database it shows.
    QString login;
    QString host;
    int port = 0;
    QString database;
    CachedTreeNode root;
    friend bool operator==(const ObjectTreeSnapshot &, const ObjectTreeSnapshot &) = default;
};

class ObjectTreeCache {
public:
    static constexpr int kMaxDepth = 8;
    static constexpr qint64 kMaxFileSize = 256ll * 1024 * 1024;

    static QByteArray encode(const ObjectTreeSnapshot &snapshot);
    // Nothing when the bytes are not a whole, intact cache of this version.
    static std::optional<ObjectTreeSnapshot> decode(QByteArrayView bytes);

    // Writes through a temporary file and a rename: a failed write leaves the old file whole.
    static bool write(const QString &path, const ObjectTreeSnapshot &snapshot, QString *error = nullptr);
    // Nothing when the file is missing, unreadable, too large or does not decode.
    static std::optional<ObjectTreeSnapshot> read(const QString &path);
};

} // namespace halvora
