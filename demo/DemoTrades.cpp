// The demo generator's trades: planned trades, positions, holdings, income and orders.

#include "demo/DemoGenerator.h"

namespace demo::generator {

using namespace catalog;

// Draws a lot count from a range set by paper type and client profile; bonds with a nominal under
// 1000 get ten times as many. The result is capped at 2 % of the issue, floored, and kept at least
// 1, so an issue of 10 000 caps at 200.
double Generator::randomLots(const Client& client, const Security& s) {
    double lots = 0;
    if (s.percentPrice) {
        switch (client.profile) {
        case Profile::HomeFinancial:
            lots = m_rng.between(50, 2000);
            break;
        case Profile::HomeGovernment:
            lots = m_rng.between(20, 1000);
            break;
        case Profile::HomeCompany:
        case Profile::ForeignCompany:
            lots = m_rng.between(10, 300);
            break;
        default:
            lots = m_rng.between(1, 20);
            break;
        }
        if (s.nominal < 1000) lots *= 10;
    } else {
        switch (client.profile) {
        case Profile::HomeFinancial:
            lots = m_rng.between(500, 20000);
            break;
        case Profile::HomeCompany:
        case Profile::ForeignCompany:
        case Profile::HomeGovernment:
            lots = m_rng.between(200, 8000);
            break;
        default:
            lots = m_rng.between(10, 600);
            break;
        }
    }
    // Random positions stay well below the tenth of an issue that marks a direct investment.
    return std::max(1.0, std::min(lots, std::floor(s.issued * 0.02)));
}

// Plans one security's trades for a contract from month −17 up to month 1 or the month before
// maturity. It tracks the holding so that sales never exceed it.
std::vector<PlannedTrade> Generator::randomPlan(const Client& client, const QString& activity, const Security& s) {
    std::vector<PlannedTrade> plan;
    const auto issued = issueDay(s);
    const auto matures = maturity(s);
    // Takes whichever is earlier: month 1 or the month before maturity.
    const int lastMonth = matures ? std::min(1, monthOffset(*matures) - 1) : 1;
    double held = 0;
    int startMonth;
    if (issued) {
        // New issue: the first purchase is the subscription on the primary market.
        const double lots = randomLots(client, s);
        plan.push_back({*issued, lots, 'A', market::Primary});
        held = lots;
        startMonth = monthOffset(*issued) + 1;
    } else if (m_rng.chance(0.75) || lastMonth < -15) {
        const double lots = randomLots(client, s);
        plan.push_back({randomBusinessDay(-17), lots, 'N'});
        held = lots;
        startMonth = -16;
    } else {
        // With no opening holding, the first loop month always buys.
        startMonth = m_rng.between(-16, lastMonth);
    }
    for (int offset = startMonth; offset <= lastMonth; ++offset) {
        // True only until the first trade is planned; after that each month trades with a 20 %
        // chance.
        const bool first = held <= 0 && plan.empty();
        if (!first && !m_rng.chance(0.2)) continue;
        // A month that trades while something is held sells 40 % of the time. One sale in four
        // sells everything; the rest sell 20–80 % of the holding, floored, and at least one lot.
        if (held > 0 && !first && m_rng.chance(0.4)) {
            double lots =
                m_rng.chance(0.25) ? held : std::max(1.0, std::floor(held * (0.2 + 0.6 * m_rng.unit())));
            static const char kinds[] = {'P', 'a', 'b', '{'};
            static const int weights[] = {80, 8, 7, 5};
            plan.push_back({randomBusinessDay(offset), -lots, kinds[m_rng.weighted(weights)]});
            held -= lots;
        } else {
            const double lots = randomLots(client, s);
            char kind = 'N';
            const double r = m_rng.unit();
            // For activity "L", draws under 0.1 give 'V' and 0.1–0.2 give 'B'; for any other
            // activity, draws under 0.2 give 'B'. Draws from 0.2 to 0.28 give 'A', and the rest
            // give 'N'.
            if (activity == QLatin1String("L") && r < 0.1)
                kind = 'V';
            else if (r < 0.2)
                kind = 'B';
            else if (r < 0.28)
                kind = 'A';
            plan.push_back({randomBusinessDay(offset), lots, kind});
            held += lots;
        }
    }
    return plan;
}

// Listings on market::Unknown or market::Internal always count. Others count only from fromMonth
// up to, not including, toMonth. One trade in ten, and every trade with no listing that counts,
// goes over the counter, home or foreign by quote.
int Generator::tradeMarket(const Security& s, const QDate& day) {
    std::vector<int> valid;
    for (const Listing& l : s.listings) {
        if (l.market == 0 || l.market == market::Unknown || l.market == market::Internal) {
            if (l.market != 0) valid.push_back(l.market);
            continue;
        }
        const int offset = monthOffset(day);
        if (offset >= l.fromMonth && (l.toMonth == kStillListed || offset < l.toMonth))
            valid.push_back(l.market);
    }
    const int otc = s.quote == Quote::Home ? market::OtcHome : market::OtcForeign;
    if (valid.empty() || m_rng.chance(0.1)) return otc;
    return valid[std::size_t(m_rng.below(int(valid.size())))];
}

void Generator::writePosition(int contract, const QString& activity, const Security& s,
                   std::vector<PlannedTrade> plan) {
    // The sort is stable, so trades planned for one day keep their plan order.
    std::stable_sort(plan.begin(), plan.end(),
                     [](const PlannedTrade& a, const PlannedTrade& b) { return a.day < b.day; });
    const QString glvent = s.percentPrice ? QStringLiteral("%") : QStringLiteral("K");
    std::vector<Settlement> settlements;
    double held = 0;
    const auto matures = maturity(s);
    for (const PlannedTrade& t : plan) {
        // The plan is sorted, so every trade from maturity on is dropped.
        if (matures && t.day >= *matures) break;
        double lots = t.lots;
        if (lots < 0) lots = -std::min(-lots, held); // never sell more than is held
        // A sale while nothing is held shrinks to zero and is skipped, so it writes no order
        // either.
        if (lots == 0) continue;
        held += lots;
        const bool subscription = t.market == market::Primary;
        // Subscriptions settle on the trade day; every other trade settles two business days
        // later.
        const QDate settled = subscription ? t.day : addBusinessDays(t.day, 2);
        // A market given in the plan takes precedence over tradeMarket's choice.
        const int market = t.market ? t.market : tradeMarket(s, t.day);
        const double price = tradePrice(s, priceEuro(s, t.day), t.day);
        // An amount concluded in the old currency and settled in the euro period is
        // converted with the fixed rate.
        const double conversion =
            s.quote == Quote::Home && !euroPeriod(t.day) && euroPeriod(settled) ? kConversionRate : 1.0;
        // Each trade gets its own order, written first so the trade row can refer to it.
        const int order = writeOrder(contract, t.day);
        // NK marks purchases and PR sales; subscriptions are always IZ, and 5 % of the rest become
        // PK.
        QString document = lots > 0 ? QStringLiteral("NK") : QStringLiteral("PR");
        if (subscription)
            document = QStringLiteral("IZ");
        else if (m_rng.chance(0.05))
            document = QStringLiteral("PK"); // re-booking between accounts
        QVariant fiscal;
        const double r = m_rng.unit();
        // 2 % get G, 28 % F, and the rest no fiscal mark.
        if (r < 0.02)
            fiscal = QStringLiteral("G");
        else if (r < 0.3)
            fiscal = QStringLiteral("F");
        // LOT takes the absolute quantity and VP the signed change, which is what the holding sums
        // use.
        m_dog->row({++m_lastTrade,
                    contract,
                    s.id,
                    activity,
                    QString(QLatin1Char(t.kind)),
                    document,
                    fiscal,
                    market,
                    order,
                    m_currentPeriod,
                    text(t.day),
                    text(settled),
                    std::abs(lots),
                    lots,
                    price,
                    tradeRate(s, settled),
                    conversion,
                    round2(0.05 + m_rng.unit() * 0.95),
                    round2(m_rng.unit() * 0.4),
                    0.0,
                    0.0,
                    glvent});
        settlements.push_back({settled, lots});
    }
    // Only a holding still open at maturity, with maturity between the history start and the
    // window end, is redeemed, priced from the nominal through tradePrice.
    if (matures && held > 0 && *matures >= m_historyStart && *matures <= m_windowEnd) {
        // Redemption at maturity; it closes the holding but is no sale.
        m_dog->row({++m_lastTrade,
                    contract,
                    s.id,
                    activity,
                    QStringLiteral("."),
                    QStringLiteral("DS"),
                    QVariant(),
                    QVariant(),
                    QVariant(),
                    m_currentPeriod,
                    text(*matures),
                    text(*matures),
                    held,
                    -held,
                    tradePrice(s, nominalEuro(s), *matures),
                    tradeRate(s, *matures),
                    1.0,
                    0.0,
                    0.0,
                    0.0,
                    0.0,
                    glvent});
        settlements.push_back({*matures, -held});
    }
    // Sorted by settlement day because a subscription settles on its trade day, so it can settle
    // before a trade made a day earlier, and the redemption was appended last. heldOn relies on
    // this order to stop early.
    std::sort(settlements.begin(), settlements.end(),
              [](const Settlement& a, const Settlement& b) { return a.settled < b.settled; });

    // Adds up every settled change up to and including the given day.
    auto heldOn = [&](const QDate& day) {
        double sum = 0;
        for (const Settlement& st : settlements) {
            if (st.settled > day) break;
            sum += st.change;
        }
        return sum;
    };

    // Income goes to the holding settled by the record day. VP is 0, so these rows leave the
    // holding unchanged, and GOT is the lots times the per-unit amount, rounded to cents.
    for (const IncomeEvent& e : m_income[s.id]) {
        const double lots = heldOn(e.record);
        if (lots <= 0) continue;
        const double perUnit = tradePrice(s, e.perUnitEuro, e.payment);
        m_dog->row({++m_lastTrade,
                    contract,
                    s.id,
                    activity,
                    e.coupon ? QStringLiteral("@") : QStringLiteral("="),
                    e.coupon ? QStringLiteral("KP") : QStringLiteral("DV"),
                    QVariant(),
                    QVariant(),
                    QVariant(),
                    m_currentPeriod,
                    text(e.record),
                    text(e.payment),
                    lots,
                    0.0,
                    perUnit,
                    tradeRate(s, e.payment),
                    1.0,
                    0.0,
                    0.0,
                    e.coupon ? perUnit : 0.0,
                    round2(lots * perUnit),
                    glvent});
    }

    // Writes one VPSHST row for each day in m_holdingDays with a positive holding, valued at that
    // month's price and the accrued interest, both converted with reportingFactor.
    for (const QDate& day : m_holdingDays) {
        const double lots = heldOn(day);
        if (lots <= 0) continue;
        const double price = round4(priceEuro(s, day) * reportingFactor(day));
        const double interest = round4(accruedInterestEuro(s, day) * reportingFactor(day));
        m_vpshst->row({text(day), contract, s.id, activity, QStringLiteral("L"), lots, lots, price,
                       interest, price, interest});
    }
}

// Steps in six-month moves from the 15th of the coupon month to the last coupon day on or before
// the day, then accrues the annual rate over actual days / 365. At 4 % on 1000 euro, 73 days give
// 8 euro.
double Generator::accruedInterestEuro(const Security& s, const QDate& day) const {
    if (s.couponRate <= 0) return 0;
    QDate last = month(s.couponMonth, 15);
    while (last > day)
        last = last.addMonths(-6);
    while (last.addMonths(6) <= day)
        last = last.addMonths(6);
    return nominalEuro(s) * s.couponRate / 100.0 * double(last.daysTo(day)) / 365.0;
}

// Writes one PSL order with a portfolio flag (3 % N, 57 % D, else null). One time in four it also
// writes one or two STO cost rows numbered from m_lastCost.
int Generator::writeOrder(int contract, const QDate& day) {
    const int order = ++m_lastOrder;
    QVariant portfolio;
    const double r = m_rng.unit();
    if (r < 0.03)
        portfolio = QStringLiteral("N");
    else if (r < 0.6)
        portfolio = QStringLiteral("D");
    m_psl->row({order, contract, text(day), portfolio, round2(m_rng.unit() * 10.0)});
    if (m_rng.chance(0.25)) {
        const int costs = m_rng.between(1, 2);
        for (int i = 0; i < costs; ++i)
            m_sto->row({++m_lastCost, order, round2(1.0 + m_rng.unit() * 24.0), 1.0});
    }
    return order;
}

} // namespace demo::generator
