/*
 * Creates, commits and discards temporary files that stand in for a final path. The caller writes
 * to the temporary name between CreatePendingFile and CommitPendingFile, or gives up with
 * DiscardPendingFile. Sharing the final path's directory lets a plain rename put the file in
 * place.
 */
#include "io/pending_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The extension, dot included, so that a writer that picks its format by
// the file's name picks the same one for the temporary file.
std::string Extension(const std::string& path)
{
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    // A dot before the last slash belongs to a folder: "out.d/report" has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return "";
    return path.substr(dot);
}

mode_t NewFileMode()
{
    // umask can only be read by setting it, so it is put back at once.
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

}  // namespace

std::optional<PendingFile> CreatePendingFile(const std::string& path, std::string& error)
{
    const size_t slash = path.rfind('/');
    const std::string directory = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::string extension = Extension(path);
    std::string temporary = directory + "." + name + ".XXXXXX" + extension;
    const int fd = mkstemps(temporary.data(), static_cast<int>(extension.size()));
    if (fd < 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return std::nullopt;
    }
    // mkstemps creates the file as 0600; with a mask of 022 this makes it 0644.
    fchmod(fd, NewFileMode());
    close(fd);
    return PendingFile{path, temporary};
}

bool CommitPendingFile(const PendingFile& file, std::string& error)
{
    if (std::rename(file.temporary.c_str(), file.path.c_str()) == 0)
        return true;
    // The reason is taken before the discard, which may change errno.
    error = "cannot write " + file.path + ": " + std::strerror(errno);
    DiscardPendingFile(file);
    return false;
}

void DiscardPendingFile(const PendingFile& file)
{
    std::remove(file.temporary.c_str());
}
