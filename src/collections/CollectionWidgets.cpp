/*
 * Holds the widget steps used to draw collection rows: sprites, button states, row creation and
 * grid layout. Atlas names come from one shared CollectionLinks object, with fixed names when a
 * lookup isn't installed. To refill a list, DestroyChildren empties it, AddRow makes the rows and
 * RepositionGrid lays them out.
 */
#include "collections/CollectionWidgets.h"

#include "engine/Engine.h"
#include "ui/Controls.h"
#include "ui/Find.h"
#include "ui/Label.h"
#include "ui/Layout.h"
#include "ui/Prefab.h"
#include "ui/ScrollView.h"
#include "ui/Sprite.h"
#include "ui/Widget.h"

namespace volix {

std::string CollectionLinks::CharacterAtlas(int characterId) const {
    return characterAtlas ? characterAtlas(characterId) : "Character";
}

std::string CollectionLinks::CurrencyAtlas() const {
    return currencyAtlas ? currencyAtlas() : "Currency";
}

// Without an installed lookup, country 3 gives "Landmark_3".
std::string CollectionLinks::LandmarkAtlas(int countryId) const {
    return landmarkAtlas ? landmarkAtlas(countryId) : "Landmark_" + std::to_string(countryId);
}

// Returns the shared object itself, so a change made through the reference is seen by later
// lookups.
CollectionLinks& CollectionLinksInstalled() {
    static CollectionLinks links;
    return links;
}

namespace CollectionWidgets {

using engine::GameObject;

void SetSprite(const GameObject* root, std::string_view path, const std::string& atlas,
               const std::string& name, float scale) {
    ui::Sprite* sprite = ui::WidgetSteps::SetSprite(root, path, atlas, name);
    // A scale of 0 or less keeps the size as it is; otherwise the factor applies to the size left
    // by MakePixelPerfect, so 100 wide at 0.5 becomes 50.
    if (sprite == nullptr || scale <= 0) return;
    sprite->MakePixelPerfect();
    sprite->SetSize(sprite->Width() * scale, sprite->Height() * scale);
}

bool ColliderOn(const GameObject* go) {
    if (go == nullptr) return false;
    auto* collider = go->Get<ui::BoxCollider>();
    return collider != nullptr && collider->IsEnabled();
}

void SetPanelAlpha(GameObject* go, float alpha) {
    if (go == nullptr) return;
    if (auto* panel = go->Get<ui::Panel>()) panel->SetAlpha(alpha);
}

namespace {

void LabelLook(GameObject* button, bool outline, const ui::Color& color) {
    GameObject* labelGo = At(button, "Label");
    auto* label = labelGo != nullptr ? labelGo->Get<ui::Label>() : nullptr;
    if (label == nullptr) return;
    label->SetEffect(outline ? ui::LabelEffect::Outline : ui::LabelEffect::None);
    label->SetColor(color);
}

}  // namespace

void ButtonClaimable(GameObject* button) {
    SetSprite(button, "", "", REWARD_BUTTON_ACTIVE);
    LabelLook(button, true, kLabelWhite);
    SetCollider(button, true);
}

void ButtonLocked(GameObject* button) {
    SetSprite(button, "", "", REWARD_BUTTON_INACTIVE);
    LabelLook(button, false, kLabelLocked);
    SetCollider(button, false);
}

// Only this state rewrites the caption. ButtonClaimable and ButtonLocked leave it, so a caller
// moving a button back must set the text.
void ButtonClaimed(GameObject* button, const std::string& completeText) {
    SetSprite(button, "", "", REWARD_BUTTON_CLEAR);
    LabelLook(button, false, kLabelWhite);
    SetText(button, "Label", "[B8A563]" + completeText + "[-]");
    SetCollider(button, false);
}

void DestroyChildren(GameObject* parent) {
    if (parent == nullptr) return;
    // Counting down keeps the remaining indexes valid if a child leaves the list at once, and an
    // empty parent skips the loop without wrapping below zero.
    for (std::size_t i = parent->ChildCount(); i-- > 0;) {
        parent->Child(i)->SetActive(false);
        engine::Destroy(parent->Child(i));
    }
}

GameObject* AddRow(const char* prefab, GameObject* grid) {
    if (grid == nullptr) return nullptr;
    GameObject* row = ui::Instantiate(prefab, grid);
    if (row == nullptr) return nullptr;
    const int gui = grid->GetEngine().NameToLayer("GUI");
    // A negative index means the layer wasn't found, and the row keeps its own.
    if (gui >= 0) row->SetLayer(gui);
    return row;
}

void RepositionGrid(GameObject* grid, bool resetScroll, GameObject* scrollView) {
    auto* layout = grid != nullptr ? grid->Get<ui::Grid>() : nullptr;
    if (layout == nullptr) return;
    // Rows are placed before the scroll position is reset, so the reset works on the new layout.
    layout->Reposition();
    if (resetScroll && scrollView != nullptr)
        if (auto* scroll = scrollView->Get<ui::ScrollView>()) scroll->ResetPosition();
}

}  // namespace CollectionWidgets

}  // namespace volix
