/*
 * Keeps the scheduled notifications in memory and rewrites the whole JSON record from that list on
 * each change. The record is not read back here, so a new object starts with an empty list, and
 * its first change replaces what an earlier run recorded.
 */
#include "platform/LocalNotifications.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "platform/DataFile.h"

namespace volix::platform {

namespace {

nlohmann::json ToJson(const LocalNotification& n) {
    nlohmann::json j = {
        {"id", n.id},       {"delaySeconds", n.delaySeconds}, {"title", n.title}, {"text", n.text},
        {"sound", n.sound}, {"vibration", n.vibration},       {"light", n.light}, {"smallIcon", n.smallIcon}};
    // The key is present only when a tint is set; the array order is red, green, blue, alpha.
    if (n.color) j["color"] = {n.color->r, n.color->g, n.color->b, n.color->a};
    return j;
}

}  // namespace

DesktopLocalNotifications::DesktopLocalNotifications(std::filesystem::path dataFolder)
    : dataFolder_(std::move(dataFolder)) {}

std::filesystem::path DesktopLocalNotifications::RecordFile() const {
    return StandInFile(dataFolder_, "notifications.json");
}

void DesktopLocalNotifications::Schedule(const LocalNotification& notification) {
    // Dropping the old entry first keeps ids unique, and a rescheduled id moves to the end of the
    // list.
    std::erase_if(scheduled_, [&](const LocalNotification& n) { return n.id == notification.id; });
    scheduled_.push_back(notification);
    engine::LogInfo("local notification scheduled in " + std::to_string(notification.delaySeconds) + " s");
    Save();
}

void DesktopLocalNotifications::CancelAll() {
    scheduled_.clear();
    Save();
}

void DesktopLocalNotifications::Save() const {
    nlohmann::json all = nlohmann::json::array();
    for (const LocalNotification& n : scheduled_) all.push_back(ToJson(n));
    StoreStandInFile(RecordFile(), all.dump(2) + "\n");
}

}  // namespace volix::platform
