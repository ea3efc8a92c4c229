/*
 * Runs the stage-ready screen: a summary with time limit, mission, stars, rewards and a map
 * preview, then the item and character panels from which the game starts. OnCreate finds the
 * objects and stores their resting places, and SetUp adds links, item rows and the preview pool;
 * both must run before OpenReadyToPlay fills the screen for one stage. Many taps pass through
 * ButtonDispatch, which chooses by object name and often just posts an event. OnEvent then does
 * the work, so an event posted from elsewhere has the same effect as the tap.
 */
#include "world/ReadyToPlayCtr.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "board/TileInfo.h"
#include "core/Message.h"
#include "core/PopupTexts.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "server/GameDataManager.h"
#include "services/EffectManager.h"
#include "ui/Controls.h"
#include "ui/Find.h"
#include "ui/Label.h"
#include "ui/Layout.h"
#include "ui/Prefab.h"
#include "ui/Sprite.h"
#include "ui/Tweens.h"
#include "ui/Widget.h"
#include "world/StageSelectCtr.h"
#include "world/WorldData.h"
#include "world/WorldLinks.h"
#include "world/WorldUi.h"

namespace volix {

using engine::GameObject;

namespace {

// Both ends are always written, so equal counts of 2 read "2 ~ 2".
std::string RangeText(const r_stage_info& row) {
    return std::to_string(row._reward2_min_count()) + " ~ " + std::to_string(row._reward2_max_count());
}

// A probability as plain decimal text: 12.5 as "12.5", 30 as "30".
std::string PercentText(float value) {
    return FormatShortest(value) + "%";
}

}  // namespace

// Fractions are cut off, not rounded: 3725.9 becomes 3725, which is 1 hour, 62 % 60 = 2 minutes
// and 5 seconds, so "01:02:05". Zero and negative values give "00:00:00". Hours are not wrapped,
// and 360000 seconds reads "100:00:00".
std::string ReadyToPlayCtr::TimeText(float seconds) {
    const long total = seconds > 0 ? static_cast<long>(std::floor(seconds)) : 0;
    char text[32];
    std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld", total / 3600, (total / 60) % 60, total % 60);
    return text;
}

void ReadyToPlayCtr::OnCreate() {
    GameObject& self = GetGameObject();
    panel = &self;
    // The screen stays transparent until OpenReadyToPlay has filled it and sets the alpha to 1.
    world_ui::SetPanelAlpha(&self, 0);
    const std::string up = "PlayInfoPanel/UpPanel/";
    playInfoPanel = ui::Find<GameObject>(&self, "PlayInfoPanel");
    itemListPanel = ui::Find<GameObject>(&self, "ItemListPanel");
    characterInfoPanel = ui::Find<GameObject>(&self, "CharacterInfoPanel");
    goRewards = ui::Find<GameObject>(&self, up + "Reward");
    goGameReadyButton = ui::Find<GameObject>(&self, up + "ReadyButton");
    goCloseButton = ui::Find<GameObject>(&self, up + "CloseButton");
    goGameStartButton = ui::Find<GameObject>(&self, "ItemListPanel/ItemPanel/StartButton");
    goItemCloseButton = ui::Find<GameObject>(&self, "ItemListPanel/ItemPanel/CloseButton");
    characterChangeButton = ui::Find<GameObject>(&self, "CharacterInfoPanel/ItemPanel/ChangeButton");
    timeLimitLabel = ui::Find<ui::Label>(&self, up + "Time/TimePanel/Label");
    titleLabel = ui::Find<ui::Label>(&self, up + "Title/Label");
    missionLabel = ui::Find<ui::Label>(&self, up + "Mission/MissionText");
    goWall = ui::Find<ui::Sprite>(&self, up + "MapAndStar/BorderBG");
    m_RootMap = ui::Find<GameObject>(&self, up + "MapAndStar/Tile");
    // The objects are numbered from 1 and the arrays from 0, so starSprite[0] is "Star1" and
    // rewardGold[2] belongs to "Reward3".
    for (int k = 0; k < 3; ++k) {
        starSprite[k] = ui::Find<ui::Sprite>(&self, up + "MapAndStar/Star/Star" + std::to_string(k + 1));
        const std::string cell = up + "Reward/GoldGrid/Reward" + std::to_string(k + 1);
        rewardGold[k] = ui::Find<ui::Sprite>(&self, cell + "/Reward");
        rewardGoldLabel[k] = ui::Find<ui::Label>(&self, cell + "/Label");
        rewardGoldGet[k] = ui::Find<ui::Sprite>(&self, cell + "/GetStemp");
    }
    rewardPieceGrid = ui::Find<GameObject>(&self, up + "Reward/PieceGrid");
    rewardPiece1 = ui::Find<GameObject>(&self, up + "Reward/PieceGrid/Reward1");
    rewardPiece2 = ui::Find<GameObject>(&self, up + "Reward/PieceGrid/Reward2");
    pieceIcon1 = ui::Find<ui::Sprite>(&self, up + "Reward/PieceGrid/Reward1/Reward");
    pieceIcon2 = ui::Find<ui::Sprite>(&self, up + "Reward/PieceGrid/Reward2/Reward");
    pieceSprite1 = ui::Find<ui::Sprite>(&self, up + "Reward/PieceGrid/Reward1/PieceBG");
    pieceSprite2 = ui::Find<ui::Sprite>(&self, up + "Reward/PieceGrid/Reward2/PieceBG");
    rewardPieceLabel1 = ui::Find<ui::Label>(&self, up + "Reward/PieceGrid/Reward1/Sprite/Label");
    rewardPieceLabel2 = ui::Find<ui::Label>(&self, up + "Reward/PieceGrid/Reward2/Sprite/Label");
    goPieceInfoButton = ui::Find<GameObject>(&self, up + "Reward/InfoButton");
    goPieceInfoPanel = ui::Find<GameObject>(&self, up + "PieceInfoPanel");
    pieceInfoPopup = ui::Find<GameObject>(&self, up + "PieceInfoPanel/Panel");
    goPieceInfoCloseButton = ui::Find<GameObject>(&self, up + "PieceInfoPanel/Panel/ConfirmButton");
    for (int n = 0; n < 2; ++n) {
        // The same numbering holds here: index 0 is "Character1". ButtonDispatch relies on this
        // path, as it tells the two info buttons apart by the name of the object two levels above
        // them.
        const std::string at =
            up + "PieceInfoPanel/Panel/InnerPanel/Probability/Character" + std::to_string(n + 1) + "/Panel/";
        pip_character_sprite[n] = ui::Find<ui::Sprite>(&self, at + "Character");
        pip_piece_sprite[n] = ui::Find<ui::Sprite>(&self, at + "Piece");
        pip_probability_label[n] = ui::Find<ui::Label>(&self, at + "Percent");
        pip_piece_amount_label[n] = ui::Find<ui::Label>(&self, at + "Count");
        pip_info_button[n] = ui::Find<GameObject>(&self, at + "CharacterInfoButton");
    }
    static constexpr const char* kSlots[] = {"MainCharacter", "Sub1Character", "Sub2Character"};
    for (int k = 0; k < 3; ++k) {
        const std::string slot = std::string("CharacterInfoPanel/ItemPanel/InnerPanel/") + kSlots[k];
        characterBackground[k] = ui::Find<ui::Sprite>(&self, slot);
        gradeSprite[k] = ui::Find<ui::Sprite>(&self, slot + "/Grade");
        characterSprite[k] = ui::Find<ui::Sprite>(&self, slot + "/Sprite");
        characterLevel[k] = ui::Find<ui::Label>(&self, slot + "/Level");
        // The main slot has no caption for being empty, so this array is one shorter: index 0 is
        // the first sub slot and index 1 the second.
        if (k > 0) emptyLabel[k - 1] = ui::Find<GameObject>(&self, slot + "/Empty");
    }
    grid = ui::Find<GameObject>(&self, "ItemListPanel/ItemPanel/InnerPanel/Grid");
    carrierIcon = ui::Find<GameObject>(&self, "ItemListPanel/ItemPanel/CarrierEffect");
    // This object is a sibling of the screen, not a child, and so is looked up from the parent.
    if (GameObject* parent = self.Parent()) preventTocuhPanel = parent->Find("PreventTouch");
    goCarrierNoticePopup = ui::Find<GameObject>(&self, "CarrierNoticePopup");
    cnpCloseButton = ui::Find<GameObject>(&self, "CarrierNoticePopup/Buttons/CloseButton");
    cnpShopButton = ui::Find<GameObject>(&self, "CarrierNoticePopup/Buttons/ShopButton");
    if (GameObject* popup = goCarrierNoticePopup.Get())
        cnpMailBoxButton = popup->Find("Buttons/MailBoxButton");

    // Resting places and the popup's scale are read here, before any tween has moved or scaled the
    // objects. SlideIn and OpenPieceRewardInfo always end on these stored values.
    if (GameObject* summary = playInfoPanel.Get()) summaryRest_ = summary->LocalPosition();
    if (GameObject* items = itemListPanel.Get()) itemRest_ = items->LocalPosition();
    if (GameObject* team = characterInfoPanel.Get()) characterRest_ = team->LocalPosition();
    if (GameObject* popup = pieceInfoPopup.Get()) pieceInfoScale_ = popup->LocalScale();

    engine::Handle<ReadyToPlayCtr> me(this);
    // Both handlers end in ButtonDispatch, where the object's name decides what happens. The
    // change button and the three buttons of the carrier notice have handlers of their own.
    auto ready = [me](GameObject& button) {
        if (me) me->GameReadyButtonClick(&button);
    };
    auto close = [me](GameObject& button) {
        if (me) me->CloseButton(&button);
    };
    for (auto& button : {goPieceInfoButton, goPieceInfoCloseButton, pip_info_button[0], pip_info_button[1],
                         goGameReadyButton, goGameStartButton})
        world_ui::BindTap(button.Get(), ready);
    world_ui::BindTap(goCloseButton.Get(), close);
    world_ui::BindTap(goItemCloseButton.Get(), close);
    world_ui::BindTap(characterChangeButton.Get(), [me](GameObject& button) {
        if (me) me->StartRoutine(me->characterChangeButtonClick(&button));
    });
    world_ui::BindTap(cnpCloseButton.Get(), [me](GameObject& button) {
        if (me) me->CarrierNoticePopupCloseButtonClick(&button);
    });
    world_ui::BindTap(cnpShopButton.Get(), [me](GameObject& button) {
        if (me) me->ShopButton(&button);
    });
    world_ui::BindTap(cnpMailBoxButton.Get(), [me](GameObject& button) {
        if (me) me->MailBoxButton(&button);
    });
    ShowSubPanels(true);
}

void ReadyToPlayCtr::SetUp(std::shared_ptr<WorldLinks> worldLinks) {
    links = std::move(worldLinks);
    WorldLinks& world = world_ui::LinksOr(links);
    // The atlas is set once here with the sprite name each icon already has; OpenReadyToPlay then
    // only needs to change the name.
    for (auto& gold : rewardGold)
        if (gold) world_ui::SetSprite(gold.Get(), world.CurrencyAtlas(), gold->SpriteName());
    BuildRows();
    // The root and both templates go in before MakePool, which is given nothing but a count.
    miniMap.root = m_RootMap;
    miniMap.tileTemplate = world.Template("PF_Tile");
    miniMap.markerTemplate = world.Template("PF_TargetTile");
    miniMap.MakePool(kPoolSize);
    EventManager& bus = EventManager::Ins();
    for (EVENT_TYPE type : {EVENT_TYPE::CLOSE_READY_ITEM_CHARACTER, EVENT_TYPE::OPEN_PIECE_REWARD_INFO,
                            EVENT_TYPE::CLOSE_PIECE_REWARD_INFO, EVENT_TYPE::CLOSE_NOT_ENOUGH_CARRIER})
        bus.AddListener(type, OnEvent::Of(*this));
}

// Exactly one side shows: either the summary, or the item and character panels together. Alpha and
// active state are switched as a pair, so a panel that is made active is also visible.
void ReadyToPlayCtr::ShowSubPanels(bool summary) {
    world_ui::SetPanelAlpha(playInfoPanel.Get(), summary ? 1.0f : 0.0f);
    world_ui::SetPanelAlpha(itemListPanel.Get(), summary ? 0.0f : 1.0f);
    world_ui::SetPanelAlpha(characterInfoPanel.Get(), summary ? 0.0f : 1.0f);
    // A hidden sub-panel takes no taps.
    world_ui::SetActive(playInfoPanel.Get(), summary);
    world_ui::SetActive(itemListPanel.Get(), !summary);
    world_ui::SetActive(characterInfoPanel.Get(), !summary);
}

// The slide starts from the stored resting place, not from where the panel is now, so a slide that
// is cut short cannot shift the panel for good. A panel that is neither the summary nor the item
// list is taken to be the character panel.
void ReadyToPlayCtr::SlideIn(GameObject* go, float fromDy) {
    if (go == nullptr) return;
    const engine::Vector3 rest = go == playInfoPanel.Get()   ? summaryRest_
                                 : go == itemListPanel.Get() ? itemRest_
                                                             : characterRest_;
    ui::MoveFromTo(*go, {rest.x, rest.y + fromDy, rest.z}, rest, 0.3f);
}

// Fills the whole screen for one stage and shows it. A null aPlayerStageInfo means the player has
// no row for the stage, which gives no stars, no reward stamps and counts as not cleared. The
// screen is reused, so whatever an earlier stage may have changed has to be set again here.
void ReadyToPlayCtr::OpenReadyToPlay(const r_stage_info& aStargeInfo, const p_stage_info* aPlayerStageInfo) {
    GameDataManager& data = GameDataManager::Ins();
    WorldLinks& world = world_ui::LinksOr(links);
    if (goWall) goWall->SetSpriteName("border_bg3");
    if (data.G_IntoPlayScene) data.G_IntoPlayScene->SetPassiveItemInit();
    if (GameObject* parent = GetGameObject().Parent()) StageIconsGasOff(parent->Find("StageSelect"));

    // Copies are kept, because taps read these rows long after the caller's references may have
    // ended.
    refStageInfo = std::make_shared<r_stage_info>(aStargeInfo);
    playerStageInfo =
        aPlayerStageInfo != nullptr ? std::make_shared<p_stage_info>(*aPlayerStageInfo) : nullptr;
    const r_stage_info& stage = *refStageInfo;
    // Either of these can be null, so each later use tests it first.
    reward_character_info1 = CharacterOfPiece(stage._reward2_piece1_id());
    reward_character_info2 = CharacterOfPiece(stage._reward2_piece2_id());
    world.SetTargetStage(std::make_shared<r_stage_info>(stage));
    SetCharacterInfo();
    // Built at once: the screen may still be inactive here, and the mission must be set before
    // anything hands the row on.
    BuildMiniMap(refStageInfo);

    world_ui::SetText(timeLimitLabel.Get(), TimeText(stage._stage_clear_time()));
    world_ui::SetText(titleLabel.Get(), stage._stage_name());

    const int stars = playerStageInfo ? playerStageInfo->_get_star() : 0;
    // With 2 stars the names are "result_star_1", "result_star_2" and "result_star_3_b": the
    // suffix marks a star not yet earned.
    for (int k = 0; k < 3; ++k)
        if (starSprite[k])
            starSprite[k]->SetSpriteName("result_star_" + std::to_string(k + 1) + (k < stars ? "" : "_b"));

    const int amounts[3] = {stage._reward1_star1_amount(), stage._reward1_star2_amount(),
                            stage._reward1_star3_amount()};
    // A value of 1 means that star's gold has been paid out, and shows the stamp over the icon.
    const int rewarded[3] = {playerStageInfo ? playerStageInfo->_star1_rewarded() : 0,
                             playerStageInfo ? playerStageInfo->_star2_rewarded() : 0,
                             playerStageInfo ? playerStageInfo->_star3_rewarded() : 0};
    for (int k = 0; k < 3; ++k) {
        if (ui::Sprite* icon = rewardGold[k].Get()) {
            icon->SetSpriteName(std::to_string(stage._reward1_id()));
            icon->MakePixelPerfect();
            world_ui::SetScale(&icon->GetGameObject(), 0.7f);
        }
        world_ui::SetText(rewardGoldLabel[k].Get(), FormatThousands(amounts[k]));
        if (rewardGoldGet[k]) rewardGoldGet[k]->SetAlpha(rewarded[k] == 1 ? 1.0f : 0.0f);
    }

    // One piece id is enough to show both piece slots. The first-clear reward shows only while the
    // stage has one and the player's row has no clear time above zero.
    const bool pieces = stage._reward2_piece1_id() != 0 || stage._reward2_piece2_id() != 0;
    const bool cleared = playerStageInfo && playerStageInfo->_clear_time() > 0;
    const bool firstClear = stage._reward3_id() != 0 && !cleared;
    auto showPiece = [&](const r_character_norm* character, ui::Sprite* icon, ui::Sprite* background,
                         ui::Label* amount) {
        if (character != nullptr && icon != nullptr) {
            world_ui::SetSprite(icon, world.CharacterAtlas(character->_character_id()),
                                std::to_string(character->_character_id()));
            icon->MakePixelPerfect();
            world_ui::SetScale(&icon->GetGameObject(), 0.55f);
            // The position is set each time because the first-clear branch below moves the same
            // icon to the origin.
            icon->GetGameObject().SetLocalPosition({0, 53, 0});
        }
        world_ui::SetText(amount, RangeText(stage));
        if (character != nullptr) SetPieceBG(character->_character_grade(), background);
    };
    if (pieces) {
        showPiece(reward_character_info1, pieceIcon1.Get(), pieceSprite1.Get(), rewardPieceLabel1.Get());
        showPiece(reward_character_info2, pieceIcon2.Get(), pieceSprite2.Get(), rewardPieceLabel2.Get());
    }
    // This comes after the pieces on purpose, as it takes over the first slot. When a stage has
    // both, slot one shows the first-clear reward and slot two still shows the second piece.
    if (firstClear) {
        if (ui::Sprite* icon = pieceIcon1.Get()) {
            world_ui::SetSprite(icon, world.CurrencyAtlas(), std::to_string(stage._reward3_id()));
            icon->MakePixelPerfect();
            world_ui::SetScale(&icon->GetGameObject(), 0.7f);
            icon->GetGameObject().SetLocalPosition({0, 0, 0});
        }
        // The first-clear reward has no piece frame behind it; SetPieceBG sets the alpha back to 1
        // when the slot next holds a piece.
        if (pieceSprite1) pieceSprite1->SetAlpha(0);
        world_ui::SetText(rewardPieceLabel1.Get(), std::to_string(stage._reward3_count()));
    }
    world_ui::SetActive(goPieceInfoButton.Get(), pieces);
    world_ui::SetActive(rewardPiece1.Get(), pieces || firstClear);
    world_ui::SetActive(rewardPiece2.Get(), pieces);

    // The layout has to follow the three switches above, since they decide which slots are in use.
    if (GameObject* cells = rewardPieceGrid.Get())
        if (ui::Grid* layout = cells->Get<ui::Grid>()) layout->Reposition();
    GameItemUpdate();
    ShowSubPanels(true);
    // A popup left open on the last stage must not come back with this one.
    world_ui::SetActive(goPieceInfoPanel.Get(), false);
    world_ui::SetActive(goCarrierNoticePopup.Get(), false);
    SlideIn(playInfoPanel.Get(), 1000);
    world_ui::SetPanelAlpha(&GetGameObject(), 1);
    // ButtonDispatch switches colliders off as it goes, and the start button is not switched on
    // again there, so every opening begins with all three taking taps.
    world_ui::SetCollider(goCloseButton.Get(), true);
    world_ui::SetCollider(goGameReadyButton.Get(), true);
    world_ui::SetCollider(goGameStartButton.Get(), true);
}

// A grade outside 1 to 5 keeps the present sprite name, but size, scale and alpha are set in any
// case. The alpha matters because a first-clear reward may have hidden this background.
void ReadyToPlayCtr::SetPieceBG(int grade, ui::Sprite* pieceSprite) {
    if (pieceSprite == nullptr) return;
    if (grade >= 1 && grade <= 5) pieceSprite->SetSpriteName("piece_" + std::to_string(grade));
    pieceSprite->MakePixelPerfect();
    world_ui::SetScale(&pieceSprite->GetGameObject(), 0.7f);
    pieceSprite->SetAlpha(1);
}

// Changes only the sprite name, and leaves size, scale and alpha as the popup has them; SetPieceBG
// is the one that sets those too.
void ReadyToPlayCtr::SetPieceBackground(int aGrade, ui::Sprite* aSprite) {
    if (aSprite != nullptr && aGrade >= 1 && aGrade <= 5)
        aSprite->SetSpriteName("piece_" + std::to_string(aGrade));
}

// Shows the three chosen characters. Each slot takes the first row whose flag is 1, so a second
// row with the same flag is ignored. The row pointers lead into the shared player list and are
// used only within this call.
void ReadyToPlayCtr::SetCharacterInfo() {
    WorldLinks& world = world_ui::LinksOr(links);
    const auto& list = GameDataManager::Ins().PlayerCharacterInfoList;
    const p_character_info* slots[3] = {nullptr, nullptr, nullptr};
    if (list)
        for (const p_character_info& row : *list) {
            if (row._is_select() == 1 && slots[0] == nullptr) slots[0] = &row;
            if (row._is_select_sub1() == 1 && slots[1] == nullptr) slots[1] = &row;
            if (row._is_select_sub2() == 1 && slots[2] == nullptr) slots[2] = &row;
        }
    for (int k = 0; k < 3; ++k) {
        const p_character_info* row = slots[k];
        // Without a main character the first slot keeps what it shows. It has to be skipped,
        // because the empty branch below would read emptyLabel at index -1.
        if (row == nullptr && k == 0) continue;
        if (row != nullptr) {
            const std::string grade = std::to_string(row->_character_grade());
            // A filled slot undoes all that the empty branch does, since a slot can change from
            // one to the other between two calls.
            if (k > 0) world_ui::SetAlpha(emptyLabel[k - 1].Get(), 0);
            if (gradeSprite[k]) {
                gradeSprite[k]->SetAlpha(1);
                gradeSprite[k]->SetSpriteName(grade);
            }
            if (characterBackground[k]) characterBackground[k]->SetSpriteName(CHARACTER_FRAME + grade);
            if (characterSprite[k]) {
                characterSprite[k]->SetAlpha(1);
                world_ui::SetSprite(characterSprite[k].Get(), world.CharacterAtlas(row->_character_id()),
                                    std::to_string(row->_character_id()));
            }
            if (characterLevel[k]) {
                characterLevel[k]->SetAlpha(1);
                characterLevel[k]->SetText(Message::Ins().CHARACTER_LEVEL +
                                           std::to_string(row->_character_level()));
            }
        } else {
            // The empty slot shows its caption over the slot frame, no portrait.
            if (characterSprite[k]) characterSprite[k]->SetAlpha(0);
            world_ui::SetAlpha(emptyLabel[k - 1].Get(), 1);
            if (gradeSprite[k]) gradeSprite[k]->SetAlpha(0);
            if (characterLevel[k]) characterLevel[k]->SetAlpha(0);
            if (characterBackground[k]) characterBackground[k]->SetSpriteName("character_frame_slot");
        }
    }
    // The size follows the sprite, so this waits until every slot has its portrait.
    for (auto& portrait : characterSprite)
        if (portrait) portrait->MakePixelPerfect();
}

void ReadyToPlayCtr::GameReadyButtonClick(GameObject* goButton) {
    StartRoutine(ButtonDispatch(goButton));
}

void ReadyToPlayCtr::CloseButton(GameObject* goButton) {
    StartRoutine(ButtonDispatch(goButton));
}

// Handles the taps of the summary, item panel and piece popup. The pressed button takes no further
// taps while its action runs, so a quick second tap cannot start it twice, and it is switched on
// again at the end. Only the start button returns before that; OpenReadyToPlay or
// CLOSE_READY_ITEM_CHARACTER switches it on again.
engine::Routine ReadyToPlayCtr::ButtonDispatch(GameObject* goButton) {
    engine::Handle<GameObject> pressed(goButton);
    engine::Routine feedback = EffectManager::Ins().ClickButton(goButton, true);
    co_await std::move(feedback);
    // The button may be destroyed while its feedback plays, and its name is needed below.
    if (!pressed) co_return;
    world_ui::SetCollider(pressed.Get(), false);
    const std::string name = pressed->Name();
    // Two buttons bound to this path are called "CloseButton", so the parent's name decides:
    // "UpPanel" leaves the whole screen, "ItemPanel" only goes back to the summary.
    const std::string parent = pressed->Parent() != nullptr ? pressed->Parent()->Name() : std::string();
    EventManager& bus = EventManager::Ins();
    if (name == "StartButton") {
        engine::Routine start = StartGame(pressed.Get());
        co_await std::move(start);
        co_return;
    }
    if (name == "CloseButton" && parent == "UpPanel") {
        // The screen is made transparent but stays active; OpenReadyToPlay makes it visible again.
        world_ui::SetPanelAlpha(&GetGameObject(), 0);
        world_ui::LinksOr(links).SetStageBlack(true);
        bus.PostNotification(EVENT_TYPE::CLOSE_READY_TO_PLAY, this);
    } else if (name == "CloseButton" && parent == "ItemPanel") {
        bus.PostNotification(EVENT_TYPE::CLOSE_READY_ITEM_CHARACTER, this);
    } else if (name == "ReadyButton") {
        // The summary's close button stays off while the item and character panels are up. The
        // CLOSE_READY_ITEM_CHARACTER case in OnEvent switches it on again.
        world_ui::SetCollider(goCloseButton.Get(), false);
        ShowSubPanels(false);
        // The two panels come in from opposite sides, hence the opposite signs.
        SlideIn(itemListPanel.Get(), 1000);
        SlideIn(characterInfoPanel.Get(), -1000);
        bus.PostNotification(EVENT_TYPE::OPEN_READY_ITEM_CHARACTER, this);
    } else if (name == "InfoButton") {
        bus.PostNotification(EVENT_TYPE::OPEN_PIECE_REWARD_INFO, this);
    } else if (name == "ConfirmButton") {
        bus.PostNotification(EVENT_TYPE::CLOSE_PIECE_REWARD_INFO, this);
    } else if (name == "CharacterInfoButton") {
        // The button sits in "Character1/Panel" or "Character2/Panel", so the numbered object is
        // its grandparent. Any name but "Character1" means the second character.
        GameObject* grand = pressed->Parent() != nullptr ? pressed->Parent()->Parent() : nullptr;
        const r_character_norm* character = grand != nullptr && grand->Name() == "Character1"
                                                ? reward_character_info1
                                                : reward_character_info2;
        if (character != nullptr) world_ui::LinksOr(links).ShowRewardCharacter(character->_character_id());
    }
    // Tested once more, as a listener of the events posted above could have destroyed the button.
    if (pressed) world_ui::SetCollider(pressed.Get(), true);
}

// Does not go through ButtonDispatch: the button's collider stays on, and the post is all that
// follows the feedback.
engine::Routine ReadyToPlayCtr::characterChangeButtonClick(GameObject* goButton) {
    engine::Routine feedback = EffectManager::Ins().ClickButton(goButton, false);
    co_await std::move(feedback);
    EventManager::Ins().PostNotification(EVENT_TYPE::OPEN_CHARACTER_INFO_POP, this);
}

// Fills the popup from the stage and characters stored by OpenReadyToPlay, and does nothing before
// the first opening. Both entries show the same count range, because the stage has one range for
// its two pieces; only the probabilities differ.
void ReadyToPlayCtr::OpenPieceRewardInfo() {
    if (!refStageInfo) return;
    WorldLinks& world = world_ui::LinksOr(links);
    const r_character_norm* characters[2] = {reward_character_info1, reward_character_info2};
    const float probs[2] = {refStageInfo->_reward2_piece1_prob(), refStageInfo->_reward2_piece2_prob()};
    for (int n = 0; n < 2; ++n) {
        if (const r_character_norm* character = characters[n]) {
            if (ui::Sprite* portrait = pip_character_sprite[n].Get()) {
                world_ui::SetSprite(portrait, world.CharacterAtlas(character->_character_id()),
                                    std::to_string(character->_character_id()));
                portrait->MakePixelPerfect();
                world_ui::SetScale(&portrait->GetGameObject(), 0.7f);
            }
            SetPieceBackground(character->_character_grade(), pip_piece_sprite[n].Get());
        }
        world_ui::SetText(pip_probability_label[n].Get(), PercentText(probs[n]));
        world_ui::SetText(pip_piece_amount_label[n].Get(), RangeText(*refStageInfo));
    }
    world_ui::SetActive(goPieceInfoPanel.Get(), true);
    // The popup grows from 30 percent of its stored width and height to its full stored scale. The
    // present scale is not used, as an animation cut short could have left it smaller.
    if (GameObject* popup = pieceInfoPopup.Get())
        ui::ScaleFromTo(*popup, {pieceInfoScale_.x * 0.3f, pieceInfoScale_.y * 0.3f, pieceInfoScale_.z},
                        pieceInfoScale_, 0.3f);
}

// The outer panel goes away at once, without waiting for the closing effect that was started on
// the popup inside it.
void ReadyToPlayCtr::ClosePieceRewardInfo() {
    if (GameObject* popup = pieceInfoPopup.Get())
        StartRoutine(EffectManager::Ins().CloseWindow(popup, nullptr));
    world_ui::SetActive(goPieceInfoPanel.Get(), false);
    // The popup itself must stay active, because OpenPieceRewardInfo switches on only the outer
    // panel around it.
    if (GameObject* popup = pieceInfoPopup.Get()) popup->SetActive(true);
}

void ReadyToPlayCtr::OnEvent(EVENT_TYPE type, engine::Component*, const EventParams&) {
    switch (type) {
        // Takes back what the ready button did: the summary returns and its close button takes
        // taps again. The start button is switched on as well, since a tap on it leaves its
        // collider off.
        case EVENT_TYPE::CLOSE_READY_ITEM_CHARACTER:
            world_ui::SetPanelAlpha(preventTocuhPanel.Get(), 0);
            world_ui::SetCollider(goGameStartButton.Get(), true);
            ShowSubPanels(true);
            SlideIn(playInfoPanel.Get(), 1000);
            world_ui::SetCollider(goCloseButton.Get(), true);
            break;
        case EVENT_TYPE::OPEN_PIECE_REWARD_INFO:
            OpenPieceRewardInfo();
            break;
        case EVENT_TYPE::CLOSE_PIECE_REWARD_INFO:
            ClosePieceRewardInfo();
            break;
        case EVENT_TYPE::CLOSE_NOT_ENOUGH_CARRIER:
            // The back key posts this too; the notice closes with it so it does not stay up unstacked.
            world_ui::SetActive(goCarrierNoticePopup.Get(), false);
            break;
        default:
            break;
    }
}

// --- The preview ---

engine::Routine ReadyToPlayCtr::SetMiniMap(std::shared_ptr<r_stage_info> aRefStageInfo) {
    // The preview is complete before the wait, so a caller that does not await to the end still
    // finds it built.
    BuildMiniMap(aRefStageInfo);
    co_await engine::NextFrame();
}

// Builds the preview and puts its results on the screen: the frame chosen by the builder goes to
// the wall sprite, and the mission read from the map becomes the mission text. Without a stage row
// nothing changes.
void ReadyToPlayCtr::BuildMiniMap(const std::shared_ptr<r_stage_info>& aRefStageInfo) {
    if (!aRefStageInfo) return;
    WorldLinks& world = world_ui::LinksOr(links);
    const ui::Atlas* atlas = world.TileAtlas(aRefStageInfo->_country_id());
    miniMap.root = m_RootMap;
    // A country without an atlas passes an empty atlas name. The two frame names are the choices
    // from which built.frame is taken.
    const MiniMapBuilder::Built built = miniMap.Build(
        *aRefStageInfo, atlas != nullptr ? atlas->Name() : std::string(), {"border_bg3", "border_bg2"});
    if (goWall) goWall->SetSpriteName(built.frame);
    world_ui::SetText(missionLabel.Get(), ConvertMissionTypeToText(built.read.mission));
    // The mission is known only once the map has been read, so it is written back to every shared
    // reference row with this stage id, where later readers of the list find it.
    if (auto& list = GameDataManager::Ins().RefStageInfoList)
        for (r_stage_info& row : *list)
            if (row._stage_id() == aRefStageInfo->_stage_id()) row._mission_type(built.read.mission);
}

}  // namespace volix
