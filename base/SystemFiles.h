#pragma once

// The platform layer's file calls for Qt's paths and texts, shared by the engine's outputs and
// the grid's exports.

#include "base/platform/Platform.h"

#include <QString>
#include <optional>

/// What the hidden files of this program begin with (".tevra-<owner>-").
inline const QString kHiddenFilePrefix = QStringLiteral(".tevra-");

/// The path as the platform layer takes it: the file-name bytes Qt uses on POSIX, UTF-16 on Windows.
platform::Path nativePath(const QString& path);

/// The operating system's description of `error`.
QString systemErrorText(const std::error_code& error);

/// A new empty file in `folder` under a short hidden name of its owner
/// (".tevra-<owner>-XXXXXX<suffix>", within any file-name limit; the owner is this process's
/// number unless `owner` names another, such as a report run). Its path, or nullopt with `reason` set.
std::optional<QString> createHiddenFile(const QString& folder, const QString& suffix, QString* reason,
                                        const QString& owner = {});

/// Writes what the system holds of `path` to the disk. Nullopt, or the reason it failed.
std::optional<QString> flushFile(const QString& path);

/// Puts `source` in place of `target` in one step (see platform::replaceFile). Nullopt, or the
/// reason it failed.
std::optional<QString> replaceFile(const QString& source, const QString& target);

/// Removes a file; whether it is gone.
bool removeFile(const QString& path);
