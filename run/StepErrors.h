#pragma once

#include "run/Operator.h"
#include "store/SqlError.h"

#include <QString>
#include <stdexcept>

/// Runs `work`; when a statement fails, shows its full text to the operator and passes the error on.
template <typename Work>
auto showingStatementOnFailure(Operator& op, Work&& work) -> decltype(work()) {
    try {
        return work();
    } catch (const store::SqlError& e) {
        op.showMessage(e.statement());
        throw;
    }
}
