#include "FixtureDb.h"
#include "engine/Engine.h"
#include "demo/DemoBackOffice.h"
#include "review/ReviewData.h"
#include "rules/ClientVariants.h"
#include "run/ReferenceData.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <tuple>
#include <vector>

// Every statement text a report run and the review of its rows send, recorded on the demo back
// office for each variant that changes statement texts, and compared with the golden files in
// tests/golden/statements/. A missing or different file fails. To rewrite the files on purpose
// (after a deliberate change of a statement) run the test with TEVRA_WRITE_GOLDEN=1 and review
// the difference before committing it.

namespace {

const QDate kToday(2026, 6, 15); // the changeover is then 2025-12-01

/// Answers every question with Yes (the run goes on past clients without a sector).
class YesOperator : public Operator {
public:
    void showMessage(const QString&) override {}
    bool askYesNo(const QString&) override { return true; }
    void setProgressText(const QString&) override {}
    void processEvents() override {}
    void requestTermination() override {}
};

struct Variant {
    std::string name;
    QString clientSetting; ///< INISET 'RW_ClientId'
    bool db2;
    bool euro; ///< a period after the changeover
    bool exclusionLists;
    bool perRow = true; ///< the bank's per-row statements; false: one statement per kind for a chunk
};

/// What a client variant changes, to tell the variants whose statements differ.
auto changes(const ClientVariant& v) {
    return std::tuple(v.zozeRules, v.veruviFilter, v.groupsWithoutClientName, v.longSecurityType,
                      v.shortRegistrationNumbers, v.ownHoldingsStatements, v.holdingsInSecurityCurrency);
}

/// Oracle and DB2 statements of the standard report, with and without the exclusion lists, and the
/// Oracle statements of every client variant of the list with changes of its own (the first of
/// those that change the same, so FB stands for ZEZEDUZAVA and MP); each before and after the changeover.
std::vector<Variant> goldenVariants() {
    const QString standard = clientSettingFor(QString());
    std::vector<Variant> variants;
    for (const char* period : {"euro", "before"}) {
        const bool euro = QLatin1String(period) == QLatin1String("euro");
        variants.push_back({std::string("oracle-") + period + "-default", standard, false, euro, false});
        variants.push_back({std::string("db2-") + period + "-default", standard, true, euro, false});
        variants.push_back({std::string("oracle-") + period + "-default-lists", standard, false, euro, true});
        std::set<decltype(changes(ClientVariant()))> seen{changes(ClientVariant())};
        for (const ClientVariant& v : clientVariants()) {
            if (!seen.insert(changes(v)).second) continue;
            variants.push_back({std::string("oracle-") + period + "-" + v.id.toStdString(), clientSettingFor(v.id), false,
                                euro, false});
        }
    }
    // The same variants with the set-based statements.
    const size_t perRowVariants = variants.size();
    for (size_t i = 0; i < perRowVariants; ++i) {
        Variant set = variants[i];
        set.name += "-set";
        set.perRow = false;
        variants.push_back(set);
    }
    return variants;
}

void PrintTo(const Variant& v, std::ostream* os) { *os << v.name; }

/// A statement as its golden file shows it: the places of a key list (":SFVP_1, :SFVP_2, ...,
/// :SFVP_500") as their first and last, once they are checked to be numbered 1 to n in order.
QString withKeyListsShort(const QString& statement) {
    static const QRegularExpression list(QStringLiteral(R"(:([A-Z]+)_1(?:, :\1_\d+)+)"));
    QString out = statement;
    for (auto m = list.match(out); m.hasMatch(); m = list.match(out, m.capturedStart() + 1)) {
        const QStringList places = m.captured(0).split(QStringLiteral(", "));
        for (qsizetype i = 0; i < places.size(); ++i)
            EXPECT_EQ(places[i], u':' + m.captured(1) + u'_' + QString::number(i + 1)) << statement.toStdString();
        out.replace(m.capturedStart(), m.capturedLength(), places.first() + QStringLiteral(", ..., ") + places.last());
    }
    return out;
}

void writeFile(const QString& path, const QByteArray& content) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(content);
}

class StatementGoldenTest : public testing::TestWithParam<Variant> {
protected:
    static void SetUpTestSuite() {
        demo_ = new FixtureDb();
        demo::GeneratorOptions options;
        options.seed = 1;
        options.scale = 1;
        options.today = kToday;
        ASSERT_TRUE(demo_->generateDemoData(options)) << demo_->error().toStdString();
    }
    static void TearDownTestSuite() {
        delete demo_;
        demo_ = nullptr;
    }

    /// The recorded statements of one variant, sorted, each followed by an empty line. With
    /// `executions`, the work tables keep only the indexes of their installation script, and each
    /// statement's number of executions is counted there.
    QByteArray record(const Variant& v, std::map<QString, int>* executions = nullptr, QString* file = nullptr) {
        QTemporaryDir dir;
        EXPECT_TRUE(dir.isValid());
        const QString folder = dir.path() + u'/';
        EXPECT_TRUE(QFile::copy(demo_->path(), folder + "bo.db"));
        {
            TestConnection c(folder + "bo.db");
            QSqlQuery q(c.db());
            q.prepare(QStringLiteral("UPDATE INISET SET VREDNOST = ? WHERE KLJUC = 'RW_ClientId'"));
            q.addBindValue(v.clientSetting);
            EXPECT_TRUE(q.exec());
            if (executions) {
                for (const char* index : {"TEMP_TEVRA1_IDPOR_CTRL", "TEMP_TEVRA_IDPOR_CTRL", "TEMP_TEVRA_IDPOR_K16"})
                    EXPECT_TRUE(q.exec(QStringLiteral("DROP INDEX ") + QLatin1String(index)));
            }
        }
        // The per-row variants ask for the bank's statements as an installation does, in ALIASES.INI
        // (the report and its review).
        writeFile(folder + "ALIASES.INI", QByteArray("[LB]\nDRIVER=SQLITE\nDATABASE=bo.db\n") +
                                              (v.db2 ? "DRIVER NAME=DB2\n" : "") + (v.perRow ? "STATEMENTS=PER ROW\n" : ""));
        if (v.exclusionLists) {
            writeFile(folder + "PREKNJIZBE.CONF", "'PK'\n'ST'\n");
            writeFile(folder + "idpogi.INI", "50838\n4711\n");
        }

        std::set<QString> statements;
        YesOperator op;
        Engine engine(op, folder);
        engine.database().setStatementObserver([&](const QString& s) {
            statements.insert(s);
            if (executions) ++(*executions)[engine.database().engineText(s, nullptr)];
        });
        EXPECT_TRUE(engine.startUp({}, kToday).completed);
        const QDate from = v.euro ? QDate(2026, 5, 1) : QDate(2025, 10, 1);
        const QDate to = from.addMonths(1).addDays(-1);
        RunInput input;
        input.from = from;
        input.to = to;
        input.outputPath = folder + "report.xlsx";
        for (int i = 0; i < 5; ++i) input.ticked.append(i < engine.state().activityCodes.size());
        const RunResult result = engine.runReport(input, false);
        EXPECT_EQ(result.status, RunStatus::Written) << result.message.toStdString();
        // The review of the newest rows with the period and boxes of the run.
        ReviewData review(engine.context());
        ShownReport shown;
        shown.number = review.lastReportNumber();
        shown.from = from;
        shown.to = to;
        shown.sfdjvList = buildSfdjvList(engine.state().activityCodes, input.ticked);
        review.complete(engine.reviewOf(shown));
        statements.insert(ReviewData::displayStatement(shown.number));
        if (file) {
            *file = dir.path() + QStringLiteral("-kept.db");
            QFile::remove(*file);
            EXPECT_TRUE(QFile::copy(folder + "bo.db", *file));
        }

        QByteArray out;
        for (const QString& s : statements) out += withKeyListsShort(s).toUtf8() + "\n\n";
        return out;
    }

    static FixtureDb* demo_;
};

FixtureDb* StatementGoldenTest::demo_ = nullptr;

TEST_P(StatementGoldenTest, StatementsMatchGoldenFile) {
    const Variant& v = GetParam();
    const QByteArray actual = record(v);
    const QString path =
        FixtureDb::sourceDir() + QStringLiteral("/tests/golden/statements/") + QString::fromStdString(v.name) + ".sql";
    if (qEnvironmentVariable("TEVRA_WRITE_GOLDEN") == QLatin1String("1")) {
        writeFile(path, actual);
        return;
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly))
        << path.toStdString() << " is missing; TEVRA_WRITE_GOLDEN=1 writes it (review it before committing)";
    const QByteArray expected = f.readAll();
    if (expected == actual) return;
    // The first statement that differs, for a readable failure.
    const QList<QByteArray> e = expected.split('\n'), a = actual.split('\n');
    for (qsizetype i = 0; i < std::max(e.size(), a.size()); ++i) {
        const QByteArray el = i < e.size() ? e[i] : QByteArray("<end>");
        const QByteArray al = i < a.size() ? a[i] : QByteArray("<end>");
        ASSERT_EQ(el.toStdString(), al.toStdString()) << path.toStdString() << " line " << i + 1;
    }
}

// Linear on any installation: with only the indexes of the work tables' installation script, no
// statement of a run or of the review reads a whole work table, and no statement sent for each
// row finds its work-table rows by the report number alone (that reads the whole report per row).
TEST_P(StatementGoldenTest, WorkTablesAreReadByIndexAndWrittenByRowIdentity) {
    const Variant& v = GetParam();
    std::map<QString, int> executions;
    QString file;
    record(v, &executions, &file);
    TestConnection c(file);
    for (const auto& [statement, count] : executions) {
        if (!statement.contains(QLatin1String("TEMP_TEVRA"))) continue;
        // Placeholders read as NULL: the plan is all that is asked for.
        static const QRegularExpression placeholder(QStringLiteral(":[A-Z_][A-Z0-9_]*"));
        const QString text = QString(statement).replace(placeholder, QStringLiteral("NULL"));
        // The names the plan gives the work tables: their own and their aliases.
        QStringList names{QStringLiteral("TEMP_TEVRA"), QStringLiteral("TEMP_TEVRA1")};
        static const QRegularExpression alias(QStringLiteral(R"(TEMP_TEVRA1?\s+([A-Z][A-Z0-9_]*))"));
        for (auto m = alias.globalMatch(text); m.hasNext();) {
            const QString name = m.next().captured(1);
            if (name != QLatin1String("WHERE") && name != QLatin1String("SET") && name != QLatin1String("ORDER")) names.append(name);
        }
        QSqlQuery plan(c.db());
        ASSERT_TRUE(plan.exec(QStringLiteral("EXPLAIN QUERY PLAN ") + text)) << plan.lastError().text().toStdString() << "\n" << text.toStdString();
        while (plan.next()) {
            const QString step = plan.value(3).toString();
            const QStringList words = step.split(u' ');
            if (words.size() < 2 || !names.contains(words[1])) continue;
            // Left as it is: the checks look for the previous month's report in the work tables'
            // history only when the run register knows none (reports made before the register).
            const bool wholeTable = step.startsWith(QLatin1String("SCAN")) && !text.contains(QLatin1String("IDPOR<>"));
            EXPECT_FALSE(wholeTable) << step.toStdString() << "\n" << text.toStdString();
            const bool wholeReportPerRow = count > 2 && step.contains(QLatin1String("(IDPOR=?)"));
            EXPECT_FALSE(wholeReportPerRow) << step.toStdString() << "\n" << text.toStdString();
        }
    }
    QFile::remove(file);
}

INSTANTIATE_TEST_SUITE_P(Variants, StatementGoldenTest, testing::ValuesIn(goldenVariants()),
                         [](const testing::TestParamInfo<Variant>& info) {
                             QString n = QString::fromStdString(info.param.name);
                             n.replace(u'-', u'_');
                             return n.toStdString();
                         });

} // namespace
