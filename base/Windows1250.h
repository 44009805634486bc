#pragma once

// Windows-1250, the code page of the files the program shares with Windows programs: the engine's
// text files and the grid's exports both convert through here.

#include <QByteArray>
#include <QString>

/// Text in Windows-1250; characters the code page lacks become "?", one byte each.
QByteArray toWindows1250(const QString& text);

/// Text of Windows-1250 bytes.
QString fromWindows1250(const QByteArray& bytes);
