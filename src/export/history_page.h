#pragma once

// A history as one self-contained page: for each test and comparison, its
// figure over time with its interval, one series per machine, the clear
// changes ringed, and each point's measurement (when, label, version,
// settings) shown when it is clicked; every point also in a table.

#include "history/history_series.h"

#include <string>

std::string HistoryPage(const HistorySummary& history, const std::string& path);
