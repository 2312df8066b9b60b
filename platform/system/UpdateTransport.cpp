/*
 * Runs one blocking libcurl transfer for two callers: fetch() gathers the body in memory and
 * download() writes it to a file. Both hand transfer() a Sink, whose write function decides where
 * the bytes go. libcurl calls receive() with each chunk, which enforces the size limit before
 * passing bytes on, and progress() from time to time, which looks at the caller's stop flag.
 * Transfer and file failures surface as a TransferError.
 */
#include "platform/system/UpdateTransport.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace vintrel::system::UpdateTransport {

namespace {

std::mutex& authorityMutex() {
    static std::mutex mutex;
    return mutex;
}

std::optional<std::string>& testAuthority() {
    static std::optional<std::string> file;
    return file;
}

void initialiseOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct EasyFree {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};

// Where the body goes; `write` answers false to stop the transfer.
struct Sink {
    std::uint64_t limit = 0;
    std::uint64_t received = 0;
    bool exceeded = false;
    std::function<bool(const char*, std::size_t)> write;
};

std::size_t receive(char* data, std::size_t size, std::size_t count, void* context) {
    auto* sink = static_cast<Sink*>(context);
    const std::size_t bytes = size * count;
    // Subtracting cannot wrap, as `received` never passes `limit`, whereas adding could overflow.
    // With a limit of 10 and 8 received, a chunk of 2 is taken and one of 3 is refused whole.
    if (bytes > sink->limit - sink->received) {
        sink->exceeded = true;
        return 0;  // a short count ends the transfer
    }
    sink->received += bytes;
    return sink->write(data, bytes) ? bytes : 0;
}

int progress(void* context, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* stop = static_cast<const std::atomic<bool>*>(context);
    return stop->load() ? 1 : 0;  // non-zero ends the transfer
}

void transfer(const std::string& url, const TransferLimits& limits, Sink& sink, const TransferStop& stop) {
    initialiseOnce();
    std::unique_ptr<CURL, EasyFree> handle(curl_easy_init());
    if (!handle) throw TransferError("The transfer could not be set up", false);
    CURL* h = handle.get();
    char message[CURL_ERROR_SIZE] = {};
    // Stays empty when libcurl has no detail to give; the error text below then falls back on
    // curl_easy_strerror().
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, message);
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    // Turns HTTP answers of 400 and above into failures; otherwise an error page would arrive as
    // the body.
    curl_easy_setopt(h, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);  // worker threads: no SIGALRM for name look-ups
    curl_easy_setopt(h, CURLOPT_USERAGENT, "Vintrel updater");
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, limits.connectTimeoutSeconds);
    curl_easy_setopt(h, CURLOPT_TIMEOUT, limits.totalTimeoutSeconds);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, limits.stallTimeoutSeconds);
    // A server that announces more than the limit is refused before any byte is taken.
    curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBytes));
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, receive);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);
    if (stop) {
        curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, progress);
        // A raw pointer is enough: the caller's shared_ptr lives until this blocking call returns.
        curl_easy_setopt(h, CURLOPT_XFERINFODATA, stop.get());
        curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    }
    std::string authority;
    {
        // Copied under the lock, so the mutex is not held during the transfer.
        std::lock_guard lock(authorityMutex());
        if (testAuthority()) authority = *testAuthority();
    }
    if (!authority.empty()) curl_easy_setopt(h, CURLOPT_CAINFO, authority.c_str());

    // Must precede the transfer: with the default limit of 0, receive() would refuse the first
    // byte.
    sink.limit = limits.maxBytes;
    const CURLcode result = curl_easy_perform(h);
    if (result == CURLE_OK) return;
    // The limit is hit either by the announced size, which libcurl reports, or by the bytes
    // counted in receive() when no size was announced.
    const bool exceeded = sink.exceeded || result == CURLE_FILESIZE_EXCEEDED;
    std::string text = "Fetching " + url + " failed: " + (message[0] ? message : curl_easy_strerror(result));
    if (exceeded) text = "Fetching " + url + " failed: the answer is larger than " + std::to_string(limits.maxBytes) + " bytes";
    throw TransferError(text, exceeded);
}

}  // namespace

foundation::Data fetch(const std::string& url, const TransferLimits& limits, TransferStop stop) {
    std::vector<std::uint8_t> body;
    Sink sink;
    sink.write = [&](const char* data, std::size_t size) {
        body.insert(body.end(), data, data + size);
        return true;
    };
    transfer(url, limits, sink, stop);
    return foundation::Data(std::move(body));
}

std::uint64_t download(const std::string& url, const std::string& path, const TransferLimits& limits, TransferStop stop) {
    ::unlink(path.c_str());
    // O_EXCL insists on a new file, so the unlink above has to clear any leftover first; a name
    // put back in between makes the open fail.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) throw TransferError("Cannot create " + path + ": " + std::strerror(errno), false);
    Sink sink;
    int writeError = 0;
    sink.write = [&](const char* data, std::size_t size) {
        while (size > 0) {
            const ssize_t n = ::write(fd, data, size);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                writeError = n < 0 ? errno : EIO;
                return false;
            }
            data += n;
            size -= static_cast<std::size_t>(n);
        }
        return true;
    };
    try {
        transfer(url, limits, sink, stop);
    } catch (...) {
        ::close(fd);
        ::unlink(path.c_str());
        // libcurl only knows that the callback gave up; the saved errno tells why, for example a
        // full disk.
        if (writeError != 0) throw TransferError("Cannot write " + path + ": " + std::strerror(writeError), false);
        throw;
    }
    // Some file systems report a failed write only at close, so this counts as a failed download
    // too.
    if (::close(fd) != 0) {
        ::unlink(path.c_str());
        throw TransferError("Cannot write " + path + ": " + std::strerror(errno), false);
    }
    return sink.received;
}

// std::nullopt brings back the system's authorities; transfers already running keep what they
// copied.
void useCertificateAuthorityForTesting(std::optional<std::string> pemFile) {
    std::lock_guard lock(authorityMutex());
    testAuthority() = std::move(pemFile);
}

}  // namespace vintrel::system::UpdateTransport
