#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace volix::platform {

// Where the desktop stand-ins keep their files inside the data folder. Without a data folder
// (an engine run without one) there is no such place: the paths are empty and the stand-ins keep
// their state in memory only.
std::filesystem::path StandInFolder(const std::filesystem::path& dataFolder);
std::filesystem::path StandInFile(const std::filesystem::path& dataFolder, std::string_view name);

// Replaces a stand-in file atomically; false when it cannot (nothing is written for an empty path).
bool StoreStandInFile(const std::filesystem::path& file, std::string_view contents);
// Appends one line; for the stand-ins' records.
bool AppendLine(const std::filesystem::path& file, std::string_view line);

// The value kept in a stand-in file: read when present and valid, else made, stored and returned.
// A value that cannot be stored is still returned, so the service works for this run.
std::string KeepStableValue(const std::filesystem::path& file,
                            const std::function<bool(const std::string&)>& valid,
                            const std::function<std::string()>& make);

std::string RandomDigits(int count);
std::string RandomHex(int count);
bool AllDigits(std::string_view text);

}  // namespace volix::platform
