/*
 * Loops the server's announcements through one label. Init reads them, restarts the cycle and
 * shows or hides the strip; after that each finished pass puts the label back at kStartX and
 * starts the next, so nothing else has to drive it. Init needs OnCreate to have found the label.
 */
#include "shell/SystemMessageCtr.h"

#include "core/ServerRows.h"
#include "server/GameDataManager.h"
#include "ui/Find.h"
#include "ui/Label.h"
#include "ui/Tweens.h"

namespace volix {

using engine::GameObject;

std::vector<std::string> SystemMessageCtr::MessagesOf(const b_server_info& info) {
    std::vector<std::string> messages;
    for (const std::string* text :
         {&info._system_message1(), &info._system_message2(), &info._system_message3(),
          &info._system_message4(), &info._system_message5()})
        if (!text->empty()) messages.push_back(*text);
    return messages;
}

void SystemMessageCtr::OnCreate() {
    message_ = ui::Find<ui::Label>(GetGameObject(), "Background/ScrollView/Message");
    // Nothing to show until Init has read the texts: an empty strip stays out of the way.
    GetGameObject().SetActive(false);
}

void SystemMessageCtr::Init() {
    messages_.clear();
    if (auto info = GameDataManager::Ins().ServerInfo) messages_ = MessagesOf(*info);
    // Stops the running pass first; left alive, its completion would start a second chain beside
    // the new one.
    pass_.Kill();
    if (messages_.empty()) {
        GetGameObject().SetActive(false);
        return;
    }
    GetGameObject().SetActive(true);
    index = 0;
    maxIndex = static_cast<int>(messages_.size()) - 1;
    maxPositionX = 0;
    FlowSystemMessage();
}

void SystemMessageCtr::FlowSystemMessage() {
    ui::Label* label = message_.Get();
    if (label == nullptr) return;
    SetMessage();
    engine::Handle<SystemMessageCtr> me(this);
    pass_ = ui::MoveTo(label->GetGameObject(), {maxPositionX, 0, 0}, kPassSeconds).OnComplete([me] {
        if (!me) return;
        if (ui::Label* l = me->message_.Get()) l->GetGameObject().SetLocalPosition({kStartX, 0, 0});
        me->FlowSystemMessage();
    });
}

void SystemMessageCtr::SetMessage() {
    ui::Label* label = message_.Get();
    if (label == nullptr || messages_.empty()) return;
    label->SetText(messages_[static_cast<std::size_t>(index)]);
    // A label 600 wide ends at -600 - 350 = -950. The pass time is fixed, so longer texts move
    // faster.
    maxPositionX = -label->Width() - kStartX;
    // Three texts run 0, 1, 2, then 0 again.
    index = index == maxIndex ? 0 : index + 1;
}

}  // namespace volix
