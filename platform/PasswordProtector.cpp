/*
 * Encrypts and decrypts short byte strings under one secret key that lives in a file. Both
 * protect() and unprotect() first go through ensureKey(), which loads the key into m_key once and
 * sets m_haveKey; m_key means nothing before that. Only protect() lets ensureKey() call
 * createKey() when the file is missing. Failures come back as false or an empty optional, with the
 * reason left in m_lastError.
 */
#include "platform/PasswordProtector.h"
#include "platform/AppPaths.h"
#include "platform/FileFailure.h"

#include <QFile>
#include <QFileInfo>

#include <sodium.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace halvora {

static_assert(PasswordProtector::kKeyBytes == crypto_secretbox_KEYBYTES);

namespace {

bool sodiumReady()
{
    // sodium_init() returns 0 the first time and 1 when the library is already set up, so both
    // count as ready and only -1 is a failure.
    static const bool ready = sodium_init() >= 0;  // once per process, thread-safe
    return ready;
}

// Reads exactly `n` bytes unless the file ends or fails first; the number read, -1 on error.
ssize_t readFully(int fd, unsigned char *buf, size_t n)
{
    size_t done = 0;
    while (done < n) {
        // read() may deliver fewer bytes than asked for, so each round continues at buf + done; a
        // signal before any data (EINTR) just repeats the call.
        const ssize_t r = ::read(fd, buf + done, n - done);
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            return -1;
        // End of file gives a short count, not an error, so the caller has to compare the result
        // with the size it wanted.
        if (r == 0)
            break;
        done += size_t(r);
    }
    return ssize_t(done);
}

// Writes all `n` bytes, going on after partial writes and interrupted calls. After a failed
// write() its errno is still in place for createKey() to report.
bool writeFully(int fd, const unsigned char *buf, size_t n)
{
    size_t done = 0;
    while (done < n) {
        const ssize_t w = ::write(fd, buf + done, n - done);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        done += size_t(w);
    }
    return true;
}

// 24 bytes of nonce plus 16 of authenticator: a protected value is this much longer than its plain
// text, not counting the marker.
constexpr qsizetype kOverhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;

} // namespace

PasswordProtector::PasswordProtector(QString keyFile)
    : m_keyFile(keyFile.isEmpty() ? defaultKeyFile() : std::move(keyFile))
{
}

PasswordProtector::~PasswordProtector()
{
    // A plain memset just before the object ends could be optimised away; sodium_memzero is not.
    if (sodiumReady())
        sodium_memzero(m_key, sizeof m_key);
}

QString PasswordProtector::defaultKeyFile() { return AppPaths::userFile(QStringLiteral("halvora.key")); }

const QByteArray &PasswordProtector::marker()
{
    static const QByteArray m("HV1:");
    return m;
}

bool PasswordProtector::looksProtected(const QByteArray &stored)
{
    // The shortest accepted value is 4 + 40 = 44 bytes, which is what an empty password produces.
    return stored.startsWith(marker()) && stored.size() >= marker().size() + kOverhead;
}

PasswordProtector::Load PasswordProtector::readKey()
{
    const QByteArray path = QFile::encodeName(m_keyFile);
    // O_NOFOLLOW makes the open fail when the last path component is a symbolic link, and that
    // ends as Failed, not Missing. O_CLOEXEC keeps the descriptor out of programs started by exec.
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        // errno is copied first, since building the message may change it.
        const int err = errno;
        // Only ENOENT counts as Missing. Any other error must not lead ensureKey() to make a key,
        // because one may already exist.
        if (err == ENOENT)
            return Load::Missing;
        m_lastError = fileReasonText("KeyFileUnreadable", QStringLiteral("The key file %1 cannot be read: %2")).arg(m_keyFile, systemErrorText(err));
        return Load::Failed;
    }
    // The checks look at the open descriptor, not the path, so they describe the same file that is
    // then read.
    struct stat st {};
    // The result stays Failed unless every test in the chain passes. A file open to others is
    // repaired rather than refused: mode 0644 & 077 gives 044, so fchmod() sets 0600 and, if that
    // works, the chain goes on to the read.
    Load result = Load::Failed;
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        m_lastError = fileReasonText("KeyFileUnreadable", QStringLiteral("The key file %1 cannot be read: %2")).arg(m_keyFile, systemErrorText(err));
    } else if (!S_ISREG(st.st_mode)) {
        m_lastError = fileReasonText("KeyFileNotRegular", QStringLiteral("The key file %1 is not a regular file.")).arg(m_keyFile);
    } else if (st.st_uid != ::geteuid()) {
        m_lastError = fileReasonText("KeyFileOtherOwner", QStringLiteral("The key file %1 belongs to another user.")).arg(m_keyFile);
    } else if (st.st_size != kKeyBytes) {
        m_lastError = fileReasonText("KeyFileSize", QStringLiteral("The key file %1 holds %2 bytes instead of %3."))
                          .arg(m_keyFile).arg(qint64(st.st_size)).arg(kKeyBytes);
    } else if ((st.st_mode & 077) != 0 && ::fchmod(fd, S_IRUSR | S_IWUSR) != 0) {
        const int err = errno;
        m_lastError = fileReasonText("KeyFileOpenToOthers", QStringLiteral("The key file %1 can be read by others and its mode cannot be changed: %2"))
                          .arg(m_keyFile, systemErrorText(err));
    } else if (readFully(fd, m_key, sizeof m_key) != ssize_t(sizeof m_key)) {
        m_lastError = fileReasonText("KeyFileShort", QStringLiteral("The key file %1 cannot be read completely.")).arg(m_keyFile);
    } else {
        result = Load::Ok;
    }
    ::close(fd);
    return result;
}

bool PasswordProtector::createKey()
{
    const QString dir = QFileInfo(m_keyFile).absolutePath();
    if (!AppPaths::makePrivateDir(dir)) {
        m_lastError = fileReasonText("FolderNotCreated", QStringLiteral("The folder %1 cannot be created.")).arg(dir);
        return false;
    }
    // The key is written to a temporary file (mode 0600 from mkstemp) and then linked to its
    // name: the name appears only with all 32 bytes behind it, and when another process made
    // the key first, link() fails and that key is used.
    QByteArray tmp = QFile::encodeName(m_keyFile) + ".XXXXXX";
    // mkstemp() replaces the X's in `tmp` itself, so `tmp` then holds the real name for link() and
    // unlink(). The file sits beside the key file because a hard link cannot cross file systems.
    const int fd = ::mkstemp(tmp.data());
    if (fd < 0) {
        const int err = errno;
        m_lastError = fileReasonText("KeyFileNotCreated", QStringLiteral("The key file %1 cannot be created: %2")).arg(m_keyFile, systemErrorText(err));
        return false;
    }
    unsigned char key[kKeyBytes];
    randombytes_buf(key, sizeof key);
    // The steps run in order and stop at the first failure; fsync() comes before link() so that
    // the final name is not given to data still waiting to be written out.
    const bool written = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0 && writeFully(fd, key, sizeof key) && ::fsync(fd) == 0;
    // Taken before close() and the later calls, which may overwrite errno.
    const int writeErr = errno;
    ::close(fd);
    sodium_memzero(key, sizeof key);
    if (!written) {
        ::unlink(tmp.constData());
        m_lastError = fileReasonText("KeyFileNotWritten", QStringLiteral("The key file %1 cannot be written: %2")).arg(m_keyFile, systemErrorText(writeErr));
        return false;
    }
    const int linked = ::link(tmp.constData(), QFile::encodeName(m_keyFile).constData());
    const int linkErr = errno;
    ::unlink(tmp.constData());
    // EEXIST is no failure here: link() never replaces an existing file, so the key already there
    // stays in use.
    if (linked != 0 && linkErr != EEXIST) {
        m_lastError = fileReasonText("KeyFileNotCreated", QStringLiteral("The key file %1 cannot be created: %2")).arg(m_keyFile, systemErrorText(linkErr));
        return false;
    }
    // Reading the file back fills m_key with whichever key now holds the name, and puts it through
    // the same checks as any other.
    return readKey() == Load::Ok;
}

bool PasswordProtector::ensureKey(bool create)
{
    // A loaded key is kept for the object's life, and the file is not read again. Failures are not
    // remembered, so the next call tries afresh.
    if (m_haveKey)
        return true;
    if (!sodiumReady()) {
        m_lastError = fileReasonText("CryptoNotReady", QStringLiteral("The cryptography library could not be initialised."));
        return false;
    }
    switch (readKey()) {
    case Load::Ok:
        m_haveKey = true;
        return true;
    case Load::Failed:
        return false;
    case Load::Missing:
        break;
    }
    // unprotect() ends here: a new key could not open a value made under an earlier one.
    if (!create) {
        m_lastError = fileReasonText("KeyFileMissing", QStringLiteral("There is no key file %1.")).arg(m_keyFile);
        return false;
    }
    m_haveKey = createKey();
    return m_haveKey;
}

std::optional<QByteArray> PasswordProtector::protect(const QByteArray &plain)
{
    if (!ensureKey(true))
        return std::nullopt;
    const qsizetype head = marker().size();
    // Marker, nonce, authenticator and ciphertext fill the buffer completely, so it needs no
    // initial value. A 10-byte password gives 4 + 40 + 10 = 54 bytes.
    QByteArray out(head + kOverhead + plain.size(), Qt::Uninitialized);
    auto *bytes = reinterpret_cast<unsigned char *>(out.data());
    std::memcpy(bytes, marker().constData(), size_t(head));
    unsigned char *nonce = bytes + head;
    // The nonce must not repeat under one key; a fresh random one per call also makes equal
    // passwords give different stored values.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    if (crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                              reinterpret_cast<const unsigned char *>(plain.constData()),
                              static_cast<unsigned long long>(plain.size()), nonce, m_key) != 0) {
        m_lastError = fileReasonText("PasswordNotProtected", QStringLiteral("The password could not be protected."));
        return std::nullopt;
    }
    m_lastError.clear();
    return out;
}

std::optional<QByteArray> PasswordProtector::unprotect(const QByteArray &stored)
{
    if (!looksProtected(stored)) {
        m_lastError = fileReasonText("NotProtectedForm", QStringLiteral("The value is not in the protected form."));
        return std::nullopt;
    }
    if (!ensureKey(false))
        return std::nullopt;
    const auto *bytes = reinterpret_cast<const unsigned char *>(stored.constData()) + marker().size();
    // `boxed` counts authenticator and ciphertext: 54 stored bytes give 54 - 4 - 24 = 26, hence 10
    // plain ones. The size check in looksProtected() keeps both lengths from going negative.
    const qsizetype boxed = stored.size() - marker().size() - crypto_secretbox_NONCEBYTES;
    QByteArray plain(boxed - crypto_secretbox_MACBYTES, Qt::Uninitialized);
    // The authenticator is checked before any plain text is returned, so a wrong key and altered
    // bytes fail alike.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char *>(plain.data()),
                                   bytes + crypto_secretbox_NONCEBYTES,
                                   static_cast<unsigned long long>(boxed), bytes, m_key) != 0) {
        m_lastError = fileReasonText("WrongKey", QStringLiteral("The protected value does not open with this key."));
        return std::nullopt;
    }
    m_lastError.clear();
    return plain;
}

} // namespace halvora
