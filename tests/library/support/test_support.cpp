#include "support/test_support.hpp"

#include <fstream>
#include <random>
#include <sstream>

namespace brenlow3::testing {

ScratchDir::ScratchDir() {
    std::random_device entropy;
    const auto base = std::filesystem::temp_directory_path();
    for (;;) {
        path_ = base / ("brenlow3-test-" + std::to_string(entropy()));
        if (std::filesystem::create_directory(path_)) {
            break;
        }
    }
}

ScratchDir::~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string ScratchDir::Write(const std::string& name, const std::string& content) const {
    const auto path = path_ / name;
    std::ofstream out(path, std::ios::binary);
    out << content;
    return path.string();
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

bool Exists(const std::filesystem::path& path) { return std::filesystem::exists(path); }

std::filesystem::path DataDir() { return BRENLOW3_TEST_DATA; }

}  // namespace brenlow3::testing
