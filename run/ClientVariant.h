#pragma once

#include <QString>

/// What the client institution running the program changes in the report. Resolved once at
/// start-up from the institution's setting (clientVariantFor in rules/ClientVariants.h) and kept
/// in the run state; the steps ask it and never compare the client id themselves.
struct ClientVariant {
    QString id; ///< ZOZE, FB, ZEZEDUZAVA, MP, VEDO, VERUVI, ZOV, BK; empty for the standard report

    /// ZOZE: clients without a sector are asked about before the detail rows are collected;
    /// securities whose label ends in "_S" stay in the euro period and keep that ending as the
    /// issuer's security mark; purchases count the settlement costs (STO, PROVIZIJA_PSL).
    bool zozeRules = false;
    /// VERUVI: clients with status V or S count only under contract 50838, and the market of a
    /// position follows the ISIN (status V: domestic).
    bool veruviFilter = false;
    /// FB, ZEZEDUZAVA, MP, VEDO: report rows are grouped without the client's name (K16).
    bool groupsWithoutClientName = false;
    /// VEDO: the issuer's security type keeps six characters (two otherwise).
    bool longSecurityType = false;
    /// ZOV: registration numbers (K12) are cut to their first seven characters.
    bool shortRegistrationNumbers = false;
    /// BK and ZOV: holdings are valued by statements of their own, per activity.
    bool ownHoldingsStatements = false;
    /// BK: holdings outside activity L are counted by lot and converted by the security's rate.
    bool holdingsInSecurityCurrency = false;
};
