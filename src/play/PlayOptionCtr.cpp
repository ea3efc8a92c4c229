/*
 * Puts an optional characters' controller behind the play scene's option calls. The forwarding
 * calls first ask Link(), which gives the controller only while its object lives; otherwise they
 * fall back to this object's own flags and list, or to zero. The calls that take onDone still run
 * it in the fallback, so a waiting caller goes on.
 */
#include "play/PlayOptionCtr.h"

#include "core/EventManager.h"

namespace volix {

void PlayOptionCtr::SetLink(CharacterOptionLink* link) {
    // The cast goes sideways from the interface to the component; a link that is no component
    // gives null and is dropped, since its lifetime could not be watched.
    auto* component = dynamic_cast<engine::Component*>(link);
    link_ = component != nullptr ? link : nullptr;
    linkLife_ = engine::Handle<engine::Component>(component);
}

CharacterOptionLink* PlayOptionCtr::Link() const {
    return linkLife_.Get() != nullptr ? link_ : nullptr;
}

ItemOptionFlags& PlayOptionCtr::OptionFlags() {
    if (CharacterOptionLink* link = Link()) return link->OptionFlags();
    return flags_;
}

void PlayOptionCtr::CheckCharacterOption() {
    if (CharacterOptionLink* link = Link()) link->CheckCharacterOption();
}

const std::vector<optionClass>& PlayOptionCtr::GetOptionList() const {
    if (CharacterOptionLink* link = Link()) return link->GetOptionList();
    return options_;
}

void PlayOptionCtr::ItemOptionInit(std::function<void()> onDone) {
    if (CharacterOptionLink* link = Link()) {
        link->RunItemOptionInit(std::move(onDone));
        return;
    }
    flags_ = ItemOptionFlags{};
    EventManager::Ins().PostNotification(EVENT_TYPE::END_CHARACTER_OPTION, this);
    if (onDone) onDone();
}

void PlayOptionCtr::ItemEffectAnimation(ITEM_TYPE type, std::function<void()> onDone) {
    if (CharacterOptionLink* link = Link()) {
        link->ItemEffectAnimation(type, std::move(onDone));
        return;
    }
    if (onDone) onDone();
}

float PlayOptionCtr::CheckGoldBonus() const {
    if (CharacterOptionLink* link = Link()) return link->CheckGoldBonus();
    return 0;
}

float PlayOptionCtr::CheckPieceProb() const {
    if (CharacterOptionLink* link = Link()) return link->CheckPieceProb();
    return 0;
}

}  // namespace volix
