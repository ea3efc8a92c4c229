#pragma once

#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "ui/Tween.h"

namespace volix {

class b_server_info;

namespace ui {
class Label;
}

// The operator's announcement ticker "SystemMessage": one line that scrolls right to left in a
// clipped strip, one text after the other, endlessly.
class SystemMessageCtr : public engine::Component {
public:
    static constexpr float kStartX = 350;
    static constexpr float kPassSeconds = 20;

    // The non-empty announcements of the server information, in order.
    static std::vector<std::string> MessagesOf(const b_server_info& info);

    void Init();
    void FlowSystemMessage();
    void SetMessage();

    int index = 0;
    int maxIndex = 0;
    float maxPositionX = 0;
    const std::vector<std::string>& Messages() const { return messages_; }

    void OnCreate() override;

private:
    engine::Handle<ui::Label> message_;
    std::vector<std::string> messages_;
    ui::TweenHandle pass_;
};

}  // namespace volix
