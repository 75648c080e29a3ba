// Fills a history with synthetic measurements and times what the benchmark
// asks of it: a save, and the reading of earlier measurements that a save
// makes before it measures. scripts/history_scale.sh runs it on each store.
//
//   history-scale RESULTS.json LOCATION COUNT...
//
// Each measurement is the results file's, with an id, a start a minute
// after the one before and one of 50 machines of its own. For each count,
// in order, the history is filled up to it, and one line printed: the
// count, the median time of five saves and of five readings, in ms.

#include "driver/earlier.h"
#include "history/open_store.h"
#include "tables/tests.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

namespace {

constexpr int kMachines = 50;
constexpr int kTimings = 5;

// The template with this measurement's id, start and machine.
std::string Synthetic(nlohmann::ordered_json document, int number, int machine)
{
    document["measurement_id"] = "scale-" + std::to_string(number);
    char started[32];
    const int minutes = number;
    std::snprintf(started, sizeof started, "2026-%02d-%02dT%02d:%02d:00Z", 1 + minutes / (60 * 24 * 28) % 12,
                  1 + minutes / (60 * 24) % 28, minutes / 60 % 24, minutes % 60);
    document["started"] = started;
    document["environment"]["cpu_model"] = "Scale CPU " + std::to_string(machine);
    return document.dump();
}

template <typename Work>
double MedianMilliseconds(Work work)
{
    std::vector<double> times;
    for (int i = 0; i < kTimings; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work(i);
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[kTimings / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::cerr << "usage: history-scale RESULTS.json LOCATION COUNT..." << std::endl;
        return 2;
    }
    std::ifstream file(argv[1]);
    const nlohmann::ordered_json document = nlohmann::ordered_json::parse(file, nullptr, false);
    if (document.is_discarded() || !document.contains("tests")) {
        std::cerr << "history-scale: " << argv[1] << " is not a results file" << std::endl;
        return 2;
    }
    std::string error;
    const std::unique_ptr<HistoryStore> history = OpenHistoryStore(argv[2], error);
    if (!history) {
        std::cerr << "history-scale: " << error << std::endl;
        return 2;
    }

    // What the benchmark asks of the history, as a measurement of the
    // template's settings on machine 0.
    const nlohmann::ordered_json onMachine0 = nlohmann::ordered_json::parse(Synthetic(document, 0, 0));
    HistoryQuery comparable;
    comparable.machineKey = MachineKey(onMachine0["environment"]);
    comparable.seconds = onMachine0["settings"]["seconds"];
    comparable.sprites = onMachine0["settings"]["sprites"];
    comparable.allocator = onMachine0["environment"].value("allocator", std::string());
    Options options;
    options.runs = onMachine0["settings"].value("runs", 1);
    options.seconds = comparable.seconds;
    options.tests.clear();
    for (const auto& test : onMachine0["tests"])
        for (const TestRow& row : TestSequence())
            if (row.name == test["name"])
                options.tests.push_back(row);

    int saved = static_cast<int>(history->MeasurementIds().size());
    int timedSaves = 0;
    std::cout << "measurements save_ms read_ms" << std::endl;
    for (int arg = 3; arg < argc; ++arg) {
        const int count = std::stoi(argv[arg]);
        for (; saved < count; ++saved)
            if (!history->Save(Synthetic(document, saved, saved % kMachines), std::nullopt, error)) {
                std::cerr << "history-scale: " << error << std::endl;
                return 1;
            }
        const double saveMs = MedianMilliseconds([&](int) {
            if (!history->Save(Synthetic(document, 1000000 + timedSaves++, 0), std::nullopt, error))
                std::cerr << "history-scale: " << error << std::endl;
        });
        const double readMs = MedianMilliseconds([&](int) { ReadEarlier(*history, options, comparable); });
        std::cout << count << " " << saveMs << " " << readMs << std::endl;
    }
    return 0;
}
