#pragma once

#include "run/Context.h"
#include "run/ReportRun.h"
#include "collect/PositionChunk.h"
#include "store/Query.h"

#include <QString>
#include <functional>

/// Statement texts of the holdings valuation. The client variant picks the statements: the own
/// holdings statements of BK and ZOV (in the security's currency for BK) or the common ones. Each
/// is written for one position or, with a chunk's key shape, for the positions of a chunk.
namespace holdings {
/// Net quantity of the client's trades in a security concluded before PeriodFrom and settled from it on.
QString unsettledStatement(const KeyShape& shape = {});
/// Rate of the security's nominal currency (rate list '0') on the latest rate day up to PeriodTo.
QString rateStatement(const KeyShape& shape = {});
/// Value and quantity held at PriorClose; `unsettledLotsText` is subtracted from every holding row's
/// quantity in the common variant.
QString openingStatement(const ClientVariant& client, const QString& sfdjvList, const QString& unsettledLotsText,
                         const KeyShape& shape = {});
/// Value held at PeriodTo and the accrued interest on it.
QString closingStatement(const ClientVariant& client, const QString& sfdjvList, const KeyShape& shape = {});
/// The decimal text of a whole quantity as it goes into the opening statement ("0", "-12", ...).
QString quantityText(double quantity);
} // namespace holdings

/// Values of one position's holdings, each rounded to whole units.
struct HoldingValues {
    double openingValue = 0;    ///< K31
    double openingQuantity = 0; ///< ZACLOT
    double closingValue = 0;    ///< K37
    double accruedInterest = 0; ///< K310
};

/// A holding statement's result for one position, as read (NULL as 0 or empty).
struct HoldingResult {
    double value = 0;    ///< ZACETNO_STANJE or KONCNO_STANJE
    double quantity = 0; ///< LOT0
    double interest = 0; ///< NATECENE_OBRESTI (closing)
    QString activity;    ///< SFDJV
};

/// A run's opening and closing holdings valuation. Keeps its prepared statements for the whole run;
/// statement texts are built once per run (the opening one again only when the unsettled quantity
/// it carries changes). Unless the run asks for the per-row statements, `prepare` reads the values
/// of a whole chunk of positions with one statement per kind before its positions are valued.
class HoldingsValuation {
public:
    /// `lastStatement` receives the text of every statement just before it runs.
    HoldingsValuation(const ReportRun& run, const Context& ctx, QString* lastStatement);

    /// Reads the holdings of the chunk's positions (set-based statements only), beside those of
    /// the chunks read since `forget`.
    void prepare(const PositionChunk& chunk);
    /// Lets the holdings read so far go.
    void forget();
    /// Opening step (K31, ZACLOT): the unsettled quantity on the changeover day, the rate, the opening holding.
    void opening(const PositionKey& position, HoldingValues& values);
    /// Closing step (K37, K310).
    void closing(const PositionKey& position, HoldingValues& values);

private:
    double divideByRate(double amount, const PositionKey& position) const;
    void setStatement(store::Query& query, const QString& traceName, const QString& text);
    const QString& openingText(double unsettledLots);
    HoldingResult readHolding(const store::Query& query, const char* valueColumn) const;
    /// The rate of one security by the per-row rate statement (0 when it gives no row).
    double rateOf(qint32 securityId);

    const ReportRun& run_;
    const Context& ctx_;
    QString* lastStatement_;
    KeyShape chunkShape_;
    bool changeoverDay_;
    QString rateText_;
    QString perRowRateText_;
    QString unsettledText_;
    QString closingText_;
    QString openingText_;
    QString openingLotsText_;
    double securityRate_ = 0;
    store::Query qUnsettled_;
    store::Query qRate_;
    store::Query qRateOne_;
    store::Query qOpening_;
    store::Query qClosing_;
    // What `prepare` read for its chunk.
    QHash<PositionIds, HoldingResult> openings_;
    QHash<PositionIds, HoldingResult> closings_;
    QHash<qint32, double> rates_;
};
