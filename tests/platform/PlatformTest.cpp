// The platform layer's calls, each over a table of cases, run natively and (cross-compiled for
// Windows) under Wine. Only the standard library and the system: no Qt, no test framework.

#include "base/platform/Platform.h"
#include "tests/platform/CaseRunner.h"

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;
using platform::Path;
using platform::pathFromUtf8;

namespace {

// Shared by every case function: each run() adds to its counts, and main returns its finish() as
// the process's exit status.
CaseRunner runner;
// Set by main before any case runs; caseFolder builds every case's folder below it, and main
// removes it as a whole at the end.
Path root;                // this run's folder
// The path the child processes are started from: argv[0] on POSIX (passed to execl), the module's
// own path on Windows.
std::string self;         // this program, for child processes

#ifdef _WIN32
// A constant rather than only #ifdef, so both platforms compile the same case tables and
// Windows-only entries are skipped at run time with a reason.
constexpr bool onWindows = true;
#else
constexpr bool onWindows = false;
#endif

/// The path this test's own file calls take: on Windows a long one in the "\\?\" form, which the
/// standard library does not add by itself (the layer's calls get the plain path).
Path io(const Path& p) {
#ifdef _WIN32
    // The "\\?\" form turns off the system's path parsing, so the path must already be absolute,
    // normalized and in backslashes. Paths shorter than 240 characters are returned unchanged.
    if (p.native().size() >= 240) return Path(L"\\\\?\\" + fs::absolute(p).lexically_normal().make_preferred().native());
#endif
    return p;
}

// Binary mode, so Windows writes the text without newline translation and read() gets back exactly
// these bytes.
void write(const Path& p, const std::string& text) { std::ofstream(io(p), std::ios::binary) << text; }

std::string read(const Path& p) {
    // Binary for the same reason as write(); callers compare the result byte for byte with what
    // they wrote.
    std::ifstream in(io(p), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

/// A fresh folder for one case, below this run's folder.
Path caseFolder(const std::string& name) {
    static int n = 0;
    // The counter makes each folder unique even when cases share a name: the first call with
    // "replace" gives root/c1/replace, the next root/c2/replace. The name goes through
    // pathFromUtf8 so non-ASCII names work on Windows too.
    const Path folder = root / ("c" + std::to_string(++n)) / pathFromUtf8(name);
    fs::create_directories(folder);
    return folder;
}

/// A folder path of more than 260 characters (the old Windows limit) below `base`.
Path longFolder(const Path& base) {
    Path p = base;
    // Six segments of 48 letters, 'a' through 'f', each with its separator, add 6 × 49 = 294
    // characters, so the result is over 260 whatever `base` is.
    for (int i = 0; i < 6; ++i) p /= std::string(48, char('a' + i));
    // Created through io(), because on Windows the standard library alone could not create a path
    // this long.
    fs::create_directories(io(p));
    return p;
}

// ---- Child processes (a copy of this program in another mode)

struct Child {
#ifdef _WIN32
    PROCESS_INFORMATION info {};
#else
    pid_t pid = -1;
#endif
    // One signed 64-bit id on both platforms, the type processRunning takes.
    std::int64_t id() const {
#ifdef _WIN32
        return info.dwProcessId;
#else
        return pid;
#endif
    }
};

Child startChild(const std::string& mode, const Path& folder) {
    Child c;
#ifdef _WIN32
    // Both paths are quoted so that spaces and non-ASCII names in them reach the child as single
    // arguments; the child reads them back as UTF-16 in main.
    std::wstring command = L"\"" + pathFromUtf8(self).native() + L"\" --child " + pathFromUtf8(mode).native() +
                           L" \"" + folder.native() + L"\"";
    STARTUPINFOW start {};
    // CreateProcessW requires the structure's size to be set.
    start.cb = sizeof start;
    // A console of its own, so that console events can be sent to it alone.
    ::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NEW_CONSOLE, nullptr, nullptr, &start,
                     &c.info);
#else
    // In the forked copy the child replaces itself with this program in child mode; _exit(127)
    // ends it if exec fails, without running the parent's remaining cases or flushing its copied
    // stdio buffers.
    c.pid = ::fork();
    if (c.pid == 0) {
        const std::string f = folder.native();
        ::execl(self.c_str(), self.c_str(), "--child", mode.c_str(), f.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
#endif
    return c;
}

/// Waits for the child to end; its exit status, or -1 when a signal ended it.
int waitChild(Child& c) {
#ifdef _WIN32
    ::WaitForSingleObject(c.info.hProcess, 30000);
    // Read after a wait of at most 30 seconds; endChild's TerminateProcess makes this 9.
    DWORD code = 0;
    ::GetExitCodeProcess(c.info.hProcess, &code);
    ::CloseHandle(c.info.hProcess);
    ::CloseHandle(c.info.hThread);
    // Windows has no signal death, so an ended child reports the code it was ended with rather
    // than -1.
    return int(code);
#else
    int status = 0;
    ::waitpid(c.pid, &status, 0);
    // For example a child killed by SIGKILL or SIGTERM gives -1, while childMain's return 143
    // gives 143.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
}

// Always followed by a wait, so the child is reaped on POSIX and its handles are closed on Windows
// before the case goes on.
void endChild(Child& c) {
#ifdef _WIN32
    ::TerminateProcess(c.info.hProcess, 9);
#else
    ::kill(c.pid, SIGKILL);
#endif
    waitChild(c);
}

/// Waits until the child has put the file `name` ("ready") into `folder`.
bool childSays(const Path& folder, const char* name = "ready") {
    // 1000 polls of 10 ms: the child has about 10 seconds to create the file.
    for (int i = 0; i < 1000; ++i) {
        if (fs::exists(folder / name)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

std::atomic<int> told{0};
// The listener passed to watchStopRequests; it only stores the request, and childMain compares
// that with stopRequested() to prove the listener was called.
void tell(platform::StopRequest request) noexcept { told.store(int(request)); }

/// What a child does: "sleep" waits to be ended; "stop" watches stop requests and, when one comes,
/// ends with the request's exit status (1 when its listener was not told); "twice" watches, says
/// "stopping" when a request came and goes on; "unwatched" watches and then restores the default.
int childMain(const std::string& mode, const Path& folder) {
    // "sleep" installs no watching, so the parent's kill or TerminateProcess ends it the ordinary
    // way.
    if (mode != "sleep") platform::watchStopRequests(tell);
    if (mode == "unwatched") platform::unwatchStopRequests();
    // Written only after watching is set up (or undone), so a request the parent sends once it
    // sees "ready" meets the intended handling.
    write(folder / "ready", "");
    // About 30 seconds of 10 ms polls; a child that never gets a request returns 0, which no stop
    // case expects.
    for (int i = 0; i < 3000; ++i) {
        if (const auto request = platform::stopRequested(); request != platform::StopRequest::None) {
            if (mode == "twice") {
                // Written once; the loop goes on so that the second request meets the system's
                // default handling and ends the process.
                if (!fs::exists(folder / "stopping")) write(folder / "stopping", "");
            } else {
                platform::stopHandled();
                // With a SIGTERM request, say, and the listener told, this returns
                // stopExitStatus(Terminate), which stopCases expects to be 143.
                return told.load() == int(request) ? platform::stopExitStatus(request) : 1;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return 0;
}

// ---- The cases

enum class Target { Existing, Missing, ReadOnly, Folder, HeldOpen };

void replaceCases() {
    struct Case {
        const char* name;
        const char* source;
        const char* target;
        Target state;
        bool longPath = false;
        bool windowsOnly = false;
        bool sourceMissing = false;
    };
    // Positional initialization: the trailing flags are longPath, windowsOnly and sourceMissing in
    // that order, so {..., false, false, true} marks only a missing source.
    const Case cases[] = {
        {"over an existing file", "new.tmp", "report.xlsx", Target::Existing},
        {"over a missing file", "new.tmp", "report.xlsx", Target::Missing},
        {"onto a read-only file", "new.tmp", "report.xlsx", Target::ReadOnly},
        {"names with č/š/ž", "Začasna.tmp", "Poročilo Šuštar Žiga.xlsx", Target::Existing},
        {"names only UTF-16 holds (Greek, CJK, outside the basic plane)", "Ωμέγα.tmp", "报告 😀.xlsx", Target::Existing},
        {"a path longer than 260 characters", "new.tmp", "report.xlsx", Target::Existing, true},
        {"a target that is a folder is refused", "new.tmp", "report.xlsx", Target::Folder},
        {"a missing source is refused", "new.tmp", "report.xlsx", Target::Existing, false, false, true},
        {"a target another program holds open without sharing is refused", "new.tmp", "report.xlsx",
         Target::HeldOpen, false, true},
    };
    for (const Case& c : cases) {
        const std::string name = std::string("replaceFile: ") + c.name;
        if (c.windowsOnly && !onWindows) {
            runner.skip(name, "Windows only");
            continue;
        }
        // A fresh folder per case, so no case sees another's files.
        runner.run(name, [&] {
            Path folder = caseFolder("replace");
            if (c.longPath) folder = longFolder(folder);
            const Path source = folder / pathFromUtf8(c.source), target = folder / pathFromUtf8(c.target);
            if (!c.sourceMissing) write(source, "new");
            // A folder target is made through io() for the long-path form; a folder or missing
            // target gets no "old" file.
            if (c.state == Target::Folder) fs::create_directory(io(target));
            if (c.state != Target::Missing && c.state != Target::Folder) write(target, "old");
            // Read-only only for owner, group and others: such a target is still expected to be
            // replaced, not refused.
            if (c.state == Target::ReadOnly)
                fs::permissions(io(target), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
#ifdef _WIN32
            // Opened with read sharing only, so an attempt to write, delete or rename the target
            // while this handle is open is denied.
            HANDLE held = c.state == Target::HeldOpen
                              ? ::CreateFileW(target.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr)
                              : INVALID_HANDLE_VALUE;
#endif
            const std::error_code error = platform::replaceFile(source, target);
#ifdef _WIN32
            // Closed before the checks, so read(target) below can open the file.
            if (held != INVALID_HANDLE_VALUE) ::CloseHandle(held);
#endif
            // The three states replaceFile must refuse; in each, both the source and the target
            // must be left as they were.
            const bool refused = c.state == Target::Folder || c.state == Target::HeldOpen || c.sourceMissing;
            if (refused) {
                runner.expect(bool(error), "the replacement was refused");
                runner.expect(!platform::errorText(error).empty(), "the refusal says why");
                // With a missing source there is nothing to keep, so that case passes this check.
                runner.expect(c.sourceMissing || read(source) == "new", "the source is kept");
                if (c.state == Target::Folder) runner.expect(fs::is_directory(io(target)), "the folder stays");
                else runner.expect(read(target) == "old", "the target keeps its content");
            } else {
                runner.expect(!error, "replaced (" + platform::errorText(error) + ")");
                runner.expect(read(target) == "new", "the target has the new content");
                runner.expect(!fs::exists(io(source)), "the source is gone");
            }
        });
    }
}

void flushCases() {
    struct Case {
        const char* name;
        const char* file;
        bool exists;
        bool longPath = false;
    };
    const Case cases[] = {
        {"a file", "report.xlsx", true},
        {"a name with č/š/ž", "Poročilo Šuštar Žiga.xlsx", true},
        {"a path longer than 260 characters", "report.xlsx", true, true},
        {"a missing file is an error", "missing.xlsx", false},
    };
    for (const Case& c : cases)
        runner.run(std::string("flushToDisk: ") + c.name, [&] {
            Path folder = caseFolder("flush");
            if (c.longPath) folder = longFolder(folder);
            const Path file = folder / pathFromUtf8(c.file);
            if (c.exists) write(file, "content");
            const std::error_code error = platform::flushToDisk(file);
            // An existing file must give no error and a missing one must give an error, so the
            // check is that the error's presence differs from the file's.
            runner.expect(bool(error) != c.exists, c.exists ? "flushed (" + platform::errorText(error) + ")" : "an error");
            if (c.exists) runner.expect(read(file) == "content", "the content is unchanged");
        });
}

void uniqueFileCases() {
    struct Case {
        const char* name;
        const char* folder;
        bool folderExists;
    };
    const Case cases[] = {
        {"in a folder", "out", true},
        {"in a folder named with č/š/ž", "Izhodi Čšž", true},
        {"in a missing folder is an error", "missing", false},
    };
    for (const Case& c : cases)
        runner.run(std::string("createUniqueFile: ") + c.name, [&] {
            Path folder = caseFolder("unique") / pathFromUtf8(c.folder);
            if (c.folderExists) fs::create_directory(folder);
            std::error_code error;
            // Both calls share one error_code; only the missing-folder branch reads it, and there
            // it is the second call's result.
            const auto first = platform::createUniqueFile(folder, ".tevra-7-", ".tmp", error);
            const auto second = platform::createUniqueFile(folder, ".tevra-7-", ".tmp", error);
            if (!c.folderExists) {
                runner.expect(!first && error, "no file and an error");
                return;
            }
            runner.expect(first && second, "created (" + platform::errorText(error) + ")");
            if (!first || !second) return;
            const std::string name = platform::utf8(first->filename());
            // 19 = 9 characters of ".tevra-7-" + 6 generated characters + 4 of ".tmp".
            runner.expect(name.size() == 9 + 6 + 4 && name.starts_with(".tevra-7-") && name.ends_with(".tmp"),
                          "named prefix, six characters, suffix: " + name);
            runner.expect(*first != *second, "a second file gets another name");
            runner.expect(fs::is_regular_file(*first) && fs::file_size(*first) == 0, "an empty file");
            runner.expect(first->parent_path() == folder, "in the folder asked for");
        });
}

void longestNameCases() {
    struct Case {
        const char* name;
        bool longPath;
    };
    const Case cases[] = {{"a folder", false}, {"a folder below a path over 260 characters", true}};
    for (const Case& c : cases)
        runner.run(std::string("longestFileName: ") + c.name, [&] {
            Path folder = caseFolder("longest");
            if (c.longPath) folder = longFolder(folder);
            const auto longest = platform::longestFileName(folder);
            runner.expect(longest.has_value(), "the file system says");
            if (!longest) return;
            // The local file systems here take 255; a name of that length is taken, one longer is not.
            runner.expect(*longest == 255, "255, not " + std::to_string(*longest));
            // A file whose name is exactly the reported length, 255 'n's, must be created and read
            // back.
            write(folder / std::string(*longest, 'n'), "x");
            runner.expect(read(folder / std::string(*longest, 'n')) == "x", "a name of that length is taken");
            std::error_code error;
            // A prefix of 255 characters plus createUniqueFile's six characters makes 261, over
            // the limit, so no file may be created.
            runner.expect(!platform::createUniqueFile(folder, std::string(*longest, 'n'), "", error), "a longer one is not");
        });
}

void sameFileCases() {
    const Path folder = caseFolder("same");
    const Path file = folder / pathFromUtf8("Poročilo.xlsx");
    write(file, "a");
    write(folder / "other.xlsx", "b");
    std::error_code linkError;
    // Made before the table; a failed link is not fatal here, but every case reports it, since "a
    // second link" depends on it.
    fs::create_hard_link(file, folder / "link.xlsx", linkError);
    const std::string dir = platform::utf8(folder);
    struct Case {
        const char* name;
        Path other;
        std::optional<bool> same;
        bool windowsOnly = false;
    };
    // Every '/' in the folder's UTF-8 spelling becomes '\', so this names the same file with
    // Windows separators only.
    std::string backslashes = dir + "\\Poročilo.xlsx";
    for (char& ch : backslashes)
        if (ch == '/') ch = '\\';
    // `same` is true, false, or unknown (nullopt) when the other path does not exist; the two
    // Windows-only entries skip on POSIX, where such names are different files.
    const Case cases[] = {
        {"the same spelling", file, true},
        {"through the folder above", folder / ".." / folder.filename() / pathFromUtf8("Poročilo.xlsx"), true},
        {"a second link", folder / "link.xlsx", true},
        {"another file", folder / "other.xlsx", false},
        {"a missing file", folder / "missing.xlsx", std::nullopt},
        {"Windows backslashes", pathFromUtf8(backslashes), true, true},
        {"other letter case (ASCII only in the upper case)", pathFromUtf8(dir + "/POROčILO.XLSX"), true, true},
    };
    for (const Case& c : cases) {
        const std::string name = std::string("sameFile: ") + c.name;
        if (c.windowsOnly && !onWindows) {
            runner.skip(name, "Windows only");
            continue;
        }
        runner.run(name, [&] {
            runner.expect(!linkError, "the link was made (" + linkError.message() + ")");
            const auto same = platform::sameFile(file, c.other);
            // Comparing the optionals checks both presence and value, so "no" for a missing file
            // fails just as "yes" would.
            runner.expect(same == c.same, "same: " + std::string(!same ? "unknown" : *same ? "yes" : "no"));
        });
    }
    // fileId must report the failure both by an empty result and a nonempty, readable error.
    runner.run("fileId: a missing file says why", [&] {
        std::error_code error;
        runner.expect(!platform::fileId(folder / "missing.xlsx", error) && error && !platform::errorText(error).empty(),
                      "no id and a reason");
    });
}

/// File names in the code page of the desktops (Windows-1250): on Windows, a file the ANSI
/// functions created under code page 1250 is the file the layer finds by its UTF-8 name; on POSIX,
/// names that are Windows-1250 bytes (not UTF-8) pass through the layer unchanged.
void windows1250Cases() {
    const char cp1250[] = "Adami\xE8 \x8Au\x9Atar \x8Eiga.txt"; // "Adamič Šuštar Žiga.txt"
#ifdef _WIN32
    const std::string utf8Name = "Adamič Šuštar Žiga.txt";
    // CreateFileA reads the name in the process's ANSI code page, so the case only means something
    // when that is 1250.
    if (::GetACP() != 1250) {
        runner.skip("Windows-1250 names", "the code page is " + std::to_string(::GetACP()) + ", not 1250");
        return;
    }
    runner.run("Windows-1250 names: a file made by the ANSI functions is found by its UTF-8 name", [&] {
        const Path folder = caseFolder("cp1250");
        const std::string ansi = platform::utf8(folder) + "\\" + cp1250;
        // CREATE_NEW: the name must not exist yet in the fresh folder, and the file is made
        // through the ANSI function alone.
        HANDLE h = ::CreateFileA(ansi.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
        runner.expect(h != INVALID_HANDLE_VALUE, "made through the ANSI functions");
        ::CloseHandle(h);
        std::error_code error;
        runner.expect(bool(platform::fileId(folder / pathFromUtf8(utf8Name), error)), "found by its UTF-8 name");
        write(folder / "new.tmp", "new");
        runner.expect(!platform::replaceFile(folder / "new.tmp", folder / pathFromUtf8(utf8Name)), "replaced");
        runner.expect(read(folder / pathFromUtf8(utf8Name)) == "new", "the new content");
        // After the replacement "new.tmp" is gone, so the folder holds only the one file, and the
        // first directory entry is that file.
        runner.expect(fs::directory_iterator(folder)->path().filename().u8string() ==
                          std::u8string(reinterpret_cast<const char8_t*>(utf8Name.data()), utf8Name.size()),
                      "listed under its UTF-8 name");
    });
#else
    runner.run("Windows-1250 names: bytes that are not UTF-8 pass unchanged", [&] {
        const Path folder = caseFolder("cp1250");
        // Path from a std::string takes the bytes as the native name on POSIX, without any
        // conversion.
        const Path file = folder / Path(std::string(cp1250));
        write(folder / "new.tmp", "new");
        runner.expect(!platform::replaceFile(folder / "new.tmp", file), "replaced");
        runner.expect(!platform::flushToDisk(file), "flushed");
        runner.expect(platform::sameFile(file, folder / Path(std::string(cp1250))) == true, "the same file");
        // The name on disk must be exactly the bytes given, so the layer converted nothing.
        runner.expect(fs::directory_iterator(folder)->path().filename().native() == cp1250, "its bytes on disk");
    });
#endif
}

void processCases() {
    struct Case {
        const char* name;
        const char* child; // "" for no child
        bool endFirst;
        bool holdHandle;   // Windows: another handle keeps the ended process's record
        std::int64_t pid;  // when there is no child
        bool running;
    };
    // Entries without a child give the pid to check directly; 1 << 40 is 1099511627776, above any
    // 32-bit process id.
    const Case cases[] = {
        {"this process", "", false, false, platform::currentProcessId(), true},
        {"a live process", "sleep", false, false, 0, true},
        {"a process that ended", "sleep", true, false, 0, false},
        {"a process that ended while a handle to it is open", "sleep", true, true, 0, false},
        {"id 0", "", false, false, 0, false},
        {"a negative id", "", false, false, -5, false},
        {"an id beyond any process", "", false, false, std::int64_t(1) << 40, false},
    };
    for (const Case& c : cases)
        runner.run(std::string("processRunning: ") + c.name, [&] {
            // An empty child mode: the pid is checked directly, with no process started.
            if (!*c.child) {
                runner.expect(platform::processRunning(c.pid) == c.running, c.running ? "running" : "not running");
                return;
            }
            const Path folder = caseFolder("process");
            Child child = startChild(c.child, folder);
            runner.expect(childSays(folder), "the child started");
            const std::int64_t pid = child.id();
#ifdef _WIN32
            // SYNCHRONIZE is enough to keep the ended process's record alive; processRunning must
            // still say it is not running.
            HANDLE extra = c.holdHandle ? ::OpenProcess(SYNCHRONIZE, FALSE, DWORD(pid)) : nullptr;
#endif
            // Ended before the check for the cases that expect "not running", and only after it
            // for the live one.
            if (c.endFirst) endChild(child);
            runner.expect(platform::processRunning(pid) == c.running, c.running ? "running" : "not running");
            if (!c.endFirst) endChild(child);
#ifdef _WIN32
            if (extra) ::CloseHandle(extra);
#endif
        });
}

std::string environment(const char* name) {
    // An unset variable gives "", and the identity checks then skip the comparison.
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string lower(std::string s) {
    // The cast keeps bytes above 127, such as those of UTF-8 names, from reaching tolower as
    // negative values.
    for (char& ch : s) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    return s;
}

void identityCases() {
    runner.run("userName: the login name", [&] {
        const std::string user = platform::userName();
        // Compared without case, since the layer and the environment may spell the same Windows
        // user in different cases.
        const std::string expected = environment(onWindows ? "USERNAME" : "USER");
        runner.expect(!user.empty(), "a name");
        if (!expected.empty()) runner.expect(lower(user) == lower(expected), user + " is " + expected);
    });
    runner.run("computerName: the host name", [&] {
        const std::string host = platform::computerName();
        runner.expect(!host.empty(), "a name");
#ifdef _WIN32
        // COMPUTERNAME is the short (NetBIOS) name: capitals, at most 15 characters.
        const std::string expected = environment("COMPUTERNAME");
        // A prefix match, so a longer host name that begins with the short name also passes.
        if (!expected.empty()) runner.expect(lower(host).starts_with(lower(expected)), host + " is " + expected);
#else
        const std::string expected = read("/proc/sys/kernel/hostname");
        // The kernel's file ends in a newline, which the layer's name must not have.
        runner.expect(host + "\n" == expected, host + " is " + expected);
#endif
    });
    runner.run("isTerminal: a file and the null device are not", [&] {
        const Path file = caseFolder("terminal") / "out.txt";
        std::FILE* f = std::fopen(platform::utf8(file).c_str(), "w");
        // The null device is a character device, unlike a regular file, so both kinds of
        // non-terminal are covered.
        std::FILE* null = std::fopen(onWindows ? "NUL" : "/dev/null", "w");
        runner.expect(f && !platform::isTerminal(f), "a file");
        runner.expect(null && !platform::isTerminal(null), "the null device");
        if (f) std::fclose(f);
        if (null) std::fclose(null);
    });
}

/// Sends a stop request to the child: a signal, or on Windows Ctrl+C through the child's own
/// console (this process attached to it meanwhile and ignoring the event itself).
bool sendStop(const Child& child, platform::StopRequest request) {
    using platform::StopRequest;
#ifdef _WIN32
    (void)request;
    ::FreeConsole();
    // This process must first leave its own console, since a process can be attached to only one.
    const bool attached = ::AttachConsole(DWORD(child.id()));
    ::SetConsoleCtrlHandler(nullptr, TRUE);
    // Process group 0 sends the event to every process on the attached console; the handler set
    // just before makes this process ignore it, so only the child stops.
    const bool sent = attached && ::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
    ::FreeConsole();
    ::SetConsoleCtrlHandler(nullptr, FALSE);
    ::AttachConsole(ATTACH_PARENT_PROCESS);
    return sent;
#else
    // Interrupt, Terminate and anything else map to SIGINT, SIGTERM and SIGHUP respectively.
    const int signal = request == StopRequest::Interrupt ? SIGINT : request == StopRequest::Terminate ? SIGTERM : SIGHUP;
    return ::kill(pid_t(child.id()), signal) == 0;
#endif
}

void stopCases() {
    using platform::StopRequest;
    struct Case {
        StopRequest request;
        const char* name;
        int status;
    };
    // The statuses are 128 plus the signal's number: 2, 15 and 1 give 130, 143 and 129.
    const Case cases[] = {
        {StopRequest::Interrupt, "SIGINT", 130},
        {StopRequest::Terminate, "SIGTERM", 143},
        {StopRequest::HangUp, "SIGHUP", 129},
    };
    for (const Case& c : cases) {
        const std::string name = std::string("stop requests: ") + c.name + " recorded, the program stops itself";
        // Ctrl+Break goes only to a process group, which Wine does not deliver, and a console's
        // close needs its window.
        if (onWindows && c.request != StopRequest::Interrupt) {
            runner.skip(name, "this console event cannot be sent to one process under Wine");
            continue;
        }
        runner.run(name, [&] {
            runner.expect(platform::stopRequestName(c.request) == c.name, "named");
            runner.expect(platform::stopExitStatus(c.request) == c.status, "its exit status");
            const Path folder = caseFolder("stop");
            Child child = startChild("stop", folder);
            runner.expect(childSays(folder), "the child started");
            // Sent only after "ready", so the child is already watching when the request arrives.
            runner.expect(sendStop(child, c.request), "sent");
            const int status = waitChild(child);
            runner.expect(status == c.status, "exit status " + std::to_string(status));
        });
    }
    // The system's default handling ends the program: once no longer watched, and at a second
    // request while the first one's safe point is not reached.
    for (const char* mode : {"unwatched", "twice"}) {
        const std::string name = std::string("stop requests: the default ends the program, ") + mode;
        if (onWindows) {
            runner.skip(name, "Wine does not end a process on Ctrl+C by default");
            continue;
        }
        runner.run(name, [&] {
            const Path folder = caseFolder("stop");
            Child child = startChild(mode, folder);
            runner.expect(childSays(folder), "the child started");
            runner.expect(sendStop(child, StopRequest::Terminate), "sent");
            if (std::string(mode) == "twice") {
                // The second request is sent only once the first is seen as recorded, so it finds
                // the child still in its loop.
                runner.expect(childSays(folder, "stopping"), "the first request recorded");
                runner.expect(sendStop(child, StopRequest::Interrupt), "sent again");
            }
            const int status = waitChild(child);
            // -1 from waitChild means a signal ended the child rather than its own return from
            // childMain.
            runner.expect(status == -1, "ended by the signal, exit status " + std::to_string(status));
        });
    }
}

} // namespace

int main(int argc, char** argv) {
    // A child started by this program runs childMain and returns before any case or the root
    // folder is set up.
    self = argv[0];
#ifdef _WIN32
    wchar_t module[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, module, MAX_PATH);
    // The module path in UTF-16 replaces argv[0], whose ANSI spelling may not hold every
    // character.
    self = platform::utf8(Path(module));
    // Arguments as UTF-16, for the child's folder.
    int wargc = 0;
    wchar_t** wargv = ::CommandLineToArgvW(::GetCommandLineW(), &wargc);
    // Read from the UTF-16 command line rather than argv, so a folder name outside the code page
    // reaches the child intact.
    if (wargc == 4 && std::wstring(wargv[1]) == L"--child")
        return childMain(platform::utf8(Path(wargv[2])), Path(wargv[3]));
#else
    if (argc == 4 && std::strcmp(argv[1], "--child") == 0) return childMain(argv[2], Path(argv[3]));
#endif
    (void)argc;
    // The process id and a clock count make the root name unique across runs, also when several
    // run at once.
    root = fs::temp_directory_path() /
           ("tevra-platform-" + std::to_string(platform::currentProcessId()) + "-" +
            std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    fs::create_directories(root);
    replaceCases();
    flushCases();
    uniqueFileCases();
    longestNameCases();
    sameFileCases();
    windows1250Cases();
    processCases();
    identityCases();
    stopCases();
    // Cleanup failures are ignored so that they do not change the run's result.
    std::error_code ignored;
    fs::remove_all(root, ignored);
    return runner.finish();
}
