/*
 * Turns names from the command line into board sources and outputs, with "-" standing for a
 * standard stream, and finds out whether two output names lead to one file. Both readers go
 * through BoardSourceOf, so the source read and the name passed along with it agree. SameOutputs
 * compares existing files by identity and files still to be made by the place they would take.
 */
#include "file_names.hpp"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace brenlow3_cli {
namespace {

// Device and inode of what a name stands for, following links; none when
// there is nothing there (yet).
std::optional<struct stat> StatusOf(const std::string& name) {
    struct stat status {};
    // "-" is looked up through the open descriptor, so standard output redirected to a file is
    // recognized as the same as that file's name.
    const int result = IsStandardStream(name) ? ::fstat(STDOUT_FILENO, &status)
                                              : ::stat(name.c_str(), &status);
    if (result != 0) return std::nullopt;
    return status;
}

// Where a name that does not lead to an existing file would be made: its
// links followed (a dangling link makes its target), then made absolute with
// the folders that exist resolved.
fs::path PlaceOf(const std::string& name) {
    fs::path path(name);
    std::error_code ec;
    // The limit of 40 ends the walk when links form a circle.
    for (int links = 0; links < 40 && fs::is_symlink(fs::symlink_status(path, ec)); ++links) {
        const fs::path target = fs::read_symlink(path, ec);
        if (ec) break;
        // A relative target counts from the link's own folder: "d/link" pointing to "x.csv" leads
        // to "d/x.csv".
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    const fs::path absolute = fs::absolute(path, ec);
    if (ec) return path.lexically_normal();
    const fs::path canonical = fs::weakly_canonical(absolute, ec);
    return ec ? absolute.lexically_normal() : canonical;
}

bool IsNullDevice(const struct stat& status) {
    // Character device 1:3 is the null device on Linux; going by number recognizes it under any
    // name.
    return S_ISCHR(status.st_mode) && ::major(status.st_rdev) == 1 && ::minor(status.st_rdev) == 3;
}

}  // namespace

brenlow3::BoardSource BoardSourceOf(const std::string& name) {
    return IsStandardStream(name) ? brenlow3::BoardSource::StandardInput()
                                  : brenlow3::BoardSource(name);
}

brenlow3::OutputFile OutputFileOf(const std::string& name) {
    return IsStandardStream(name) ? brenlow3::OutputFile::StandardOutput()
                                  : brenlow3::OutputFile(name);
}

std::string BoardLabel(const std::string& name) { return BoardSourceOf(name).Name(); }

brenlow3::Board ReadNamedBoard(const std::string& name) {
    const brenlow3::BoardSource source = BoardSourceOf(name);
    return source.IsDescriptor() ? brenlow3::ReadBoardFile(source.Descriptor(), source.Name())
                                 : brenlow3::ReadBoardFile(source.Name());
}

brenlow3::BoardTexts ReadNamedBoardTexts(const std::string& name) {
    const brenlow3::BoardSource source = BoardSourceOf(name);
    return source.IsDescriptor() ? brenlow3::ReadBoardTexts(source.Descriptor(), source.Name())
                                 : brenlow3::ReadBoardTexts(source.Name());
}

std::optional<std::string> SameOutputs(const std::string& firstOption, const std::string& first,
                                       const std::string& secondOption, const std::string& second) {
    const std::string both = firstOption + " and " + secondOption;
    if (IsStandardStream(first) && IsStandardStream(second)) {
        return both + " both name standard output (\"-\"); give one of them a file";
    }
    const auto firstStatus = StatusOf(first);
    const auto secondStatus = StatusOf(second);
    bool same = false;
    if (firstStatus && secondStatus) {
        // Inode numbers are unique only within one device, so both must match.
        same = firstStatus->st_dev == secondStatus->st_dev &&
               firstStatus->st_ino == secondStatus->st_ino && !IsNullDevice(*firstStatus);
    } else if (!firstStatus && !secondStatus && !IsStandardStream(first) &&
               !IsStandardStream(second)) {
        // Reached only when neither name exists yet. If just one exists, the names lead to
        // different places and `same` stays false.
        same = PlaceOf(first) == PlaceOf(second);
    }
    if (!same) return std::nullopt;
    return both + " name the same file (\"" + first + "\" and \"" + second +
           "\"); give each output a file of its own";
}

}  // namespace brenlow3_cli
