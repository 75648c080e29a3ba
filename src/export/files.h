#pragma once

// The export files: checked before the first window opens, written at the
// end, each under a temporary name beside its path and renamed into place.

#include "export/results.h"
#include "io/pending_file.h"

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

enum class ExportFormat { kJson, kCsv, kMarkdown, kHtml };

// The file each export is asked to: empty where it is not asked for, "-"
// for standard output.
struct ExportPaths {
    std::string json, csv, markdown, html;
};

struct ExportTarget {
    ExportFormat format;
    std::string path;                 // "-" for standard output
    std::optional<PendingFile> file;  // absent for standard output
};

// The exports asked for, each path checked and its temporary
// file made: a directory that does not exist, a file that cannot be made,
// a path that is a directory, or one path (or "-") named twice fails, with
// the reason in error and nothing left behind.
std::optional<std::vector<ExportTarget>> PrepareExports(const ExportPaths& paths, std::string& error);

// True when one of the exports goes to standard output, in place of the
// report.
bool ExportsToStandardOutput(const std::vector<ExportTarget>& targets);

std::string ExportText(ExportFormat format, const Results& results);

// Writes one export's text to its file, whole, or to out; a failure is named
// on err. False if it failed.
bool WriteExport(const ExportTarget& target, const std::string& text, std::ostream& out, std::ostream& err);

// Writes every export; one that fails is named on err and the others are
// still written. False if any failed.
bool WriteExports(const std::vector<ExportTarget>& targets, const Results& results, std::ostream& out,
                  std::ostream& err);

// Removes the temporary files of exports that will not be written.
void DiscardExports(const std::vector<ExportTarget>& targets);
