/*
 * Checks the text rewrites the store applies to SQL: placeholder names upper-cased and collected
 * while quoted text, time literals and double-colon casts are skipped; each repeated placeholder
 * given a name of its own; Oracle (+) outer joins turned into LEFT JOIN; and bare column operands
 * of || wrapped in COALESCE so a null reads as empty text. Each test compares exact output text.
 */
#include "store/SqlText.h"

#include <gtest/gtest.h>

namespace {

// Text inside single quotes, including the doubled quote in 'it''s :no', is left alone; :idpog and
// :IDPOG are one name, collected once in order of first appearance.
TEST(Placeholders, AreUpperCasedOutsideLiteralsAndCollectedOnce) {
    QStringList names;
    const QString out = store::normalisePlaceholders(
        QStringLiteral("SELECT ':x' A FROM T WHERE a=:idpog AND b=:IDPOG AND c=:Dan30 AND d='it''s :no'"), &names);
    EXPECT_EQ(out, QStringLiteral("SELECT ':x' A FROM T WHERE a=:IDPOG AND b=:IDPOG AND c=:DAN30 AND d='it''s :no'"));
    EXPECT_EQ(names, (QStringList{QStringLiteral("IDPOG"), QStringLiteral("DAN30")}));
}

TEST(Placeholders, IgnoreTimeLiteralsAndDoubleColons) {
    QStringList names;
    // '10:20:30' is a quoted literal and x::int a cast, so neither yields a name.
    store::normalisePlaceholders(QStringLiteral("SELECT '10:20:30', x::int FROM T"), &names);
    EXPECT_TRUE(names.isEmpty());
}

TEST(Placeholders, EachOccurrenceNamedByItself) {
    QStringList occurrences, parameters;
    const QString out = nameEachOccurrence(
        QStringLiteral("WHERE a IN (:K_1, :K_2) AND ':K_1' <> b AND c IN (:K_1, :K_2) AND d=:K_1__2 AND e=:K_1"),
        &occurrences, &parameters);
    // A name the text already holds is not given to another occurrence.
    EXPECT_EQ(out, QStringLiteral("WHERE a IN (:K_1, :K_2) AND ':K_1' <> b AND c IN (:K_1__2_, :K_2__2) AND "
                                  "d=:K_1__2 AND e=:K_1__3"));
    // The second :K_1 would become K_1__2, but the text already holds that name, so it gets
    // K_1__2_; the third :K_1 becomes K_1__3. The parameters list gives, for each occurrence, the
    // name it stands for.
    EXPECT_EQ(occurrences, (QStringList{"K_1", "K_2", "K_1__2_", "K_2__2", "K_1__2", "K_1__3"}));
    EXPECT_EQ(parameters, (QStringList{"K_1", "K_2", "K_1", "K_2", "K_1__2", "K_1"}));
}

// The engine's statements and the grid's datasets share one normaliser; the cases where the two
// used to differ.
TEST(Placeholders, SameRulesForEngineAndGrid) {
    // Double-quoted identifiers are skipped, $ and # belong to a name, a non-ASCII letter ends the
    // name and stays as written, and a colon followed by a space is no placeholder.
    const struct {
        const char* sql;
        const char* normalised;
        QStringList names;
    } cases[] = {
        {"SELECT \"a:b\" FROM T WHERE x=:val", "SELECT \"a:b\" FROM T WHERE x=:VAL", {"VAL"}},
        {"WHERE a=:sys$id AND b=:n#1", "WHERE a=:SYS$ID AND b=:N#1", {"SYS$ID", "N#1"}},
        {"WHERE a=:dan\u010d", "WHERE a=:DAN\u010d", {"DAN"}},
        {"WHERE a=:_x AND b=: c", "WHERE a=:_X AND b=: c", {"_X"}},
    };
    for (const auto& c : cases) {
        QStringList names;
        EXPECT_EQ(normalisePlaceholders(QString::fromUtf8(c.sql), &names), QString::fromUtf8(c.normalised)) << c.sql;
        EXPECT_EQ(names, c.names) << c.sql;
    }
    // The non-ASCII letter is kept as written while the ASCII part is upper-cased.
    EXPECT_EQ(upperPlaceholderName(u"idpog_\u010d"), QStringLiteral("IDPOG_\u010d"));
}

// The (+) on STO's column makes STO the optional item: it leaves the comma list for a LEFT JOIN
// whose ON holds that condition, and the condition's place in WHERE becomes 1=1 so the surrounding
// ANDs stay valid.
TEST(OuterJoinRewrite, MovesTheOptionalItemIntoALeftJoin) {
    const QString in = QStringLiteral(
        "SELECT SUM(STO.VRD) V FROM  DOG D, PSL PSL, TRG T1, POG P, OSB O, "
        "(select idpsl, sum(tcjvlt*vrd) vrd from sto group by idpsl) STO WHERE D.SFVP=:SFVP "
        "AND D.IDPSL=PSL.IDPSL AND PSL.IDPSL=STO.IDPSL(+) AND D.X=1");
    const QString out = store::rewriteOuterJoins(in);
    EXPECT_FALSE(out.contains(QLatin1String("(+)")));
    EXPECT_TRUE(out.contains(QLatin1String(
        "DOG D, PSL PSL, TRG T1, POG P, OSB O LEFT JOIN (select idpsl, sum(tcjvlt*vrd) vrd from sto group by idpsl) "
        "STO ON PSL.IDPSL=STO.IDPSL WHERE")))
        << out.toStdString();
    EXPECT_TRUE(out.contains(QLatin1String("AND 1=1 AND D.X=1"))) << out.toStdString();

    // Where a LEFT JOIN binds only to the item before it, the comma list becomes a join chain (the
    // ON names PSL, an earlier item); commas inside the joined item stay.
    const QString chained = store::rewriteOuterJoins(in, true);
    EXPECT_TRUE(chained.contains(QLatin1String(
        "DOG D CROSS JOIN PSL PSL CROSS JOIN TRG T1 CROSS JOIN POG P CROSS JOIN OSB O LEFT JOIN (select idpsl, "
        "sum(tcjvlt*vrd) vrd from sto group by idpsl) STO ON PSL.IDPSL=STO.IDPSL WHERE")))
        << chained.toStdString();
    // With no (+), the statement is unchanged even when a join chain is asked for.
    EXPECT_EQ(store::rewriteOuterJoins(QStringLiteral("SELECT 1 FROM A, B WHERE A.X=B.X"), true),
              QStringLiteral("SELECT 1 FROM A, B WHERE A.X=B.X"));
}

// A (+) inside a literal, or one naming an item the FROM list lacks, leaves the statement as it
// was.
TEST(OuterJoinRewrite, LeavesOtherStatementsAlone) {
    const QStringList statements = {
        QStringLiteral("SELECT 1 FROM A, B WHERE A.X=B.X"),
        QStringLiteral("SELECT '(+)' FROM A"),
        QStringLiteral("SELECT 1 FROM A WHERE A.X=Z.X(+)"), // no item Z: not a shape we can rewrite
    };
    for (const QString& s : statements) EXPECT_EQ(store::rewriteOuterJoins(s), s);
}

// Only bare column operands of || are wrapped; literals and calls such as UPPER(A) stay, || inside
// a quoted literal is no operator, and a statement without || is unchanged.
TEST(ConcatenationRewrite, ColumnOperandsReadNullAsEmptyText) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"select sfosb, NZV||' '||IME ime from osb ", "select sfosb, COALESCE(NZV,'')||' '||COALESCE(IME,'') ime from osb "},
        {"SELECT O.NZV || O.IME X FROM OSB O", "SELECT COALESCE(O.NZV,'') || COALESCE(O.IME,'') X FROM OSB O"},
        {"SELECT 'a||b' FROM T", "SELECT 'a||b' FROM T"},
        {"SELECT UPPER(A)||B FROM T", "SELECT UPPER(A)||COALESCE(B,'') FROM T"},
        {"SELECT A FROM T WHERE B=1", "SELECT A FROM T WHERE B=1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(store::rewriteConcatenation(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;
}

} // namespace
