#include "platform/DataFile.h"

#include <fstream>
#include <random>
#include <sstream>
#include <system_error>

#include "engine/Log.h"

namespace volix::platform {

std::filesystem::path StandInFolder(const std::filesystem::path& dataFolder) {
    return dataFolder / "platform";
}

std::optional<std::string> ReadWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return out.str();
}

bool WriteFileAtomically(const std::filesystem::path& path, std::string_view contents) {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    std::filesystem::path temp = path;
    temp += ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
        out.flush();
        if (!out) {
            out.close();
            std::filesystem::remove(temp, ec);
            return false;
        }
    }
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

bool AppendLine(const std::filesystem::path& path, std::string_view line) {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out << line << '\n';
    return static_cast<bool>(out);
}

std::string KeepStableValue(const std::filesystem::path& file,
                            const std::function<bool(const std::string&)>& valid,
                            const std::function<std::string()>& make) {
    if (auto stored = ReadWholeFile(file)) {
        std::string value = stored->substr(0, stored->find('\n'));
        if (valid(value)) return value;
        engine::LogWarning("platform stand-in: replacing unreadable " + file.filename().string());
    }
    std::string value = make();
    if (!WriteFileAtomically(file, value + "\n"))
        engine::LogWarning("platform stand-in: cannot store " + file.string());
    return value;
}

namespace {

std::mt19937_64& Entropy() {
    static std::mt19937_64 generator{std::random_device{}()};
    return generator;
}

std::string RandomFrom(std::string_view alphabet, int count) {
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
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace volix::platform
