/*
 * Makes a uniquely named folder on construction and deletes it on destruction.
 */
#include "support/TempDir.h"

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <system_error>

namespace volix::test {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "volix-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temp folder");
    // mkdtemp has replaced the Xs in place, so pattern now holds the real name.
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace volix::test
