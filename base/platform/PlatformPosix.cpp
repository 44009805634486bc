/*
 * Provides the platform functions through POSIX calls: flushing a file to disk, replacing a file
 * by rename, creating a uniquely named file, identifying files, and asking about processes, the
 * user, the host and terminals. The stop machinery is shared by three parts through two atomics.
 * watchStopRequests clears the recorded request, stores the listener and installs recordStopSignal
 * for the stop signals. The handler keeps only the first signal and tells the listener about it.
 * stopRequested reads what was kept, and unwatchStopRequests puts back the default handling.
 */
#include "base/platform/Platform.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

std::error_code lastError() { return {errno, std::system_category()}; }

/// Closes a descriptor when it goes out of scope.
struct Descriptor {
    // A negative fd means nothing to close, so the result of a failed open can be wrapped as it
    // is.
    int fd;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

// 0 means no request yet; otherwise it holds the number of the first stop signal received.
std::atomic<int> requested{0};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler stores into it");
std::atomic<StopListener> listener{nullptr};
static_assert(std::atomic<StopListener>::is_always_lock_free, "the signal handler reads it");
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Turns a recorded signal number back into a request; 0, meaning nothing was recorded, falls to
// None.
StopRequest requestOf(int signal) {
    switch (signal) {
    case SIGINT: return StopRequest::Interrupt;
    case SIGTERM: return StopRequest::Terminate;
    case SIGHUP: return StopRequest::HangUp;
    default: return StopRequest::None;
    }
}

extern "C" void recordStopSignal(int signal) {
    int none = 0;
    // Only the first signal moves requested away from 0. For example, after SIGINT and then
    // SIGTERM, SIGINT is stored and reported, and SIGTERM takes the default path below.
    if (requested.compare_exchange_strong(none, signal)) {
        if (const StopListener tell = listener.load()) tell(requestOf(signal));
        return;
    }
    // A second request: the default handling ends the process (both calls are async-signal-safe).
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

} // namespace

std::string errorText(const std::error_code& error) { return error.message(); }

std::error_code flushToDisk(const Path& file) {
    const Descriptor d{::open(file.c_str(), O_RDONLY | O_CLOEXEC)};
    // The error is built inside the return expression, before the Descriptor destructor calls
    // close, so close cannot change errno first.
    if (d.fd < 0 || ::fsync(d.fd) != 0) return lastError();
    return {};
}

std::error_code replaceFile(const Path& source, const Path& target) {
    if (::rename(source.c_str(), target.c_str()) != 0) return lastError();
    // The rename itself reaches the disk with the folder's entry; the file is in place either way.
    Path folder = target.parent_path();
    // For a bare name such as "out.txt" the parent path is empty, so the current folder is synced
    // instead.
    if (folder.empty()) folder = ".";
    const Descriptor d{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (d.fd >= 0) ::fsync(d.fd);
    return {};
}

std::optional<Path> createUniqueFile(const Path& folder, std::string_view prefix, std::string_view suffix,
                                     std::error_code& error) {
    // With prefix "tmp" and suffix ".db" the pattern ends in "tmpXXXXXX.db"; passing the suffix
    // length tells mkstemps to fill only the six X's and keep ".db".
    std::string pattern = (folder / (std::string(prefix) + "XXXXXX" + std::string(suffix))).native();
    const Descriptor d{::mkstemps(pattern.data(), int(suffix.size()))};
    if (d.fd < 0) {
        error = lastError();
        return std::nullopt;
    }
    ::fchmod(d.fd, 0644);
    return Path(pattern);
}

std::optional<std::size_t> longestFileName(const Path& folder) {
    const long longest = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    // pathconf gives -1 both for an error and for no limit, and either case becomes nullopt.
    if (longest <= 0) return std::nullopt;
    return std::size_t(longest);
}

std::optional<FileId> fileId(const Path& path, std::error_code& error) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        error = lastError();
        return std::nullopt;
    }
    return FileId{std::uint64_t(st.st_dev), std::uint64_t(st.st_ino)};
}

std::int64_t currentProcessId() { return ::getpid(); }

bool processRunning(std::int64_t pid) {
    // The range check keeps the cast to pid_t from truncating, and it keeps 0 and negative values,
    // which kill would apply to process groups, away from kill.
    if (pid <= 0 || pid > INT_MAX) return false;
    // Signal 0 only checks that the process exists; EPERM means it exists but belongs to another
    // user.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

std::string userName() {
    std::vector<char> buffer(16384);
    passwd entry {};
    passwd* found = nullptr;
    // An empty name, a missing entry, or a buffer that is too small all fall back to the USER
    // variable.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name &&
        *found->pw_name)
        return found->pw_name;
    const char* user = std::getenv("USER");
    return user ? user : "";
}

std::string computerName() {
    char name[HOST_NAME_MAX + 1] = {};
    // The final byte is left at zero so the name stays terminated even when it is truncated.
    if (::gethostname(name, sizeof name - 1) != 0) return {};
    return name;
}

bool isTerminal(std::FILE* stream) { return stream && ::isatty(::fileno(stream)) == 1; }

void watchStopRequests(StopListener tell) {
    // Clears any earlier request so a new watch starts at None.
    requested.store(0);
    listener.store(tell);
    struct sigaction action {};
    action.sa_handler = recordStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART; // calls under way go on; the program stops at its next safe point
    for (int signal : kStopSignals) ::sigaction(signal, &action, nullptr);
}

void unwatchStopRequests() {
    for (int signal : kStopSignals) std::signal(signal, SIG_DFL);
    listener.store(nullptr);
}

StopRequest stopRequested() { return requestOf(requested.load()); }

// Nothing in this file waits for the program to finish stopping, so there is nothing to do here.
void stopHandled() {}

} // namespace platform
