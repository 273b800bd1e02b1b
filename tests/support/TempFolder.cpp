/*
 * Creates a uniquely named folder under the system temporary folder with mkdtemp and deletes it
 * recursively when the object is destroyed.
 */
#include "support/TempFolder.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace tesmarin::test {

TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tesmarin-XXXXXX").string();
    // mkdtemp rewrites the trailing XXXXXX in place, so it needs a writable copy of the pattern
    // that ends in NUL.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) == nullptr) throw std::runtime_error("cannot create " + pattern);
    path_ = name.data();
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    // The error_code overload swallows failures, so the destructor never throws.
    std::filesystem::remove_all(path_, ignored);
}

std::string TempFolder::File(const std::string& name) const {
    return path_ + "/" + name;
}

}  // namespace tesmarin::test
