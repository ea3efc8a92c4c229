#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/EventManager.h"
#include "engine/GameObject.h"
#include "ui/Color.h"
#include "ui/WidgetSteps.h"

namespace volix {

// What the collection book uses of the screens around it; the game installs it at start. A
// missing hook does the plain thing noted beside it.
struct CollectionLinks {
    std::function<std::string(int characterId)> characterAtlas;  // else "Character"
    std::function<std::string()> currencyAtlas;                  // else "Currency"
    std::function<std::string(int countryId)> landmarkAtlas;     // else "Landmark_<id>"
    // The character information popup of the main scene.
    std::function<void(int characterId, bool made)> openCharacterInfo;
    // The main scene's collection badge.
    std::function<void()> updateNewCollection;

    std::string CharacterAtlas(int characterId) const;
    std::string CurrencyAtlas() const;
    std::string LandmarkAtlas(int countryId) const;
};
CollectionLinks& CollectionLinksInstalled();

// Small widget steps of the book; each does nothing for a missing widget.
namespace CollectionWidgets {

inline constexpr const char* REWARD_BUTTON_ACTIVE = "get_btn";
inline constexpr const char* REWARD_BUTTON_INACTIVE = "get_btn_b";
inline constexpr const char* REWARD_BUTTON_CLEAR = "complete_btn";
inline constexpr ui::Color kLabelWhite = ui::Color::Bytes(255, 255, 255, 255);
inline constexpr ui::Color kLabelLocked = ui::Color::Bytes(244, 242, 242, 255);

using ui::WidgetSteps::At;
using ui::WidgetSteps::BindClick;
using ui::WidgetSteps::SetActive;
using ui::WidgetSteps::SetAlpha;
using ui::WidgetSteps::SetCollider;
using ui::WidgetSteps::SetColor;
using ui::WidgetSteps::SetText;
using ui::WidgetSteps::TextOf;
// Atlas (kept when empty), sprite name, then pixel-perfect and scaled when `scale` > 0.
void SetSprite(const engine::GameObject* root, std::string_view path, const std::string& atlas,
               const std::string& name, float scale = 0);
bool ColliderOn(const engine::GameObject* go);
void SetPanelAlpha(engine::GameObject* go, float alpha);

// A reward button's three looks: claimable, locked, claimed.
void ButtonClaimable(engine::GameObject* button);
void ButtonLocked(engine::GameObject* button);
// The claimed look: "complete_btn", the complete text in its colour, no outline, no taps.
void ButtonClaimed(engine::GameObject* button, const std::string& completeText);

// Hides and destroys every child (the destroy lands at the frame's end).
void DestroyChildren(engine::GameObject* parent);
// Makes a row from a template under the grid, on the layer "GUI".
engine::GameObject* AddRow(const char* prefab, engine::GameObject* grid);

// Lays a grid out again, and resets the scroll view when asked.
void RepositionGrid(engine::GameObject* grid, bool resetScroll, engine::GameObject* scrollView);

}  // namespace CollectionWidgets

}  // namespace volix
