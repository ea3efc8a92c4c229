#include "platform/Push.h"

#include <sstream>

#include "engine/Log.h"
#include "platform/DataFile.h"

namespace volix::platform {

ListenerId PushClientBase::OnTokenReceived(std::function<void(const std::string&)> listener) {
    ListenerId id = tokenListeners_.Add(listener);
    std::string token = CurrentToken();
    if (!token.empty()) {
        // Only this listener learns the token it missed; the others have it already.
        queue_.Post([this, id, listener = std::move(listener), token] {
            if (tokenListeners_.Contains(id)) listener(token);
        });
    }
    return id;
}

ListenerId PushClientBase::OnMessageReceived(std::function<void(const PushMessage&)> listener) {
    return messageListeners_.Add(std::move(listener));
}

void PushClientBase::RemoveListener(ListenerId id) {
    tokenListeners_.Remove(id);
    messageListeners_.Remove(id);
}

void PushClientBase::Subscribe(const std::string& topic) {
    if (topics_.insert(topic).second) TopicsChanged();
}

void PushClientBase::Unsubscribe(const std::string& topic) {
    if (topics_.erase(topic) > 0) TopicsChanged();
}

void PushClientBase::PostToken(std::string token) {
    queue_.Post([this, token = std::move(token)] { tokenListeners_.Emit("push token listener", token); });
}

void PushClientBase::PostMessage(PushMessage message) {
    queue_.Post(
        [this, message = std::move(message)] { messageListeners_.Emit("push message listener", message); });
}

namespace {

std::filesystem::path TopicsFile(const std::filesystem::path& dataFolder) {
    return StandInFolder(dataFolder) / "push_topics";
}

}  // namespace

DesktopPushClient::DesktopPushClient(std::filesystem::path dataFolder) : dataFolder_(std::move(dataFolder)) {
    if (auto stored = ReadWholeFile(TopicsFile(dataFolder_))) {
        std::istringstream lines(*stored);
        for (std::string line; std::getline(lines, line);)
            if (!line.empty()) topics_.insert(line);
    }
}

void DesktopPushClient::CheckAvailability(std::function<void(PushAvailability)> done) {
    queue_.Post([done = std::move(done)] {
        if (done) done(PushAvailability::Available);
    });
}

std::string DesktopPushClient::CurrentToken() {
    return KeepStableValue(
        StandInFolder(dataFolder_) / "push_token", [](const std::string& v) { return v.size() == 64; },
        [] { return RandomHex(64); });
}

void DesktopPushClient::TopicsChanged() {
    std::string text;
    for (const std::string& topic : topics_) text += topic + "\n";
    if (!WriteFileAtomically(TopicsFile(dataFolder_), text))
        engine::LogWarning("push stand-in: cannot store the followed topics");
}

}  // namespace volix::platform
