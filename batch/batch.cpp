/*
 * Turns the paths given to a batch into a sorted list of input files, gives each one output paths
 * that do not collide, and runs the work on a pool of threads. CollectBatchFiles leaves the two
 * output fields empty, AssignOutputs fills them through OutputNames, and SolveBatch passes them
 * on, so the calls go in that order. Names are settled before any worker starts and so do not
 * depend on thread timing. The workers share an atomic index, and each writes only the record of
 * the item it took.
 */
#include "batch.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <iterator>
#include <map>
#include <set>
#include <system_error>
#include <thread>
#include <tuple>

#include "brenlow3/errors.hpp"
#include "text_util.hpp"

namespace fs = std::filesystem;

namespace brenlow3_cli {
namespace {

// The full path used to break ties between files of the same name, against
// the current folder read once; the path as given if there is none.
std::string FullPath(const std::string& path, const fs::path& currentFolder) {
    if (currentFolder.empty()) return path;
    // `/` drops the current folder when the path is absolute. With /w as the folder, "./a.csv"
    // gives "/w/a.csv"; this works on the text alone and follows no links.
    return (currentFolder / path).lexically_normal().string();
}

// Canonical form of a folder, for comparing folders named differently.
fs::path CanonicalFolder(const fs::path& folder) {
    std::error_code ec;
    // weakly_canonical resolves the part that exists and keeps the rest as text, so an output
    // folder still to be made can be compared too.
    fs::path canonical = fs::weakly_canonical(fs::absolute(folder, ec), ec);
    if (ec) return fs::absolute(folder).lexically_normal();
    return canonical;
}

// Whether canonical `folder` is `outer` or lies inside it.
bool IsWithin(const fs::path& folder, const fs::path& outer) {
    auto f = folder.begin();
    // Compared part by part and not as text, so "/out2" does not count as inside "/out".
    for (auto o = outer.begin(); o != outer.end(); ++o, ++f) {
        if (o->empty() && std::next(o) == outer.end()) break;  // a trailing "/"
        if (f == folder.end() || *f != *o) return false;
    }
    return true;
}

// A name a batch gives its outputs (compared without case, as the names
// taken in the output folder are).
bool IsBatchOutput(const std::string& name, const std::vector<std::string>& suffixes) {
    const std::string lower = LowerAscii(name);
    return std::any_of(suffixes.begin(), suffixes.end(),
                       [&](const std::string& suffix) { return lower.ends_with(LowerAscii(suffix)); });
}

}  // namespace

void MakeOutputFolder(const fs::path& outputDir) {
    std::error_code ec;
    // The returned bool is also false when the folder was already there, so only `ec` tells a
    // failure.
    fs::create_directories(outputDir, ec);
    if (ec) {
        brenlow3::FileError failure("cannot make the output folder: " + ec.message());
        failure.SetFile(outputDir.string());
        throw failure;
    }
}

std::vector<BatchFile> CollectBatchFiles(const std::vector<std::string>& paths,
                                         const fs::path& outputDir,
                                         const std::vector<std::string>& outputSuffixes) {
    std::vector<BatchFile> files;
    // Without an output folder this stays empty, which turns the filter on earlier outputs off
    // below.
    const fs::path outCanonical = outputDir.empty() ? fs::path() : CanonicalFolder(outputDir);
    for (const auto& path : paths) {
        std::error_code ec;
        // With `ec` a missing path gives false instead of throwing, and so is kept as a plain
        // file.
        if (fs::is_directory(path, ec)) {
            const bool inOutputFolder = !outCanonical.empty() && IsWithin(CanonicalFolder(path), outCanonical);
            for (const auto& entry : fs::directory_iterator(path)) {
                std::error_code entryEc;
                // An entry whose type cannot be read is skipped and does not end the batch; a link
                // to a regular file counts as one.
                if (!entry.is_regular_file(entryEc)) continue;
                if (inOutputFolder && IsBatchOutput(entry.path().filename().string(), outputSuffixes)) continue;
                files.push_back({entry.path().string(), {}, {}});
            }
        } else {
            files.push_back({path, {}, {}});
        }
    }

    struct Keyed {
        std::string name;
        std::string full;
        BatchFile file;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(files.size());
    std::error_code ec;
    const fs::path currentFolder = fs::current_path(ec);
    for (auto& file : files) {
        // A braced list is evaluated left to right, so both keys are built from Input before the
        // file is moved away.
        keyed.push_back(
            {BoardName(file.Input), FullPath(file.Input, currentFolder), std::move(file)});
    }
    // Two spellings of one path, such as "a.csv" and "./a.csv", have equal names and full paths,
    // so the path as given decides. A path given twice stays in the list twice.
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        return std::tie(a.name, a.full, a.file.Input) < std::tie(b.name, b.full, b.file.Input);
    });

    files.clear();
    for (auto& k : keyed) files.push_back(std::move(k.file));
    return files;
}

std::vector<std::vector<std::string>> OutputNames(const std::vector<BatchFile>& files,
                                                  const fs::path& outputDir,
                                                  const std::vector<std::string>& suffixes) {
    // Lower-cased names in the output folder that are taken: by outputs
    // already assigned and by input files of this batch living there.
    std::set<std::string> taken;
    const fs::path outCanonical = CanonicalFolder(outputDir);
    // Most files share a few folders: each folder is made canonical once.
    std::map<fs::path, bool> inOutputFolder;
    // The names of all inputs in the output folder are reserved before any output is named, so an
    // early file's output cannot land on a later input.
    for (const auto& file : files) {
        const fs::path input(file.Input);
        // A bare name like "a.csv" has no parent path and lives in the current folder.
        const fs::path folder = input.parent_path().empty() ? fs::path(".") : input.parent_path();
        auto [place, isNew] = inOutputFolder.try_emplace(folder, false);
        if (isNew) {
            place->second = CanonicalFolder(folder) == outCanonical;
        }
        if (place->second) {
            taken.insert(LowerAscii(input.filename().string()));
        }
    }

    std::vector<std::vector<std::string>> names;
    names.reserve(files.size());
    for (const auto& file : files) {
        const std::string name = fs::path(file.Input).filename().string();
        std::string base = name;
        // A base is accepted only when it is free with every suffix, so the outputs of one file
        // share it. A second "a.csv" finds "a.csv.outboard.csv" taken and gets
        // "a.csv.2.outboard.csv".
        for (unsigned n = 2;; ++n) {
            const bool free = std::none_of(suffixes.begin(), suffixes.end(), [&](const std::string& suffix) {
                return taken.contains(LowerAscii(base + suffix));
            });
            if (free) break;
            // Built from `name`, not from the last `base`, so the third try is "a.csv.3" and not
            // "a.csv.2.3".
            base = name + "." + std::to_string(n);
        }
        std::vector<std::string>& outputs = names.emplace_back();
        for (const auto& suffix : suffixes) {
            taken.insert(LowerAscii(base + suffix));
            outputs.push_back((outputDir / (base + suffix)).string());
        }
    }
    return names;
}

void AssignOutputs(std::vector<BatchFile>& files, const fs::path& outputDir) {
    const auto names = OutputNames(files, outputDir, kSolveOutputSuffixes);
    for (std::size_t i = 0; i < files.size(); ++i) {
        // The indexes follow the order of kSolveOutputSuffixes; reordering that list would swap
        // the two outputs.
        files[i].BoardOut = names[i][0];
        files[i].CountsOut = names[i][1];
    }
}

void LookUpOnce(const std::vector<std::string>& outputs) {
    for (const auto& output : outputs) {
        struct stat status {};
        (void)::lstat(output.c_str(), &status);
    }
}

void ForEachInBatch(std::size_t count, unsigned jobs, const std::stop_token& stop,
                    BatchProgress* progress, const std::function<bool(std::size_t)>& one) {
    std::atomic<std::size_t> next{0};
    auto work = [&]() {
        // Each index is handed out once. After a stop, an index just taken is dropped without
        // being run.
        for (std::size_t i = next++; i < count && !stop.stop_requested(); i = next++) {
            const bool failed = one(i);
            if (progress != nullptr) progress->FileDone(failed);
        }
    };
    // The inner max keeps the upper bound at 1 for an empty batch, as clamp needs bounds in order.
    // 8 jobs for 3 items give 3 threads, and 0 jobs give 1.
    const std::size_t threads = std::clamp<std::size_t>(jobs, 1, std::max<std::size_t>(count, 1));
    if (threads == 1) {
        work();
        return;
    }
    // Each thread gets a copy of `work`, but the copies refer to the same `next`. The pool is
    // declared after both, so even if starting a thread throws, those running are joined before
    // the counter goes.
    std::vector<std::jthread> pool;
    pool.reserve(threads);
    for (std::size_t t = 0; t < threads; ++t) pool.emplace_back(work);
    pool.clear();  // joins every thread
}

std::vector<RunRecord> SolveBatch(const std::vector<BatchFile>& files, bool validate,
                                  unsigned jobs, std::optional<double> timeLimit,
                                  const std::stop_token& stop, BatchProgress* progress) {
    if (jobs > 1) {
        std::vector<std::string> outputs;
        outputs.reserve(files.size() * 2);
        for (const auto& file : files) {
            outputs.push_back(file.BoardOut);
            outputs.push_back(file.CountsOut);
        }
        LookUpOnce(outputs);
    }
    brenlow3::SolveOptions options;
    options.Validate = validate;
    options.TimeLimit = timeLimit;
    options.Cancellation = stop;
    // Full size from the start: the threads write to separate elements and the vector never
    // reallocates, so no lock is needed.
    std::vector<RunRecord> records(files.size());
    ForEachInBatch(files.size(), jobs, stop, progress, [&](std::size_t i) {
        const BatchFile& file = files[i];
        SolveJob job;
        job.File = file.Input;
        job.BoardOut = file.BoardOut;
        job.CountsOut = file.CountsOut;
        records[i] = SolveOne(job, options);
        return records[i].Failed();
    });
    return records;
}

}  // namespace brenlow3_cli
