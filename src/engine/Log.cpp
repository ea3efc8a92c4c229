/*
 * Records log lines in one process-wide history and, while echo is on, prints them to stderr. The
 * three level functions share Write, and LogContains scans that same history, so a line that has
 * been trimmed or cleared is no longer found.
 */
#include "engine/Log.h"

#include <cstdio>

namespace volix::engine {
namespace {

// The history is a bounded window so a long headless run cannot grow without end.
constexpr std::size_t kMaxHistory = 20000;

struct LogState {
    std::vector<LogEntry> history;
    bool echo = true;
};

LogState& State() {
    static LogState state;
    return state;
}

void Write(LogLevel level, std::string_view text) {
    LogState& state = State();
    // At 20000 entries the oldest 10000 go in one erase, so the cost of shifting the rest is paid
    // once per 10000 lines and not on each. References to entries do not survive it.
    if (state.history.size() >= kMaxHistory) {
        state.history.erase(state.history.begin(), state.history.begin() + kMaxHistory / 2);
    }
    state.history.push_back({level, std::string(text)});
    if (state.echo) {
        const char* tag = level == LogLevel::Info ? "info" : level == LogLevel::Warning ? "warning" : "error";
        // A string_view need not end in a null byte, so its length is passed as the precision.
        std::fprintf(stderr, "[%s] %.*s\n", tag, static_cast<int>(text.size()), text.data());
    }
}

}  // namespace

void LogInfo(std::string_view text) {
    Write(LogLevel::Info, text);
}
void LogWarning(std::string_view text) {
    Write(LogLevel::Warning, text);
}
void LogError(std::string_view text) {
    Write(LogLevel::Error, text);
}

const std::vector<LogEntry>& LogHistory() {
    return State().history;
}
void ClearLogHistory() {
    State().history.clear();
}
void SetLogEcho(bool echo) {
    State().echo = echo;
}

bool LogContains(std::string_view text) {
    for (const LogEntry& entry : State().history) {
        if (entry.text.find(text) != std::string::npos) return true;
    }
    return false;
}

bool LogContains(LogLevel level, std::string_view text) {
    for (const LogEntry& entry : State().history) {
        if (entry.level == level && entry.text.find(text) != std::string::npos) return true;
    }
    return false;
}

}  // namespace volix::engine
