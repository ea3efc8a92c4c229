#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Dispatch.h"

namespace volix::platform {

enum class AnalyticsEnvironment { Sandbox, Production };
enum class AnalyticsLogLevel { Verbose, Debug, Info, Warn, Error, Assert, Suppress };

struct AnalyticsRevenue {
    double amount = 0;
    std::string currency;  // "KRW", "JPY"
    bool operator==(const AnalyticsRevenue&) const = default;
};

struct AnalyticsEvent {
    std::string token;
    std::optional<AnalyticsRevenue> revenue;
    bool operator==(const AnalyticsEvent&) const = default;
};

// What the service reports about an event or a session; a failure says whether it will retry.
struct AnalyticsNotice {
    std::string message;
    std::string timestamp;
    std::string eventToken;  // events only
    bool willRetry = false;  // failures only
};

struct AnalyticsAttribution {
    std::string trackerName, network, campaign, adgroup, creative, clickLabel;
};

struct AnalyticsCallbacks {
    std::function<void(const std::string&)> log;  // every log line of the service
    std::function<void(const AnalyticsNotice&)> eventSucceeded, eventFailed, sessionSucceeded, sessionFailed;
    std::function<void(const std::optional<std::string>&)> deferredDeeplink;
    std::function<void(const AnalyticsAttribution&)> attributionChanged;
};

struct AnalyticsConfig {
    std::string appToken;
    AnalyticsEnvironment environment = AnalyticsEnvironment::Production;
    AnalyticsLogLevel logLevel = AnalyticsLogLevel::Info;
    AnalyticsCallbacks callbacks;
};

const char* ToText(AnalyticsEnvironment environment);
const char* ToText(AnalyticsLogLevel level);

// Attribution analytics. Notices and log lines reach the callbacks during a poll.
class Analytics {
public:
    virtual ~Analytics() = default;
    // Starting again replaces the configuration and its callbacks.
    virtual void Start(const AnalyticsConfig& config) = 0;
    virtual bool Started() const = 0;
    // An event tracked before Start is dropped with a warning.
    virtual void Track(const AnalyticsEvent& event) = 0;
    virtual void Poll() = 0;
};

// Desktop stand-in: writes each start and event to a record in the data folder and reports every
// session and event as tracked.
class DesktopAnalytics final : public Analytics {
public:
    explicit DesktopAnalytics(std::filesystem::path dataFolder);
    void Start(const AnalyticsConfig& config) override;
    bool Started() const override { return started_; }
    void Track(const AnalyticsEvent& event) override;
    void Poll() override { queue_.Drain(); }

    std::filesystem::path RecordFile() const;

private:
    void Record(const std::string& line);
    void ServiceLog(const std::string& line);

    std::filesystem::path dataFolder_;
    AnalyticsConfig config_;
    bool started_ = false;
    MainThreadQueue queue_;
};

}  // namespace volix::platform
