#include "browse/ReportBrowse.h"

#include "rules/ReportGroups.h"
#include "rules/ReporterIdentity.h"
#include "rules/Rounding.h"
#include "store/Database.h"
#include "store/Query.h"
#include "store/WorkTables.h"

namespace browse {

namespace {

/// The family condition of a group: the sector families, or every other detail row (those
/// without a sector as well), as the two grouping passes select them.
QString familyPiece(bool sectorGroup) {
    return sectorGroup ? sectorFamilyCondition()
                       : QStringLiteral("(SEKTORIZACIJA IS NULL OR NOT ") + sectorFamilyCondition() + u')';
}

/// One equality per group column, NULL-safe for the texts (a NULL groups with NULL).
QString keyPiece(const QStringList& columns) {
    QString s;
    for (const QString& c : columns) {
        if (c == QLatin1String("SFOSB"))
            s += QStringLiteral(" AND SFOSB=:SFOSB");
        else
            s += QStringLiteral(" AND COALESCE(%1,'')=:%1").arg(c);
    }
    return s;
}

QVariantMap keyValues(const DetailGroup& g) {
    QVariantMap p;
    const QStringList columns = reportGroupColumns(g.sectorGroup, g.withoutClientName);
    for (const QString& c : columns) {
        if (c == QLatin1String("SFOSB")) p.insert(c, g.sfosb);
        else if (c == QLatin1String("SEKTORIZACIJA")) p.insert(c, g.sektorizacija);
        else if (c == QLatin1String("OBLIKA")) p.insert(c, g.oblika);
        else if (c == QLatin1String("K15")) p.insert(c, g.k15);
        else if (c == QLatin1String("K16")) p.insert(c, g.k16);
        else if (c == QLatin1String("K313")) p.insert(c, g.k313);
        else if (c == QLatin1String("K25")) p.insert(c, g.k25);
    }
    return p;
}

/// The detail rows of a report's client in one family, with the columns a report row kept as
/// grouping wrote them: the candidates for the report row's group.
QString candidateGroupsStatement(qint64 idPor, bool sectorGroup) {
    QString s = QStringLiteral("SELECT DISTINCT SFOSB, SEKTORIZACIJA, OBLIKA, K15, K16, K313, K25 FROM TEMP_TEVRA1 WHERE ") +
                reportNumberCondition(idPor) + QStringLiteral(" AND ") + familyPiece(sectorGroup) +
                QStringLiteral(" AND OBLIKA IS NOT NULL") +
                keyPiece({QStringLiteral("SFOSB"), QStringLiteral("OBLIKA"), QStringLiteral("K313"), QStringLiteral("K25")});
    if (sectorGroup) s += keyPiece({QStringLiteral("SEKTORIZACIJA")});
    return s;
}

} // namespace

BoundStatement reportsStatement() {
    QString s;
    s += QStringLiteral("SELECT R.IDPOR IDPOR, R.PERIOD_FROM PERIOD_FROM, R.PERIOD_TO PERIOD_TO, R.RUN_STATE RUN_STATE,"
                        " R.RUN_USER RUN_USER, R.STARTED STARTED, R.ENDED ENDED, R.DETAIL_ROWS DETAIL_ROWS,"
                        " R.REPORT_ROWS REPORT_ROWS FROM TEVRA_RUNS R");
    s += QStringLiteral(" UNION ALL SELECT T.IDPOR, MAX(T.K11), NULL, NULL, NULL, NULL, NULL, NULL, COUNT(*)"
                        " FROM TEMP_TEVRA T WHERE NOT EXISTS (SELECT 1 FROM TEVRA_RUNS Q WHERE Q.IDPOR=T.IDPOR)"
                        " GROUP BY T.IDPOR");
    s += QStringLiteral(" ORDER BY 1 DESC");
    return {s, {}};
}

namespace {

/// The column UGOTOVITVE: the mark of each row named in `marks` (rule ids: letters, digits, blanks).
QString marksColumn(const QHash<int, QString>& marks) {
    if (marks.isEmpty()) return QStringLiteral("'' UGOTOVITVE");
    QString s = QStringLiteral("CASE CTRL");
    for (auto it = marks.cbegin(); it != marks.cend(); ++it) {
        QString text = it.value();
        text.replace(u'\'', QStringLiteral("''"));
        s += QStringLiteral(" WHEN %1 THEN '%2'").arg(it.key()).arg(text);
    }
    return s + QStringLiteral(" ELSE '' END UGOTOVITVE");
}

} // namespace

BoundStatement reportRowsStatement(qint64 idPor, const QHash<int, QString>& marks) {
    return {QStringLiteral("SELECT ") + marksColumn(marks) + QStringLiteral(", T.* FROM TEMP_TEVRA T WHERE ") +
                reportNumberCondition(idPor, "T") + QStringLiteral(" ORDER BY T.CTRL"),
            {}};
}

BoundStatement reportRowsOfKeyStatement(qint64 idPor, const RowKeyText& key, const QHash<int, QString>& marks) {
    QString s = QStringLiteral("SELECT ") + marksColumn(marks) + QStringLiteral(", T.* FROM TEMP_TEVRA T WHERE ") +
                reportNumberCondition(idPor, "T");
    QVariantMap p;
    const std::pair<const char*, const QString*> fields[] = {{"K14", &key.k14}, {"K15", &key.k15}, {"K16", &key.k16},
                                                             {"K17", &key.k17}, {"K25", &key.k25}, {"K313", &key.k313}};
    for (const auto& [column, value] : fields) {
        s += QStringLiteral(" AND TRIM(COALESCE(T.%1,''))=:%1").arg(QLatin1String(column));
        p.insert(QLatin1String(column), *value);
    }
    return {s + QStringLiteral(" ORDER BY T.CTRL"), p};
}

BoundStatement reportRowPositionStatement(qint64 idPor, int ctrl) {
    return {QStringLiteral("SELECT COUNT(*) POSITION FROM TEMP_TEVRA WHERE ") + reportNumberCondition(idPor) +
                QStringLiteral(" AND CTRL<:CTRL"),
            {{QStringLiteral("CTRL"), ctrl}}};
}

std::optional<DetailGroup> detailGroupOf(const Context& ctx, const ReferenceValues& reference, qint64 idPor,
                                         const ReportRowRef& row) {
    const bool sectorGroup = isSectorGroupSector(row.sektorizacija);
    const bool withoutName = reference.client.groupsWithoutClientName;
    store::Query q(ctx.db);
    q.setSql(candidateGroupsStatement(idPor, sectorGroup));
    q.bindInt(QStringLiteral("SFOSB"), row.sfosb);
    q.bindText(QStringLiteral("OBLIKA"), row.oblika);
    q.bindText(QStringLiteral("K313"), row.k313);
    q.bindText(QStringLiteral("K25"), row.k25);
    if (sectorGroup) q.bindText(QStringLiteral("SEKTORIZACIJA"), row.sektorizacija);
    // Completion wrote K16 over with the sector in the families other than S.13: there the
    // client's name does not tell the group, the largest client of the group does.
    const bool k16Rewritten = sectorGroup && !row.sektorizacija.trimmed().startsWith(QLatin1String("S.13"));
    std::optional<DetailGroup> found;
    for (q.open(); !q.eof(); q.next()) {
        const QString k15 = q.text(QStringLiteral("K15"));
        const QString k16 = q.text(QStringLiteral("K16"));
        if (countryAbbreviation(reference.countries, k15) != row.k15) continue;
        if (!withoutName && !k16Rewritten && NormaliseSector(k16) != row.k16) continue;
        DetailGroup g;
        g.sectorGroup = sectorGroup;
        g.withoutClientName = withoutName;
        g.sfosb = q.integer(QStringLiteral("SFOSB"));
        g.sektorizacija = q.text(QStringLiteral("SEKTORIZACIJA"));
        g.oblika = q.text(QStringLiteral("OBLIKA"));
        g.k15 = k15;
        g.k16 = k16;
        g.k313 = q.text(QStringLiteral("K313"));
        g.k25 = q.text(QStringLiteral("K25"));
        found = g;
        break;
    }
    q.close();
    return found;
}

BoundStatement detailRowsStatement(qint64 idPor, const DetailGroup& group) {
    const QStringList columns = reportGroupColumns(group.sectorGroup, group.withoutClientName);
    return {QStringLiteral("SELECT * FROM TEMP_TEVRA1 WHERE ") + reportNumberCondition(idPor) + QStringLiteral(" AND ") +
                familyPiece(group.sectorGroup) + QStringLiteral(" AND OBLIKA IS NOT NULL") + keyPiece(columns) +
                QStringLiteral(" ORDER BY CTRL"),
            keyValues(group)};
}

BoundStatement backOfficeStatement(const store::Database& db, const DetailRowRef& row, const QDate& from, const QDate& to) {
    const QString contracts = row.idpog ? QStringLiteral("=:IDPOG")
                                        : QStringLiteral(" IN (SELECT P.IDPOG FROM POG P WHERE P.SFOSB=:SFOSB)");
    QString s;
    s += QStringLiteral("SELECT 'DOG' VRSTA, D.ZPD DAN, D.IDPOG IDPOG, D.SFDOG SFDOG, D.SFPDG SFPDG, D.SFDJV SFDJV,"
                        " D.LOT LOT, D.VP VP, D.GLVVLT GLVVLT, D.OBRVLT OBRVLT, D.TCJVLT TCJVLT, D.IDDOG IDDOG"
                        " FROM DOG D WHERE D.SFVP=:SFVP AND D.IDPOG") + contracts +
         QStringLiteral(" AND D.ZPD>= :DATUMOD AND D.ZPD<= :DATUMDO");
    s += QStringLiteral(" UNION ALL SELECT 'VPSHST', H.DAN, H.IDPOG, NULL, NULL, H.SFDJV, H.LOT0, NULL, H.GLVVRD,"
                        " H.OBRVRD, H.GLV, NULL FROM VPSHST H WHERE H.SFVP=:SFVP AND H.IDPOG") +
         contracts + QStringLiteral(" AND H.DAN>= :ZACETEK AND H.DAN<= :DATUMDO");
    s += QStringLiteral(" ORDER BY 2, 1, 12");
    QVariantMap p;
    p.insert(QStringLiteral("SFVP"), row.sfvp);
    if (row.idpog) p.insert(QStringLiteral("IDPOG"), *row.idpog);
    else p.insert(QStringLiteral("SFOSB"), row.sfosb);
    auto day = [&](const QDate& d) {
        return db.sqliteEngine() ? QVariant(store::storedDateText(d, QTime(0, 0))) : QVariant(d.startOfDay());
    };
    p.insert(QStringLiteral("ZACETEK"), day(from.addDays(-1)));
    // The period's bounds as the report's own flows are bound.
    p.insert(QStringLiteral("DATUMOD"), day(from));
    p.insert(QStringLiteral("DATUMDO"), day(to));
    return {s, p};
}

} // namespace browse
