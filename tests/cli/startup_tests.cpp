// Start-up of the command line: what the program loads when it starts (the
// dynamic loader's listing of it), and the version, which is answered before
// anything else is set up.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/wait.h>

#include "brenlow3/version.hpp"

namespace brenlow3_cli_tests {
namespace {

struct ShellResult {
    int status = -1;
    std::string out;  // standard output and standard error
};

ShellResult Shell(const std::string& command) {
    ShellResult result;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return result;
    char buffer[512];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) result.out.append(buffer, got);
    const int status = ::pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

const std::string kProgram = std::string("'") + BRENLOW3_CLI_PATH + "'";

// The solver and GMP are linked in, so that a run of one board does not pay
// for finding and relocating them; so are libstdc++ and libgcc, except in a
// sanitizer build, whose run time needs the shared ones.
TEST(StartUp, LoadsNeitherTheSolverLibraryNorGmp) {
    const ShellResult loaded = Shell("LD_TRACE_LOADED_OBJECTS=1 " + kProgram + " 2>&1");
    ASSERT_EQ(loaded.status, 0) << loaded.out;
    ASSERT_NE(loaded.out.find("libc.so"), std::string::npos) << loaded.out;  // the listing is there
    EXPECT_EQ(loaded.out.find("libgmp"), std::string::npos) << loaded.out;
    EXPECT_EQ(loaded.out.find("libbrenlow3"), std::string::npos) << loaded.out;
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    EXPECT_EQ(loaded.out.find("libstdc++"), std::string::npos) << loaded.out;
    EXPECT_EQ(loaded.out.find("libgcc_s"), std::string::npos) << loaded.out;
#endif
}

// The version is printed without the parser; a standard output that refuses
// it is still a failure, not a silent success.
TEST(StartUp, VersionThatCannotBeWrittenFails) {
    const ShellResult full = Shell(kProgram + " --version 2>&1 >/dev/full");
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.out, "brenlow3: cannot write the version to standard output\n");
    const ShellResult shown = Shell(kProgram + " -V");
    EXPECT_EQ(shown.status, 0);
    EXPECT_EQ(shown.out, std::string("brenlow3 ") + BRENLOW3_VERSION + "\n");
}

}  // namespace
}  // namespace brenlow3_cli_tests
