#include "io/pending_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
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

std::string DirectoryOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// The file a path's links lead to, its mode where it is there (a new file's
// where it is not); nullopt, with the reason, for one that is not a
// regular file, or links that lead round in a circle.
std::optional<std::string> TargetOf(const std::string& path, mode_t& mode, std::string& error)
{
    std::string target = path;
    for (int links = 0; links < 40; ++links) {
        struct stat status;
        if (lstat(target.c_str(), &status) != 0) {
            mode = NewFileMode();
            return target;
        }
        if (S_ISREG(status.st_mode)) {
            mode = status.st_mode & 07777;
            return target;
        }
        if (!S_ISLNK(status.st_mode)) {
            error = "cannot write " + path + ": it is not a regular file (a device, a FIFO or a socket)" +
                    (S_ISCHR(status.st_mode) ? "; - writes to standard output" : "");
            return std::nullopt;
        }
        std::string link(PATH_MAX, '\0');
        const ssize_t length = readlink(target.c_str(), link.data(), link.size());
        if (length <= 0)
            break;
        link.resize(static_cast<size_t>(length));
        target = link.front() == '/' ? link : DirectoryOf(target) + link;
    }
    error = "cannot write " + path + ": " + std::strerror(ELOOP);
    return std::nullopt;
}

}  // namespace

std::optional<PendingFile> CreatePendingFile(const std::string& path, std::string& error)
{
    mode_t mode = 0;
    const std::optional<std::string> target = TargetOf(path, mode, error);
    if (!target)
        return std::nullopt;
    const std::string directory = DirectoryOf(*target);
    const std::string name = target->substr(directory.size());
    const std::string extension = Extension(*target);
    std::string temporary = directory + "." + name + ".XXXXXX" + extension;
    const int fd = mkstemps(temporary.data(), static_cast<int>(extension.size()));
    if (fd < 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return std::nullopt;
    }
    fchmod(fd, mode);
    close(fd);
    return PendingFile{path, *target, temporary};
}

bool CommitPendingFile(const PendingFile& file, std::string& error)
{
    if (std::rename(file.temporary.c_str(), file.target.c_str()) == 0)
        return true;
    error = "cannot write " + file.path + ": " + std::strerror(errno);
    DiscardPendingFile(file);
    return false;
}

void DiscardPendingFile(const PendingFile& file)
{
    std::remove(file.temporary.c_str());
}
