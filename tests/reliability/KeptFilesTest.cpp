#include "ReliabilitySupport.h"

#include "store/KeptFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

using namespace reliability;

namespace {

QString sha256(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

/// `tevra ARGUMENTS` as an operator types it (no --batch), in the program folder `home`; the exit
/// status (-1 when it had to be killed: a window opened), standard error in `err`.
int program(const QString& home, const QStringList& arguments, QString* err) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TEVRA_HOME"), home);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(TEVRA_PROGRAM), arguments);
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    *err = QString::fromUtf8(p.readAllStandardError());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

/// The next run (April's) replaces May's TEVRA.TXT in the program folder before May's report is
/// approved: its delivered files are in the database, so it is marked sent with their hashes, and
/// `tevra --files` writes them back byte-exact, refusing a folder that holds one of their names.
TEST(KeptFiles, DeliveredFilesOutliveTheNextRunAndAreSentAndWrittenBackAsDelivered) {
    ProgramHome home;
    ASSERT_EQ(runBatchIn(home.folder(), mayOptions(home.output())), 0);
    const QString checks = home.folder() + "out/porocilo_checks.xlsx";
    const QByteArray workbook = fileBytes(home.output()), trace = fileBytes(home.traceFile()),
                     findings = fileBytes(checks);
    ASSERT_FALSE(findings.isEmpty());
    EXPECT_EQ(home.select("SELECT FILE_ROLE, FILE_NAME, FILE_SIZE FROM TEVRA_FILES WHERE IDPOR=1 ORDER BY FILE_ROLE"),
              (QStringList{QStringLiteral("1|porocilo.xlsx|%1").arg(workbook.size()),
                           QStringLiteral("2|TEVRA.TXT|%1").arg(trace.size()),
                           QStringLiteral("3|porocilo_checks.xlsx|%1").arg(findings.size())}));

    BatchProcess april(home.folder(), {"--from", "2024-04-01", "--to", "2024-04-30", "--out",
                                       home.folder() + "out/april.xlsx"});
    ASSERT_EQ(april.finish(), 0) << april.err().toStdString();
    ASSERT_NE(fileBytes(home.traceFile()), trace) << "April's TEVRA.TXT is in place";
    home.write("out/porocilo.xlsx", "edited since");
    ASSERT_EQ(home.exec({"UPDATE TEVRA_RUNS SET RUN_STATE='approved' WHERE IDPOR=1"}), QString());

    BatchProcess sent(home.folder(), {"--sent", "1"});
    ASSERT_EQ(sent.finish(), 0) << sent.err().toStdString();
    EXPECT_EQ(home.select("SELECT RUN_STATE, SENT_HASHES FROM TEVRA_RUNS WHERE IDPOR=1"),
              QStringList{QStringLiteral("sent|") + sha256(workbook) + u' ' + sha256(trace)});

    const QString folder = home.folder() + "sent/";
    ASSERT_TRUE(QDir().mkpath(folder));
    QString err;
    EXPECT_EQ(program(home.folder(), {"--files", "1", "--to", folder}, &err), 0) << err.toStdString();
    EXPECT_EQ(fileBytes(folder + "porocilo.xlsx"), workbook);
    EXPECT_EQ(fileBytes(folder + "TEVRA.TXT"), trace);
    EXPECT_EQ(fileBytes(folder + "porocilo_checks.xlsx"), findings);
    EXPECT_EQ(leftovers(folder), QStringList());

    // Written again into the same folder: refused by name, the files there untouched.
    home.write("sent/TEVRA.TXT", "kept by the operator");
    QFile::remove(folder + "porocilo.xlsx");
    EXPECT_EQ(program(home.folder(), {"--files", "1", "--to", folder}, &err), 1);
    EXPECT_TRUE(err.contains(QStringLiteral("že je datoteka TEVRA.TXT"))) << err.toStdString();
    EXPECT_FALSE(QFile::exists(folder + "porocilo.xlsx")) << "nothing written";
    EXPECT_EQ(fileBytes(folder + "TEVRA.TXT"), "kept by the operator");

    // A copy changed in the database is refused on reading, before anything is written.
    ASSERT_EQ(home.exec({"UPDATE TEVRA_FILES SET CONTENT=(SELECT CONTENT FROM TEVRA_FILES WHERE IDPOR=2 AND "
                         "FILE_ROLE=2) WHERE IDPOR=1 AND FILE_ROLE=2"}),
              QString());
    const QString other = home.folder() + "other/";
    ASSERT_TRUE(QDir().mkpath(other));
    EXPECT_EQ(program(home.folder(), {"--files", "1", "--to", other}, &err), 1);
    EXPECT_TRUE(err.contains(QStringLiteral("ne ujema z njenim SHA-256"))) << err.toStdString();
    EXPECT_EQ(QDir(other).entryList(QDir::Files | QDir::Hidden), QStringList());
    EXPECT_EQ(program(home.folder(), {"--files", "1"}, &err), 2) << "no folder";
}

} // namespace
