#pragma once

// Deterministic generator of the demo back office.
//
// The data covers the months around a given day: holdings on every month end from 17 months
// before that day's month to one month after it, trades and income from the history month
// on. Clients hold positions under contracts; every position is simulated month by month
// from a few planned trades, and its holdings, income and repayments follow from those
// trades, so the tables agree with each other. A fixed set of showcase clients guarantees
// that every case the report distinguishes occurs in the month before the given day (the
// period the main window proposes); the scale multiplies the random clients on top of them.

#include "demo/DemoBackOffice.h"
#include "demo/DemoCatalog.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <stdexcept>
#include <vector>

namespace demo::generator {

using namespace catalog;

/// A generation failure; carries the message for the caller's error text.
struct GenerationError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// splitmix64: small, fast and the same on every platform. Distributions are our own.
class Rng {
public:
    explicit Rng(quint32 seed) : m_state(0x5EED0000DE110000ull ^ seed) {}

    quint64 next() {
        quint64 z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    /// A whole number from 0 to n - 1.
    int below(int n) { return n <= 1 ? 0 : int(next() % quint64(n)); }
    /// A whole number from lo to hi, both included.
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    /// A number from 0 (included) to 1 (excluded).
    double unit() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }
    bool chance(double p) { return unit() < p; }
    /// An index into weights, chosen in proportion to them.
    template <class Weights> int weighted(const Weights& weights) {
        int total = 0;
        for (int w : weights)
            total += w;
        int r = below(total);
        int i = 0;
        for (int w : weights) {
            if (r < w) return i;
            r -= w;
            ++i;
        }
        return i - 1;
    }

private:
    quint64 m_state;
};

inline double round2(double x) {
    return std::round(x * 100.0) / 100.0;
}
inline double round4(double x) {
    return std::round(x * 10000.0) / 10000.0;
}
inline double round6(double x) {
    return std::round(x * 1000000.0) / 1000000.0;
}

inline bool isWeekend(const QDate& d) {
    return d.dayOfWeek() >= 6;
}

inline QDate addBusinessDays(QDate d, int n) {
    while (n > 0) {
        d = d.addDays(1);
        if (!isWeekend(d)) --n;
    }
    return d;
}

inline QDate previousBusinessDay(QDate d) {
    do
        d = d.addDays(-1);
    while (isWeekend(d));
    return d;
}

inline QDate monthEnd(const QDate& firstOfMonth) {
    return QDate(firstOfMonth.year(), firstOfMonth.month(), firstOfMonth.daysInMonth());
}

/// Prepared INSERT reused for every row of one table.
class Inserter {
public:
    Inserter(QSqlDatabase& db, const QString& table, const QStringList& columns)
        : m_query(db), m_table(table) {
        QStringList marks;
        for (int i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                .arg(table, columns.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
        if (!m_query.prepare(sql))
            throw GenerationError(
                QStringLiteral("cannot prepare %1: %2").arg(sql, m_query.lastError().text()).toStdString());
    }

    void row(std::initializer_list<QVariant> values) {
        int i = 0;
        for (const QVariant& v : values)
            m_query.bindValue(i++, v);
        if (!m_query.exec())
            throw GenerationError(QStringLiteral("cannot insert into %1: %2")
                                      .arg(m_table, m_query.lastError().text())
                                      .toStdString());
        ++m_rows;
    }

    int rows() const { return m_rows; }

private:
    QSqlQuery m_query;
    QString m_table;
    int m_rows = 0;
};

inline QVariant nullable(const char* text) {
    return text ? QVariant(QString::fromUtf8(text)) : QVariant();
}
inline QVariant nullable(const QString& text, bool isNull) {
    return isNull ? QVariant() : QVariant(text);
}

// ------------------------------------------------------------------------------------------
// Clients

enum class Profile {
    HomeHousehold,
    HomeNonProfit,
    HomeCompany,
    HomeFinancial,
    HomeGovernment,
    ForeignHousehold,
    ForeignCompany,
    Unsectored,
};

struct ProfileShare {
    Profile profile;
    int perScale; ///< clients of this kind per unit of scale
};

inline constexpr std::array kProfileMix = {
    ProfileShare{Profile::HomeHousehold, 22}, ProfileShare{Profile::HomeNonProfit, 2},
    ProfileShare{Profile::HomeCompany, 6},    ProfileShare{Profile::HomeFinancial, 6},
    ProfileShare{Profile::HomeGovernment, 4}, ProfileShare{Profile::ForeignHousehold, 5},
    ProfileShare{Profile::ForeignCompany, 5}, ProfileShare{Profile::Unsectored, 2},
};

const char* const kHomeSurnames[] = {"Novak",  "Horvat", "Kovačič",   "Krajnc", "Zupančič", "Potočnik",
                                     "Kovač",  "Mlakar", "Kos",       "Vidmar", "Golob",    "Turk",
                                     "Božič",  "Kralj",  "Korošec",   "Zupan",  "Bizjak",   "Hribar",
                                     "Kotnik", "Rozman", "Kavčič",    "Petek",  "Žagar",    "Koželj",
                                     "Oblak",  "Košir",  "Žnidaršič", "Hočevar"};
const char* const kHomeFirstNames[] = {
    "Ana",   "Marija", "Maja",   "Irena", "Mojca", "Nina",  "Eva",   "Špela", "Nataša",  "Tjaša",  "Franc",
    "Janez", "Marko",  "Andrej", "Jože",  "Luka",  "Matej", "Tomaž", "Žiga",  "Boštjan", "Primož", "Urška"};
const char* const kForeignSurnames[] = {"Müller", "Schmidt", "Huber", "Gruber",    "Rossi",     "Bianchi",
                                        "Smith",  "Jones",   "Babić", "Kovačević", "Jovanović", "Weber"};
const char* const kForeignFirstNames[] = {"Thomas", "Anna",  "Marco",  "Giulia", "John",  "Mary",
                                          "Ivan",   "Petra", "Stefan", "Lena",   "Goran", "Sophie"};
const char* const kPlaces[] = {"Pohorje",      "Soča",       "Kras",      "Savinja", "Posočje",
                               "Primorje",     "Notranjska", "Dolenjska", "Koroška", "Prekmurje",
                               "Bela krajina", "Zasavje",    "Gorenjska", "Haloze"};
const char* const kTrades[] = {"trgovina",    "storitve",    "gradbeništvo", "inženiring", "transport",
                               "elektronika", "informatika", "lesarstvo",    "turizem",    "kovinarstvo"};
const char* const kHomeForms[] = {"d.o.o.", "d.d.", "k.d."};
const char* const kForeignStems[] = {"Alpen",  "Donau", "Adria",    "Baltic",
                                     "Nordic", "Atlas", "Meridian", "Danubia"};
const char* const kForeignKinds[] = {"Invest", "Holding", "Capital", "Trading", "Logistics"};
const char* const kForeignForms[] = {"GmbH", "AG", "Ltd", "S.r.l.", "d.o.o.", "Inc."};
const char* const kForeignCountries[] = {"A", "D", "H", "U", "C", "G", "I", "N", "B", "R"};

template <class T, std::size_t N> const T& pick(Rng& rng, const T (&items)[N]) {
    return items[rng.below(int(N))];
}

/// Sectors are dealt in turn rather than drawn, so that every sector of a list occurs as
/// soon as there are as many clients of the kind as the list is long.
template <class T, std::size_t N> const T& inTurn(int& counter, const T (&items)[N]) {
    return items[counter++ % int(N)];
}

struct Client {
    int id = 0;
    Profile profile = Profile::HomeHousehold;
    bool household = false;
    bool foreign = false;
};

/// A planned change of a position: a purchase (lots > 0) or a sale (lots < 0).
struct PlannedTrade {
    QDate day;
    double lots;
    char kind;      ///< DOG.SFPDG
    int market = 0; ///< 0: chosen from the security's listings
};

struct ShowcaseHolding {
    int security;
    double lots;
    std::vector<PlannedTrade> extra = {}; ///< trades besides the opening purchase
};

struct ShowcaseContract {
    const char* activity;
    std::vector<ShowcaseHolding> holdings;
    int id = 0;                      ///< 0: the next free contract id
    const char* reporting = nullptr; ///< POG.POROCANJE_VRP
};

struct ShowcaseClient {
    int id; ///< 0: the next free client id
    const char* name;
    const char* firstName; ///< nullptr for legal persons
    const char* country;   ///< nullptr: NULL
    const char* sector;    ///< nullptr: NULL
    const char* status;
    const char* regNo; ///< nullptr: NULL
    std::vector<ShowcaseContract> contracts;
};

/// Contract id the client-specific rules of one institution single out.
constexpr int kSingledOutContract = 50838;
constexpr int kInstitution = 2;
constexpr int kFirstClientId = 1001;
constexpr int kFirstContractId = 10001;

// ------------------------------------------------------------------------------------------

struct IncomeEvent {
    QDate record;  ///< the holding that counts is the one settled on this day
    QDate payment; ///< settlement day of the income
    double perUnitEuro;
    bool coupon;
};

class Generator {
public:
    Generator(QSqlDatabase& db, const GeneratorOptions& options)
        : m_db(db), m_options(options), m_rng(options.seed) {
        const QDate today = options.today;
        m_monthZero = QDate(today.year(), today.month(), 1);
        m_changeover = euroChangeoverFor(today);
        m_historyStart = m_monthZero.addMonths(-17);
        m_rateStart = m_monthZero.addMonths(-18);
        m_windowEnd = monthEnd(m_monthZero.addMonths(1));
        for (int offset = -16; offset <= 1; ++offset)
            m_holdingDays.push_back(monthEnd(m_monthZero.addMonths(offset)));
        m_holdingDays.push_back(m_changeover);
        std::sort(m_holdingDays.begin(), m_holdingDays.end());
        m_holdingDays.erase(std::unique(m_holdingDays.begin(), m_holdingDays.end()), m_holdingDays.end());
    }

    GeneratorStats run() {
        writeReferenceData();
        buildRates();
        buildPrices();
        writeSecurities();
        writePersonsAndPositions();
        GeneratorStats stats;
        stats.persons = m_osb->rows();
        stats.securities = int(kSecurities.size());
        stats.contracts = m_pog->rows();
        stats.holdings = m_vpshst->rows();
        stats.trades = m_dog->rows();
        return stats;
    }

private:
    // --- dates ----------------------------------------------------------------------------

    QDate month(int offset, int day = 1) const {
        const QDate first = m_monthZero.addMonths(offset);
        return QDate(first.year(), first.month(), std::min(day, first.daysInMonth()));
    }

    int monthOffset(const QDate& d) const {
        return (d.year() - m_monthZero.year()) * 12 + (d.month() - m_monthZero.month());
    }

    /// A day in the stored form of the back office's dates.
    QString text(const QDate& d) {
        auto it = m_dateTexts.find(d.toJulianDay());
        if (it == m_dateTexts.end())
            it = m_dateTexts.insert(d.toJulianDay(), d.toString(QStringLiteral("yyyy-MM-dd 00:00:00")));
        return *it;
    }

    QVariant dateOrNull(const std::optional<QDate>& d) { return d ? QVariant(text(*d)) : QVariant(); }

    QDate randomBusinessDay(int offset) {
        const QDate first = month(offset);
        QDate d;
        do
            d = first.addDays(m_rng.below(first.daysInMonth()));
        while (isWeekend(d));
        return d;
    }

    bool euroPeriod(const QDate& d) const { return d >= m_changeover; }
    /// Factor from euro to the reporting currency of the day (the old currency before the changeover).
    double reportingFactor(const QDate& d) const { return euroPeriod(d) ? 1.0 : kConversionRate; }

    // --- rates ----------------------------------------------------------------------------

    void buildRates();

    double perEuro(Currency c, const QDate& d) const;

    /// Middle rate of a currency on a day: units of the old currency per unit before the
    /// changeover, units per euro from it on.
    double rate(Currency c, const QDate& d) const;

    static Currency currencyOf(Quote q);

    // --- prices ---------------------------------------------------------------------------

    void buildPrices();

    double priceEuro(const Security& s, const QDate& d) const;

    /// Price of one unit in the currency the trade is made in.
    double tradePrice(const Security& s, double euro, const QDate& day) const;

    /// Rate of a trade settled on `settled`: a home-currency trade has rate 1; a foreign one
    /// the middle rate of its currency on the settlement day.
    double tradeRate(const Security& s, const QDate& settled) const;

    double nominalEuro(const Security& s) const;

    // --- reference tables -----------------------------------------------------------------

    void writeReferenceData();

    // --- securities -----------------------------------------------------------------------

    std::optional<QDate> maturity(const Security& s) const;

    std::optional<QDate> issueDay(const Security& s) const;

    void writeSecurities();

    /// ISIN with a valid check digit (a wrong one for the security that trips the check): country,
    /// nine digits derived from the security id.
    static QString isin(const Security& s);
    /// A company registration number with its check digit (weights 7 to 2, modulo 11) from six
    /// digits; a base that can have no check digit is moved on to the next one.
    static QString companyNumber(int base);

    static int isinCheckDigit(const QString& body);

    void writePaymentSchedule(const Security& s, Inserter& kpn, std::vector<IncomeEvent>& events);

    const Security& security(int id) const;

    // --- persons and positions ------------------------------------------------------------

    void openPositionWriters();

    void writePersonsAndPositions();

    int nextContractId();

    int writeContract(int client, const QString& activity, int id, const QVariant& reporting);

    void writeShowcaseClient(const ShowcaseClient& c);

    void writeRandomClient(Profile profile);

    void writeRandomContract(const Client& client);

    double randomLots(const Client& client, const Security& s);

    std::vector<PlannedTrade> randomPlan(const Client& client, const QString& activity, const Security& s);

    /// The market a trade is made on: one of the security's listings valid on the day, or
    /// the over-the-counter market of its currency.
    int tradeMarket(const Security& s, const QDate& day);

    struct Settlement {
        QDate settled;
        double change;
    };

    void writePosition(int contract, const QString& activity, const Security& s,
                       std::vector<PlannedTrade> plan);

    double accruedInterestEuro(const Security& s, const QDate& day) const;

    int writeOrder(int contract, const QDate& day);

    // --- showcase -------------------------------------------------------------------------

    /// Clients whose positions make every case of the report occur in the usual period:
    /// each cross-border form, the excluded wholly domestic and wholly foreign positions,
    /// every activity, clients without a sector, direct investments, trades of every kind.
    std::vector<ShowcaseClient> showcaseClients();

    QSqlDatabase& m_db;
    const GeneratorOptions& m_options;
    Rng m_rng;

    QDate m_monthZero, m_changeover, m_historyStart, m_rateStart, m_windowEnd;
    std::vector<QDate> m_holdingDays;
    QHash<qint64, QString> m_dateTexts;
    std::array<std::vector<double>, std::size_t(Currency::Count)> m_perEuro;
    std::map<int, std::vector<double>> m_prices;
    std::map<int, std::vector<IncomeEvent>> m_income;
    int m_currentPeriod = 1;

    std::optional<Inserter> m_osb, m_pog, m_dog, m_psl, m_sto, m_vpshst;
    std::array<int, 8> m_dealt = {}; ///< sectors dealt so far, per profile
    int m_nextClient = kFirstClientId;
    int m_nextContract = kFirstContractId;
    int m_lastTrade = 0, m_lastOrder = 0, m_lastCost = 0;
};

} // namespace demo::generator
