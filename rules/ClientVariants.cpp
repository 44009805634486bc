#include "rules/ClientVariants.h"

#include "store/SqlPieces.h"

namespace {
/// Letters a to z upper-cased; every other character as it is.
QString upperAsciiLetters(const QString& text) {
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

ClientVariant clientVariantFor(const QString& clientId) {
    ClientVariant v;
    v.id = clientId;
    auto is = [&](const char* id) { return clientId == QLatin1String(id); };
    v.zozeRules = is("ZOZE");
    v.veruviFilter = is("VERUVI");
    v.groupsWithoutClientName = is("FB") || is("ZEZEDUZAVA") || is("MP") || is("VEDO");
    v.longSecurityType = is("VEDO");
    v.shortRegistrationNumbers = is("ZOV");
    v.ownHoldingsStatements = is("BK") || is("ZOV");
    v.holdingsInSecurityCurrency = is("BK");
    return v;
}

QString veruviFilterPiece(const char* alias) {
    SqlPieces s(SqlPieces::AsWritten);
    s << "AND (O.SFSOS IS NULL OR O.SFSOS NOT IN ('V', 'S') OR " << alias << ".IDPOG IN ("
      << QString::number(kVeruviContract) << "))";
    return s.text();
}

bool countsUnderVeruviFilter(const QString& status, qint32 contractId) {
    return !(status == QLatin1String("V") || status == QLatin1String("S")) || contractId == kVeruviContract;
}
