#include "run/OutputFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QByteArray bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void put(const QString& path, const QByteArray& content) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
}

QStringList hidden(const QString& folder) { return QDir(folder).entryList({".tevra-*"}, QDir::Files | QDir::Hidden); }

/// A workbook folder and a program folder, each with a previous output (or none), and the new
/// outputs ready in temporary files beside them.
struct TwoOutputs {
    /// `reportNumber`: the run whose files they are (0: this process's).
    explicit TwoOutputs(bool previousWorkbook, qint64 reportNumber = 0) {
        EXPECT_TRUE(QDir().mkpath(out()));
        EXPECT_TRUE(QDir().mkpath(program()));
        if (previousWorkbook) put(workbook(), "previous workbook");
        put(trace(), "previous trace");
        QString reason;
        files = {{*createTemporaryBeside(workbook(), &reason, reportNumber), workbook()},
                 {*createTemporaryBeside(trace(), &reason, reportNumber), trace()}};
        put(files[0].temporary, "new workbook");
        put(files[1].temporary, "new trace");
    }
    QString out() const { return dir.filePath("out"); }
    QString program() const { return dir.filePath("program"); }
    QString workbook() const { return out() + "/porocilo.xlsx"; }
    QString trace() const { return program() + "/TEVRA.TXT"; }

    QTemporaryDir dir;
    QList<Replacement> files;
};

TEST(OutputFiles, BothAreReplacedAndNothingIsLeftBehind) {
    TwoOutputs o(true);
    EXPECT_EQ(replaceTogether(o.files), std::nullopt);
    EXPECT_EQ(bytes(o.workbook()), "new workbook");
    EXPECT_EQ(bytes(o.trace()), "new trace");
    EXPECT_EQ(hidden(o.out()) + hidden(o.program()), QStringList());
    // A finished replacement leaves nothing for the next run to undo.
    removeStaleTemporaries({o.out(), o.program()});
    EXPECT_EQ(bytes(o.workbook()), "new workbook");
    EXPECT_EQ(bytes(o.trace()), "new trace");
}

/// The process is killed after the workbook was put in place and before TEVRA.TXT was: the next
/// run puts the previous workbook back (or removes a workbook that did not exist before), so both
/// outputs describe the same report again.
TEST(OutputFiles, AReplacementKilledBetweenTheTwoFilesIsRolledBackByTheNextRun) {
    for (bool previousWorkbook : {true, false}) {
        SCOPED_TRACE(previousWorkbook);
        TwoOutputs o(previousWorkbook);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            replaceTogether(o.files, [&](const Replacement& f) {
                if (f.target == o.trace()) ::raise(SIGKILL);
            });
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(bytes(o.workbook()), "new workbook");
        EXPECT_EQ(bytes(o.trace()), "previous trace");

        removeStaleTemporaries({o.out(), o.program()});
        EXPECT_EQ(bytes(o.workbook()), previousWorkbook ? QByteArray("previous workbook") : QByteArray("<missing>"));
        EXPECT_EQ(bytes(o.trace()), "previous trace");
        EXPECT_EQ(hidden(o.out()) + hidden(o.program()), QStringList());
    }
}

/// A replacement of report run 6 killed between the two files, beside a file of a process that is
/// gone: the clean-up removes or rolls back only what is known to be left over. A run's files by
/// the register's word alone (its process number may be another computer's), a process's files
/// only when processes are asked about.
TEST(OutputFiles, HiddenFilesGoOnlyWhenTheirOwnerIsKnownToBeGone) {
    const struct {
        const char* name;
        std::optional<bool> runEnded; ///< the register's answer about run 6; nullopt: not asked
        bool processes;
        bool runLeftOver;
        bool processLeftOver;
    } cases[] = {
        {"run in progress", false, true, false, true},
        {"run ended, processes not asked", true, false, true, false},
        {"run ended", true, true, true, true},
        {"no register to ask", std::nullopt, true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TwoOutputs o(true, 6);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            PlacedOutputs placed;
            placeTogether(
                o.files, 6,
                [&](const Replacement& f) {
                    if (f.target == o.trace()) ::raise(SIGKILL);
                },
                &placed);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
        const QString processFile = QStringLiteral("%1/.tevra-%2-abcdef.tmp").arg(o.out()).arg(child);
        put(processFile, "a file of the killed process");
        const QStringList runFiles = hidden(o.out()) + hidden(o.program());
        ASSERT_EQ(runFiles.filter(QStringLiteral(".tevra-r6-")).size(), 4)
            << runFiles.join(u' ').toStdString();

        GoneOwners gone;
        if (c.runEnded) gone.runEnded = [&](qint64 number) { return number == 6 && *c.runEnded; };
        gone.processes = c.processes;
        removeStaleTemporaries(
            {o.out(), o.program(), o.out()}, [](qint64) { return false; }, gone);
        const QStringList left = hidden(o.out()) + hidden(o.program());
        EXPECT_EQ(bytes(o.workbook()), c.runLeftOver ? "previous workbook" : "new workbook");
        EXPECT_EQ(bytes(o.trace()), "previous trace");
        EXPECT_EQ(left.filter(QStringLiteral(".tevra-r6-")).size(), c.runLeftOver ? 0 : 4);
        EXPECT_EQ(QFile::exists(processFile), !c.processLeftOver);
    }
}

} // namespace
