#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/PlayerRows.h"
#include "core/RefCharacterRows.h"
#include "engine/GameObject.h"
#include "ui/Color.h"
#include "ui/WidgetSteps.h"

// Small widget steps the character screens share; each does nothing for a missing widget.
namespace volix::CharacterWidgets {

inline constexpr const char* CHARACTER_FRAME = "character_frame_";
inline constexpr const char* CHARACTER_EMPTY = "character_frame_slot";
inline constexpr const char* BONUS_ICON = "bonus_icon";
inline constexpr const char* PLAY_ICON = "play_icon";
inline constexpr ui::Color bonusColor = ui::Color::Bytes(187, 100, 42, 255);
inline constexpr ui::Color playColor = ui::Color::Bytes(58, 118, 156, 255);

using ui::WidgetSteps::BindClick;
using ui::WidgetSteps::SetActive;
using ui::WidgetSteps::SetAlpha;
using ui::WidgetSteps::SetCollider;
using ui::WidgetSteps::SetColor;
using ui::WidgetSteps::SetText;
using ui::WidgetSteps::TextOf;
// Atlas (kept when empty) and sprite name; sized to the sprite when `snap` is set.
void SetSprite(const engine::GameObject* root, std::string_view path, const std::string& atlas,
               const std::string& name, bool snap = false);

// The play or bonus badge: type 1 bonus, type 2 play; any other type is play when
// `otherIsPlay` is set and otherwise keeps the template's look.
void SetBadge(const engine::GameObject* badge, int skillType, bool otherIsPlay);

// The before and after pictures ("Character_1", "Character_2": frame, "Sprite", "CharacterGrade")
// of a character.
void FillCharacterPair(const engine::GameObject& popup, const p_character_info& info,
                       const std::string& atlas);

// The option preview rows of the make and level-up popups ("MainOption/Option_1".."5" and
// "SubOption/Option_1".."3" under `popup`) for a character at level L.
void FillOptionPreview(const engine::GameObject& popup, const p_character_info& row, int level,
                       const std::vector<r_character_skill>& skills);

// The eight stat rows ("Panel/InnerPanel/MainSlotOption/CharacterStat_0".."4", then
// "SubSlotOption/CharacterStat_0".."2") of the detail and info panels: row 0 always drawn, the
// others hidden for an id of 0; `text` gives a row's label for its skill.
void FillStatRows(const engine::GameObject& root, const std::array<int, 8>& optionIds,
                  const std::vector<r_character_skill>& skills,
                  const std::function<std::string(const r_character_skill*, int optionId)>& text);

}  // namespace volix::CharacterWidgets
