#pragma once
// Synchronous HTTP exchanges with the device's proc.cgi and fpgacfg.cgi
// (docs/device-http.md). Each call waits in a local event loop that serves no
// user input; a call made while another waits fails at once.

#include <QByteArray>
#include <QString>

#include <memory>

namespace Remote {
class PasswordStore;
}

namespace ZrProc {

inline constexpr int DefaultTimeoutMs = 5000;
inline constexpr qint64 MaxReplyBytes = 64 * 1024;

// Inside a batch, a request that fails on the network, by a refused login or a
// cancelled password prompt makes each later request of the batch fail at once with
// the same reason. Batches nest; the outermost one counts.
class Batch {
public:
    Batch();
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;
};

// The file's bytes (200 only).
bool readDeviceFile(const QString& path, QByteArray* bytes, QString* error);
// Replaces a table with body; true only on a 200.
bool writeDeviceTable(const QString& path, const QByteArray& body, QString* error);
// GET <fpga base>?mode=<key>; true on any 2xx.
bool switchFpgaMode(const QString& key, QString* error);

// True while a call waits for the device.
bool requestRunning();
// ZR_DEVICE_TIMEOUT_MS, or DefaultTimeoutMs when unset or not a positive number.
int transferTimeoutMs();

// Replaces the keyring (null: passwords are held in memory only) and forgets the
// passwords held in memory. Without a call the default store is used.
void setPasswordStore(std::unique_ptr<Remote::PasswordStore> store);

} // namespace ZrProc
