#pragma once

// A file written under a temporary name in the directory of its final path,
// then renamed over that path once it is whole: a reader never sees half a
// file, and a failure leaves whatever was there before untouched. A path
// that is a symbolic link writes its target, the link left a link; one that
// names a device, a FIFO or a socket is refused, as the rename would put a
// file in its place.

#include <optional>
#include <string>

struct PendingFile {
    std::string path;       // where the file goes, as given
    std::string target;     // the file renamed over: the path, or the file its links lead to
    std::string temporary;  // where it is written first; the target's directory and extension
};

// Creates the empty temporary file, with the permissions of the file it
// replaces, or those a new file at path would get. Nullopt, with the reason in error, when it cannot be created.
std::optional<PendingFile> CreatePendingFile(const std::string& path, std::string& error);

// Renames the temporary file over the final path. False, with the reason in
// error and the temporary file removed, when that fails.
bool CommitPendingFile(const PendingFile& file, std::string& error);

// Removes the temporary file.
void DiscardPendingFile(const PendingFile& file);
