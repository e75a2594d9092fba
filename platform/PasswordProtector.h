#pragma once
// Protection of the passwords the program keeps on disk (the login history): an
// authenticated secret-key box (libsodium crypto_secretbox, XSalsa20-Poly1305) under a
// 32-byte key that lives in a file only the user can read (mode 0600) in the user folder.
// The key file is created with fresh random bytes on first use.
//
// Stored form: the marker "HV1:", the 24-byte nonce and the ciphertext with its 16-byte
// authenticator, as raw bytes (callers that keep text encode it, e.g. as Base64).
//
// Nothing here throws. When the key cannot be read or made (wrong size, unreadable, the
// folder not writable) protect() fails with a reason in lastError(), so that the caller saves
// no password rather than an unprotected one.

#include <QByteArray>
#include <QString>

#include <optional>

namespace halvora {

class PasswordProtector {
public:
    // The key file: `keyFile`, or halvora.key in the user folder when empty.
    explicit PasswordProtector(QString keyFile = {});
    ~PasswordProtector();
    PasswordProtector(const PasswordProtector &) = delete;
    PasswordProtector &operator=(const PasswordProtector &) = delete;

    static QString defaultKeyFile();
    static const QByteArray &marker();  // "HV1:"
    static constexpr int kKeyBytes = 32;

    const QString &keyFile() const { return m_keyFile; }

    // The stored form of `plain`, or nothing when no key is available (see lastError()).
    std::optional<QByteArray> protect(const QByteArray &plain);
    // The plain bytes, or nothing when `stored` lacks the marker, is cut short, was made under
    // another key or was altered. Never creates the key file.
    std::optional<QByteArray> unprotect(const QByteArray &stored);

    // True when `stored` has the shape of a protected value (marker and room for nonce and
    // authenticator), whether or not this key opens it.
    static bool looksProtected(const QByteArray &stored);

    // Why the last call failed; empty after a success.
    const QString &lastError() const { return m_lastError; }

private:
    enum class Load { Ok, Missing, Failed };
    bool ensureKey(bool create);
    Load readKey();
    bool createKey();

    QString m_keyFile;
    unsigned char m_key[kKeyBytes];
    bool m_haveKey = false;
    QString m_lastError;
};

} // namespace halvora
