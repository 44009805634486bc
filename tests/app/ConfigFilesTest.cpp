/*
 * Checks the readers of the program folder's configuration: the output path kept in TEVRA.INI, the
 * exclusion lists idpogi.INI and PREKNJIZBE.CONF, the decoding of their text, whole-number parsing
 * and the credentials file ZEL.INI. Fixture tests each get a fresh temporary folder and write
 * files into it with writeFile. scramble builds the hex text that Unscramble is expected to turn
 * back, so credentials are tested as round trips.
 */
#include "run/ConfigFiles.h"
#include "run/Credentials.h"
#include "run/TextFile.h"
#include "run/ReferenceData.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Creates missing folders first, so nested paths such as APL/ZEL.INI can be written; a failed open
// ends only this helper, not the calling test.
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A file that cannot be opened reads as an empty array, the same as an empty file.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

/// The scrambled form of a credential: 20 filler characters, then the text, XOR-ed with "qok".
QString scramble(const QByteArray& plain) {
    // Each byte, filler included, becomes two uppercase hex digits of itself XOR-ed with the key
    // character at its position modulo 3. The first filler 'x' (0x78) with 'q' (0x71) gives "09",
    // and "ANA" gives (20 + 3) * 2 = 46 digits.
    const QByteArray text = QByteArray(20, 'x') + plain;
    QString out;
    for (int i = 0; i < text.size(); ++i)
        out += QStringLiteral("%1").arg(quint8(text[i]) ^ quint8("qok"[i % 3]), 2, 16, QLatin1Char('0')).toUpper();
    return out;
}

class ConfigFiles : public testing::Test {
protected:
    QString folder() const { return dir.path() + u'/'; }
    QTemporaryDir dir;
};

// Only the first line counts, with its leading blanks kept. Writing replaces the file with one
// line ended by CRLF, and an empty file reads as no path, like a missing one.
TEST_F(ConfigFiles, SettingsFileFirstLineInOneLineOut) {
    EXPECT_FALSE(readOutputPath(folder()));
    writeFile(folder() + "TEVRA.INI", "  C:\\izhod\\tevra.xlsx\r\nsecond\r\nthird\r\n");
    EXPECT_EQ(readOutputPath(folder()).value_or(QString()), QStringLiteral("  C:\\izhod\\tevra.xlsx"));
    ASSERT_TRUE(writeOutputPath(folder(), QStringLiteral("/tmp/poročilo.xlsx")));
    EXPECT_EQ(readFile(folder() + "TEVRA.INI"), QByteArray("/tmp/poro\xe8ilo.xlsx\r\n")); // Windows-1250
    EXPECT_EQ(readOutputPath(folder()).value_or(QString()), QStringLiteral("/tmp/poročilo.xlsx"));
    writeFile(folder() + "TEVRA.INI", "");
    EXPECT_FALSE(readOutputPath(folder()));
}

// Lines are trimmed, empty ones skipped and the rest joined with commas. A line that is not a
// whole number is left out and reported with its 1-based line number, while the valid lines around
// it are still returned.
TEST_F(ConfigFiles, ContractExclusionsAcceptWholeNumbersOnly) {
    QList<ListFileProblem> problems;
    EXPECT_EQ(readContractExclusions(folder(), &problems), QString());
    writeFile(folder() + "idpogi.INI", "  12  \r\n\r\n34\r\n");
    EXPECT_EQ(readContractExclusions(folder(), &problems), QStringLiteral("12,34"));
    writeFile(folder() + "idpogi.INI", "   \n\n");
    EXPECT_EQ(readContractExclusions(folder(), &problems), QString());
    EXPECT_TRUE(problems.isEmpty());
    writeFile(folder() + "idpogi.INI", "101\n1) OR (1=1\n205");
    EXPECT_EQ(readContractExclusions(folder(), &problems), QStringLiteral("101,205"));
    ASSERT_EQ(problems.size(), 1);
    EXPECT_EQ(problems[0].line, 2);
    EXPECT_EQ(listFileProblemMessage(problems[0]),
              QStringLiteral("Neveljavna vrstica 2 v datoteki idpogi.INI: 1) OR (1=1"));
}

// Each line must be one quoted literal, with any inner quote doubled, or a number. In the second
// file all four lines fail that rule, so nothing is returned and four problems are reported.
TEST_F(ConfigFiles, DocumentTypeExclusionsAcceptOneLiteralPerLine) {
    QList<ListFileProblem> problems;
    writeFile(folder() + "PREKNJIZBE.CONF", "  'A'  \r\n\r\n'B'\r\n7\r\n'it''s'");
    EXPECT_EQ(readDocumentTypeExclusions(folder(), &problems), QStringLiteral("'A','B',7,'it''s'"));
    EXPECT_TRUE(problems.isEmpty());
    writeFile(folder() + "PREKNJIZBE.CONF", "'A') OR ('1'='1\n'unclosed\nB\n'x';DROP TABLE DOG");
    EXPECT_EQ(readDocumentTypeExclusions(folder(), &problems), QString());
    EXPECT_EQ(problems.size(), 4);
}

// Byte 0xE8 alone is not valid UTF-8, so it is read as Windows-1250; characters outside that code
// page are written as '?'.
TEST_F(ConfigFiles, TextIsUtf8OrWindows1250AndAnyLineEndCounts) {
    EXPECT_EQ(decodeConfigText("\xc4\x8d"), QStringLiteral("č"));
    EXPECT_EQ(decodeConfigText("\xe8"), QStringLiteral("č"));
    EXPECT_EQ(splitLines(QStringLiteral("a\rb\r\nc\nd")), (QStringList{"a", "b", "c", "d"}));
    EXPECT_EQ(toWindows1250(QStringLiteral("Šuštar Ž€ 日")), QByteArray("\x8au\x9atar \x8e\x80 ?"));
}

// Both parsers give 0 for anything but a whole number that fits. A blank before the digits is
// accepted, while a decimal comma or point or trailing letters are not. The 64-bit parser stops at
// 15 digits: 999999999999999 fits, 1000000000000000 gives 0.
TEST(TextToInt, OnlyWholeNumbersThatFit) {
    const struct {
        const char* text;
        qint64 as32, as64;
    } cases[] = {{"12", 12, 12},
                 {"", 0, 0},
                 {"1,5", 0, 0},
                 {"1.5", 0, 0},
                 {" 7", 7, 7},
                 {"-2147483648", -2147483647 - 1, -2147483648LL},
                 {"2147483648", 0, 2147483648LL},
                 {"999999999999999", 0, 999999999999999LL},
                 {"1000000000000000", 0, 0},
                 {"12abc", 0, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(TextToIntOrZero(QString::fromLatin1(c.text)), c.as32) << c.text;
        EXPECT_EQ(TextToInt64OrZero(QString::fromLatin1(c.text)), c.as64) << c.text;
    }
}

// An invalid hex digit is expected to count as 0, so "G1" gives 1. 40 hex digits are only the 20
// filler bytes and give an empty text, and a 150-byte text comes back cut to 100 characters.
TEST(Credentials, HexValueAndUnscramble) {
    EXPECT_EQ(HexValue(QStringLiteral("0A")), 10);
    EXPECT_EQ(HexValue(QStringLiteral("a0")), 160);
    EXPECT_EQ(HexValue(QStringLiteral("G1")), 1);
    EXPECT_EQ(HexValue(QStringLiteral("ff")), 255);
    EXPECT_EQ(Unscramble(QString(40, u'7')), QString());
    EXPECT_EQ(Unscramble(QString(42, u'7')).size(), 1);
    EXPECT_EQ(Unscramble(scramble("BEJIWG")), QStringLiteral("BEJIWG"));
    EXPECT_EQ(Unscramble(scramble(QByteArray(150, 'a'))), QString(100, u'a'));
    Unscramble(QStringLiteral("zz#\x01")); // malformed text unscrambles to whatever it gives, never fails
}

// The last folder is dropped and the trailing separator kept, with either separator; a text with
// no separator comes back unchanged.
TEST(Credentials, ParentFolder) {
    EXPECT_EQ(ParentFolder(QStringLiteral("C:\\APL\\PROG\\")), QStringLiteral("C:\\APL\\"));
    EXPECT_EQ(ParentFolder(QStringLiteral("C:\\APL\\")), QStringLiteral("C:\\"));
    EXPECT_EQ(ParentFolder(QStringLiteral("/opt/tevra/bin/")), QStringLiteral("/opt/tevra/"));
    EXPECT_EQ(ParentFolder(QStringLiteral("nothing")), QStringLiteral("nothing"));
}

// ZEL.INI is looked for in the program folder and the folders above it, and the file found sets
// all four values at once.
TEST_F(ConfigFiles, CredentialsFileIsFoundAboveAndReplacesAllValues) {
    const QString program = folder() + "APL/PROG/";
    QDir().mkpath(program);
    QString alias = "LB", user = "BEJIWG", password = "KDRWMO", env;
    ReadZelCredentials(program, alias, user, password, env);
    EXPECT_EQ(alias, QStringLiteral("LB")); // no file anywhere: the defaults stay

    writeFile(folder() + "APL/ZEL.INI", ("USERNAME " + scramble("ANA") + "\r\n").toLatin1());
    ReadZelCredentials(program, alias, user, password, env);
    EXPECT_EQ(user, QStringLiteral("ANA"));
    EXPECT_EQ(alias, QString()); // a missing key replaces the value with an empty one
    EXPECT_EQ(password, QString());

    // Now both folders have a ZEL.INI, and the values come from the program folder's own one. The
    // text after a key is unscrambled whole, '=' included, while the TEST/PRODUKCIJA value is
    // taken as plain text.
    writeFile(program + "ZEL.INI", ("DATABASENAME " + scramble("PROD") + "\nusername " + scramble("X") + "\nUSERNAME " +
                                    scramble("EVA") + "\nPASSWORD =" + scramble("s") + "\nTEST/PRODUKCIJA PRODUKCIJA\n")
                                       .toLatin1());
    ReadZelCredentials(program, alias, user, password, env);
    EXPECT_EQ(alias, QStringLiteral("PROD"));
    EXPECT_EQ(user, QStringLiteral("EVA")); // the last line of a key counts
    EXPECT_EQ(password, Unscramble(QStringLiteral("=") + scramble("s")));
    EXPECT_EQ(env, QStringLiteral("PRODUKCIJA"));
}

} // namespace
