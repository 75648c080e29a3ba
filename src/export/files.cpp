/*
 * Carries each requested export from a path to a finished file in two stages. PrepareExports turns
 * the paths into targets and makes their pending files; later WriteExports renders each target
 * through ExportText and passes the text to WriteExport, which fills the temporary file and
 * commits it. A target without a pending file stands for standard output, and the later functions
 * go by that alone. Targets that are prepared but not written are to be passed to DiscardExports.
 */
#include "export/files.h"

#include "export/csv.h"
#include "export/json.h"
#include "export/html.h"
#include "export/markdown.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>

namespace fs = std::filesystem;

namespace {

const char* OptionName(ExportFormat format)
{
    switch (format) {
    case ExportFormat::kJson: return "--json";
    case ExportFormat::kCsv: return "--csv";
    case ExportFormat::kMarkdown: return "--markdown";
    case ExportFormat::kHtml: break;
    }
    return "--html";
}

// The file a path names, however it is spelt.
std::string Identity(const std::string& path)
{
    std::error_code ignored;
    // Resolves links and dots in the part of the path that exists and tidies the rest, so a file
    // not made yet can be compared too: "out.csv" and "./out.csv" come out the same.
    return fs::weakly_canonical(fs::absolute(path), ignored).string();
}

bool WriteWhole(const std::string& path, const std::string& text)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    // Closing flushes what the stream still buffers, so a disk that fills up at the last moment
    // shows in fail() below.
    file.close();
    return !file.fail();
}

}  // namespace

std::optional<std::vector<ExportTarget>> PrepareExports(const ExportPaths& paths, std::string& error)
{
    std::vector<ExportTarget> targets;
    const std::pair<ExportFormat, const std::string*> asked[] = {
        {ExportFormat::kJson, &paths.json},
        {ExportFormat::kCsv, &paths.csv},
        {ExportFormat::kMarkdown, &paths.markdown},
        {ExportFormat::kHtml, &paths.html},
    };
    // The target being worked on is not in the list yet, so this removes only the files of the
    // earlier ones.
    const auto fail = [&](const std::string& reason) {
        DiscardExports(targets);
        error = reason;
        return std::nullopt;
    };
    for (const auto& [format, path] : asked) {
        if (path->empty())
            continue;
        const std::string option = OptionName(format);
        // With --json a.txt and --csv ./a.txt, the JSON target is already listed, so the error
        // reads "--csv: ./a.txt is already the file of --json".
        for (const ExportTarget& earlier : targets)
            if ((*path == "-" && earlier.path == "-") ||
                (*path != "-" && earlier.path != "-" && Identity(*path) == Identity(earlier.path)))
                return fail(option + ": " + *path + " is already the file of " + OptionName(earlier.format));
        ExportTarget target{format, *path, std::nullopt};
        if (*path != "-") {
            std::error_code ignored;
            if (fs::is_directory(*path, ignored))
                return fail(option + ": " + *path + " is a directory");
            std::string reason;
            target.file = CreatePendingFile(*path, reason);
            if (!target.file)
                return fail(option + ": " + reason);
        }
        targets.push_back(std::move(target));
    }
    return targets;
}

bool ExportsToStandardOutput(const std::vector<ExportTarget>& targets)
{
    for (const ExportTarget& target : targets)
        if (!target.file)
            return true;
    return false;
}

std::string ExportText(ExportFormat format, const Results& results)
{
    switch (format) {
    case ExportFormat::kJson: return JsonExport(results);
    case ExportFormat::kCsv: return CsvExport(results);
    case ExportFormat::kMarkdown: return MarkdownExport(results);
    case ExportFormat::kHtml: break;
    }
    return HtmlExport(results);
}

bool WriteExport(const ExportTarget& target, const std::string& text, std::ostream& out, std::ostream& err)
{
    if (!target.file) {
        out << text << std::flush;
        return true;
    }
    std::string reason;
    if (!WriteWhole(target.file->temporary, text)) {
        // The reason is put together before the discard, which could change errno.
        reason = "cannot write " + target.path + ": " + std::strerror(errno);
        DiscardPendingFile(*target.file);
    } else if (CommitPendingFile(*target.file, reason)) {
        return true;
    }
    err << "sdl-sfml-bench: " << OptionName(target.format) << ": " << reason << std::endl;
    return false;
}

bool WriteExports(const std::vector<ExportTarget>& targets, const Results& results, std::ostream& out,
                  std::ostream& err)
{
    bool allWritten = true;
    for (const ExportTarget& target : targets)
        allWritten = WriteExport(target, ExportText(target.format, results), out, err) && allWritten;
    // WriteExport stands left of && so that it still runs once allWritten is false.
    return allWritten;
}

void DiscardExports(const std::vector<ExportTarget>& targets)
{
    for (const ExportTarget& target : targets)
        if (target.file)
            DiscardPendingFile(*target.file);
}
