#include "platform/system/ChildStreams.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace vintrel::system {

namespace {

std::string& journalSocketPath() {
    static std::string path = "/run/systemd/journal/stdout";
    return path;
}

bool writeAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t written = ::send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        done += std::size_t(written);
    }
    return true;
}

// A stream into the journal at `priority` (6 information, 4 warning), or -1 where none listens.
// The header is the journal's stream protocol: identifier, unit, priority, level prefix and
// the three forwarding switches, one a line.
int journalStream(const std::string& identifier, int priority) {
    const std::string& path = journalSocketPath();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path) return -1;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    // A name with a line break would end the header early.
    std::string name = identifier.empty() ? std::string("application") : identifier;
    for (char& c : name)
        if (c == '\n' || c == '\r') c = ' ';
    const std::string header = name + "\n\n" + std::to_string(priority) + "\n0\n0\n0\n0\n";
    if (!writeAll(fd, header)) {
        ::close(fd);
        return -1;
    }
    ::shutdown(fd, SHUT_RD);
    return fd;
}

int nullDevice(int flags) { return ::open("/dev/null", flags | O_CLOEXEC); }

}  // namespace

ChildStreams::ChildStreams(const std::string& identifier) {
    input_ = nullDevice(O_RDONLY);
    output_ = journalStream(identifier, 6);
    if (output_ < 0) output_ = nullDevice(O_WRONLY);
    error_ = journalStream(identifier, 4);
    if (error_ < 0) error_ = nullDevice(O_WRONLY);
}

ChildStreams::~ChildStreams() {
    for (int fd : {input_, output_, error_})
        if (fd >= 0) ::close(fd);
}

void ChildStreams::setJournalSocketPathForTesting(std::string path) { journalSocketPath() = std::move(path); }

}  // namespace vintrel::system
