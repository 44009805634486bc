#pragma once

#include "run/Operator.h"
#include "run/TraceFiles.h"
#include "store/Database.h"

/// The services every step of start-up, a report run and a review works with; what it works on
/// comes as a value (ReportRun). Held by the engine; steps take it `const&`.
struct Context {
    store::Database& db;
    Operator& op;
    TraceFiles& trace;
};
