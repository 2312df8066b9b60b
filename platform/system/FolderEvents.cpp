/*
 * Watches folder trees through inotify and hands the changed paths to a handler in batches.
 * create() sets the watches and starts a listener thread, which drains raw records into pending_
 * and posts processPendingEvents() to the main queue. There the records are parsed, watches follow
 * folders as they come and go, and noteChange() gathers paths until deliver() passes them on. The
 * threads share the descriptors, pending_ and processRequested_; the listener does not touch the
 * maps or the gathered changes.
 */
#include "platform/system/FolderEvents.h"

#include <dirent.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/foundation/FileSystem.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainQueue.h"

namespace vintrel::system {

namespace {
// Everything that can change what a folder holds or what a bundle declares. Plain writes are
// left to IN_CLOSE_WRITE, so a large copy reports once per file, not once per block.
constexpr uint32_t kEventMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE | IN_ATTRIB |
                                IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_EXCL_UNLINK;

bool isRealFolder(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}
}  // namespace

std::shared_ptr<FolderEvents> FolderEvents::create(const std::vector<std::string>& roots, double latency,
                                                   Handler handler, const std::vector<std::string>& shallowRoots) {
    std::vector<std::string> existing, existingShallow;
    for (const auto& root : roots)
        if (!root.empty() && foundation::fs::isDirectory(root)) existing.push_back(root);
    for (const auto& root : shallowRoots)
        if (!root.empty() && foundation::fs::isDirectory(root)) existingShallow.push_back(root);
    if (existing.empty() && existingShallow.empty()) return nullptr;
    const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0) {
        foundation::log(std::string("folder events: inotify unavailable: ") + std::strerror(errno));
        return nullptr;
    }
    const int wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeFd < 0) {
        foundation::log(std::string("folder events: eventfd unavailable: ") + std::strerror(errno));
        ::close(fd);
        return nullptr;
    }
    // The object must belong to a shared_ptr before startListening(), since weak_from_this() is
    // empty until then. From here on the destructor closes both descriptors.
    std::shared_ptr<FolderEvents> events(
        new FolderEvents(fd, wakeFd, std::move(existing), std::move(existingShallow), latency, std::move(handler)));
    for (const auto& root : events->roots_) events->watchTree(root, true);
    for (const auto& root : events->shallowRoots_) events->watchShallow(root);
    events->startListening();
    return events;
}

FolderEvents::FolderEvents(int fd, int wakeFd, std::vector<std::string> roots, std::vector<std::string> shallowRoots,
                           double latency, Handler handler)
    : fd_(fd),
      wakeFd_(wakeFd),
      roots_(std::move(roots)),
      shallowRoots_(std::move(shallowRoots)),
      latency_(latency),
      handler_(std::move(handler)) {}

FolderEvents::~FolderEvents() {
    const std::uint64_t one = 1;
    (void)!::write(wakeFd_, &one, sizeof one);
    // The write above ends the thread's poll. The join comes before the closes because the thread
    // uses both descriptors, and this object's members, through a plain pointer.
    if (listener_.joinable()) listener_.join();
    ::close(fd_);
    ::close(wakeFd_);
}

std::size_t FolderEvents::watchedFolderCount() const { return folders_.size(); }

void FolderEvents::watchTree(const std::string& top, bool isRoot) {
    // Depth first with an explicit stack: deep trees must not exhaust the thread's stack.
    std::vector<std::pair<std::string, bool>> stack{{top, isRoot}};
    while (!stack.empty()) {
        auto [folder, root] = std::move(stack.back());
        stack.pop_back();
        // A root may itself be a link to the real folder; below it links are never followed.
        const int wd = ::inotify_add_watch(fd_, folder.c_str(), kEventMask | (root ? 0 : IN_DONT_FOLLOW));
        // A folder that cannot be watched is skipped with everything below it, as its children are
        // not pushed. Only the limit errors are logged, once per object; a folder that has
        // vanished is passed over quietly.
        if (wd < 0) {
            if ((errno == ENOSPC || errno == ENOMEM) && !loggedLimit_) {
                loggedLimit_ = true;
                foundation::log("folder events: the system's watch limit is reached; some folders are not watched");
            }
            continue;
        }
        // The watch is in place before the folder is listed, so a subfolder created meanwhile is
        // found by readdir(), reported as an event, or both. Watching the same folder again gives
        // the same descriptor, so a second walk overwrites the entry instead of doubling it.
        folders_[wd] = folder;
        DIR* dir = ::opendir(folder.c_str());
        if (dir == nullptr) continue;
        while (dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name == "." || name == "..") continue;
            const std::string child = folder + "/" + name;
            const bool folderEntry = entry->d_type == DT_DIR || (entry->d_type == DT_UNKNOWN && isRealFolder(child));
            if (folderEntry) stack.emplace_back(child, false);
        }
        ::closedir(dir);
    }
}

void FolderEvents::watchShallow(const std::string& folder) {
    // Only entries appearing or the folder itself going matter: a parent may be the home
    // folder, whose files are written all the time.
    constexpr uint32_t kShallowMask = IN_CREATE | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
    const int wd = ::inotify_add_watch(fd_, folder.c_str(), kShallowMask);
    if (wd < 0) return;
    folders_[wd] = folder;
    shallow_[wd] = true;
}

void FolderEvents::unwatchTree(const std::string& top) {
    // The slash keeps siblings apart: unwatching /a/b matches /a/b/c but not /a/bc.
    const std::string below = top + "/";
    for (auto it = folders_.begin(); it != folders_.end();) {
        if (it->second == top || it->second.compare(0, below.size(), below) == 0) {
            ::inotify_rm_watch(fd_, it->first);
            it = folders_.erase(it);
        } else {
            ++it;
        }
    }
}

void FolderEvents::readAvailableLocked() {
    alignas(inotify_event) char buffer[16384];
    for (;;) {
        // The kernel hands over whole records, so pending_ ends on a record boundary after each
        // append. The loop ends when the non-blocking read fails for want of data.
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n <= 0) break;
        pending_.insert(pending_.end(), buffer, buffer + n);
    }
}

void FolderEvents::startListening() {
    std::weak_ptr<FolderEvents> weak = weak_from_this();
    // The posts get a weak pointer: a strong one held by the thread would keep the object alive,
    // and the destructor that ends the thread would not run.
    listener_ = std::thread([this, weak] {
        pollfd fds[2] = {{fd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
        for (;;) {
            if (::poll(fds, 2, -1) < 0) {
                if (errno == EINTR) continue;
                return;
            }
            if (fds[1].revents != 0) return;
            if ((fds[0].revents & POLLIN) == 0) continue;
            bool any;
            {
                std::lock_guard lock(pendingMutex_);
                readAvailableLocked();
                any = !pending_.empty();
            }
            // At most one request waits in the main queue. The flag is cleared before processing,
            // so records arriving meanwhile cause a new post; cleared afterwards, they could sit
            // in pending_ until the next change.
            if (any && !processRequested_.exchange(true)) {
                foundation::MainQueue::post([weak] {
                    if (auto self = weak.lock()) {
                        self->processRequested_ = false;
                        self->processPendingEvents();
                    }
                });
            }
        }
    });
}

void FolderEvents::processPendingEvents() {
    std::vector<char> bytes;
    {
        std::lock_guard lock(pendingMutex_);
        readAvailableLocked();
        bytes.swap(pending_);
    }
    bool changed = false;
    std::size_t offset = 0;
    while (offset + sizeof(inotify_event) <= bytes.size()) {
        inotify_event event;
        // Copied out because an offset into the byte vector need not be aligned. len counts the
        // name with its NUL padding: with len 16 a record takes 16 + 16 = 32 bytes, and strnlen()
        // cuts the padding off.
        std::memcpy(&event, bytes.data() + offset, sizeof event);
        const std::size_t recordSize = sizeof(inotify_event) + event.len;
        if (offset + recordSize > bytes.size()) break;
        std::string name;
        if (event.len > 0) {
            const char* text = bytes.data() + offset + sizeof(inotify_event);
            name.assign(text, ::strnlen(text, event.len));
        }
        offset += recordSize;

        if (event.mask & IN_Q_OVERFLOW) {
            // Changes were lost, new folders among them: look at every tree again.
            changed = true;
            changes_.isComplete = false;
            for (const auto& root : roots_) watchTree(root, true);
            continue;
        }
        if (event.mask & IN_IGNORED) {
            // Sent once a watch has ended, through unwatchTree() or because the folder is gone. It
            // only retires the descriptor and does not count as a change.
            folders_.erase(event.wd);
            shallow_.erase(event.wd);
            continue;
        }
        changed = true;
        auto folder = folders_.find(event.wd);
        // Records queued before unwatchTree() dropped their descriptor end here. changed is
        // already set, so the handler can run with an empty list, as it can when only a folder's
        // attributes changed.
        if (folder == folders_.end()) continue;
        const std::string path = name.empty() ? folder->second : folder->second + "/" + name;
        // A folder's own attributes say nothing of what it holds; a folder's times are set
        // after the fact by whoever keeps a cache of its contents.
        const bool isFolder = (event.mask & IN_ISDIR) != 0 || name.empty();
        if (!(isFolder && (event.mask & ~IN_ISDIR) == IN_ATTRIB)) noteChange(path, isFolder);
        if (!(event.mask & IN_ISDIR) || name.empty() || shallow_.contains(event.wd)) continue;
        // A rename from /a/b to /a/c drops the old watches, then walks the new path. The walk also
        // picks up subfolders made before the new watch existed.
        if (event.mask & (IN_CREATE | IN_MOVED_TO)) watchTree(path, false);
        // A folder moved away keeps its watches, under a path that no longer names it.
        if (event.mask & IN_MOVED_FROM) unwatchTree(path);
    }
    if (changed && !deliveryScheduled_) {
        deliveryScheduled_ = true;
        std::weak_ptr<FolderEvents> weak = weak_from_this();
        foundation::MainQueue::postAfter(latency_, [weak] {
            if (auto self = weak.lock()) self->deliver();
        });
    }
}

void FolderEvents::noteChange(std::string path, bool isFolder) {
    // Duplicates are checked before the cap: with 4096 paths listed a repeat changes nothing,
    // while one more new path clears isComplete. The paths already listed are kept.
    if (!changes_.isComplete || changedPaths_.contains(path)) return;
    if (changes_.paths.size() == kMaximumPaths) {
        changes_.isComplete = false;
        return;
    }
    changedPaths_.insert(path);
    changes_.paths.push_back({std::move(path), isFolder});
}

void FolderEvents::deliver() {
    // The flag and the batch are reset before the handler runs, so changes taken in during the
    // call start a batch and a timer of their own.
    deliveryScheduled_ = false;
    const Changes changes = std::exchange(changes_, Changes{});
    changedPaths_.clear();
    if (handler_) handler_(changes);
}

}  // namespace vintrel::system
