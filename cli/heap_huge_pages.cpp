#include "heap_huge_pages.hpp"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace brenlow3_cli {

namespace {

constexpr char kTunable[] = "glibc.malloc.hugetlb";
// The heap gives its free top back to the system once a mebibyte is free
// there (the C library's default grows with the largest block given back,
// up to 64 MiB): a count's budget (--max-memory) then bounds the process's
// resident size too, not only what the count holds, at no cost measured on
// batches of small boards.
constexpr char kTrimTunable[] = "glibc.malloc.trim_threshold";
constexpr char kTrimBytes[] = "1048576";

bool HoldsMuchMemory(int argc, char** argv) {
    if (argc < 2) return false;
    return std::strcmp(argv[1], "probabilities") == 0 || std::strcmp(argv[1], "play") == 0;
}

}  // namespace

void RestartWithHugePageHeap(int argc, char** argv) noexcept {
    if (!HoldsMuchMemory(argc, argv) || std::getenv("BRENLOW3_NO_HUGE_PAGES") != nullptr) return;
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    // Set already (by the first start, or by the user either way): keep it.
    if (tunables != nullptr && std::strstr(tunables, kTunable) != nullptr) return;
    try {
        std::string value = tunables != nullptr && *tunables != '\0' ? std::string(tunables) + ":" : std::string();
        value += kTunable;
        value += "=1";
        if (tunables == nullptr || std::strstr(tunables, kTrimTunable) == nullptr) {
            value += ':';
            value += kTrimTunable;
            value += '=';
            value += kTrimBytes;
        }
        if (setenv("GLIBC_TUNABLES", value.c_str(), 1) != 0) return;
    } catch (...) {
        return;  // no memory for the text: start as it is
    }
    execv("/proc/self/exe", argv);
    // Not executed: go on in this process, with the environment as it was.
    if (tunables != nullptr) {
        setenv("GLIBC_TUNABLES", tunables, 1);
    } else {
        unsetenv("GLIBC_TUNABLES");
    }
}

}  // namespace brenlow3_cli
