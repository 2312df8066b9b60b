#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/foundation/Data.h"

namespace vintrel::system {

// A failed transfer. `exceededLimit` tells an answer larger than allowed from other failures.
class TransferError : public std::runtime_error {
public:
    TransferError(std::string message, bool exceededLimit)
        : std::runtime_error(std::move(message)), exceededLimit_(exceededLimit) {}
    bool exceededLimit() const { return exceededLimit_; }

private:
    bool exceededLimit_;
};

// Set by another thread to end a transfer early (it then fails).
using TransferStop = std::shared_ptr<const std::atomic<bool>>;

struct TransferLimits {
    std::uint64_t maxBytes = 0;        // more than this is an error, and no more is kept
    long connectTimeoutSeconds = 20;
    long totalTimeoutSeconds = 120;    // the whole transfer, redirects included
    long stallTimeoutSeconds = 30;     // no byte for this long ends the transfer
};

// HTTPS transfers for the updater, over libcurl: https only (redirects too, at most five),
// certificates and host names checked against the system's authorities, limits on size and
// time. Blocking; call it off the main thread.
namespace UpdateTransport {

// The body at `url`. Throws TransferError.
foundation::Data fetch(const std::string& url, const TransferLimits& limits, TransferStop stop = nullptr);

// Writes the body at `url` into a new file at `path` (owner-only; an existing file there is
// replaced) and returns its size. On failure the file is removed and TransferError thrown.
std::uint64_t download(const std::string& url, const std::string& path, const TransferLimits& limits,
                       TransferStop stop = nullptr);

// Trusts the certificate authority in `pemFile` instead of the system's. For tests, which
// serve from a loopback server with an authority made for the run; nothing else calls it.
void useCertificateAuthorityForTesting(std::optional<std::string> pemFile);

}  // namespace UpdateTransport
}  // namespace vintrel::system
