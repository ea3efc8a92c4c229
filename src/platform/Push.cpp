/*
 * Delivers push tokens and messages to listeners through a queue that Poll drains. The base class
 * keeps the listeners and the topic set, asks the derived class for the current token and tells it
 * when the set changes. The desktop version reads its topics at construction, stores them again on
 * a change and gets its token on first demand.
 */
#include "platform/Push.h"

#include <sstream>

#include "engine/Files.h"
#include "platform/DataFile.h"

namespace volix::platform {

ListenerId PushClientBase::OnTokenReceived(std::function<void(const std::string&)> listener) {
    // Copied rather than moved, because the queued callback below needs the listener too.
    ListenerId id = tokenListeners_.Add(listener);
    std::string token = CurrentToken();
    if (!token.empty()) {
        // Only this listener learns the token it missed; the others have it already.
        queue_.Post([this, id, listener = std::move(listener), token] {
            // Checked at delivery, since the listener may be removed between this call and the
            // poll.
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
    // Following a topic twice changes nothing, so TopicsChanged, which writes a file on the
    // desktop, is not called.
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
    return StandInFile(dataFolder, "push_topics");
}

}  // namespace

DesktopPushClient::DesktopPushClient(std::filesystem::path dataFolder) : dataFolder_(std::move(dataFolder)) {
    std::filesystem::path file = TopicsFile(dataFolder_);
    if (auto stored = file.empty() ? std::nullopt : engine::ReadWholeFile(file)) {
        std::istringstream lines(*stored);
        // Lines go straight into the set; Subscribe would store the file again for each new topic.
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
    // Asked for once and then kept in memory. A stored token is accepted by its length alone, 64
    // characters.
    if (token_.empty())
        token_ = KeepStableValue(
            StandInFile(dataFolder_, "push_token"), [](const std::string& v) { return v.size() == 64; },
            [] { return RandomHex(64); });
    return token_;
}

void DesktopPushClient::TopicsChanged() {
    std::string text;
    // One topic per line, the form the constructor reads back.
    for (const std::string& topic : topics_) text += topic + "\n";
    StoreStandInFile(TopicsFile(dataFolder_), text);
}

}  // namespace volix::platform
