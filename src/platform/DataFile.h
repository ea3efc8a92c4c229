#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace volix::platform {

// Where the desktop stand-ins keep their files inside the data folder.
std::filesystem::path StandInFolder(const std::filesystem::path& dataFolder);

std::optional<std::string> ReadWholeFile(const std::filesystem::path& path);
// Writes a sibling file and renames it over the target, so a crash leaves the old or the new contents.
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view contents);
// Appends one line; for the stand-ins' records.
bool AppendLine(const std::filesystem::path& path, std::string_view line);

// The value kept in a stand-in file: read when present and valid, else made, stored and returned.
// A value that cannot be stored is still returned, so the service works for this run.
std::string KeepStableValue(const std::filesystem::path& file,
                            const std::function<bool(const std::string&)>& valid,
                            const std::function<std::string()>& make);

std::string RandomDigits(int count);
std::string RandomHex(int count);
bool AllDigits(std::string_view text);

}  // namespace volix::platform
