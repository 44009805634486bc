#include "run/OutputFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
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
    TwoOutputs(bool previousWorkbook) {
        EXPECT_TRUE(QDir().mkpath(out()));
        EXPECT_TRUE(QDir().mkpath(program()));
        if (previousWorkbook) put(workbook(), "previous workbook");
        put(trace(), "previous trace");
        QString reason;
        files = {{*createTemporaryBeside(workbook(), &reason), workbook()},
                 {*createTemporaryBeside(trace(), &reason), trace()}};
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

} // namespace
