#pragma once

// The program's command line: one table of options that decides between the main window and a
// job without a window, parses and checks the values, and gives the text of --help. Usage errors
// are Slovenian; the batch mode ends on them with status 2.

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

/// What one start of the program does: open the main window, or one job without a window.
enum class ProgramCommand { Window, Help, Report, Runs, Check, Confirm, Approve, Sent, Void, Files };

/// What an option's value must be.
enum class OptionValue {
    None,         ///< a switch without a value
    Text,         ///< any text, an empty one too
    Date,         ///< exactly YYYY-MM-DD
    ReportNumber, ///< a whole number from 1 on
    Count,        ///< a whole number from 1 on
    Choice,       ///< one of the row's choices
    Note,         ///< a text that is not blank, of at most the row's limit of characters (trimmed)
};

/// One row of the table of options. An option that means something else for another command has a
/// row for each meaning, each going with its own commands. A new command is a value of
/// ProgramCommand, the row of the option that gives it, the rows of its options, and its case in
/// runBatch (engine/BatchMode.cpp).
struct ProgramOption {
    QString name{};        ///< "--from"
    QString placeholder{}; ///< the value as the help shows it ("DATUM"); empty for a switch
    OptionValue value = OptionValue::None;
    QString missing{};     ///< what a usage error says is missing when the value is ("datum")
    QString help{};        ///< the help text, Slovenian; '\n' starts a new line
    /// The commands it goes with; an option that gives a command has that command first.
    QList<ProgramCommand> commands{};
    bool givesCommand = false;
    /// Goes with every command, and gives its own only when no other is given (--batch).
    bool anyCommand = false;
    bool required = false; ///< the command needs it (a Note or Text value that is blank counts as missing)
    QStringList choices{}; ///< the values of a Choice
    int limit = 0;         ///< the longest Note, in characters
    QString shortName{};   ///< "-h"
};

/// Every option of the program, in the order --help lists them.
const QList<ProgramOption>& programOptions();

/// A command line read against the table.
struct CommandLine {
    ProgramCommand command = ProgramCommand::Window;
    QStringList positional;        ///< ALIAS USER PASSWORD
    QHash<QString, QString> values; ///< every option given, by its name (a switch's value is empty)
    QString error;                 ///< the first usage error, Slovenian; empty when the line is fit

    bool has(const QString& name) const { return values.contains(name); }
    QString value(const QString& name) const { return values.value(name); }
    /// The value of a ReportNumber or Count option (0 when not given).
    qint64 number(const QString& name) const { return values.value(name).trimmed().toLongLong(); }
};

/// Reads the arguments after the program's name. Without any option the command is the window;
/// with options but none that names a command it is the report run; --help or -h anywhere gives the
/// help. Values are checked by their kind, and every option must go with the command.
CommandLine parseCommandLine(const QStringList& arguments);

/// Whether the arguments ask for a job without a window: any option, known or not ("--..." or
/// -h), makes the program headless (an unknown one then ends with a usage error); only
/// `[ALIAS [USER [PASSWORD]]]` opens the window. Needs no application object.
bool runsHeadless(const QStringList& arguments);

/// The usage lines and the options of --help, made from the table.
QString programOptionsHelp();

/// The date of a text written exactly as YYYY-MM-DD; invalid for anything else (trailing
/// characters, other forms).
QDate strictDate(const QString& text);
