#include "base/platform/Platform.h"

#include <atomic>
#include <cstdlib>
#include <io.h>
#include <random>
#include <windows.h>

namespace platform {

namespace {

std::error_code lastError() { return {int(::GetLastError()), std::system_category()}; }

/// Closes a handle when it goes out of scope.
struct Handle {
    HANDLE h;
    ~Handle() {
        if (h && h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
    }
    bool valid() const { return h && h != INVALID_HANDLE_VALUE; }
};

std::string toUtf8(const wchar_t* text, int length) {
    if (length == 0) return {};
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string out(size_t(size > 0 ? size : 0), '\0');
    if (size > 0) ::WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), size, nullptr, nullptr);
    return out;
}

/// The path as the wide functions take it: an absolute path longer than the old limit of 260
/// characters gets the "\\?\" form (which the system takes as it is, so it is made absolute and
/// normal first, with backslashes).
std::wstring wide(const Path& path) {
    const std::wstring& text = path.native();
    if (text.size() < 240 || text.starts_with(L"\\\\?\\")) return text;
    std::error_code error;
    Path full = std::filesystem::absolute(path, error);
    if (error) return text;
    std::wstring normal = full.lexically_normal().make_preferred().native();
    if (normal.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + normal.substr(2);
    return L"\\\\?\\" + normal;
}

HANDLE openForQuery(const std::wstring& path) {
    // Backup semantics open folders too; no access is asked, so files opened by others without
    // sharing can still be identified.
    return ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

std::atomic<int> requested{0};
std::atomic<StopListener> listener{nullptr};
HANDLE handledEvent = nullptr;

BOOL WINAPI recordConsoleEvent(DWORD event) {
    StopRequest request = StopRequest::None;
    switch (event) {
    case CTRL_C_EVENT: request = StopRequest::Interrupt; break;
    case CTRL_BREAK_EVENT: request = StopRequest::Terminate; break;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT: request = StopRequest::HangUp; break;
    default: return FALSE;
    }
    int none = 0;
    // After the first request the next one gets the system's default handling: the process ends.
    if (!requested.compare_exchange_strong(none, int(request))) return FALSE;
    if (const StopListener tell = listener.load()) tell(request);
    // After a close, log-off or shut-down the system ends the process as soon as this returns
    // (and by itself after about five seconds): give the program the time to stop cleanly.
    if (request == StopRequest::HangUp && handledEvent) ::WaitForSingleObject(handledEvent, 4500);
    return TRUE;
}

} // namespace

std::string errorText(const std::error_code& error) {
    if (error.category() != std::system_category()) return error.message();
    wchar_t* text = nullptr;
    const DWORD length = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                              FORMAT_MESSAGE_IGNORE_INSERTS,
                                          nullptr, DWORD(error.value()), 0, reinterpret_cast<wchar_t*>(&text), 0,
                                          nullptr);
    if (length == 0 || !text) return "system error " + std::to_string(error.value());
    std::string out = toUtf8(text, int(length));
    ::LocalFree(text);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' ' || out.back() == '.'))
        out.pop_back();
    return out;
}

std::error_code flushToDisk(const Path& file) {
    // FlushFileBuffers needs a handle that may write.
    const Handle h{::CreateFileW(wide(file).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)};
    if (!h.valid() || !::FlushFileBuffers(h.h)) return lastError();
    return {};
}

std::error_code replaceFile(const Path& source, const Path& target) {
    const std::wstring from = wide(source), to = wide(target);
    constexpr DWORD flags = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
    if (::MoveFileExW(from.c_str(), to.c_str(), flags)) return {};
    const std::error_code error = lastError();
    // A read-only target is replaced as on POSIX: its attribute is lifted for the move and put
    // back when the move fails after all.
    const DWORD attributes = ::GetFileAttributesW(to.c_str());
    if (error.value() != ERROR_ACCESS_DENIED || attributes == INVALID_FILE_ATTRIBUTES ||
        (attributes & FILE_ATTRIBUTE_DIRECTORY) || !(attributes & FILE_ATTRIBUTE_READONLY))
        return error;
    if (!::SetFileAttributesW(to.c_str(), attributes & ~DWORD(FILE_ATTRIBUTE_READONLY))) return error;
    if (::MoveFileExW(from.c_str(), to.c_str(), flags)) return {};
    const std::error_code again = lastError();
    ::SetFileAttributesW(to.c_str(), attributes);
    return again;
}

std::optional<Path> createUniqueFile(const Path& folder, std::string_view prefix, std::string_view suffix,
                                     std::error_code& error) {
    static constexpr char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device seed;
    std::mt19937 random(seed());
    std::uniform_int_distribution<int> pick(0, int(sizeof letters) - 2);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name(prefix);
        for (int i = 0; i < 6; ++i) name += letters[pick(random)];
        name += suffix;
        const Path path = folder / pathFromUtf8(name);
        const Handle h{::CreateFileW(wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                     FILE_ATTRIBUTE_NORMAL, nullptr)};
        if (h.valid()) return path;
        error = lastError();
        if (error.value() != ERROR_FILE_EXISTS && error.value() != ERROR_ALREADY_EXISTS) return std::nullopt;
    }
    return std::nullopt;
}

std::optional<std::size_t> longestFileName(const Path& folder) {
    // The volume's root, found from the folder (a drive letter, a share or a mounted folder).
    std::wstring absolute = wide(folder);
    wchar_t root[MAX_PATH + 1] = {};
    if (!::GetVolumePathNameW(absolute.c_str(), root, MAX_PATH)) return std::nullopt;
    DWORD longest = 0;
    if (!::GetVolumeInformationW(root, nullptr, 0, nullptr, &longest, nullptr, nullptr, 0) || longest == 0)
        return std::nullopt;
    return std::size_t(longest);
}

std::optional<FileId> fileId(const Path& path, std::error_code& error) {
    const Handle h{openForQuery(wide(path))};
    BY_HANDLE_FILE_INFORMATION info {};
    if (!h.valid() || !::GetFileInformationByHandle(h.h, &info)) {
        error = lastError();
        return std::nullopt;
    }
    return FileId{info.dwVolumeSerialNumber, (std::uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

std::int64_t currentProcessId() { return ::GetCurrentProcessId(); }

bool processRunning(std::int64_t pid) {
    if (pid <= 0 || pid > 0xffffffffLL) return false;
    if (DWORD(pid) == ::GetCurrentProcessId()) return true;
    const Handle h{::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(pid))};
    if (!h.valid()) return ::GetLastError() == ERROR_ACCESS_DENIED;
    // A process that ended is still found while another program holds a handle to it.
    return ::WaitForSingleObject(h.h, 0) == WAIT_TIMEOUT;
}

std::string userName() {
    wchar_t name[257] = {};
    DWORD size = 257;
    if (::GetUserNameW(name, &size) && size > 1) return toUtf8(name, int(size - 1));
    const wchar_t* variable = ::_wgetenv(L"USERNAME");
    return variable ? toUtf8(variable, int(wcslen(variable))) : std::string();
}

std::string computerName() {
    wchar_t name[256] = {};
    DWORD size = 256;
    if (!::GetComputerNameExW(ComputerNameDnsHostname, name, &size)) return {};
    return toUtf8(name, int(size));
}

bool isTerminal(std::FILE* stream) {
    if (!stream) return false;
    // _isatty() also says yes for the null device; a console answers GetConsoleMode.
    const intptr_t os = ::_get_osfhandle(::_fileno(stream));
    DWORD mode = 0;
    return os != -1 && ::GetConsoleMode(reinterpret_cast<HANDLE>(os), &mode);
}

void watchStopRequests(StopListener tell) {
    requested.store(0);
    listener.store(tell);
    if (!handledEvent) handledEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ::ResetEvent(handledEvent);
    ::SetConsoleCtrlHandler(recordConsoleEvent, TRUE);
}

void unwatchStopRequests() {
    ::SetConsoleCtrlHandler(recordConsoleEvent, FALSE);
    listener.store(nullptr);
}

StopRequest stopRequested() { return StopRequest(requested.load()); }

void stopHandled() {
    if (handledEvent) ::SetEvent(handledEvent);
}

} // namespace platform
