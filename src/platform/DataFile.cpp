#include "platform/DataFile.h"

#include <fstream>
#include <random>
#include <system_error>

#include "engine/Files.h"
#include "engine/Log.h"

namespace volix::platform {

std::filesystem::path StandInFolder(const std::filesystem::path& dataFolder) {
    return dataFolder.empty() ? std::filesystem::path() : dataFolder / "platform";
}

std::filesystem::path StandInFile(const std::filesystem::path& dataFolder, std::string_view name) {
    return dataFolder.empty() ? std::filesystem::path() : StandInFolder(dataFolder) / name;
}

bool StoreStandInFile(const std::filesystem::path& file, std::string_view contents) {
    if (file.empty()) return true;
    std::error_code ec;
    // The error code only prevents a throw; if the folder is missing, the write below fails and
    // reports it.
    std::filesystem::create_directories(file.parent_path(), ec);
    std::string error;
    if (engine::WriteFileAtomically(file, contents, &error)) return true;
    engine::LogWarning("platform stand-in: cannot store " + file.filename().string() + ": " + error);
    return false;
}

bool AppendLine(const std::filesystem::path& file, std::string_view line) {
    if (file.empty()) return true;
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    // Binary mode keeps the line end a single byte on every platform.
    std::ofstream out(file, std::ios::binary | std::ios::app);
    out << line << '\n';
    return static_cast<bool>(out);
}

std::string KeepStableValue(const std::filesystem::path& file,
                            const std::function<bool(const std::string&)>& valid,
                            const std::function<std::string()>& make) {
    if (auto stored = file.empty() ? std::nullopt : engine::ReadWholeFile(file)) {
        // Only the first line counts: "12345\n" gives "12345", and text without a newline is taken
        // whole.
        std::string value = stored->substr(0, stored->find('\n'));
        if (valid(value)) return value;
        engine::LogWarning("platform stand-in: replacing unreadable " + file.filename().string());
    }
    std::string value = make();
    // The result is not checked: if storing fails, the value still serves this run, but the next
    // call makes a new one.
    StoreStandInFile(file, value + "\n");
    return value;
}

namespace {

std::mt19937_64& Entropy() {
    // Seeded once, on first use, and shared by all the random text here.
    static std::mt19937_64 generator{std::random_device{}()};
    return generator;
}

std::string RandomFrom(std::string_view alphabet, int count) {
    // Both bounds are inclusive, hence the minus one; the alphabet must not be empty.
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::string out;
    for (int i = 0; i < count; ++i) out += alphabet[pick(Entropy())];
    return out;
}

}  // namespace

std::string RandomDigits(int count) {
    if (count <= 0) return {};
    // No leading zero, so the text reads back as the same number.
    return RandomFrom("123456789", 1) + RandomFrom("0123456789", count - 1);
}

std::string RandomHex(int count) {
    return RandomFrom("0123456789abcdef", count);
}

bool AllDigits(std::string_view text) {
    // Empty text is no number, though the loop alone would accept it.
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace volix::platform
