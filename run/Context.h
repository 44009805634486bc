#pragma once

#include "run/Operator.h"
#include "run/RunState.h"
#include "run/TraceFiles.h"
#include "store/Database.h"

/// What every step of start-up and of a report run works with.
struct Context {
    RunState& state;
    store::Database& db;
    Operator& op;
    TraceFiles& trace;
};
