/*
 * A reward cell that stores its data in Init or Init_2 and draws it from a routine begun in
 * OnStart, so either may come first.
 */
#pragma once

#include <string>

#include "core/PlayerRows.h"
#include "core/ValueClasses.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Routine.h"

namespace volix::ui {
class Sprite;
class Label;
}  // namespace volix::ui

namespace volix {

// A cell of the multi-item notice, made from "PF_MultiItemGet".
class MultiItemGetCtr : public engine::Component {
public:
    get_item_list itemInfo;
    bool isReady = false;
    engine::Handle<ui::Sprite> itemSprite, characterSprite, pieceBG;
    engine::Handle<ui::Label> itemCountLabel;
    // 0 draws the item picture; another value draws that character.
    int character_id = 0;
    // Used only with a character: 0 hides the background, 1 to 5 pick its sprite.
    int piece_grade = 0;

    void OnCreate() override;
    void OnStart() override;
    void Init(const get_item_list& aMailboxInfo);
    void Init_2(const get_item_list& aMailboxInfo, int id, int grade);

private:
    engine::Routine CoFill();
    void Fill();
};

}  // namespace volix
