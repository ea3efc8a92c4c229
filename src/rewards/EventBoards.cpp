/*
 * Looks up event, mission and progress rows in the loaded tables and applies button looks and
 * reward texts for the event boards. A table that is not loaded gives the same empty result as an
 * id without a match.
 */
#include "rewards/EventBoards.h"

#include "core/Message.h"
#include "rewards/DailyRules.h"
#include "server/GameDataManager.h"
#include "ui/Controls.h"
#include "ui/Find.h"
#include "ui/Label.h"
#include "ui/Sprite.h"

namespace volix {

std::optional<r_event> EventRow(int eventId) {
    const auto& rows = GameDataManager::Ins().RefEventList;
    if (rows)
        for (const r_event& e : *rows)
            if (e._event_id() == eventId) return e;
    return std::nullopt;
}

std::vector<r_event_mission> EventMissionRows(int eventId) {
    std::vector<r_event_mission> out;
    if (const auto& rows = GameDataManager::Ins().RefEventMissionList)
        for (const r_event_mission& m : *rows)
            if (m._event_id() == eventId) out.push_back(m);
    return out;
}

// The pointer leads into the shared vector, so it must not be kept past a reload or a change of
// that list.
const p_event_mission* EventProgress(const std::shared_ptr<std::vector<p_event_mission>>& rows,
                                     int missionId) {
    if (!rows) return nullptr;
    for (const p_event_mission& p : *rows)
        if (p._mission_id() == missionId) return &p;
    return nullptr;
}

// Parts the button lacks are skipped, and an unset colour leaves the label's present one.
void ApplyButtonLook(engine::GameObject* button, const ButtonLook& look) {
    if (button == nullptr) return;
    if (ui::Sprite* s = button->Get<ui::Sprite>()) s->SetSpriteName(look.sprite);
    if (ui::BoxCollider* c = button->Get<ui::BoxCollider>()) c->SetEnabled(look.collider);
    if (ui::Label* l = ui::Find<ui::Label>(button, "Label")) {
        if (look.labelColor) l->SetColor(*look.labelColor);
        if (look.outline) l->SetOutline(*look.outline, 2);
    }
}

std::string BoardRewardText(int rewardId, int amount, bool twoLines, std::optional<r_currency>& kept) {
    kept.reset();
    if (const auto& rows = GameDataManager::Ins().RefCurrency)
        for (const r_currency& c : *rows)
            if (c._currency_id() == rewardId) kept = c;
    // Passing just the kept row ties the text to `kept`, even if the table repeats an id. Without
    // a match the text is empty.
    const std::vector<r_currency> one = kept ? std::vector<r_currency>{*kept} : std::vector<r_currency>{};
    return EventRewardText(one, rewardId, amount, Message::Ins().STORE_COUNT, twoLines);
}

}  // namespace volix
