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

/// The condition that column `column` holds `value`, where an empty value matches NULL and empty
/// text alike: Oracle stores empty text as NULL, the server and the demo file keep ''. Empty values
/// are not bound (a null text would be bound as NULL, which equals nothing). `trimmed` compares
/// without surrounding blanks, as the checks name a row.
QString textEquals(const QString& column, const QString& value, QVariantMap& params, bool trimmed = false) {
    const QString operand = trimmed ? QStringLiteral("TRIM(%1)").arg(column) : column;
    QString placeholder = column;
    placeholder.remove(QStringLiteral("T."));
    if ((trimmed ? value.trimmed() : value).isEmpty())
        return QStringLiteral("(%1 IS NULL OR %1='')").arg(operand);
    params.insert(placeholder, trimmed ? value.trimmed() : value);
    return QStringLiteral("%1=:%2").arg(operand, placeholder);
}

/// One equality per group column (a NULL or empty text groups with NULL and empty text).
QString keyPiece(const QStringList& columns, const QVariantMap& values, QVariantMap& params) {
    QString s;
    for (const QString& c : columns) {
        if (c == QLatin1String("SFOSB")) {
            s += QStringLiteral(" AND SFOSB=:SFOSB");
            params.insert(c, values.value(c));
        } else {
            s += QStringLiteral(" AND ") + textEquals(c, values.value(c).toString(), params);
        }
    }
    return s;
}

/// The detail rows of a report's client in one family, with the columns a report row kept as
/// grouping wrote them: the candidates for the report row's group.
BoundStatement candidateGroupsStatement(qint64 idPor, bool sectorGroup, const ReportRowRef& row) {
    QVariantMap values{{QStringLiteral("SFOSB"), row.sfosb}, {QStringLiteral("OBLIKA"), row.oblika},
                       {QStringLiteral("K313"), row.k313}, {QStringLiteral("K25"), row.k25},
                       {QStringLiteral("SEKTORIZACIJA"), row.sektorizacija}};
    QStringList columns{QStringLiteral("SFOSB"), QStringLiteral("OBLIKA"), QStringLiteral("K313"), QStringLiteral("K25")};
    if (sectorGroup) columns.append(QStringLiteral("SEKTORIZACIJA"));
    BoundStatement b;
    b.sql = QStringLiteral("SELECT DISTINCT SFOSB, SEKTORIZACIJA, OBLIKA, K15, K16, K313, K25 FROM TEMP_TEVRA1 WHERE ") +
            reportNumberCondition(idPor) + QStringLiteral(" AND ") + familyPiece(sectorGroup) +
            QStringLiteral(" AND OBLIKA IS NOT NULL") + keyPiece(columns, values, b.params);
    return b;
}

} // namespace

BoundStatement reportsStatement() {
    QString s;
    // Who moved the report to its state: the approver, the sender or the one who voided it, else who ran it.
    s += QStringLiteral(
        "SELECT R.IDPOR IDPOR, R.PERIOD_FROM PERIOD_FROM, R.PERIOD_TO PERIOD_TO, R.RUN_STATE RUN_STATE,"
        " CASE R.RUN_STATE WHEN 'approved' THEN R.APPROVED_BY WHEN 'sent' THEN R.SENT_BY"
        " WHEN 'void' THEN R.VOIDED_BY ELSE R.RUN_USER END MOVED_BY, R.REVISES REVISES,"
        " R.RUN_USER RUN_USER, R.STARTED STARTED, R.ENDED ENDED, R.DETAIL_ROWS DETAIL_ROWS,"
        " R.REPORT_ROWS REPORT_ROWS FROM TEVRA_RUNS R");
    s += QStringLiteral(
        " UNION ALL SELECT T.IDPOR, MAX(T.K11), NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, COUNT(*)"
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
    for (const auto& [column, value] : fields)
        s += QStringLiteral(" AND ") + textEquals(QStringLiteral("T.") + QLatin1String(column), *value, p, true);
    return {s + QStringLiteral(" ORDER BY T.CTRL"), p};
}

bool RowKeyText::matches(const RowKeyText& o) const {
    auto same = [](const QString& a, const QString& b) { return a.trimmed() == b.trimmed(); };
    return same(k14, o.k14) && same(k15, o.k15) && same(k16, o.k16) && same(k17, o.k17) && same(k25, o.k25) &&
           same(k313, o.k313);
}

std::vector<KeyedRow> readReportRowKeys(store::Database& db, qint64 idPor) {
    store::Query q(db);
    q.setSql(QStringLiteral("SELECT CTRL, K14, K15, K16, K17, K25, K313 FROM TEMP_TEVRA WHERE ") +
             reportNumberCondition(idPor) + QStringLiteral(" ORDER BY CTRL"));
    std::vector<KeyedRow> rows;
    for (q.open(); !q.eof(); q.next()) {
        auto t = [&](const char* column) { return q.text(QLatin1String(column)).trimmed(); };
        rows.push_back({q.integer(QStringLiteral("CTRL")), {t("K14"), t("K15"), t("K16"), t("K17"), t("K25"), t("K313")}});
    }
    q.close();
    return rows;
}

std::optional<DetailGroup> detailGroupOf(const Context& ctx, const ReferenceValues& reference, qint64 idPor,
                                         const ReportRowRef& row) {
    const bool sectorGroup = isSectorGroupSector(row.sektorizacija);
    const bool withoutName = reference.client.groupsWithoutClientName;
    store::Query q(ctx.db);
    const BoundStatement candidates = candidateGroupsStatement(idPor, sectorGroup, row);
    q.setSql(candidates.sql);
    for (auto it = candidates.params.cbegin(); it != candidates.params.cend(); ++it) q.bindValue(it.key(), it.value());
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
    const QVariantMap values{{QStringLiteral("SFOSB"), group.sfosb}, {QStringLiteral("SEKTORIZACIJA"), group.sektorizacija},
                             {QStringLiteral("OBLIKA"), group.oblika}, {QStringLiteral("K15"), group.k15},
                             {QStringLiteral("K16"), group.k16}, {QStringLiteral("K313"), group.k313},
                             {QStringLiteral("K25"), group.k25}};
    BoundStatement b;
    const QString key = keyPiece(reportGroupColumns(group.sectorGroup, group.withoutClientName), values, b.params);
    b.sql = QStringLiteral("SELECT * FROM TEMP_TEVRA1 WHERE ") + reportNumberCondition(idPor) + QStringLiteral(" AND ") +
            familyPiece(group.sectorGroup) + QStringLiteral(" AND OBLIKA IS NOT NULL") + key + QStringLiteral(" ORDER BY CTRL");
    return b;
}

namespace {

/// The values of a detail row's back-office statements: its security, its contract (or the client's
/// contracts), the day before the period, the period's bounds as the report's own flows are bound.
QVariantMap backOfficeValues(const store::Database& db, const DetailRowRef& row, const QDate& from, const QDate& to) {
    QVariantMap p;
    p.insert(QStringLiteral("SFVP"), row.sfvp);
    if (row.idpog) p.insert(QStringLiteral("IDPOG"), *row.idpog);
    else p.insert(QStringLiteral("SFOSB"), row.sfosb);
    auto day = [&](const QDate& d) {
        return db.sqliteEngine() ? QVariant(store::storedDateText(d, QTime(0, 0))) : QVariant(d.startOfDay());
    };
    p.insert(QStringLiteral("ZACETEK"), day(from.addDays(-1)));
    p.insert(QStringLiteral("DATUMOD"), day(from));
    p.insert(QStringLiteral("DATUMDO"), day(to));
    return p;
}

QString contractsPiece(const DetailRowRef& row) {
    return row.idpog ? QStringLiteral("=:IDPOG") : QStringLiteral(" IN (SELECT P.IDPOG FROM POG P WHERE P.SFOSB=:SFOSB)");
}

} // namespace

BoundStatement tradesStatement(const store::Database& db, const DetailRowRef& row, const QDate& from, const QDate& to) {
    QVariantMap p = backOfficeValues(db, row, from, to);
    p.remove(QStringLiteral("ZACETEK"));
    return {QStringLiteral("SELECT D.ZPD ZPD, D.IDPOG IDPOG, D.SFDOG SFDOG, D.SFPDG SFPDG, D.SFDJV SFDJV, D.LOT LOT, D.VP VP,"
                           " D.GLVVLT GLVVLT, D.OBRVLT OBRVLT, D.TCJVLT TCJVLT, D.IDDOG IDDOG FROM DOG D WHERE D.SFVP=:SFVP"
                           " AND D.IDPOG") +
                contractsPiece(row) + QStringLiteral(" AND D.ZPD>= :DATUMOD AND D.ZPD<= :DATUMDO ORDER BY D.ZPD, D.IDDOG"),
            p};
}

BoundStatement holdingsStatement(const store::Database& db, const DetailRowRef& row, const QDate& from, const QDate& to) {
    QVariantMap p = backOfficeValues(db, row, from, to);
    p.remove(QStringLiteral("DATUMOD"));
    return {QStringLiteral("SELECT H.DAN DAN, H.IDPOG IDPOG, H.SFDJV SFDJV, H.LOT0 LOT0, H.GLV GLV, H.OBR OBR, H.GLVVRD GLVVRD,"
                           " H.OBRVRD OBRVRD FROM VPSHST H WHERE H.SFVP=:SFVP AND H.IDPOG") +
                contractsPiece(row) + QStringLiteral(" AND H.DAN>= :ZACETEK AND H.DAN<= :DATUMDO ORDER BY H.DAN, H.IDPOG"),
            p};
}

} // namespace browse
