#pragma once

#include "run/Context.h"
#include "run/ReportRun.h"
#include "collect/HoldingsValuation.h"
#include "store/Query.h"

#include <QString>

/// What the flow statements depend on besides the position: taken from the run once.
struct FlowOptions {
    ClientVariant client;
    QString sfdjvList;
    QString sfdogExclusionList; ///< PREKNJIZBE.CONF literals, or empty
    QString idpogExclusionList; ///< idpogi.INI contract ids, or empty
    bool euroPeriod = false;
    bool oracle = true; ///< false: the DB2 form of the maturities statement
    KeyShape shape;     ///< one position, or the positions of a chunk
};

/// Statement texts of the period flows.
namespace flows {
/// Issue purchases (IZDAJA): purchases settled in the period on markets whose SFTRZ is '1'.
QString issueStatement(const FlowOptions& o);
/// Maturities (DOSPETJE, for DB2 also TECAJ, and SFGLVENT).
QString maturityStatement(const FlowOptions& o);
/// Purchases and commission (NAKUP, PROVIZIJA, for ZOZE PROVIZIJA_PSL).
QString purchaseStatement(const FlowOptions& o);
/// Sales (PRODAJA).
QString saleStatement(const FlowOptions& o);
} // namespace flows

/// Movements of one position during the period, each rounded to whole units.
struct FlowValues {
    double issuePurchases = 0; ///< K32
    double maturities = 0;     ///< K33
    double purchases = 0;      ///< K34
    double commission = 0;     ///< K39
    double sales = 0;          ///< K35
};

/// A flow statement's result for one position, as read (NULL as 0 or empty).
struct FlowResult {
    double issue = 0;             ///< IZDAJA
    double maturity = 0;          ///< DOSPETJE
    double maturityRate = 0;      ///< TECAJ (DB2)
    QString principalUnit;        ///< SFGLVENT, trimmed
    double purchase = 0;          ///< NAKUP
    double commission = 0;        ///< PROVIZIJA
    double settlementCosts = 0;   ///< PROVIZIJA_PSL (ZOZE in the euro period)
    double sale = 0;              ///< PRODAJA
};

/// A run's four flow steps, with their statements built once per run and kept prepared. Unless
/// the run asks for the per-row statements, `prepare` reads the flows of a whole chunk of
/// positions with one statement per kind before its positions are valued.
class PeriodFlows {
public:
    /// `lastStatement` receives the text of every statement just before it runs.
    PeriodFlows(const ReportRun& run, const Context& ctx, QString* lastStatement);

    /// Reads the flows of the chunk's positions (set-based statements only), beside those of the
    /// chunks read since `forget`.
    void prepare(const PositionChunk& chunk);
    /// Lets the flows read so far go.
    void forget() { chunkResults_.clear(); }
    void issuePurchases(const PositionKey& position, FlowValues& values);
    void maturities(const PositionKey& position, FlowValues& values);
    void purchases(const PositionKey& position, FlowValues& values);
    void sales(const PositionKey& position, FlowValues& values);

    static FlowOptions optionsFrom(const ReportRun& run);

private:
    /// Runs one statement (for the position, or for the chunk) and reads each of its rows with `read`.
    template <typename Read>
    void step(const char* number, store::Query& query, const char* traceName, const QString& text,
              const PositionKey* position, const PositionChunk* chunk, Read&& read);
    /// The position's result: read by its own statement (per row) or taken from the chunk's.
    template <typename Read>
    FlowResult result(const char* number, store::Query& query, const char* traceName, const QString& text,
                      const PositionKey& position, Read&& read);

    const ReportRun& run_;
    const Context& ctx_;
    QString* lastStatement_;
    FlowOptions options_;
    QString issueText_;
    QString maturityText_;
    QString purchaseText_;
    QString saleText_;
    store::Query qIssue_;
    store::Query qMaturity_;
    store::Query qPurchase_;
    store::Query qSale_;
    QHash<PositionIds, FlowResult> chunkResults_; ///< what `prepare` read for its chunk
};
