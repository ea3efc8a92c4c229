/*
 * Imitates an analytics service locally. Start and Track append a line to the record file at once,
 * then post log lines and success notices to a queue, so callbacks run later, when Poll drains it.
 * Posted work carries its own copies of the callback and text, so it stays valid after the call
 * returns or another Start replaces the configuration.
 */
#include "platform/Analytics.h"

#include <sstream>

#include "engine/Log.h"
#include "platform/DataFile.h"

namespace volix::platform {

const char* ToText(AnalyticsEnvironment environment) {
    return environment == AnalyticsEnvironment::Production ? "production" : "sandbox";
}

const char* ToText(AnalyticsLogLevel level) {
    switch (level) {
        case AnalyticsLogLevel::Verbose:
            return "verbose";
        case AnalyticsLogLevel::Debug:
            return "debug";
        case AnalyticsLogLevel::Info:
            return "info";
        case AnalyticsLogLevel::Warn:
            return "warn";
        case AnalyticsLogLevel::Error:
            return "error";
        case AnalyticsLogLevel::Assert:
            return "assert";
        case AnalyticsLogLevel::Suppress:
            return "suppress";
    }
    // Reached only by a value outside the enumerators.
    return "info";
}

DesktopAnalytics::DesktopAnalytics(std::filesystem::path dataFolder) : dataFolder_(std::move(dataFolder)) {}

std::filesystem::path DesktopAnalytics::RecordFile() const {
    return StandInFile(dataFolder_, "analytics.log");
}

void DesktopAnalytics::Record(const std::string& line) {
    // Without a data folder the path is empty and AppendLine reports success, so nothing is
    // written and no warning appears.
    if (!AppendLine(RecordFile(), line)) engine::LogWarning("analytics stand-in: cannot write its record");
}

void DesktopAnalytics::ServiceLog(const std::string& line) {
    // Suppress silences only the log callback; the record and the notices go on.
    if (config_.logLevel == AnalyticsLogLevel::Suppress) return;
    queue_.Post([log = config_.callbacks.log, line] {
        if (log) log(line);
    });
}

void DesktopAnalytics::Start(const AnalyticsConfig& config) {
    // Must come before ServiceLog and the post below, which read the level and callbacks from
    // config_.
    config_ = config;
    started_ = true;
    // The app token stays out of the record and the log.
    Record(std::string("start environment=") + ToText(config.environment) +
           " logLevel=" + ToText(config.logLevel));
    ServiceLog(std::string("analytics stand-in started in ") + ToText(config.environment));
    queue_.Post([done = config_.callbacks.sessionSucceeded] {
        if (done) done(AnalyticsNotice{"session tracked by the desktop stand-in", {}, {}, false});
    });
}

void DesktopAnalytics::Track(const AnalyticsEvent& event) {
    if (!started_) {
        engine::LogWarning("analytics: event tracked before the service started; dropped");
        return;
    }
    std::ostringstream line;
    line << "event " << event.token;
    // An event with token abc and revenue 1100 KRW is recorded as "event abc revenue=1100 KRW".
    if (event.revenue) line << " revenue=" << event.revenue->amount << ' ' << event.revenue->currency;
    Record(line.str());
    ServiceLog("event tracked");
    // The token is copied because the event is only borrowed for this call.
    queue_.Post([done = config_.callbacks.eventSucceeded, token = event.token] {
        if (done) done(AnalyticsNotice{"event tracked by the desktop stand-in", {}, token, false});
    });
}

}  // namespace volix::platform
