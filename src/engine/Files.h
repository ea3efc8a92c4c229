#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace volix::engine {

// The whole file as bytes; none when it cannot be read, with the system's reason in `error`.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& file, std::string* error = nullptr);

// Writes to a temporary file of its own beside the target, flushes it to disk and renames it
// over the target, so a crash leaves either the old file or the whole new one. The temporary
// file is removed when the write fails.
bool WriteFileAtomically(const std::filesystem::path& file, std::string_view bytes,
                         std::string* error = nullptr);

// Removes the temporary files of atomic writes in `dir` that a killed program left: those whose
// writer is no longer running. Returns how many were removed.
int RemoveLeftTemporaries(const std::filesystem::path& dir);

}  // namespace volix::engine
