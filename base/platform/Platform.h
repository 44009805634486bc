#pragma once

// Every call the program makes to the operating system outside Qt goes through here. One
// implementation for POSIX (PlatformPosix.cpp) and one for Windows (PlatformWin32.cpp); this
// header and both use only the standard library and the operating system, so the Windows one is
// built and tested without Qt. Paths are std::filesystem::path: on Windows its native form is
// UTF-16 and every call goes to the wide (W) functions, so a name with č, š, ž or any other
// character reaches the file system as written, whatever the desktop's code page is.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace platform {

using Path = std::filesystem::path;

/// A path from UTF-8 text (on Windows converted to UTF-16, never through the desktop's code page).
Path pathFromUtf8(std::string_view utf8);
/// The path as UTF-8 text.
std::string utf8(const Path& path);
/// The system's own description of `error`, as UTF-8 text without a closing line break.
std::string errorText(const std::error_code& error);

// ---- Files

/// Writes what the system still holds of `file` in memory to the disk (fsync, FlushFileBuffers).
std::error_code flushToDisk(const Path& file);

/// Puts `source` in place of `target` in one step, so that a crash leaves either the old or the new
/// target, and the change is on the disk when the call returns (rename and a flush of the folder;
/// MoveFileExW with write-through). A target that exists is replaced, also a read-only one (its
/// new content keeps the source's rights); a folder or a target another program holds open
/// without sharing is not. On failure both files stay as they were.
std::error_code replaceFile(const Path& source, const Path& target);

/// Creates a new empty file in `folder` named `prefix`, six random letters or digits and `suffix`,
/// that no other file had (readable by all, writable by its owner). Its path, or nullopt with `error` set.
std::optional<Path> createUniqueFile(const Path& folder, std::string_view prefix, std::string_view suffix,
                                     std::error_code& error);

/// The longest file name the file system of `folder` takes, in the units of Path's native form
/// (bytes on POSIX, UTF-16 code units on Windows); nullopt when the system does not say.
std::optional<std::size_t> longestFileName(const Path& folder);

/// What identifies a file on this computer: the volume and the file's number on it (device and
/// inode; volume serial and file index).
struct FileId {
    std::uint64_t volume = 0;
    std::uint64_t index = 0;
    bool operator==(const FileId&) const = default;
};

/// The identity of the existing file or folder `path`, or nullopt with `error` set.
std::optional<FileId> fileId(const Path& path, std::error_code& error);

/// Whether `a` and `b` are the same existing file (two spellings, a link); nullopt when either is missing.
std::optional<bool> sameFile(const Path& a, const Path& b);

// ---- Processes and the session

/// This process's id.
std::int64_t currentProcessId();

/// Whether a process with id `pid` runs on this computer now (this process included). A process
/// of another user that may not be asked counts as running; ids no process can have do not.
bool processRunning(std::int64_t pid);

/// The login name of the user running the program (UTF-8); empty when the system does not say.
std::string userName();

/// This computer's host name (UTF-8).
std::string computerName();

/// Whether `stream` writes to a terminal or console window (not a file, a pipe or the null device).
bool isTerminal(std::FILE* stream);

// ---- Stopping on request

/// Why the operator or the system asked the program to stop.
enum class StopRequest {
    None,
    Interrupt, ///< SIGINT; Ctrl+C in a console
    Terminate, ///< SIGTERM; Ctrl+Break in a console
    HangUp,    ///< SIGHUP; the console window closed, the user logs off, the computer shuts down
};

/// Told of a stop request the moment it comes: from a signal handler or the console's own thread,
/// so it may do no more than store into a lock-free atomic.
using StopListener = void (*)(StopRequest request) noexcept;

/// From now on the first stop request is only recorded (and told to `listener`), for the program
/// to stop at its next safe point (SIGINT, SIGTERM and SIGHUP; the console's Ctrl+C, Ctrl+Break,
/// close, log-off and shut-down); a second one ends the process as the system does by default.
/// Clears a request recorded before.
void watchStopRequests(StopListener listener = nullptr);
/// Restores the system's default handling (the process ends on a stop request).
void unwatchStopRequests();
/// The first stop request recorded since watchStopRequests(), or None.
StopRequest stopRequested();
/// Called when the program has stopped cleanly after a request. Windows gives a closing console
/// a few seconds: its request waits for this call before the system ends the process.
void stopHandled();
/// The request's signal name ("SIGINT", "SIGTERM", "SIGHUP"); empty for None.
std::string_view stopRequestName(StopRequest request);
/// The request's POSIX signal number (2, 15, 1; Windows uses the same); 0 for None.
int stopSignalNumber(StopRequest request);
/// The exit status of a program stopped by the request: 128 plus the signal's number (130, 143, 129).
int stopExitStatus(StopRequest request);

} // namespace platform
