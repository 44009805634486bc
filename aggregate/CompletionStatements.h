#pragma once

#include <QString>

/// Statements of the completion step: the issuer look-up, the income and dividend statements
/// of field 3.8. and the direct-investment statement of field 3.12. Built here, from their
/// pieces, and nowhere else.
namespace completion {

/// The report rows of a report with each row's identity (`identityColumn`, on the alias T), by
/// which completion writes the row back.
QString reportRows(qint64 idPor, const QString& identityColumn);

/// The issuer and security data of a security (parameter SFVP); with `places`, of the securities
/// of the key list :SFVP_1.. (the security as KEY_SFVP).
QString issuerStatement(int places = 0);

/// What selects the deals a report row's income is made of.
struct IncomeFilter {
    bool sectorGroup = false;     ///< the row stands for a sector: the clients of its keys, not one client
    QString sfdjvList;            ///< activity codes as an SQL list
    qint64 idPor = 0;             ///< report number whose detail rows name the sector's clients
    bool keyHasClientName = true; ///< K16 is a grouping key of the run
    bool veruvi = false;          ///< VERUVI's filter: V and S persons left out except contract 50838
    /// With places (client group only): the rows of the securities :SFVP_1.. and clients
    /// :SFOSB_1.. at once, grouped by security and client (KEY_SFVP, KEY_SFOSB).
    int places = 0;
};

/// Income of a row: parameters SFVP, DATUMOD, DATUMDO and, in the client group, SFOSB; in the
/// sector group OBLIKA, SEKTOR, K15, K313, K25 (and K16 when it is a key) as the row's group keys.
QString incomeStatement(const IncomeFilter& filter, bool euroPeriod);
/// Gross dividends of a row; the same parameters as the income statement.
QString dividendStatement(const IncomeFilter& filter);
/// The securities (as KEY_SFVP) with a deal of the period that the income statement's conditions
/// on the deal itself pass, whoever its client (parameters DATUMOD, DATUMDO). A row's income and
/// dividend statements sum only deals of its security that pass these conditions (and more), so
/// for any other security they find none and give 0. One statement for the whole period: a key
/// list would not narrow the engine's walk over the period's deals, only repeat it.
QString securitiesWithIncomeDeals(const QString& sfdjvList);
/// The securities (as KEY_SFVP) with a dividend (KPN) of the period (parameters DATUMOD,
/// DATUMDO); the dividend statement of any other security sums nothing.
QString securitiesWithDividends();
/// Number of qualifying holding records of a client in a security at the end of the period
/// (parameters SFVP, SFOSB, DATUMDO); with `places`, as the income statement's.
QString directInvestmentStatement(const QString& sfdjvList, bool veruvi, int places = 0);

} // namespace completion
