#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace volix::platform {

struct NotificationColor {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const NotificationColor&) const = default;
};

// One local notification. Scheduling an id that is already scheduled replaces it.
struct LocalNotification {
    int id = 0;
    long long delaySeconds = 0;
    std::string title;
    std::string text;
    bool sound = true;
    bool vibration = true;
    bool light = true;
    // An icon name of the app; empty is the system's stock message icon.
    std::string smallIcon;
    // Tint of the small icon; none leaves the icon's own color.
    std::optional<NotificationColor> color;

    bool operator==(const LocalNotification&) const = default;
};

class LocalNotifications {
public:
    virtual ~LocalNotifications() = default;
    virtual void Schedule(const LocalNotification& notification) = 0;
    virtual void CancelAll() = 0;
    virtual std::vector<LocalNotification> Scheduled() const = 0;
};

// Desktop stand-in: shows nothing; it keeps what is scheduled in a file of the data folder, since
// the game schedules on quit, after which only a file tells what it asked for.
class DesktopLocalNotifications final : public LocalNotifications {
public:
    explicit DesktopLocalNotifications(std::filesystem::path dataFolder);
    void Schedule(const LocalNotification& notification) override;
    void CancelAll() override;
    std::vector<LocalNotification> Scheduled() const override { return scheduled_; }

    std::filesystem::path RecordFile() const;

private:
    void Save() const;

    std::filesystem::path dataFolder_;
    std::vector<LocalNotification> scheduled_;
};

}  // namespace volix::platform
