#pragma once

#include "base/Windows1250.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

/// Text of a configuration file: UTF-8 when the bytes are valid UTF-8, otherwise Windows-1250
/// (files written on Windows). A NUL byte ends nothing and is dropped.
QString decodeConfigText(const QByteArray& bytes);

/// Lines of a text, split at CR LF, LF or a lone CR. A final line end does not add an empty line.
QStringList splitLines(const QString& text);

enum class ReadResult { Ok, Missing, Unreadable, NotRegular };

/// Reads a whole configuration file. Missing and unreadable files are told apart; a name that is
/// not a regular file (a FIFO, a device, a folder) is not opened.
ReadResult readConfigFile(const QString& path, QString* text);
