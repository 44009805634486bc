/*
 * Runs the three zero-row statements in a fixed order: delete all-zero rows, then lift closing and
 * then opening values of 0 to 1.
 */
#include "aggregate/ReportSteps.h"
#include "aggregate/ZeroRowStatements.h"
#include "run/StepErrors.h"
#include "store/Query.h"

// Old name: BrisiNicelne.
void removeZeroRows(const ReportRun& run, const Context& ctx) {
    const qint64 idPor = run.number;
    store::Query query(ctx.db);
    // One query object serves all three statements; each one replaces the previous text before it
    // runs.
    for (const QString& statement :
         {zerorows::deleteZeroRows(idPor), zerorows::liftClosingValue(idPor), zerorows::liftOpeningValue(idPor)}) {
        showingStatementOnFailure(ctx.op, [&] {
            query.setSql(statement);
            query.exec();
        });
    }
}
