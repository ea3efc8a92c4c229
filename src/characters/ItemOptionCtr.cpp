/*
 * Rolls the board options of the equipped characters and plays them out one after another.
 * CheckCharacterOption has to run first, as it builds the option list that the rolls and the gold
 * bonus read, and SetPanels supplies the panels for the two animations. Init then goes through the
 * option kinds in a fixed order: a kind that fires plays the character effect, then its board
 * action, and the next kind waits for both. An event marks the end, after which the flags are
 * cleared.
 */
#include "characters/ItemOptionCtr.h"

#include "board/TileManager.h"
#include "characters/CharacterLinks.h"
#include "characters/CharacterRules.h"
#include "characters/CharacterWidgets.h"
#include "core/CollectionBuff.h"
#include "core/EventManager.h"
#include "core/Message.h"
#include "engine/Engine.h"
#include "engine/Random.h"
#include "server/GameDataManager.h"
#include "ui/Find.h"
#include "ui/Layout.h"
#include "ui/StandIns.h"
#include "ui/Tweens.h"

namespace volix {

using engine::GameObject;
namespace W = CharacterWidgets;

namespace {

int MadeNow() {
    auto owned = GameDataManager::Ins().PlayerCharacterInfoList;
    return owned ? CharacterRules::MadeCount(*owned) : 0;
}

// The collection buff depends on how many characters are made, counted afresh on each call;
// without a buff table it is 0.
float BuffNow(int kind) {
    auto buffs = GameDataManager::Ins().RefBuff;
    return buffs ? CheckCollectionBuff(*buffs, MadeNow(), kind) : 0.0f;
}

// The effect moves these objects by tween, so their anchors are let go first.
void ReleaseAnchor(GameObject* go) {
    if (go == nullptr) return;
    if (auto* anchor = go->Get<ui::Anchor>()) anchor->Release();
}

// A routine that waits for the callback-taking form's caller.
engine::Routine Then(engine::Routine r, std::function<void()> onDone) {
    // The callback runs once the inner routine has ended, also when that routine left early, and
    // it may be empty.
    co_await std::move(r);
    if (onDone) onDone();
}

}  // namespace

void ItemOptionCtr::SetPanels(GameObject& cutIns) {
    effectPanel = engine::Handle<GameObject>(cutIns.Find("OptionEffectPanel"));
    itemEffectPanel = engine::Handle<GameObject>(cutIns.Find("ItemEffectPanel"));
    // Starts the backdrop clear, so that the item effect can fade it in from nothing.
    if (GameObject* item = itemEffectPanel.Get()) W::SetAlpha(item, "BlackBG", 0);
}

void ItemOptionCtr::CheckCharacterOption() {
    // The three members hold copies of the rows, so a change of slots or levels shows up here only
    // after another call. An unused slot stays empty and goes to BuildOptionList as null.
    playerCharacterInfo.reset();
    playerCharacterInfoSub1.reset();
    playerCharacterInfoSub2.reset();
    if (auto owned = GameDataManager::Ins().PlayerCharacterInfoList) {
        for (const p_character_info& row : *owned) {
            if (row._is_select() == 1) playerCharacterInfo = row;
            if (row._is_select_sub1() == 1) playerCharacterInfoSub1 = row;
            if (row._is_select_sub2() == 1) playerCharacterInfoSub2 = row;
        }
    }
    static const std::vector<r_character_skill> kNone;
    auto skills = GameDataManager::Ins().RefCharacterSkill;
    optionList = CharacterRules::BuildOptionList(
        skills ? *skills : kNone, playerCharacterInfo ? &*playerCharacterInfo : nullptr,
        playerCharacterInfoSub1 ? &*playerCharacterInfoSub1 : nullptr,
        playerCharacterInfoSub2 ? &*playerCharacterInfoSub2 : nullptr);
}

float ItemOptionCtr::CheckGoldBonus() const {
    float value = 0.0f;
    // The value is assigned, not added up: with two entries of this type the later one counts.
    for (const optionClass& option : optionList)
        if (option.option_type == 102) value = option.option_value;
    // The collection part needs at least two made characters. With an option of 5 and a buff of 3,
    // one made character gives 5 and two give 8.
    if (MadeNow() <= 1) return value;
    return value + BuffNow(102);
}

float ItemOptionCtr::CheckPieceProb() const {
    return BuffNow(109);
}

void ItemOptionCtr::RunItemOptionInit(std::function<void()> onDone) {
    StartRoutine(Then(Init(), std::move(onDone)));
}

void ItemOptionCtr::ItemEffectAnimation(ITEM_TYPE type, std::function<void()> onDone) {
    StartRoutine(Then(ItemEffectAnimation(type), std::move(onDone)));
}

int ItemOptionCtr::NextRoll() {
    // Uses the board's own generator while there is a board, and the engine's otherwise.
    if (TileManager* board = m_ScriptTileManager.Get()) return board->SkillRandom().Range(1, 101);
    return GetEngine().GetRandom().Range(1, 101);
}

engine::Routine ItemOptionCtr::Init() {
    // The log of rolls covers one run. The steps below are awaited in turn, so each board action
    // is finished before the next kind is rolled and works on the board the earlier ones left.
    rolls.clear();
    {
        engine::Routine step = CheckOption(202, nullptr);
        co_await std::move(step);
    }
    {
        engine::Routine step = CheckOption(203, &ItemOptionFlags::isQuestion);
        co_await std::move(step);
    }
    {
        engine::Routine step = CheckOption(204, &ItemOptionFlags::isAlphabet);
        co_await std::move(step);
    }
    {
        engine::Routine step = CheckOption(201, nullptr);
        co_await std::move(step);
    }
    {
        engine::Routine step = CheckOption(205, &ItemOptionFlags::isBomb);
        co_await std::move(step);
    }
    {
        engine::Routine step = CheckOption(207, &ItemOptionFlags::isBlind);
        co_await std::move(step);
    }
    {
        engine::Routine step = CheckOption(206, &ItemOptionFlags::isGerm);
        co_await std::move(step);
    }
    {
        engine::Routine step = CheckOption(208, nullptr);
        co_await std::move(step);
    }
    // Posted before the flags are cleared, so a listener called during the post still reads the
    // values of this run.
    EventManager::Ins().PostNotification(EVENT_TYPE::END_CHARACTER_OPTION, this);
    // The flags have to be set again before the next run, or the kinds that require one are
    // skipped.
    flags.isBlind = flags.isBomb = flags.isSeek = flags.isScavenger = false;
    flags.isQuestion = flags.isAlphabet = flags.isGerm = false;
}

engine::Routine ItemOptionCtr::CheckOption(int kind, bool ItemOptionFlags::*required) {
    // A null `required` means the kind needs no flag. A kind whose flag is off leaves without a
    // roll, so it uses up no random number and no frame.
    if (required != nullptr && !(flags.*required)) co_return;
    // Points into optionList and is not read after a wait, so a rebuild of the list during the
    // animation does no harm.
    const optionClass* entry = nullptr;
    for (const optionClass& option : optionList)
        if (option.option_type == kind) entry = &option;
    if (entry == nullptr) {
        co_await engine::NextFrame{};
        co_return;
    }
    const int roll = NextRoll();
    // The option value is the chance in the same scale as the roll: with 12.5, a roll of 12 fires
    // and 13 does not.
    const bool fires = static_cast<float>(roll) <= entry->option_value;
    rolls.push_back({kind, roll, fires});
    if (!fires) {
        co_await engine::NextFrame{};
        co_return;
    }
    if (required != nullptr) flags.*required = true;
    TileManager* board = m_ScriptTileManager.Get();
    // The hint has its own path: it uses the board's hint item and skips BoardAction and the pause
    // after it.
    if (kind == 201) {
        flags.isSeek = true;
        if (board != nullptr && board->HasServices()) board->Services().SetItemButtonInactive(false);
        {
            engine::Routine step = EffectAnimation();
            co_await std::move(step);
        }
        // The board is fetched again because it may have gone while the animation ran.
        if (TileManager* b = m_ScriptTileManager.Get())
            b->ItemHintButtonClick(TileManager::ITEM_HINT_USE_TYPE::BONUS);
        co_await engine::NextFrame{};
        co_return;
    }
    {
        engine::Routine step = EffectAnimation();
        co_await std::move(step);
    }
    {
        engine::Routine step = BoardAction(kind);
        co_await std::move(step);
    }
    co_await engine::Seconds(0.1);
    co_await engine::NextFrame{};
}

engine::Routine ItemOptionCtr::BoardAction(int kind) {
    TileManager* board = m_ScriptTileManager.Get();
    // Without a board the option has still been rolled and its effect shown; just the action is
    // left out.
    if (board == nullptr) co_return;
    switch (kind) {
        case 202: {
            engine::Routine step = board->UseBeak3Item(TileManager::ITEM_BEAK_USE_TYPE::CHARACTER);
            co_await std::move(step);
        } break;
        case 203: {
            engine::Routine step = board->DestroyQuestionTile();
            co_await std::move(step);
        } break;
        case 204: {
            engine::Routine step = board->DestroyAlphabetTile();
            co_await std::move(step);
        } break;
        case 205: {
            engine::Routine step = board->DestroyBombTile();
            co_await std::move(step);
        } break;
        case 206: {
            engine::Routine step = board->AttackGermTile();
            co_await std::move(step);
        } break;
        case 207: {
            engine::Routine step = board->DestroyBlindTile();
            co_await std::move(step);
        } break;
        case 208: {
            engine::Routine step = board->DestroyOnePair();
            co_await std::move(step);
        } break;
        default:
            break;
    }
}

engine::Routine ItemOptionCtr::EffectAnimation() {
    GameObject* panel = effectPanel.Get();
    if (panel == nullptr) co_return;
    GameObject* character = panel->Find("Character");
    GameObject* bubble = panel->Find("Bubble");
    GameObject* black = panel->Find("BlackBG");
    // A missing widget ends the effect at once, and the caller goes on to the option's action.
    if (character == nullptr || bubble == nullptr || black == nullptr) co_return;
    black->SetActive(true);
    ReleaseAnchor(character);
    ReleaseAnchor(bubble);
    // The picture is always the main character's, even when the option that fired came from a sub;
    // the id is 0 without a main.
    const int id = playerCharacterInfo ? playerCharacterInfo->_character_id() : 0;
    W::SetSprite(character, "", Links().LargeCharacterAtlas(id), std::to_string(id), true);
    W::SetText(bubble, "Label", Message::Ins().PLAY_CHARACTER_OPTION);
    panel->SetActive(true);
    ui::TweenHandle dim = ui::AlphaTo(*black, 0.55f, 0.3f);
    co_await dim;
    // The resting places are read before anything moves, since the way back below returns to them.
    // A character resting at x 700 slides to 300 and then back to 700.
    const engine::Vector3 characterAt = character->LocalPosition();
    const engine::Vector3 bubbleAt = bubble->LocalPosition();
    ui::TweenHandle slide = ui::MoveTo(*character, {characterAt.x - 400, characterAt.y, characterAt.z}, 0.1f);
    // Not awaited: the turn takes 0.2 seconds against 0.1 for the slide, so the bubble starts to
    // grow while the figure is still turning.
    ui::RotateTo(*character, 40, 0.2f);
    co_await slide;
    bubble->SetLocalScale({0.2f, 0.2f, 0});
    ui::ScaleTo(*bubble, {1, 1, 0}, 0.1f);
    bubble->SetActive(true);
    co_await engine::RealSeconds(1.0);
    ui::TweenHandle fade = ui::AlphaTo(*bubble, 0, 0.2f);
    ui::MoveTo(*bubble, bubbleAt, 0.2f);
    ui::MoveTo(*character, characterAt, 0.3f);
    // Waits 0.2 seconds while the character needs 0.3 to return. The 0.3 seconds of the backdrop
    // fade that follows cover the rest, so it is home before the panel is hidden.
    co_await fade;
    ui::TweenHandle undim = ui::AlphaTo(*black, 0, 0.3f);
    co_await undim;
    panel->SetActive(false);
    // Puts back the bubble's alpha and the character's rotation, which the next run does not set
    // itself.
    W::SetAlpha(bubble, "", 1);
    character->SetLocalRotation(0);
    bubble->SetActive(false);
}

engine::Routine ItemOptionCtr::ItemEffectAnimation(ITEM_TYPE type) {
    // Two item types have a figure. Others end here at once, and a completion callback is still
    // called.
    const char* figureName = type == ITEM_TYPE::BEAK3 ? "Magic" : type == ITEM_TYPE::HINT ? "Fairy" : nullptr;
    GameObject* panel = itemEffectPanel.Get();
    if (figureName == nullptr || panel == nullptr) co_return;
    GameObject* figure = panel->Find(figureName);
    GameObject* black = panel->Find("BlackBG");
    if (figure == nullptr || black == nullptr) co_return;
    black->SetActive(true);
    GameObject* bubble = figure->Find("Bubble");
    if (bubble != nullptr) {
        // At scale 0 the bubble stays unseen although the figure is shown; it grows to 0.7 once
        // the figure has appeared.
        bubble->SetLocalScale({0, 0, 0});
        W::SetAlpha(bubble, "", 1);
        W::SetText(bubble, "Label", Message::Ins().PLAY_CHARACTER_OPTION);
    }
    panel->SetActive(true);
    ui::AlphaTo(*black, 0.55f, 0.2f);
    figure->SetActive(true);
    if (auto* skeleton = figure->Get<ui::SkeletonAnimation>()) {
        // Stopping and replaying the current clip restarts it as a loop, and alpha 0 lets the fade
        // below bring the figure in.
        const std::string clip = skeleton->Current();
        skeleton->Stop();
        if (!clip.empty()) skeleton->Play(clip, true);
        skeleton->SetAlpha(0);
    }
    ui::TweenHandle appear = ui::AlphaTo(*figure, 1, 0.3f);
    co_await appear;
    if (bubble != nullptr) ui::ScaleTo(*bubble, {0.7f, 0.7f, 0.7f}, 0.1f);
    co_await engine::Seconds(0.5);
    ui::TweenHandle fade;
    if (bubble != nullptr) fade = ui::AlphaTo(*bubble, 0, 0.2f);
    ui::AlphaTo(*black, 0, 0.2f);
    ui::AlphaTo(*figure, 0, 0.2f);
    // The three fades last 0.2 seconds each, so with a bubble present, waiting for its fade covers
    // the other two before the panel is hidden.
    co_await fade;
    panel->SetActive(false);
    figure->SetActive(false);
}

}  // namespace volix
