#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace volix::engine {

enum class LogLevel { Info, Warning, Error };

struct LogEntry {
    LogLevel level;
    std::string text;
};

// The debug console: lines go to stderr (unless echo is off) and to an in-memory history
// that tests read. Main thread only, like everything else.
void LogInfo(std::string_view text);
void LogWarning(std::string_view text);
void LogError(std::string_view text);

const std::vector<LogEntry>& LogHistory();
void ClearLogHistory();
// True when some line of the given level (or any level) contains the text.
bool LogContains(std::string_view text);
bool LogContains(LogLevel level, std::string_view text);
void SetLogEcho(bool echo);

}  // namespace volix::engine
