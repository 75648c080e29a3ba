/*
 * Copies one history into another, or adds the single measurement of a results file to it. The
 * source is settled first: a JSON document is turned into rows, anything else is opened as a store
 * to read. The destination is opened after that, so an unusable source is refused before the
 * destination is touched. Both ways of copying fill the same count, which feeds one summary line.
 */
#include "driver/commands.h"

#include "history/open_store.h"
#include "history/stored_rows.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <iostream>
#include <sstream>

namespace {

// The text of the file at path where it is a JSON document, as a results
// file is; none for a server, a history file or anything else.
std::optional<std::string> ResultsDocumentAt(const std::string& path)
{
    if (IsServerLocation(path))
        return std::nullopt;
    std::ifstream file(path, std::ios::binary);
    char first = 0;
    // Reading with >> skips leading white space, so a document that starts with blank lines still
    // counts, and an empty file fails here. Just this one character is judged; RowsOfDocument
    // deals with the rest.
    if (!(file >> first) || first != '{')
        return std::nullopt;
    std::ostringstream text;
    // The check above took the brace out of the stream, so it goes back in front.
    text << first << file.rdbuf();
    return text.str();
}

}  // namespace

int CopyHistoryCommand(const Options& options)
{
    std::string error;
    const std::string& fromPath = options.copyHistoryPaths.at(0);
    // A results file (--json) is a history of its one measurement.
    const std::optional<std::string> results = ResultsDocumentAt(fromPath);
    std::optional<StoredRows> resultsRows;
    if (results) {
        try {
            resultsRows = RowsOfDocument(*results, std::nullopt);
        } catch (const nlohmann::json::exception& e) {
            std::cerr << "sdl-sfml-bench: " << fromPath << " is not a results file of sdl-sfml-bench (" << e.what()
                      << ")" << std::endl;
            return 2;
        }
    }
    const std::unique_ptr<HistoryStore> from = results ? nullptr : OpenHistoryStoreToRead(fromPath, error);
    if (!results && !from) {
        std::cerr << "sdl-sfml-bench: " << error << std::endl;
        return 2;
    }
    const std::unique_ptr<HistoryStore> to = OpenHistoryStore(options.copyHistoryPaths.at(1), error);
    if (!to) {
        std::cerr << "sdl-sfml-bench: " << error << std::endl;
        return 2;
    }
    CopyCount count;
    bool copied = false;
    if (resultsRows) {
        bool added = false;
        copied = to->Insert(*resultsRows, added, error);
        // A measurement the destination already holds is a success too, counted apart.
        if (copied)
            ++(added ? count.added : count.alreadyThere);
    } else {
        try {
            copied = CopyHistory(*from, *to, count, error);
        } catch (const std::exception& e) {
            error = "cannot read the history at " + from->name() + ": " + e.what();
        }
    }
    // Printed after a failure as well, since a copy can stop part-way.
    std::cout << "copied " << count.added << (count.added == 1 ? " measurement" : " measurements") << " from "
              << (from ? from->name() : fromPath) << " to " << to->name() << "; " << count.alreadyThere
              << " were there already" << std::endl;
    if (!copied) {
        std::cerr << "sdl-sfml-bench: " << error << std::endl;
        return 1;
    }
    return 0;
}
