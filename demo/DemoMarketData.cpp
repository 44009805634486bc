// The demo generator's market data: exchange rates, prices and the reference tables.

#include "demo/DemoGenerator.h"

namespace demo::generator {

using namespace catalog;

// Fills m_perEuro with one value per calendar day for every currency, then writes the VLN rows
// from it. Each series starts at the catalogue perEuro. A floating currency is multiplied on each
// weekday by 1 + (unit() − 0.5) × 0.008 and rounded to six places, so a draw of 0.75 raises it by
// 0.2 %. Weekend days repeat the last weekday value.
void Generator::buildRates() {
    // Counts both ends and runs 40 days past m_windowEnd, so dates after the window, such as
    // settlement days, read their own value and not the last one that the clamp in perEuro
    // repeats.
    const int days = int(m_rateStart.daysTo(m_windowEnd.addDays(40))) + 1;
    for (int c = 0; c < int(Currency::Count); ++c) {
        auto& series = m_perEuro[c];
        series.resize(days);
        double value = kCurrencies[c].perEuro;
        // EUR and SIT keep their catalogue value for the whole series and take no random draws.
        const bool floating = Currency(c) != Currency::EUR && Currency(c) != Currency::SIT;
        for (int i = 0; i < days; ++i) {
            const QDate d = m_rateStart.addDays(i);
            if (floating && !isWeekend(d)) value = round6(value * (1.0 + (m_rng.unit() - 0.5) * 0.008));
            series[i] = value;
        }
    }
    // For each weekday up to m_windowEnd and each currency, this writes two rows: kind "0" with
    // the middle rate and kind "1" with 0.995 of it. A middle of 1.200000 gives 1.194000.
    Inserter vln(m_db, QStringLiteral("VLN"), {"SFVLN", "SFVLT", "DAN", "TCJ"});
    for (int i = 0; i < days; ++i) {
        const QDate d = m_rateStart.addDays(i);
        if (isWeekend(d) || d > m_windowEnd) continue;
        for (int c = 0; c < int(Currency::Count); ++c) {
            // Uses rate and not perEuro, so days before the euro period carry the pre-euro values,
            // with SIT at 1.
            const double middle = rate(Currency(c), d);
            vln.row({QStringLiteral("0"), QString::fromUtf8(kCurrencies[c].code), text(d), middle});
            vln.row({QStringLiteral("1"), QString::fromUtf8(kCurrencies[c].code), text(d),
                     round6(middle * 0.995)});
        }
    }
}

// Indexes the series by the days since m_rateStart. The clamp gives earlier dates the first value
// and later dates the last.
double Generator::perEuro(Currency c, const QDate& d) const {
    const auto& series = m_perEuro[int(c)];
    const qint64 i = std::clamp<qint64>(m_rateStart.daysTo(d), 0, qint64(series.size()) - 1);
    return series[std::size_t(i)];
}

// In the euro period the per-euro value is the rate itself. Before it, SIT is 1.0 and every other
// currency gets kConversionRate divided by its per-euro value, rounded to six places, so a
// per-euro value of 2.0 yields half of kConversionRate.
double Generator::rate(Currency c, const QDate& d) const {
    if (euroPeriod(d)) return perEuro(c, d);
    if (c == Currency::SIT) return 1.0;
    return round6(kConversionRate / perEuro(c, d));
}

// Only USD, CHF and GBP quotes have their own currency; every other quote maps to EUR. The callers
// shown handle Quote::Home before calling.
Currency Generator::currencyOf(Quote q) {
    switch (q) {
    case Quote::USD:
        return Currency::USD;
    case Quote::CHF:
        return Currency::CHF;
    case Quote::GBP:
        return Currency::GBP;
    default:
        return Currency::EUR;
    }
}

// Stores 21 monthly prices per security for month offsets −18 to 2. priceEuro reads the entry at
// offset + 18.
void Generator::buildPrices() {
    for (const Security& s : kSecurities) {
        std::vector<double> path;
        // The checked securities are those with zero weight and an id at or above
        // checked::WrongIsin.
        if (s.weight == 0 && s.id >= checked::WrongIsin) {
            // Fixed prices, drawn from no random numbers: the price is missing (0) throughout,
            // or steady, or it jumps by 60 % in the usual report period (month -1).
            for (int offset = -18; offset <= 2; ++offset)
                path.push_back(s.id == checked::PriceJump && offset >= -1 ? s.priceEuro * 1.6 : s.priceEuro);
            m_prices[s.id] = std::move(path);
            continue;
        }
        // The price is stored before each move, so the entry for month −18 is the catalogue price
        // rounded to four places.
        double price = s.priceEuro;
        for (int offset = -18; offset <= 2; ++offset) {
            path.push_back(round4(price));
            // The swing is the full width of the monthly move. A draw of 1.0 would add 0.3 % to a
            // percent-priced paper and 3.5 % to any other.
            const double swing = s.percentPrice ? 0.006 : 0.07;
            price *= 1.0 + (m_rng.unit() - 0.5) * swing;
        }
        m_prices[s.id] = std::move(path);
    }
}

double Generator::priceEuro(const Security& s, const QDate& d) const {
    const auto& path = m_prices.at(s.id);
    // Months outside −18..2 take the nearest stored price. buildPrices must have run for this id
    // first.
    const int i = std::clamp(monthOffset(d) + 18, 0, int(path.size()) - 1);
    return path[std::size_t(i)];
}

// A home-quoted price is the euro price times the day's reportingFactor. Any other quote uses the
// day's per-euro value of its currency. Both are rounded to four places.
double Generator::tradePrice(const Security& s, double euro, const QDate& day) const {
    if (s.quote == Quote::Home) return round4(euro * reportingFactor(day));
    return round4(euro * perEuro(currencyOf(s.quote), day));
}

// The rate is taken on the settlement day; home-quoted trades get 1.0.
double Generator::tradeRate(const Security& s, const QDate& settled) const {
    if (s.quote == Quote::Home) return 1.0;
    return rate(currencyOf(s.quote), settled);
}

// Divides by the fixed catalogue value, not the daily series, so the result is the same on every
// day: a nominal of 1000 with perEuro 2.0 gives 500 euro.
double Generator::nominalEuro(const Security& s) const {
    return s.nominal / kCurrencies[int(s.nominalCurrency)].perEuro;
}

// Writes the lookup tables straight from the catalogue arrays, then the two euro changeovers, the
// yearly accounting periods and the settings rows.
void Generator::writeReferenceData() {
    Inserter djv(m_db, QStringLiteral("DJV"), {"SFDJV", "NZV"});
    for (const Activity& a : kActivities)
        djv.row({QString::fromUtf8(a.code), QString::fromUtf8(a.name)});

    Inserter drz(m_db, QStringLiteral("DRZ"), {"SFDRZ", "KRT", "NZV"});
    for (const Country& c : kCountries)
        drz.row({QString::fromUtf8(c.key), QString::fromUtf8(c.abbreviation), QString::fromUtf8(c.name)});

    Inserter vlt(m_db, QStringLiteral("VLT"), {"SFVLT", "ST", "NZV"});
    for (const CurrencyInfo& c : kCurrencies)
        vlt.row({QString::fromUtf8(c.code), QString::fromUtf8(c.numeric), QString::fromUtf8(c.name)});

    Inserter trg(m_db, QStringLiteral("TRG"), {"SFTRG", "NZV", "SFDRZTRG", "SFTRZ"});
    for (const Market& m : kMarkets)
        trg.row({m.id, QString::fromUtf8(m.name), nullable(m.country), nullable(m.kind)});

    Inserter fin(m_db, QStringLiteral("FIN"), {"SFFIN", "NZV", "SFLST"});
    for (const InstrumentKind& k : kInstrumentKinds)
        fin.row({QString::fromUtf8(k.code), QString::fromUtf8(k.name), QString::fromUtf8(k.listed)});

    Inserter euro(m_db, QStringLiteral("EUROOBD"), {"OZNAKA", "DANOD", "NZV"});
    euro.row({QStringLiteral("ES"), text(m_changeover), QStringLiteral("Prehod na evro")});
    euro.row({QStringLiteral("HR"), text(m_changeover.addYears(1)),
              QStringLiteral("Prehod na evro (Hrvaška)")});

    // Accounting periods by calendar year. The back office keeps the trades of every
    // open year in the current period, the highest IDOBD.
    Inserter obd(m_db, QStringLiteral("OBD"), {"IDOBD", "DANOD", "DANDO", "NZV"});
    // Ids run 1, 2, … with one period per calendar year. m_currentPeriod keeps the last id, and
    // every DOG row written later carries it. If the history starts in a later year than the
    // window ends, no period is written and the id stays 0.
    int id = 0;
    for (int year = m_historyStart.year(); year <= m_windowEnd.year(); ++year)
        obd.row({++id, text(QDate(year, 1, 1)), text(QDate(year, 12, 31)),
                 QStringLiteral("Leto %1").arg(year)});
    m_currentPeriod = id;

    Inserter ini(m_db, QStringLiteral("INISET"), {"KLJUC", "VREDNOST"});
    ini.row({QStringLiteral("RW_ClientId"), m_options.clientId});
    ini.row({QStringLiteral("RW_Verzija"), QStringLiteral("3.10")});
}

} // namespace demo::generator
