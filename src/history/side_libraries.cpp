/*
 * Describes the libraries each side loaded as one line of text, and uses two such descriptions, an
 * earlier and a current one, to drop saved figures that no longer compare like with like. Sides
 * are matched by key and their texts compared whole, so a change of version, file or listed order
 * counts as different libraries.
 */
#include "history/side_libraries.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <iterator>

using nlohmann::ordered_json;

SideLibraries SideLibrariesOf(const ordered_json& environment)
{
    SideLibraries libraries;
    const auto record = environment.find("libraries");
    if (record == environment.end() || !record->is_object())
        return libraries;
    // By field name: a server's JSON may give an object's fields in
    // another order than they were written in.
    for (const auto& [side, loaded] : record->items()) {
        std::string& text = libraries[side];
        for (const ordered_json& library : loaded) {
            const std::string version = library.value("version", std::string());
            // Two libraries might give "A 1.2 (a.so), B (b.so)", the second having no version
            // recorded.
            text += (text.empty() ? "" : ", ") + library.value("name", std::string()) +
                    (version.empty() ? "" : " " + version) + " (" + library.value("file", std::string()) + ")";
        }
    }
    return libraries;
}

SideLibraries SideLibrariesOfRecord(const std::string& librariesJson)
{
    if (librariesJson.empty())
        return {};
    // The false makes a parse failure return a discarded value instead of throwing, so unreadable
    // text gives an empty result, just as empty text does.
    const ordered_json record = ordered_json::parse(librariesJson, nullptr, false);
    return record.is_discarded() ? SideLibraries() : SideLibrariesOf(ordered_json{{"libraries", record}});
}

void LeaveOutSidesOfOtherLibraries(SavedTest& saved, const SideLibraries& then, const SideLibraries& now)
{
    // A side known to just one of the two records does not count as changed, so results without a
    // library record keep their figures.
    const auto other = [&](const std::string& side) {
        const auto before = then.find(side);
        const auto after = now.find(side);
        return before != then.end() && after != now.end() && before->second != after->second;
    };
    // A ratio rests on two sides, so a change in either one removes it, even if the other's
    // libraries are the same.
    saved.ratios.erase(std::remove_if(saved.ratios.begin(), saved.ratios.end(),
                                      [&](const SavedRatio& r) { return other(r.side) || other(r.baseline); }),
                       saved.ratios.end());
    saved.rates.erase(std::remove_if(saved.rates.begin(), saved.rates.end(),
                                     [&](const auto& rates) { return other(rates.first); }),
                      saved.rates.end());
    // Erasing invalidates the iterator, so the loop goes on from the one erase returns.
    for (auto rate = saved.rateIntervals.begin(); rate != saved.rateIntervals.end();)
        rate = other(rate->first) ? saved.rateIntervals.erase(rate) : std::next(rate);
    for (const auto& [side, libraries] : now)
        if (other(side))
            saved.otherLibraries.push_back(side);
}
