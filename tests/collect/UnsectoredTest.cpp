/*
 * Drives askAboutUnsectoredClients with persons that lack a sector and checks its two outputs: the
 * list file written in the program folder and the questions put to a RecordingOperator. The
 * operator's scripted answers decide the returned code. SetUp adds two named persons, 123 and 124;
 * any other id has no OSB row. Tests that need their own question count build a fresh operator and
 * a Context around the fixture's database and trace.
 */
#include "CollectFixture.h"

#include "collect/Unsectored.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

class UnsectoredTest : public testing::Test {
protected:
    void SetUp() override {
        f.exec(QStringLiteral("INSERT INTO OSB (SFOSB, NZV, IME, SFDRZ) VALUES (123, 'Novak', 'Ana', 'S'), "
                              "(124, 'Kovač', 'Žiga', 'S')"));
    }
    // Returns the file's raw bytes, or empty when it cannot be opened, so that encoding and CRLF
    // endings can be compared exactly.
    QByteArray listFile() {
        QFile file(f.folder() + QStringLiteral("OsbBrezSektorja.txt"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    CollectFixture f;
};

TEST_F(UnsectoredTest, OneClientListedInFileAndQuestion) {
    f.op.answers = {true};
    EXPECT_EQ(askAboutUnsectoredClients(f.run, f.ctx, {123}), 0);
    EXPECT_EQ(listFile(), QByteArray("   SFOSB \r\n----------------\r\n     123   Novak Ana\r\n"));
    const QChar cr(13);
    ASSERT_EQ(f.op.questions.size(), 1);
    // The question joins its lines with a bare CR, unlike the file's CRLF, and ends with the
    // prompt set between blank lines.
    EXPECT_EQ(f.op.questions.first(), QStringLiteral("   SFOSB ") + cr + QStringLiteral("---------------") + cr +
                                          QStringLiteral("     123   Novak Ana") + cr + QStringLiteral(" ") + cr +
                                          QStringLiteral(" Ali vseeno nadaljujem?") + cr + QStringLiteral(" ") + cr);
    EXPECT_FALSE(f.op.busy) << "the banner is hidden again";
}

TEST_F(UnsectoredTest, QuestionListsTenClientsAndTheFileAll) {
    struct Case {
        int clients;
        int listed;
        bool ellipsis;
    };
    // The question shows at most ten clients and adds " ..." past that, while the file lists them
    // all. The file's CRLF count is the clients plus the header and dash lines, so 12 for 10
    // clients; it holds only the current call's clients.
    for (const Case c : {Case{10, 10, false}, Case{11, 10, true}, Case{12, 10, true}}) {
        RecordingOperator op;
        Context ctx{f.db, op, f.trace};
        QList<qint32> persons;
        // Only the first id, 124, has a name; the rest run from 9001 upward.
        for (int i = 0; i < c.clients; ++i) persons.append(i == 0 ? 124 : 9000 + i);
        op.answers = {true};
        askAboutUnsectoredClients(f.run, ctx, persons);
        const QString question = op.questions.value(0);
        static const QRegularExpression clientLine(QStringLiteral("^ *\\d+   "), QRegularExpression::MultilineOption);
        QString lines = question;
        // MultilineOption anchors ^ after \n only, so the CR separators become \n before the
        // client lines are counted.
        lines.replace(QChar(13), u'\n');
        EXPECT_EQ(lines.count(clientLine), c.listed) << c.clients;
        EXPECT_EQ(question.contains(QStringLiteral(" ...")), c.ellipsis) << c.clients;
        EXPECT_EQ(listFile().count("\r\n"), c.clients + 2) << c.clients;
    }
    // The file left by the last case still lists 124, written in the single-byte encoding the
    // message names.
    EXPECT_TRUE(listFile().contains("     124   Kova\xe8 \x8eiga\r\n")) << "Windows-1250";
}

TEST_F(UnsectoredTest, AnswersDecideTheResult) {
    struct Case {
        QList<bool> answers;
        int result;
        bool terminate;
        int questions;
    };
    // Accepting gives 0 after one question. Declining and then declining the exit question gives
    // 1. Declining and then accepting it gives 2 and requests termination.
    for (const Case& c : {Case{{true}, 0, false, 1}, Case{{false, false}, 1, false, 2}, Case{{false, true}, 2, true, 2}}) {
        RecordingOperator op;
        Context ctx{f.db, op, f.trace};
        op.answers = c.answers;
        EXPECT_EQ(askAboutUnsectoredClients(f.run, ctx, {123}), c.result);
        EXPECT_EQ(op.terminationRequested, c.terminate);
        EXPECT_EQ(op.questions.size(), c.questions);
        if (c.questions == 2) {
            EXPECT_EQ(op.questions[1], QStringLiteral("Celotni seznam oseb brez sektorizacije je v datoteki ") + QChar(13) +
                                           f.folder() + QStringLiteral("OsbBrezSektorja.txt") + QChar(13) + QChar(13) +
                                           QStringLiteral("Izhod iz programa?"));
        }
    }
}

TEST_F(UnsectoredTest, AFileThatCannotBeWrittenStopsBeforeTheQuestion) {
    f.run.programFolder = f.folder() + QStringLiteral("missing/");
    // The throw must come before any question is asked.
    EXPECT_THROW(askAboutUnsectoredClients(f.run, f.ctx, {123}), std::runtime_error);
    EXPECT_TRUE(f.op.questions.isEmpty());
}

TEST_F(UnsectoredTest, AClientWhoseNameCannotBeReadIsListedWithoutName) {
    f.op.answers = {true};
    askAboutUnsectoredClients(f.run, f.ctx, {777});
    // A person with no readable name still gets a line: the id followed by an empty name.
    EXPECT_TRUE(listFile().endsWith("     777   \r\n"));
}

} // namespace
