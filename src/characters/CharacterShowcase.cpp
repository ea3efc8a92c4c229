/*
 * Builds a scene that shows the character screen and its popups over sample data, without a
 * server. The scene callback loads the sample and replaces the request popups before it adds the
 * window components, so these find their data in place. A driver component then waits for the
 * windows to settle and opens the panel named by the setting, partly by direct calls and partly by
 * posting the same events a click would. If the scene file or the sample fails, a warning is
 * logged and no driver is added.
 */
#include "characters/CharacterShowcase.h"

#include <memory>
#include <string>

#include "characters/CharacterDetailPanelCtr.h"
#include "characters/CharacterInfoCtr.h"
#include "characters/CharacterInoItemCtr.h"
#include "characters/CharacterSample.h"
#include "characters/ProduceTimerCtr.h"
#include "characters/RewardCharacterInfoCtr.h"
#include "characters/StarLevelupPopupCtr.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "server/GameDataManager.h"
#include "services/PopUpManager.h"
#include "ui/Find.h"
#include "ui/Prefab.h"

namespace volix {

using engine::GameObject;

namespace {

// Offline, the server's retry questions would cover the screen; the showcase only logs them.
class QuietPopups final : public RequestPopups {
public:
    // The popup overrides below drop their callbacks, so neither a yes nor a no is ever answered
    // from here.
    bool IsPopupShown() const override { return false; }
    void displayPopupMessage(const std::string& text, std::function<void()>) override { Note(text); }
    void DisplayMaintenancePopupMessage(const std::string& text, std::function<void()>) override {
        Note(text);
    }
    void PopUp_YesORNo(const std::string& text, std::function<void()>, std::function<void()>, int) override {
        Note(text);
    }

private:
    static void Note(const std::string& text) {
        engine::LogInfo("character showcase: server popup: " + text);
    }
};

// Opens the asked panel once the windows have built themselves and hidden.
class CharacterShowcaseDriver : public engine::Component {
public:
    std::string panel;
    void OnStart() override { StartRoutine(Run()); }

private:
    // The production, info, star and buff panels are opened directly and end the routine. The
    // other names share the path through the character list, and each stops as soon as its panel
    // is up.
    engine::Routine Run() {
        if (panel == "none") co_return;
        co_await engine::Seconds(0.2);
        GameObject* root = GetEngine().FindObject("UI Root");
        GameObject* screenObject = root != nullptr ? root->Find("CharacterInfo") : nullptr;
        CharacterInfoCtr* screen = screenObject != nullptr ? screenObject->Get<CharacterInfoCtr>() : nullptr;
        if (screen == nullptr) co_return;
        GameDataManager& data = GameDataManager::Ins();
        if (panel == "production") {
            auto* timer = ui::Find<ProduceTimerCtr>(root, "TopInfo/ProduceTimer");
            if (timer == nullptr) co_return;
            if (GameObject* popup = timer->goProduceTimerPopup.Get()) popup->SetActive(true);
            timer->Build();
            co_return;
        }
        if (panel == "info") {
            if (auto* info = ui::Find<RewardCharacterInfoCtr>(root, "RewardCharacterInfo"))
                info->InitInfo((*data.RefCharacterNorm)[5]._character_id(), false);
            co_return;
        }
        if (panel == "star") {
            auto* star = ui::Find<StarLevelupPopupCtr>(root, "PF_StarLevelUpPopup");
            const p_character_info* row = nullptr;
            // Keeps the first made character below level 10. In the sample plan that is the row of
            // level 6, since the levels begin 6, 3, 1.
            for (const p_character_info& owned : *data.PlayerCharacterInfoList)
                if (owned._character_level() > 0 && owned._character_level() < 10 && row == nullptr)
                    row = &owned;
            if (star != nullptr && row != nullptr) star->CharacterSet(*row, true);
            co_return;
        }
        if (panel == "buff") {
            PopUpManager::Instance().PopUp_CollectionBuffUp(nullptr);
            co_return;
        }
        // The list has to be filled before a row can be looked up, hence Init and a pause ahead of
        // the search.
        screenObject->SetActive(true);
        screen->Init();
        co_await engine::Seconds(0.4);
        // Finds the first list item showing a character of this level; items that are gone or have
        // no character are passed over.
        auto rowFor = [&](int level) -> CharacterInoItemCtr* {
            for (auto& handle : screen->characterInoItemList)
                if (handle && handle->CharacterInfo && handle->CharacterInfo->_character_level() == level)
                    return handle.Get();
            return nullptr;
        };
        CharacterInoItemCtr* row = nullptr;
        // The sample plan has one character of level 2, with 30 pieces, and two of level 15; for
        // the cap, the one listed first is taken.
        if (panel == "detail" || panel == "make" || panel == "confirm") row = rowFor(2);
        if (panel == "cap") row = rowFor(15);
        // For "list", and for a name not handled above, the work ends here with the screen open.
        if (row == nullptr) co_return;
        // The detail panel is reached through the click event rather than called, so it gets time
        // to fill before it is read below.
        EventManager::Ins().PostNotification(EVENT_TYPE::CLICK_CHARACTER_ITEM, row);
        co_await engine::Seconds(0.4);
        CharacterDetailPanelCtr* detail = screen->characterDetailPanelCtr.Get();
        if (panel == "detail" || detail == nullptr) co_return;
        // The confirm popup is only filled in; "make" and "cap" go on to post the event that
        // starts the step itself.
        if (panel == "confirm") {
            screen->FillLevelUpConfirm(*detail->CharacterInfo);
            co_return;
        }
        EventManager::Ins().PostNotification(EVENT_TYPE::CHARACTER_MAKE_BY_PIECE, detail);
    }
};

// Productions of the sample: one running for an hour and two minutes, one finished.
void SampleProductions(GameDataManager& data) {
    // A fixed clock: the start and finish times below are offsets from this moment.
    data.serverTime = DateTime{2026, 12, 27, 12, 0, 0};
    // This copies the pointer, not the list, so the clearing and adding below change the data
    // manager's own rows.
    auto rows = data.PlayerBuffItemInfoList;
    if (!rows || !data.RefBuff) return;
    rows->clear();
    int added = 0;
    for (const r_buff& buff : *data.RefBuff) {
        // Takes the first two level 1 buffs of a kind above 300, in table order; a table with
        // fewer gives fewer productions.
        if (buff._buff_kind() <= 300 || buff._buff_level() != 1 || added == 2) continue;
        p_buff_item item;
        item._player_uid(1);
        item._buff_id(buff._buff_id());
        item._buff_level(1);
        item._start_time(data.serverTime.AddSeconds(added == 0 ? -1000 : -7200));
        // The first one ends 3725 seconds ahead, which is 3600 + 120 + 5, or 1:02:05 left; the
        // second ended a minute ago.
        item._finish_time(data.serverTime.AddSeconds(added == 0 ? 3725 : -60));
        item._item_id(4110103);
        item._item_amount(added == 0 ? 1500 : 3);
        rows->push_back(item);
        ++added;
    }
}

}  // namespace

void RegisterCharacterShowcaseScene(engine::Engine& engine) {
    engine.RegisterScene("CharacterShowcase", [](engine::Engine& e) {
        std::string error;
        if (!ui::BuildSceneFile(e, "CharacterShowcase", error)) {
            engine::LogWarning("character showcase: " + error);
            return;
        }
        GameDataManager& data = GameDataManager::Ins();
        if (!LoadCharacterSample(data, error)) {
            engine::LogWarning("character showcase: " + error);
            return;
        }
        data.popups = std::make_shared<QuietPopups>();
        SampleProductions(data);
        GameObject* root = e.FindObject("UI Root");
        if (root == nullptr) return;
        if (GameObject* screen = ui::Instantiate("CharacterInfo", root)) screen->Add<CharacterInfoCtr>();
        if (GameObject* popup = ui::Instantiate("RewardCharacterInfo", root))
            popup->Add<RewardCharacterInfoCtr>();
        if (GameObject* popup = ui::Instantiate("ProduceTimer", root)) popup->SetActive(false);
        if (GameObject* popup = ui::Instantiate("PF_StarLevelUpPopup", root))
            popup->Add<StarLevelupPopupCtr>();
        if (GameObject* button = root->Find("TopInfo/ProduceTimer")) button->Add<ProduceTimerCtr>();
        // Added last, when the windows it looks up by name are already under the root.
        root->AddChild("@CharacterShowcase").Add<CharacterShowcaseDriver>().panel =
            e.GetSettings().GetString("character_panel", "list");
    });
}

}  // namespace volix
