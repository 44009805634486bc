// The demo generator's people: persons, clients and their contracts, the showcase clients.

#include "demo/DemoGenerator.h"

namespace demo::generator {

using namespace catalog;

// Creates the inserters shared by the contract, trade, order, cost and holding writers and used
// for the OSB rows. Every row written through them must list its values in the column order given
// here, so this has to run before any of them is used.
void Generator::openPositionWriters() {
    m_osb.emplace(m_db, QStringLiteral("OSB"),
                  QStringList{"SFOSB", "NZV", "IME", "MTS", "SFSOS", "SFDRZ", "SEKTORIZACIJA"});
    m_pog.emplace(m_db, QStringLiteral("POG"),
                  QStringList{"IDPOG", "SFOSB", "SFDJV", "ST", "DANOD", "POROCANJE_VRP"});
    m_dog.emplace(m_db, QStringLiteral("DOG"),
                  QStringList{"IDDOG",  "IDPOG",  "SFVP",   "SFDJV",   "SFPDG",  "SFDOG",
                              "SFFIS",  "SFTRG",  "IDPSL",  "IDOBD",   "DAN",    "ZPD",
                              "LOT",    "VP",     "GLVVLT", "TCJVLT",  "TCJTVL", "PVZPLC",
                              "PVZPRJ", "OBRVLT", "GOT",    "SFGLVENT"});
    m_psl.emplace(m_db, QStringLiteral("PSL"),
                  QStringList{"IDPSL", "IDPOG", "DAN", "PTFVP", "PVZPRJDOD"});
    m_sto.emplace(m_db, QStringLiteral("STO"), QStringList{"IDSTO", "IDPSL", "VRD", "TCJVLT"});
    m_vpshst.emplace(m_db, QStringLiteral("VPSHST"),
                     QStringList{"DAN", "IDPOG", "SFVP", "SFDJV", "SFSVP", "LOT0", "LOT", "GLV", "OBR",
                                 "GLVVRD", "OBRVRD"});
}

void Generator::writePersonsAndPositions() {
    openPositionWriters();
    // Issuers go into OSB first, then the institution, then the showcase and random clients.
    for (const Issuer& i : kIssuers)
        m_osb->row({i.id, QString::fromUtf8(i.name), QVariant(), QString::fromUtf8(i.regNo),
                    QStringLiteral("P"), QString::fromUtf8(i.country), nullable(i.sector)});
    // The institution's OSB row is written here, which is why writeShowcaseClient skips it and
    // only adds its contracts.
    m_osb->row({kInstitution, QStringLiteral("Demo banka d.d."), QVariant(), QStringLiteral("5999812"),
                QStringLiteral("P"), QStringLiteral("S"), QStringLiteral("S.122")});

    // Showcase clients come before random ones, so the showcase clients with id 0 take the first
    // numbers from m_nextClient.
    for (const ShowcaseClient& c : showcaseClients())
        writeShowcaseClient(c);
    // Each profile gets perScale × scale random clients, so perScale 5 at scale 2 gives 10. A
    // scale of 0 writes none.
    for (const ProfileShare& share : kProfileMix)
        for (int i = 0; i < share.perScale * m_options.scale; ++i)
            writeRandomClient(share.profile);
}

// Hands out contract ids in sequence but passes over kSingledOutContract, which a showcase
// contract claims by name. When the counter reaches that id, the next one is returned and the
// counter moves on by two.
int Generator::nextContractId() {
    int id = m_nextContract++;
    if (id == kSingledOutContract) id = m_nextContract++;
    return id;
}

// A non-zero id is used as given, and zero draws the next id. The ST value joins activity and
// contract, such as "W/17". Every contract starts two years before the history start.
int Generator::writeContract(int client, const QString& activity, int id, const QVariant& reporting) {
    const int contract = id ? id : nextContractId();
    m_pog->row({contract, client, activity, QStringLiteral("%1/%2").arg(activity).arg(contract),
                text(m_historyStart.addYears(-2)), reporting});
    return contract;
}

void Generator::writeShowcaseClient(const ShowcaseClient& c) {
    // An id of 0 takes the next client number; a non-zero id, such as kInstitution, is kept.
    const int id = c.id ? c.id : m_nextClient++;
    if (id != kInstitution)
        m_osb->row({id, QString::fromUtf8(c.name), nullable(c.firstName), nullable(c.regNo),
                    QString::fromUtf8(c.status), nullable(c.country), nullable(c.sector)});
    for (const ShowcaseContract& k : c.contracts) {
        const QString activity = QString::fromUtf8(k.activity);
        const int contract = writeContract(id, activity, k.id, nullable(k.reporting));
        for (const ShowcaseHolding& h : k.holdings) {
            const Security& s = security(h.security);
            std::vector<PlannedTrade> plan;
            // A security with an issue month starts with a subscription on its issue day on the
            // primary market. Any other starts with a purchase on a random business day of month
            // −17.
            if (const auto issued = issueDay(s))
                plan.push_back({*issued, h.lots, 'A', market::Primary});
            else
                plan.push_back({randomBusinessDay(-17), h.lots, 'N'});
            // The extra trades may come in any order, because writePosition sorts the plan by day
            // and keeps the given order among trades on the same day.
            plan.insert(plan.end(), h.extra.begin(), h.extra.end());
            writePosition(contract, activity, s, plan);
        }
    }
}

// Makes one random client of the given profile. The name, registration number, status, country and
// sector are set per profile, the OSB row is written, and then one to three contracts follow.
void Generator::writeRandomClient(Profile profile) {
    Client client;
    client.id = m_nextClient++;
    client.profile = profile;
    QString name, firstName, regNo, status = QStringLiteral("P");
    QVariant country = QStringLiteral("S"), sector;
    bool noFirstName = true, noRegNo = false;
    // About 3 % get no country and 2 % of the rest an empty string; all others are "S".
    auto homeCountry = [&] {
        if (m_rng.chance(0.03)) return QVariant();
        if (m_rng.chance(0.02)) return QVariant(QString());
        return QVariant(QStringLiteral("S"));
    };
    auto foreignCountry = [&] { return QVariant(QString::fromUtf8(pick(m_rng, kForeignCountries))); };
    // Seven digits come from companyNumber for a random six-digit base. Two particular results are
    // replaced by a third, so no random client carries either of them. One in five gets "000"
    // appended, which makes ten digits.
    auto homeRegNo = [&] {
        QString r = companyNumber(m_rng.between(100000, 999999));
        if (r == QLatin1String("5026024") || r == QLatin1String("5092221")) r = QStringLiteral("5026032");
        if (m_rng.chance(0.2)) r += QStringLiteral("000");
        return r;
    };
    auto homeCompanyName = [&] {
        return QStringLiteral("%1 %2 %3")
            .arg(QString::fromUtf8(pick(m_rng, kPlaces)), QString::fromUtf8(pick(m_rng, kTrades)),
                 QString::fromUtf8(pick(m_rng, kHomeForms)));
    };
    switch (profile) {
    case Profile::HomeHousehold:
    case Profile::ForeignHousehold: {
        const bool foreign = profile == Profile::ForeignHousehold;
        client.household = true;
        client.foreign = foreign;
        status = QStringLiteral("F");
        name = QString::fromUtf8(foreign ? pick(m_rng, kForeignSurnames) : pick(m_rng, kHomeSurnames));
        firstName =
            QString::fromUtf8(foreign ? pick(m_rng, kForeignFirstNames) : pick(m_rng, kHomeFirstNames));
        noFirstName = false;
        noRegNo = true;
        static const char* const home[] = {"S.14", "S.141", "S.1411", "S.14", "S.142", "S.143", "S.144"};
        static const char* const abroad[] = {"S.24", "S.25", "S.94", "S.14", "S.2"};
        // The sector comes from inTurn with this profile's own m_dealt slot, so no two profiles
        // share that state.
        sector = QString::fromUtf8(foreign ? inTurn(m_dealt[int(profile)], abroad)
                                           : inTurn(m_dealt[int(profile)], home));
        country = foreign ? foreignCountry() : homeCountry();
        break;
    }
    case Profile::HomeNonProfit:
        name = QStringLiteral("Društvo %1").arg(QString::fromUtf8(pick(m_rng, kPlaces)));
        regNo = homeRegNo();
        static const char* const sectors[] = {"S.15", "S.1501"};
        sector = QString::fromUtf8(inTurn(m_dealt[int(profile)], sectors));
        country = homeCountry();
        break;
    case Profile::HomeCompany: {
        name = homeCompanyName();
        regNo = homeRegNo();
        static const char* const sectors[] = {"S.11", "S.11", "S.11001", "S.11002", "S.11003"};
        sector = QString::fromUtf8(inTurn(m_dealt[int(profile)], sectors));
        country = homeCountry();
        break;
    }
    case Profile::HomeFinancial: {
        static const char* const kinds[] = {"Zavarovalnica %1 d.d.", "Pokojninska družba %1 d.d.",
                                            "Vzajemni sklad %1", "Borznoposredniška hiša %1 d.o.o.",
                                            "Hranilnica %1 d.d."};
        name = QString::fromUtf8(pick(m_rng, kinds)).arg(QString::fromUtf8(pick(m_rng, kPlaces)));
        regNo = homeRegNo();
        static const char* const sectors[] = {"S.121", "S.122", "S.12201", "S.124", "S.128",
                                              "S.129", "S.123", "S.125",   "S.126", "S.127"};
        sector = QString::fromUtf8(inTurn(m_dealt[int(profile)], sectors));
        country = homeCountry();
        break;
    }
    case Profile::HomeGovernment: {
        static const char* const kinds[] = {"Občina %1", "Javni sklad %1", "Zavod %1",
                                            "Regionalna agencija %1"};
        name = QString::fromUtf8(pick(m_rng, kinds)).arg(QString::fromUtf8(pick(m_rng, kPlaces)));
        regNo = homeRegNo();
        static const char* const sectors[] = {"S.1311", "S.1313", "S.1321", "S.13", "S.1312", "S.1314"};
        sector = QString::fromUtf8(inTurn(m_dealt[int(profile)], sectors));
        country = QStringLiteral("S");
        break;
    }
    case Profile::ForeignCompany: {
        client.foreign = true;
        name = QStringLiteral("%1 %2 %3")
                   .arg(QString::fromUtf8(pick(m_rng, kForeignStems)),
                        QString::fromUtf8(pick(m_rng, kForeignKinds)),
                        QString::fromUtf8(pick(m_rng, kForeignForms)));
        // The HRB number is always drawn, so the sequence of random draws does not depend on
        // noRegNo.
        noRegNo = m_rng.chance(0.5);
        regNo = QStringLiteral("HRB %1").arg(m_rng.between(1000, 99999));
        static const char* const sectors[] = {"S.2", "S.21", "S.22", "S.9", "S.11", "S.122"};
        sector = QString::fromUtf8(inTurn(m_dealt[int(profile)], sectors));
        country = foreignCountry();
        break;
    }
    case Profile::Unsectored: {
        // Foreign and household are drawn independently, so a foreign household still gets home
        // names.
        client.foreign = m_rng.chance(0.3);
        client.household = m_rng.chance(0.5);
        if (client.household) {
            status = QStringLiteral("F");
            name = QString::fromUtf8(pick(m_rng, kHomeSurnames));
            firstName = QString::fromUtf8(pick(m_rng, kHomeFirstNames));
            noFirstName = false;
            noRegNo = true;
        } else {
            name = homeCompanyName();
            regNo = homeRegNo();
        }
        // The sector is left null, empty or only spaces, chosen through this profile's own m_dealt
        // slot.
        static const char* const sectors[] = {nullptr, "", "  "};
        sector = nullable(inTurn(m_dealt[int(profile)], sectors));
        country = client.foreign ? foreignCountry() : homeCountry();
        break;
    }
    }
    m_osb->row({client.id, name, nullable(firstName, noFirstName), nullable(regNo, noRegNo), status,
                country, sector});

    // One contract always, a second with 30 % chance and a third with 5 %.
    const int contracts = 1 + (m_rng.chance(0.3) ? 1 : 0) + (m_rng.chance(0.05) ? 1 : 0);
    for (int k = 0; k < contracts; ++k)
        writeRandomContract(client);
}

// Writes one random contract with a weighted activity and reporting flag, then picks its positions
// from the securities by weights adjusted for the client.
void Generator::writeRandomContract(const Client& client) {
    static const char* const activities[] = {"W", "N", "U", "C", "X", "L", "K"};
    static const int activityWeights[] = {45, 12, 10, 10, 10, 6, 4};
    // The weights sum to 92, so "W" comes up 45 times in 92.
    const QString activity = QString::fromUtf8(activities[m_rng.weighted(activityWeights)]);
    QVariant reporting;
    const double r = m_rng.unit();
    // Draws below 0.03 give "D", draws from 0.03 to 0.33 give "N", and the rest leave the
    // reporting flag null.
    if (r < 0.03)
        reporting = QStringLiteral("D");
    else if (r < 0.33)
        reporting = QStringLiteral("N");
    const int contract = writeContract(client.id, activity, 0, reporting);

    int positions = 1;
    switch (client.profile) {
    case Profile::HomeHousehold:
    case Profile::ForeignHousehold:
    case Profile::Unsectored:
        positions = m_rng.between(1, 4);
        break;
    case Profile::HomeFinancial:
        positions = m_rng.between(3, 7);
        break;
    default:
        positions = m_rng.between(2, 5);
        break;
    }
    std::vector<int> weights;
    for (const Security& s : kSecurities) {
        // Weights are scaled by 4 so the halving for households stays exact in integers: weight 3
        // becomes 12, a household's bond 6, and a financial client's bond 36. Foreign clients
        // double every home-quoted security.
        int w = s.weight * 4;
        const bool bond = s.percentPrice;
        if (client.household && bond) w /= 2;
        if ((client.profile == Profile::HomeFinancial || client.profile == Profile::HomeGovernment) &&
            bond)
            w *= 3;
        if (client.foreign && s.quote == Quote::Home) w *= 2;
        weights.push_back(w);
    }
    for (int p = 0; p < positions; ++p) {
        const int chosen = m_rng.weighted(weights);
        weights[std::size_t(chosen)] = 0; // one position per security and contract
        writePosition(contract, activity, kSecurities[std::size_t(chosen)],
                      randomPlan(client, activity, kSecurities[std::size_t(chosen)]));
    }
}

// Lists the fixed clients. Each entry gives id, name, first name, country, sector, status and
// registration number, then its contracts with activity, holdings (security, lots, extra trades)
// and an optional contract id and reporting flag. Together they include null, empty and foreign
// countries, a missing or empty sector, a ten-digit registration number, the singled-out contract,
// the "D" flag, trades just before the changeover and the checked securities.
std::vector<ShowcaseClient> Generator::showcaseClients() {
    // The last two business days before m_changeover, for trades concluded just before the switch.
    const QDate lastBeforeEuro = previousBusinessDay(m_changeover);
    const QDate twoBeforeEuro = previousBusinessDay(lastBeforeEuro);
    // Returns a day of month −1, moved forward past a weekend: if month(−1, 6) falls on a Saturday
    // it becomes Monday the 8th.
    auto inPeriod = [&](int day) {
        QDate d = month(-1, day);
        while (isWeekend(d))
            d = d.addDays(1);
        return d;
    };
    // clang-format off
    return {
        {0, "Novak", "Ana", "S", "S.1411", "F", nullptr, {
            {"W", {{102, 300}, {125, 120, {{inPeriod(6), 30, 'N'}}}, {123, 200},
                   {101, 150, {{inPeriod(13), -50, 'P'}, {lastBeforeEuro, 20, 'N'}}}, {111, 100}, {113, 20}}},
            {"N", {{126, 80, {{inPeriod(20), 10, 'B'}}}, {128, 500}}}}},
        {0, "Alpenländische Holding GmbH", nullptr, "A", "S.21", "P", "FN 120345k", {
            {"W", {{101, 4000, {{inPeriod(9), -500, 'b'}}}, {102, 6000, {{twoBeforeEuro, -100, 'P'}}},
                   {124, 3000, {{inPeriod(16), 200, 'B'}}}, {126, 2500}, {115, 7200}, {112, 1000}}}}},
        {0, "Kovinar d.o.o.", nullptr, "S", "S.11", "P", "5384567", {
            {"W", {{132, 6000}, {129, 200}, {113, 50}}}}},
        {0, "Gradnja Posavje d.d.", nullptr, "S", "S.11001", "P", "5467128000", {
            {"W", {{132, 4400}}}, {"U", {{132, 4100}}}}},
        {0, "Zupančič", "Marko", "S", nullptr, "F", nullptr, {
            {"U", {{125, 90}, {127, 40}}}}},
        {0, "Kovačević", "Ivan", "H", "", "F", nullptr, {
            {"C", {{101, 60}, {104, 300, {{inPeriod(3), 100, 'N'}}}}}}},
        {0, "Investicijska družba Soča d.d.", nullptr, "S", "S.11", "V", "5501237", {
            {"W", {{102, 1500}, {125, 700}}, kSingledOutContract},
            {"W", {{102, 800}, {126, 300}}}}},
        {0, "Pokojninska družba Karavanke d.d.", nullptr, "S", "S.128", "S", "5622212", {
            {"X", {{123, 2500, {{inPeriod(7), -300, '{'}}}, {133, 300}, {131, 150}}}}},
        {kInstitution, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, {
            {"L", {{129, 2000, {{inPeriod(11), 50, 'V'}}}, {130, 1500}, {131, 1000, {{inPeriod(14), 100, 'N', market::OtcForeign}}},
                   {125, 5000, {{inPeriod(21), -1000, '{'}}}, {133, 2500, {{lastBeforeEuro, 100, 'N'}}},
                   {106, 3000}, {113, 400}}},
            {"W", {{126, 1200}}}}},
        {0, "Javni sklad za razvoj kadrov", nullptr, "S", "S.1312", "P", "5927153", {
            {"W", {{130, 300}, {135, 100}}}}},
        {0, "Horvat", "Petra", "H", "S.94", "F", nullptr, {
            {"W", {{101, 100}, {122, 50}, {121, 500}}}}},
        {0, "Müller", "Thomas", "D", "S.24", "F", nullptr, {
            {"W", {{102, 200}, {136, 10}}}}},
        {0, "Potočnik", "Jože", nullptr, "S.14", "F", nullptr, {
            {"W", {{125, 40}, {110, 15}, {107, 20}}}}},
        {0, "Krajnc", "Maja", "", "S.143", "F", nullptr, {
            {"C", {{126, 30}}}, {"K", {{125, 50}}}}},
        {0, "Kos", "Janez", "S", "S.14", "F", nullptr, {
            {"W", {{125, 100}}, 0, "D"}}},
        {0, "Skladi Karavanke d.o.o.", nullptr, "S", "S.124", "P", "1267442", {
            {"U", {{130, 800}, {126, 900}, {134, 5000}}}}},
        {0, "Preverba d.o.o.", nullptr, "S", "S.11", "P", "6021506", {
            {"W", {{checked::WrongIsin, 100}, {checked::NoPrice, 50}, {checked::PriceJump, 200},
                   {checked::LeavesReport, 300}}}}},
    };
    // clang-format on
}

} // namespace demo::generator
