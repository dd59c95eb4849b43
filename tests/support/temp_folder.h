#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace kestrin::testing {

// A new folder of its own under the system's folder for temporary files.
inline std::filesystem::path MakeUniqueFolder() {
#ifdef _WIN32
    // No mkdtemp there: a random name, taken when no one has it yet.
    std::random_device random;
    std::filesystem::path path;
    do {
        path =
            std::filesystem::temp_directory_path() / ("kestrin-test-" + std::to_string(random()));
    } while (!std::filesystem::create_directory(path));
    return path;
#else
    std::string pattern = (std::filesystem::temp_directory_path() / "kestrin-test-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    return ::mkdtemp(name.data());
#endif
}

// Removes a folder with everything in it, ignoring failures.
inline void RemoveFolder(const std::filesystem::path& folder) {
    std::error_code ignored;
#ifdef _WIN32
    // A read-only file cannot be removed there.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ignored)) {
        std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::add, ignored);
    }
#endif
    std::filesystem::remove_all(folder, ignored);
}

// A fresh folder for one test, removed with everything in it afterwards.
class TempFolder {
  public:
    TempFolder() : path_(MakeUniqueFolder()) {}
    ~TempFolder() { RemoveFolder(path_); }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

    std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
        std::string file = *this / name;
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        return file;
    }

  private:
    std::filesystem::path path_;
};

// Bytes written out as numbers, to compare with what ReadFile gives.
inline std::string Bytes(std::initializer_list<unsigned> values) {
    std::string bytes;
    for (unsigned value : values) {
        bytes.push_back(static_cast<char>(value));
    }
    return bytes;
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace kestrin::testing
