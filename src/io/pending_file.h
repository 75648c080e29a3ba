#pragma once

// A file written under a temporary name in the directory of its final path,
// then renamed over that path once it is whole: a reader never sees half a
// file, and a failure leaves whatever was there before untouched.

#include <optional>
#include <string>

struct PendingFile {
    std::string path;       // where the file goes
    std::string temporary;  // where it is written first; same directory and extension
};

// Creates the empty temporary file, with the permissions a new file at path
// would get. Nullopt, with the reason in error, when it cannot be created.
std::optional<PendingFile> CreatePendingFile(const std::string& path, std::string& error);

// Renames the temporary file over the final path. False, with the reason in
// error and the temporary file removed, when that fails.
bool CommitPendingFile(const PendingFile& file, std::string& error);

// Removes the temporary file.
void DiscardPendingFile(const PendingFile& file);
