/*
 * Runs a row of carriers that slides in and then loops leftward until one is tapped. SetGachaType
 * picks the row and fills the carrier list, so it has to come before PlayCarrierAnimation, which
 * places, shows and moves that row. A tap travels as an event: the carrier posts its sprite, and
 * the list hears it, keeps the sprite as the selection and stops the motion.
 */
#include "draws/CarrierListCtr.h"

#include <algorithm>
#include <any>

#include "services/SoundManager.h"
#include "ui/Atlas.h"
#include "ui/Controls.h"
#include "ui/Find.h"
#include "ui/Layout.h"
#include "ui/Sprite.h"
#include "ui/Tweens.h"

namespace volix {

using engine::GameObject;
using engine::Handle;

void CarrierCtr::OnCreate() {
    carrierSprite = GetGameObject().Get<ui::Sprite>();
    Bind();
}

void CarrierCtr::Bind() {
    ui::Button* button = GetGameObject().Get<ui::Button>();
    if (button == nullptr) return;
    // The callback holds a handle, so a click that arrives after the carrier is gone does nothing.
    const Handle<CarrierCtr> self(this);
    button->onClick.Set([self](GameObject& go) {
        if (self) self->ClickCarrier(go);
    });
}

void CarrierCtr::ClickCarrier(GameObject&) {
    SoundManager& sound = SoundManager::Instance();
    sound.StartRoutine(sound.PlaySFX(SoundManager::SFX_TOUCH_BUTTON));
    // The std::any must hold exactly a Handle<ui::Sprite>, because OnEvent casts to that type; a
    // raw pointer would leave the selection empty.
    EventManager::Ins().PostNotification(EVENT_TYPE::CLICK_CARRIER_INGACHA, this,
                                         EventParams{std::any(Handle<ui::Sprite>(carrierSprite))});
}

void CarrierListCtr::OnCreate() {
    GameObject& root = GetGameObject();
    normalGrid = ui::Find<ui::Grid>(root, "GridNom");
    premiumGrid = ui::Find<ui::Grid>(root, "GridPre");
    // The first child's sprite stands for the whole row. An empty row, or a first child without a
    // sprite, gives an empty name, which SetGachaType turns into null.
    const auto firstAtlas = [](ui::Grid* row) -> std::string {
        if (row == nullptr || row->GetGameObject().ChildCount() == 0) return {};
        const ui::Sprite* sprite = row->GetGameObject().Child(0)->Get<ui::Sprite>();
        return sprite != nullptr ? sprite->AtlasName() : std::string();
    };
    normalAtl = firstAtlas(normalGrid);
    premiumAtl = firstAtlas(premiumGrid);
    goCarrierClickNotice = ui::FindObject(&root, "ClickCarrierNotice");
    // Read before SetGachaType shifts the row; this one position is the resting place for both
    // rows.
    if (normalGrid != nullptr) originPos = normalGrid->GetGameObject().LocalPosition();
    for (ui::Grid* row : {normalGrid, premiumGrid})
        if (row != nullptr) row->GetGameObject().SetActive(false);
    if (goCarrierClickNotice != nullptr) goCarrierClickNotice->SetActive(false);
    EventManager::Ins().AddListener(EVENT_TYPE::CLICK_CARRIER_INGACHA, OnEvent::Of(*this));
}

const ui::Atlas* CarrierListCtr::SetGachaType(int premium) {
    for (ui::Grid* row : {normalGrid, premiumGrid})
        if (row != nullptr) row->GetGameObject().SetActive(false);
    grid = premium == 1 ? premiumGrid : normalGrid;
    const std::string& atlas = premium == 1 ? premiumAtl : normalAtl;
    carriers.clear();
    if (grid == nullptr) return nullptr;
    GameObject& row = grid->GetGameObject();
    for (std::size_t i = 0; i < row.ChildCount(); ++i) {
        GameObject* child = row.Child(i);
        CarrierCtr* carrier = child->Get<CarrierCtr>();
        // A carrier from an earlier call keeps its component and is only bound again, so repeated
        // calls add no second one.
        if (carrier == nullptr)
            carrier = &child->Add<CarrierCtr>();
        else
            carrier->Bind();
        carriers.push_back(carrier);
    }
    row.SetLocalPosition(row.LocalPosition() + engine::Vector3{3 * CARRIER_GRID_WIDTH, 0, 0});
    return atlas.empty() ? nullptr : ui::AtlasLibrary::Get(atlas).get();
}

void CarrierListCtr::PlayCarrierAnimation() {
    isAnimation = true;
    if (goCarrierClickNotice != nullptr) goCarrierClickNotice->SetActive(true);
    PositionInit();
    if (grid == nullptr) return;
    grid->GetGameObject().SetActive(true);
    aniPlayCarrierAnimation = StartRoutine(CoPlayCarrierAnimation());
}

void CarrierListCtr::PositionInit() {
    if (grid == nullptr) return;
    grid->GetGameObject().SetLocalPosition(originPos + engine::Vector3{3 * CARRIER_GRID_WIDTH, 0, 0});
    grid->Reposition();
}

engine::Routine CarrierListCtr::CoPlayCarrierAnimation() {
    if (grid == nullptr) co_return;
    GameObject& row = grid->GetGameObject();
    // 1200 units in 3 seconds is 400 a second, the same pace as the loop below with one carrier
    // width a second.
    aniTweener = ui::MoveTo(row, originPos, 3.0f).SetEase(ui::Ease::Linear);
    ui::TweenHandle slide = aniTweener;
    co_await slide;
    // A tap can kill the slide; without this test the endless loop would start on a row that is
    // already hidden.
    if (slide.State() == nullptr || slide.State()->Killed()) co_return;
    const Handle<CarrierListCtr> self(this);
    // Each pass moves the row one width left and then jumps back; WrapLeftmost moves a carrier at
    // that moment, so the row seems to run on.
    aniTweener = ui::MoveFromTo(row, originPos, originPos + engine::Vector3{-CARRIER_GRID_WIDTH, 0, 0}, 1.0f)
                     .SetLoops(-1, ui::LoopType::Restart)
                     .OnLoop([self] {
                         if (self) self->WrapLeftmost();
                     });
}

void CarrierListCtr::WrapLeftmost() {
    if (carriers.empty() || grid == nullptr) return;
    CarrierCtr* leftmost =
        *std::min_element(carriers.begin(), carriers.end(), [](CarrierCtr* a, CarrierCtr* b) {
            return a->GetGameObject().LocalPosition().x < b->GetGameObject().LocalPosition().x;
        });
    // With five carriers the leftmost one goes to x = 2000, and Reposition then lays the row out
    // again.
    leftmost->GetGameObject().SetLocalPosition(
        {static_cast<float>(carriers.size()) * CARRIER_GRID_WIDTH, 0, 0});
    grid->Reposition();
}

void CarrierListCtr::StopCarrierAnimation() {
    if (goCarrierClickNotice != nullptr) goCarrierClickNotice->SetActive(false);
    StopRoutine(aniPlayCarrierAnimation);
    aniTweener.Kill(false);
    if (grid != nullptr) grid->GetGameObject().SetActive(false);
    isAnimation = false;
}

void CarrierListCtr::OnEvent(EVENT_TYPE type, engine::Component*, const EventParams& params) {
    if (type != EVENT_TYPE::CLICK_CARRIER_INGACHA) return;
    // Cleared first, so an event without a sprite does not leave the choice of an earlier round.
    selectCarrier = {};
    if (!params.empty())
        if (const auto* sprite = std::any_cast<Handle<ui::Sprite>>(&params.front())) selectCarrier = *sprite;
    StopCarrierAnimation();
}

}  // namespace volix
