/*
 * Checks one report's rows and its continuity with the previous period's report, producing
 * findings that carry a rule id, severity, key, field, value and message. RowChecker runs the
 * per-row rules against the country list and thresholds of a CheckSetting; checkContinuity matches
 * amounts by key against the previous report's closing amounts. checkReportSnapshot runs row
 * checks first (they need the rows), then reduces the snapshot to amounts per key, adds continuity
 * findings, orders everything by severity and builds the comparison with the chosen other report.
 * findingId gives each finding an identifier from its content, which attach() uses to join stored
 * confirmations.
 */
#include "checks/ReportChecks.h"

#include <QCryptographicHash>

#include "checks/ReportHistory.h"
#include "rules/CheckDigits.h"
#include "rules/ReportCodes.h"

#include <QFileInfo>
#include <QLocale>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

/// The home country key; its abbreviation marks a domestic client.
const QString kHomeKey = QStringLiteral("S");

// Slovenian grouping and decimal comma, with decimals only for a fractional value: 1234 gives
// 1.234 and 1234.5 gives 1.234,50.
QString amountText(double value) {
    static const QLocale locale(QLocale::Slovenian, QLocale::Slovenia);
    return locale.toString(value, 'f', value == std::trunc(value) ? 0 : 2);
}

/// A household or another person-like sector: its rows carry no registration number.
bool personLikeSector(const QString& sector) {
    // Prefix match, so any code that begins with one of these four is treated alike.
    for (const char* p : {"S.14", "S.15", "S.24", "S.25"})
        if (sector.startsWith(QLatin1String(p))) return true;
    return false;
}

/// Collects the findings of one row.
class RowChecker {
public:
    RowChecker(const ReportSnapshot& report, const CheckSetting& setting, std::vector<Finding>& out)
        : report_(report), setting_(setting), out_(out) {
        // Keys and abbreviations are trimmed so padded entries still match; without a country list
        // both sets stay empty, and then every non-empty country value is reported.
        if (setting.countries) {
            for (const CountryEntry& e : *setting.countries) {
                keys_.insert(e.key.trimmed());
                abbreviations_.insert(e.abbreviation.trimmed());
            }
            const QString* home = setting.countries->abbreviation(kHomeKey);
            // The home abbreviation is looked up from the home key and falls back to the key
            // itself when the list has no entry or there is no list.
            home_ = home ? home->trimmed() : kHomeKey;
        } else {
            home_ = kHomeKey;
        }
    }

    void check(const SnapshotRow& r) {
        // Stored so that add() can attach this row's key to each finding.
        row_ = &r;
        required(r);
        // The value itself cannot be shown (no workbook holds it): the message names it.
        for (int a = 0; a < kAmountFields; ++a)
            if (!std::isfinite(r.amounts[size_t(a)]))
                add(rule::NotFinite, amountLabels()[size_t(a)], QVariant(),
                    QStringLiteral("Polje %1 ni končno število (%2).")
                        .arg(amountLabels()[size_t(a)], std::isnan(r.amounts[size_t(a)]) ? QStringLiteral("NaN")
                                                        : r.amounts[size_t(a)] > 0 ? QStringLiteral("+neskončno")
                                                                                   : QStringLiteral("-neskončno")));
        if (!r.key.isin.isEmpty() && !isValidIsin(r.key.isin)) {
            // Only a 12-character ISIN gets a computed check digit from its first 11 characters; a
            // negative result, or any other length, leads to the format message instead.
            const int digit = r.key.isin.size() == 12 ? isinCheckDigit(r.key.isin.left(11)) : -1;
            add(rule::Isin, QStringLiteral("2.5."), r.key.isin,
                digit >= 0 ? QStringLiteral("ISIN %1 nima prave kontrolne številke (pravilna je %2).").arg(r.key.isin).arg(digit)
                           : QStringLiteral("ISIN %1 nima oblike ISIN (dve črki, devet črk ali številk, kontrolna številka).").arg(r.key.isin));
        }
        // Client and issuer countries are checked against abbreviations, the market country
        // against keys.
        country(QStringLiteral("1.5."), r.key.clientCountry, abbreviations_);
        country(QStringLiteral("2.1."), r.k21, abbreviations_);
        country(QStringLiteral("3.13."), r.key.marketCountry, keys_);
        // The client field is checked as a sector only when it looks like a sector code; otherwise
        // it names a client.
        if (looksLikeSectorCode(r.key.client)) sector(QStringLiteral("1.6."), r.key.client);
        if (!r.k18.isEmpty()) sector(QStringLiteral("1.8."), r.k18);
        if (!r.k24.isEmpty()) sector(QStringLiteral("2.4."), r.k24);
        registration(QStringLiteral("1.2."), r.k12);
        // The client's registration number is checked only for a domestic client.
        if (r.key.clientCountry == home_) registration(QStringLiteral("1.7."), r.key.clientRegNo);
        negative(QStringLiteral("3.1."), r.amount(Amount::K31));
        negative(QStringLiteral("3.7."), r.amount(Amount::K37));
        negative(QStringLiteral("3.11."), r.amount(Amount::K311));

        const double opening = r.amount(Amount::K31), closing = r.amount(Amount::K37), revaluation = r.amount(Amount::K36);
        if (revaluationTooLarge(revaluation, opening, closing, setting_.thresholds)) {
            // The reference kept with the finding is the larger absolute of opening and closing,
            // the base the share is measured against.
            const double base = std::max(std::fabs(opening), std::fabs(closing));
            add(rule::Revaluation, QStringLiteral("3.6."), revaluation,
                QStringLiteral("Prevrednotenje %1 presega %2 % večjega od začetnega (%3) in končnega stanja (%4).")
                    .arg(amountText(revaluation), amountText(setting_.thresholds.revaluationShare * 100),
                         amountText(opening), amountText(closing)),
                base);
        }
        // An exact closing value of 1 with a positive quantity is taken as a missing price, with
        // the quantity as reference.
        if (closing == 1 && r.amount(Amount::K311) > 0)
            add(rule::MissingPrice, QStringLiteral("3.7."), closing,
                QStringLiteral("Končno stanje je 1 pri končni količini %1: vrednosti ni bilo, manjka cena.")
                    .arg(amountText(r.amount(Amount::K311))),
                r.amount(Amount::K311));
        // The missing sector is reported here rather than in required(), whose list leaves field
        // 1.8 out.
        if (r.k18.isEmpty())
            add(rule::Unsectored, QStringLiteral("1.8."), QString(),
                QStringLiteral("Stranka %1 nima sektorja.").arg(r.key.client));
    }

private:
    void add(const char* id, const QString& field, const QVariant& value, const QString& message,
             std::optional<double> reference = std::nullopt) {
        // A rule id missing from the rule table gives its finding Error severity.
        const CheckRule* rule = findCheckRule(QLatin1String(id));
        out_.push_back({QLatin1String(id), rule ? rule->severity : Severity::Error, report_.idPor, row_->key, field,
                        value, reference, message});
    }

    void required(const SnapshotRow& r) {
        struct Field {
            const char* label;
            const QString* value;
            const char* why;
        };
        // Each empty field in this list yields one Required finding naming the field and its
        // meaning.
        const Field fields[] = {
            {"1.1.", &r.k11, "obdobje poročila"},
            {"1.2.", &r.k12, "matična številka poročevalca"},
            {"1.4.", &r.key.form, "oblika čezmejnega imetja"},
            {"1.5.", &r.key.clientCountry, "država stranke"},
            {"1.6.", &r.key.client, "stranka ali njen sektor"},
            {"2.1.", &r.k21, "država izdajatelja"},
            {"2.5.", &r.key.isin, "ISIN vrednostnega papirja"},
            {"3.13.", &r.key.marketCountry, "država trga"},
        };
        for (const Field& f : fields)
            if (f.value->isEmpty())
                add(rule::Required, QLatin1String(f.label), QString(),
                    QStringLiteral("Obvezno polje %1 (%2) je prazno.").arg(QLatin1String(f.label), QString::fromUtf8(f.why)));
        // A domestic client that is not a household (nor its like) is reported with its registration number.
        // Without a sector it cannot be told whether the client is a household: the warning on the
        // missing sector stands for both.
        if (r.key.clientRegNo.isEmpty() && r.key.clientCountry == home_ && !looksLikeSectorCode(r.key.client) &&
            !r.k18.isEmpty() && !personLikeSector(r.k18))
            add(rule::Required, QStringLiteral("1.7."), QString(),
                QStringLiteral("Obvezno polje 1.7. (matična številka domače stranke, ki ni gospodinjstvo) je prazno."));
    }

    void country(const QString& field, const QString& value, const QSet<QString>& known) {
        // An empty value is left to the required-field check and not reported again here.
        if (value.isEmpty() || known.contains(value)) return;
        add(rule::Country, field, value, QStringLiteral("Oznake države %1 v polju %2 ni v šifrantu držav.").arg(value, field));
    }

    void sector(const QString& field, const QString& value) {
        if (isReportSectorCode(value)) return;
        add(rule::Sector, field, value, QStringLiteral("Šifra sektorja %1 v polju %2 ni veljavna.").arg(value, field));
    }

    void registration(const QString& field, const QString& value) {
        // An empty number is left to the required-field rules.
        if (value.isEmpty()) return;
        switch (registrationNumberProblem(value)) {
        case RegistrationNumberProblem::None: return;
        case RegistrationNumberProblem::Format:
            add(rule::RegNo, field, value,
                QStringLiteral("Številka %1 v polju %2 ni ne matična (7 ali 10 znakov) ne davčna številka (8 števk).").arg(value, field));
            return;
        case RegistrationNumberProblem::CheckDigit:
            add(rule::RegNo, field, value, QStringLiteral("Številka %1 v polju %2 nima prave kontrolne številke.").arg(value, field));
            return;
        }
    }

    void negative(const QString& field, double value) {
        // Only values strictly below zero are reported; zero passes.
        if (value < 0)
            add(rule::Negative, field, value, QStringLiteral("Polje %1 je negativno: %2.").arg(field, amountText(value)));
    }

    const ReportSnapshot& report_;
    const CheckSetting& setting_;
    std::vector<Finding>& out_;
    const SnapshotRow* row_ = nullptr;
    QSet<QString> keys_, abbreviations_;
    QString home_;
};

// The one finding left when continuity cannot be checked: no key, placed on field 3.1.
Finding notice(const ReportSnapshot& report, const QString& message) {
    return {QLatin1String(rule::NotCompared), Severity::Notice, report.idPor, {}, QStringLiteral("3.1."), QVariant(),
            std::nullopt, message};
}

// Lower rank sorts first: errors, then warnings, then everything else.
int severityRank(Severity s) { return s == Severity::Error ? 0 : s == Severity::Warning ? 1 : 2; }

} // namespace

std::vector<Finding> checkReportRows(const ReportSnapshot& report, const CheckSetting& setting) {
    std::vector<Finding> findings;
    RowChecker checker(report, setting, findings);
    for (const SnapshotRow& r : report.rows) checker.check(r);
    return findings;
}

std::vector<Finding> checkContinuity(const ReportSnapshot& report, const ReportSnapshot* previous,
                                     const CheckSetting& setting) {
    std::vector<Finding> findings;
    const QString before = previousPeriodCode(report.periodCode);
    // Without a usable previous report the result is the single notice, not an empty list.
    if (!previous || previous->empty())
        return {notice(report, QStringLiteral("Zveznost ni preverjena: ni končanega poročila za obdobje %1.").arg(before))};
    const AmountUnit now = amountUnitOf(report.periodCode, setting.euroChangeover);
    const AmountUnit then = amountUnitOf(previous->periodCode, setting.euroChangeover);
    // Amounts in an unknown unit on either side cannot be compared, so only a notice is returned.
    if (now == AmountUnit::Unknown || then == AmountUnit::Unknown)
        return {notice(report, QStringLiteral("Zveznost s poročilom %1 ni preverjena: prehod na evro (%2) je sredi meseca, "
                                              "enota zneskov ni znana.")
                                   .arg(previous->idPor)
                                   .arg(setting.euroChangeover.toString(QStringLiteral("d.M.yyyy"))))};
    // Reports in different units are not compared; the notice names both units and the changeover
    // date.
    if (now != then)
        return {notice(report, QStringLiteral("Zveznost s poročilom %1 (%2) ni preverjena: njegovi zneski so v enoti %3, "
                                              "zneski tega poročila v enoti %4 (prehod na evro %5).")
                                   .arg(previous->idPor)
                                   .arg(previous->periodCode, amountUnitText(then), amountUnitText(now),
                                        setting.euroChangeover.toString(QStringLiteral("d.M.yyyy"))))};

    const auto& current = report.amountsByKey();
    const auto& prior = previous->amountsByKey();
    const int opening = int(Amount::K31), closing = int(Amount::K37);
    auto add = [&](const char* id, const ReportKey& key, double value, std::optional<double> reference,
                   const QString& field, const QString& message) {
        findings.push_back({QLatin1String(id), Severity::Warning, report.idPor, key, field, value, reference, message});
    };
    // Each current key is matched against the previous report; a key new this period is reported
    // only when its opening amount is nonzero.
    for (auto it = current.cbegin(); it != current.cend(); ++it) {
        const double open = it.value()[size_t(opening)];
        const auto match = prior.constFind(it.key());
        if (match == prior.cend()) {
            if (open != 0)
                add(rule::Appeared, it.key(), open, std::nullopt, QStringLiteral("3.1."),
                    QStringLiteral("Vrstica z začetnim stanjem %1 je nova: v poročilu %2 je ni.")
                        .arg(amountText(open))
                        .arg(previous->idPor));
            continue;
        }
        const double close = match.value()[size_t(closing)];
        // The opening amount is compared with the previous report's closing amount: opening 100
        // against a previous close of 90 reports a difference of 10 if the thresholds deem it
        // broken.
        if (continuityBroken(open, close, setting.thresholds))
            add(rule::Continuity, it.key(), open, close, QStringLiteral("3.1."),
                QStringLiteral("Začetno stanje %1 se razlikuje od končnega stanja %2 v poročilu %3 za %4.")
                    .arg(amountText(open), amountText(close))
                    .arg(previous->idPor)
                    .arg(amountText(open - close)));
    }
    // Previous keys with a nonzero close and no current row are reported as disappeared, with
    // value 0 and the old close as reference.
    for (auto it = prior.cbegin(); it != prior.cend(); ++it) {
        const double close = it.value()[size_t(closing)];
        if (close == 0 || current.contains(it.key())) continue;
        add(rule::Disappeared, it.key(), 0.0, close, QStringLiteral("3.7."),
            QStringLiteral("Imetje s končnim stanjem %1 v poročilu %2 v tem poročilu nima vrstice.")
                .arg(amountText(close))
                .arg(previous->idPor));
    }
    // Sorting by rule then key makes the order independent of how the amount maps are iterated.
    std::sort(findings.begin(), findings.end(), [](const Finding& a, const Finding& b) {
        if (a.ruleId != b.ruleId) return a.ruleId < b.ruleId;
        return a.key < b.key;
    });
    return findings;
}

int ReportCheckResult::errors() const {
    return int(std::count_if(findings.begin(), findings.end(), [](const Finding& f) { return f.severity == Severity::Error; }));
}

QString findingValueText(const Finding& f) {
    auto text = [](const QVariant& v) {
        // Fifteen significant digits keep the text stable for the same double, which findingId
        // relies on.
        if (v.typeId() == QMetaType::Double) return QString::number(v.toDouble(), 'g', 15);
        return v.toString();
    };
    // A reference is appended after a bar: value 100 with reference 90 gives 100|90.
    return text(f.value) + (f.reference ? u'|' + QString::number(*f.reference, 'g', 15) : QString());
}

QString findingId(const Finding& f) {
    // The id is built from key, field and value joined by a unit-separator character, and not from
    // the report number, so the same finding in another report gets the same id.
    const QString identity = f.key.text() + u'\x1f' + f.field + u'\x1f' + findingValueText(f);
    const QByteArray digest = QCryptographicHash::hash(identity.toUtf8(), QCryptographicHash::Sha256).toHex();
    // The result is the rule id, a dash and the first eight hex digits of the SHA-256 digest;
    // findings with equal rule, key, field and value share one id.
    return f.ruleId + u'-' + QString::fromLatin1(digest.left(8));
}

int ReportCheckResult::unconfirmedWarnings() const {
    return int(std::count_if(findings.begin(), findings.end(), [](const Finding& f) {
        return f.severity == Severity::Warning && !f.confirmation;
    }));
}

// Each finding is compared with every confirmation; when several match, the last one in the list
// is kept.
void ReportCheckResult::attach(const QList<store::Confirmation>& confirmations) {
    for (Finding& f : findings) {
        const QString id = findingId(f);
        for (const store::Confirmation& c : confirmations)
            if (c.findingId == id) f.confirmation = c;
    }
}

QString ReportCheckResult::previousText() const {
    if (!previous) return QStringLiteral("Ni končanega poročila prejšnjega obdobja.");
    return previousSent
               ? QStringLiteral("Prejšnje poročilo: št. %1, poslano poročilo prejšnjega obdobja.")
                     .arg(*previous)
               : QStringLiteral("Prejšnje poročilo: št. %1, zadnje končano poročilo prejšnjega obdobja "
                                "(nobeno ni označeno kot poslano).")
                     .arg(*previous);
}

int ReportCheckResult::warnings() const {
    return int(std::count_if(findings.begin(), findings.end(), [](const Finding& f) { return f.severity == Severity::Warning; }));
}

ReportCheckResult runReportChecks(const Context& ctx, const ReferenceValues& reference, qint64 idPor, std::optional<qint64> compareWith,
                                  const CheckThresholds& thresholds) {
    ReportSnapshot report = readReportSnapshot(ctx, idPor);
    // An empty snapshot is rejected here because checkReportSnapshot reads the first row.
    if (report.empty())
        throw std::runtime_error(QStringLiteral("Poročilo %1 nima vrstic v TEMP_TEVRA.").arg(idPor).toStdString());
    return checkReportSnapshot(ctx, reference, std::move(report), compareWith, thresholds);
}

ReportCheckResult checkReportSnapshot(const Context& ctx, const ReferenceValues& reference, ReportSnapshot report, std::optional<qint64> compareWith,
                                      const CheckThresholds& thresholds) {
    ReportCheckResult result;
    const qint64 idPor = report.idPor;
    const ReferenceValues& s = reference;
    // The reporter's registration number is taken from the first row, so the snapshot must have at
    // least one row; the check time is the current time.
    result.identity = {idPor, report.periodCode, s.institutionName, report.rows.front().k12, report.written,
                       QDateTime::currentDateTime(), QString()};

    CheckSetting setting{&s.countries, thresholds, s.euroChangeover};
    // Row checks run while the rows are still present; keepAmountsOnly then drops them.
    result.findings = checkReportRows(report, setting);
    // The rest compares amounts per key: the rows need not stay beside the other report's amounts.
    report.keepAmountsOnly();

    if (const auto before = previousReport(ctx, idPor, report.periodCode)) {
        result.previous = before->number;
        result.previousSent = before->sent;
    }
    std::optional<ReportSnapshot> previous;
    // The report of the month before is compared by its amounts per key: its rows are not kept.
    if (result.previous) previous = readReportSnapshot(ctx, *result.previous, false);
    const auto continuity = checkContinuity(report, previous ? &*previous : nullptr, setting);
    result.findings.insert(result.findings.end(), continuity.begin(), continuity.end());
    // A stable sort keeps the earlier order within each severity: row findings in row order, then
    // the continuity findings in their rule and key order.
    std::stable_sort(result.findings.begin(), result.findings.end(), [](const Finding& a, const Finding& b) {
        return severityRank(a.severity) < severityRank(b.severity);
    });

    // An explicit compareWith overrides the previous report as the comparison target.
    const std::optional<qint64> other = compareWith ? compareWith : result.previous;
    if (other) {
        // The snapshot already read for continuity is reused when it is the report to compare
        // with.
        if (previous && previous->idPor == *other) {
            result.comparison = compareReports(report, *previous, s.euroChangeover);
        } else {
            const ReportSnapshot otherReport = readReportSnapshot(ctx, *other, false);
            // A chosen report without rows aborts the whole check with an exception.
            if (otherReport.empty())
                throw std::runtime_error(QStringLiteral("Poročilo %1 nima vrstic v TEMP_TEVRA.").arg(*other).toStdString());
            result.comparison = compareReports(report, otherReport, s.euroChangeover);
        }
    }
    return result;
}

QString checksWorkbookPath(const QString& reportWorkbook) {
    const QFileInfo info(reportWorkbook);
    const QString suffix = info.suffix();
    // The suffix after the last dot is cut off before appending: out/report.xlsx gives
    // out/report_checks.xlsx, and a name without a suffix just gets _checks.xlsx appended.
    const QString base = suffix.isEmpty() ? reportWorkbook : reportWorkbook.left(reportWorkbook.size() - suffix.size() - 1);
    return base + QStringLiteral("_checks.xlsx");
}
