/*
 * Checks the alias file reader and the ODBC login builder. parseAliases turns sectioned
 * "KEY=VALUE" text into definitions, joins a relative SQLite path to a base folder, and reports
 * bad lines with their line numbers. resolveAlias looks a name up without regard to letter case
 * and lets LB fall back to a given demo database. odbcConnectionString appends UID and PWD,
 * bracing values that could otherwise break out of their attribute.
 */
#include "store/Aliases.h"
#include "store/Database.h"

#include <gtest/gtest.h>

namespace {

TEST(Aliases, SectionsKeysAndRelativePaths) {
    QList<store::AliasFileProblem> problems;
    // The text mixes "\r\n" and "\n" line ends, starts with a ";" comment line, puts spaces around
    // "=" in two keys, and ends with a section holding a line that has no "=".
    const auto aliases = store::parseAliases(QStringLiteral("; comment\r\n[Prod]\r\nDRIVER=odbc\r\nDATABASE=BACKOFFICE\r\n"
                                                            "DRIVER NAME = DB2/NT\r\nSTATEMENTS = per row\r\n[local]\nDRIVER=SQLITE\nDATABASE=data/x.db\n"
                                                            "STATEMENTS=ROW\n"
                                                            "[broken]\nDRIVER=ORACLE\nDATABASE=y\ngarbage line\n"),
                                             QStringLiteral("/opt/tevra/"), &problems);
    // Only [Prod] and [local] are returned: the [broken] section is left out.
    ASSERT_EQ(aliases.size(), 2);
    // "PROD" finds the section written [Prod], and "Local" finds [local] below. The third argument
    // is the LB fallback path, which is empty here.
    const auto prod = store::resolveAlias(aliases, QStringLiteral("PROD"), {});
    ASSERT_TRUE(prod);
    EXPECT_EQ(prod->kind, store::AliasDefinition::Kind::Odbc);
    EXPECT_EQ(prod->database, QStringLiteral("BACKOFFICE"));
    EXPECT_EQ(prod->driverName, QStringLiteral("DB2/NT"));
    // "per row", in lower case with spaces around "=", turns on per-row statements.
    EXPECT_TRUE(prod->perRowStatements);
    const auto local = store::resolveAlias(aliases, QStringLiteral("Local"), {});
    ASSERT_TRUE(local);
    // A relative DATABASE of a SQLite alias is joined to the base folder "/opt/tevra/".
    EXPECT_EQ(local->database, QStringLiteral("/opt/tevra/data/x.db"));
    EXPECT_FALSE(local->perRowStatements); // an unknown value is told and leaves the set-based statements
    ASSERT_EQ(problems.size(), 3);
    EXPECT_EQ(problems[0].line, 10); // STATEMENTS=ROW
    EXPECT_EQ(problems[1].line, 14); // garbage line
}

// With no aliases defined, only LB falls back to the demo file; any other name, or an empty one,
// resolves to nothing.
TEST(Aliases, LbFallsBackToTheDemoDatabaseOthersAreUnknown) {
    const QHash<QString, store::AliasDefinition> none;
    const auto lb = store::resolveAlias(none, QStringLiteral("lb"), QStringLiteral("/demo.db"));
    ASSERT_TRUE(lb);
    EXPECT_EQ(lb->database, QStringLiteral("/demo.db"));
    EXPECT_FALSE(store::resolveAlias(none, QStringLiteral("OTHER"), QStringLiteral("/demo.db")));
    EXPECT_FALSE(store::resolveAlias(none, QString(), QStringLiteral("/demo.db")));
}

} // namespace

/// The login added to an ODBC connection string stays within its own attributes.
TEST(OdbcConnectionString, LoginIsQuotedWhereItCouldEndItsAttribute) {
    // The rows show the rule. A value holding ";", "{", "}" or an outer space is wrapped in
    // braces, and each "}" inside is doubled while "{" is left alone. An empty user and password
    // add no attributes at all.
    const struct {
        const char* user;
        const char* password;
        const char* expected;
    } cases[] = {
        {"BEJIWG", "KDRWMO", "Driver=X;Database=bo;UID=BEJIWG;PWD=KDRWMO"},
        {"BEJIWG", "pw;Database=postgres", "Driver=X;Database=bo;UID=BEJIWG;PWD={pw;Database=postgres}"},
        {"BEJIWG", "a}b{c", "Driver=X;Database=bo;UID=BEJIWG;PWD={a}}b{c}"},
        {"ana;x=1", " pw ", "Driver=X;Database=bo;UID={ana;x=1};PWD={ pw }"},
        {"", "", "Driver=X;Database=bo"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(store::odbcConnectionString(QStringLiteral("Driver=X;Database=bo"), QString::fromUtf8(c.user),
                                              QString::fromUtf8(c.password)),
                  QString::fromUtf8(c.expected))
            << c.password;
}
