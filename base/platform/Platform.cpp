/*
 * Holds what the POSIX and Windows implementations share: conversion between UTF-8 text and Path,
 * file identity comparison built on fileId, and the names, numbers and exit statuses of stop
 * requests.
 */
#include "base/platform/Platform.h"

// What both implementations share: path text and the stop requests' names.

namespace platform {

Path pathFromUtf8(std::string_view utf8) {
    // Going through char8_t makes Path read the bytes as UTF-8 rather than in the narrow native
    // encoding.
    return Path(std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

std::string utf8(const Path& path) {
    const std::u8string text = path.u8string();
    return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

std::optional<bool> sameFile(const Path& a, const Path& b) {
    std::error_code error;
    const auto first = fileId(a, error);
    if (!first) return std::nullopt;
    // If either lookup fails, its error is dropped and the answer is nullopt.
    const auto second = fileId(b, error);
    if (!second) return std::nullopt;
    return *first == *second;
}

std::string_view stopRequestName(StopRequest request) {
    switch (request) {
    case StopRequest::Interrupt: return "SIGINT";
    case StopRequest::Terminate: return "SIGTERM";
    case StopRequest::HangUp: return "SIGHUP";
    case StopRequest::None: break;
    }
    // None falls through to an empty name.
    return {};
}

int stopSignalNumber(StopRequest request) {
    // The same on every POSIX system, and used on Windows alike.
    switch (request) {
    case StopRequest::Interrupt: return 2;
    case StopRequest::Terminate: return 15;
    case StopRequest::HangUp: return 1;
    case StopRequest::None: break;
    }
    return 0;
}

// For example, Terminate gives 128 + 15 = 143, while None gives 0.
int stopExitStatus(StopRequest request) { return request == StopRequest::None ? 0 : 128 + stopSignalNumber(request); }

} // namespace platform
