/*
 * Picks a client id from a name and a registration number, maps ids to their variant flags and
 * setting names through one fixed list, and builds the SQL piece and the matching C++ test for the
 * filter on statuses V and S.
 */
#include "rules/ClientVariants.h"

#include "store/SqlPieces.h"

namespace {
/// Letters a to z upper-cased; every other character as it is.
QString upperAsciiLetters(const QString& text) {
    // Only a to z change; accented letters keep their case, so the matches below are on ASCII
    // capitals.
    QString out = text;
    for (QChar& c : out) {
        if (c >= u'a' && c <= u'z') c = QChar(c.unicode() - 32);
    }
    return out;
}
} // namespace

QString clientIdFor(const QString& value, const QString& mts) {
    const QString upper = upperAsciiLetters(value);
    auto has = [&](const char* s) { return upper.contains(QLatin1String(s)); };
    QString id;
    // Each match overwrites id, so the last matching test wins: a name containing both ZOV and BK
    // gives BK, and a later name match replaces an id set by the registration number. No match
    // leaves id empty.
    if (has("ZOZE")) id = QStringLiteral("ZOZE");
    if (has("DIREVE")) id = QStringLiteral("FB");
    if (has("ZEZEDUZAVA")) id = QStringLiteral("ZEZEDUZAVA");
    if (has("ZI ZUD")) id = QStringLiteral("MP");
    if (has("ZOVE VAVURAVI ZIDIZ")) id = QStringLiteral("VEDO");
    if (has("VERUVI")) id = QStringLiteral("VERUVI");
    if (mts == QLatin1String("5026024")) id = QStringLiteral("VERUVI");
    if (has("ZOV")) id = QStringLiteral("ZOV");
    if (has("ZIRORAZ")) id = QStringLiteral("ZOV");
    if (value.contains(QLatin1String("Ziroraz"))) id = QStringLiteral("ZOV");
    if (has("VEDAZU")) id = QStringLiteral("BK");
    if (mts == QLatin1String("5092221")) id = QStringLiteral("BK");
    if (has("ZOV")) id = QStringLiteral("ZOV");
    if (has("VEDO")) id = QStringLiteral("VEDO");
    if (has("BK")) id = QStringLiteral("BK");
    return id;
}

namespace {

/// One row of the list: a variant and a setting that selects it.
struct KnownVariant {
    ClientVariant variant;
    const char* setting;
};

const QList<KnownVariant>& knownVariants() {
    // Flags not named in an entry keep ClientVariant's defaults; the list is built once, on first
    // use.
    static const QList<KnownVariant> list{
        {{.id = QString()}, "Demo banka d.d."},
        {{.id = QStringLiteral("ZOZE"), .zozeRules = true}, "Zoze banka"},
        {{.id = QStringLiteral("FB"), .groupsWithoutClientName = true}, "Direve banka"},
        {{.id = QStringLiteral("ZEZEDUZAVA"), .groupsWithoutClientName = true}, "Zezeduzava banka"},
        {{.id = QStringLiteral("MP"), .groupsWithoutClientName = true}, "Zi zud d.d."},
        {{.id = QStringLiteral("VEDO"), .groupsWithoutClientName = true, .longSecurityType = true}, "Vedo d.d."},
        {{.id = QStringLiteral("VERUVI"), .veruviFilter = true}, "Veruvi banka"},
        {{.id = QStringLiteral("ZOV"), .shortRegistrationNumbers = true, .ownHoldingsStatements = true}, "Ziroraz banka"},
        {{.id = QStringLiteral("BK"), .ownHoldingsStatements = true, .holdingsInSecurityCurrency = true}, "Banka vedazu"},
    };
    return list;
}

} // namespace

const QList<ClientVariant>& clientVariants() {
    static const QList<ClientVariant> list = [] {
        QList<ClientVariant> variants;
        // Kept in the same order as the known list, so a lookup by id finds the same first entry
        // in both.
        for (const KnownVariant& k : knownVariants()) variants.append(k.variant);
        return variants;
    }();
    return list;
}

QString clientSettingFor(const QString& clientId) {
    // An id not in the list gives an empty setting.
    for (const KnownVariant& k : knownVariants())
        if (k.variant.id == clientId) return QLatin1String(k.setting);
    return {};
}

ClientVariant clientVariantFor(const QString& clientId) {
    for (const ClientVariant& v : clientVariants())
        if (v.id == clientId) return v;
    // An unknown id still gets a variant, with that id and the default flags.
    ClientVariant standard;
    standard.id = clientId;
    return standard;
}

QString veruviFilterPiece(const char* alias) {
    SqlPieces s(SqlPieces::AsWritten);
    // alias goes into the text as given; a row passes when its status is null, is not V or S, or
    // its contract is kVeruviContract.
    s << "AND (O.SFSOS IS NULL OR O.SFSOS NOT IN ('V', 'S') OR " << alias << ".IDPOG IN ("
      << QString::number(kVeruviContract) << "))";
    return s.text();
}

bool countsUnderVeruviFilter(const QString& status, qint32 contractId) {
    // Applies the same rule in C++: an empty status is neither V nor S, so it counts, as a null
    // status does in the SQL piece.
    return !(status == QLatin1String("V") || status == QLatin1String("S")) || contractId == kVeruviContract;
}
