/*
 * Lists the countries with their star counts and turns a tap on a row into opening that country's
 * cities. OpenCountrySelect takes copies of the player and reference stage rows, clears the grid
 * and makes one item per country, whose links are set before Init because Init takes its sprite
 * atlas through them. An item keeps its own stage rows, so a later tap needs nothing from the
 * panel. Closing runs through CoClose, which lifts the stage black and posts CLOSE_COUNTRY_SELECT
 * but does not hide the panel itself.
 */
#include "world/CountrySelectCtr.h"

#include <string>

#include "core/EventManager.h"
#include "core/Message.h"
#include "core/PopupTexts.h"
#include "engine/Engine.h"
#include "server/GameDataManager.h"
#include "services/EffectManager.h"
#include "services/PopUpManager.h"
#include "ui/Find.h"
#include "ui/Label.h"
#include "ui/Layout.h"
#include "ui/Prefab.h"
#include "ui/Sprite.h"
#include "ui/Tweens.h"
#include "world/WorldData.h"
#include "world/WorldLinks.h"
#include "world/WorldProgress.h"
#include "world/WorldUi.h"

namespace volix {

using engine::GameObject;

// --- CountrySelectItemCtr ---

void CountrySelectItemCtr::OnCreate() {
    GameObject& self = GetGameObject();
    countrySprite = ui::Find<ui::Sprite>(&self, "Country");
    countryName = ui::Find<ui::Label>(&self, "Name");
    countryStar = ui::Find<ui::Label>(&self, "StarPanel/Label");
    goLock = ui::Find<GameObject>(&self, "Lock");
    goCountryButton = &self;
    // The tap handler holds a handle and tests it first, so a tap that comes after this row is
    // gone does nothing.
    engine::Handle<CountrySelectItemCtr> me(this);
    world_ui::BindTap(&self, [me](GameObject&) {
        if (me) me->StartRoutine(me->ClickRow());
    });
}

void CountrySelectItemCtr::Init(std::vector<r_stage_info> rows) {
    refStageInfoList = std::move(rows);
    // front() below needs at least one row; an empty list leaves the labels and the sprite as they
    // were.
    if (refStageInfoList.empty()) return;
    const r_stage_info& first = refStageInfoList.front();
    const int countryId = first._country_id();
    const WorldProgress progress(RefStages(), PlayerStages());
    playerStageInfoList = progress.CountryPlayerRows(countryId);
    world_ui::SetSprite(countrySprite.Get(), world_ui::LinksOr(links).CountryButtonAtlas(countryId),
                        std::to_string(countryId));
    world_ui::SetText(countryName.Get(), first._country_name());
    const StarSum stars = progress.CountryStars(countryId);
    world_ui::SetText(countryStar.Get(),
                      world_ui::StarText(FormatThousands(stars.earned), std::to_string(stars.possible)));
    // A country without player rows counts as locked. ClickRow tests the same list, so the lock
    // picture and the tap always agree.
    world_ui::SetActive(goLock.Get(), playerStageInfoList.empty());
}

engine::Routine CountrySelectItemCtr::ClickRow() {
    engine::Routine feedback = EffectManager::Ins().ClickButton(&GetGameObject(), false);
    co_await std::move(feedback);
    if (playerStageInfoList.empty()) {
        PopUpManager::Instance().displayPopupMessage(Message::Ins().CLEAR_PREV_COUNTRY, nullptr);
        co_return;
    }
    world_ui::LinksOr(links).OpenCitySelect(refStageInfoList);
}

// --- CountrySelectCtr ---

void CountrySelectCtr::OnCreate() {
    GameObject& self = GetGameObject();
    goGrid = ui::Find<GameObject>(&self, "Panel/InnerPanel/ScrollView/Grid");
    goCountryPanel = ui::Find<GameObject>(&self, "Panel");
    goCloseButton = ui::Find<GameObject>(&self, "Panel/CloseButton");
    starLabel = ui::Find<ui::Label>(&self, "Panel/InnerPanel/StarPanel/Label");
    engine::Handle<CountrySelectCtr> me(this);
    world_ui::BindTap(goCloseButton.Get(), [me](GameObject& button) {
        if (me) me->StartRoutine(me->CoClose(&button));
    });
}

void CountrySelectCtr::OpenCountrySelect() {
    playerStageInfoList = PlayerStages();
    refStageInfoList = RefStages();
    const WorldProgress progress(refStageInfoList, playerStageInfoList);
    const StarSum header = progress.HeaderStars();
    world_ui::SetText(starLabel.Get(),
                      world_ui::StarText(FormatThousands(header.earned), FormatThousands(header.possible)));
    if (GameObject* grid = goGrid.Get()) {
        for (std::size_t i = 0; i < grid->ChildCount(); ++i) {
            GameObject* old = grid->Child(i);
            // A destroyed child can still be in the child list, which is why the index simply
            // climbs and rows already on their way out are passed over.
            if (old->IsDestroying()) continue;
            // The old row is renamed and switched off at once, so that until it goes it neither
            // shows nor shares a name with the new row of the same country.
            old->SetName("(removed)");
            old->SetActive(false);
            engine::Destroy(old);
        }
        const auto row = world_ui::LinksOr(links).Template("PF_CountrySelectItem");
        for (int countryId : progress.Countries()) {
            // Without the template the list stays empty, but the panel still slides in.
            if (!row) break;
            GameObject& item = ui::Instantiate(*row, grid);
            item.SetName(std::to_string(countryId));
            CountrySelectItemCtr& ctr = item.Add<CountrySelectItemCtr>();
            ctr.links = links;
            ctr.Init(progress.CountryStages(countryId));
        }
        // The layout runs once, after the last row is in.
        if (ui::Grid* layout = grid->Get<ui::Grid>()) layout->Reposition();
    }
    if (GameObject* panel = goCountryPanel.Get()) {
        // The resting place is stored on the first opening only; read again later, it could be a
        // point halfway through a slide.
        if (!restKnown_) {
            rest_ = panel->LocalPosition();
            restKnown_ = true;
        }
        ui::MoveFromTo(*panel, {-1000, 0, 0}, rest_, 0.3f);
    }
}

void CountrySelectCtr::ClickCloseButton() {
    StartRoutine(CoClose(goCloseButton.Get()));
}

engine::Routine CountrySelectCtr::CoClose(GameObject* button) {
    engine::Handle<GameObject> pressed(button);
    engine::Routine feedback = EffectManager::Ins().ClickButton(button, true);
    co_await std::move(feedback);
    // The button may vanish during the feedback, and an object with another name gets the feedback
    // but closes nothing.
    if (!pressed || pressed->Name() != "CloseButton") co_return;
    world_ui::LinksOr(links).SetStageBlack(false);
    EventManager::Ins().PostNotification(EVENT_TYPE::CLOSE_COUNTRY_SELECT, this);
}

}  // namespace volix
