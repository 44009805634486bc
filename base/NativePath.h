#pragma once

// Between Qt's paths and texts and the platform layer's.

#include "base/platform/Platform.h"

#include <QString>

/// The path as the platform layer takes it: the file-name bytes Qt uses on POSIX, UTF-16 on Windows.
platform::Path nativePath(const QString& path);

/// A path of the platform layer as Qt's text.
QString fromNativePath(const platform::Path& path);

/// The operating system's description of `error`.
QString systemErrorText(const std::error_code& error);
