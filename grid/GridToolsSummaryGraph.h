#pragma once

// Registers the summaries, export and graph tools with the grid tool bar.

/// Makes the summaries (GridSummaryWindow), export and graph (GraphWindow) buttons of every grid work.
void registerSummaryGraphTools();
