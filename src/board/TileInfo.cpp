/*
 * Drives the view of one board tile and the freeze cycle of its ice. Methods change plain fields
 * (sprite names, positions, scales, depths, flags), tweens move some of them over time, and the
 * late update copies the result to the child objects, so game logic works even on a view without
 * children. Set-up picks a look from the type code; selecting, hinting and shuffling then alter
 * it. Depth raises are relative, so each raise needs its matching drop. The ice component points
 * back at its tile and switches cover and touch on a timer of its own.
 */
#include "board/TileInfo.h"

#include <algorithm>

#include "board/PlayCounters.h"
#include "board/TileKinds.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Handle.h"
#include "ui/Controls.h"
#include "ui/Label.h"
#include "ui/Sprite.h"
#include "ui/UISystem.h"

namespace volix {
namespace {

constexpr float kIconOriginX = -5.0f, kIconOriginY = 26.0f;
// Icon offset for bowls, bombs and germs, which are drawn without the background piece.
constexpr float kSpecialX = -9.0f, kSpecialY = 22.0f;
constexpr float kBgX = -5.8f, kBgY = -45.0f;
constexpr float kCoverX = 0.0f, kCoverY = -45.0f;
constexpr float kPopSeconds = 0.01f;

// Adding half before the truncating cast does the rounding: 9.4 becomes 9.9 and prints 9, while
// 9.5 becomes 10.
std::string WholeSeconds(float seconds) {
    // "N0": rounded to whole seconds, halves away from zero.
    const long rounded = static_cast<long>(seconds < 0 ? seconds - 0.5f : seconds + 0.5f);
    return std::to_string(rounded);
}

}  // namespace

bool TileInfo::IsShown() const {
    return GetGameObject().ActiveSelf();
}

namespace {

// The sprite on the object at the path, given the tile atlas when there is one.
ui::Sprite* SpriteAt(engine::GameObject* object, const std::string& atlas) {
    // A null object is accepted so that callers can pass the result of Find straight in.
    if (object == nullptr) return nullptr;
    auto* sprite = object->Get<ui::Sprite>();
    if (sprite != nullptr && !atlas.empty()) sprite->SetAtlas(atlas);
    return sprite;
}

}  // namespace

// Animates a field in place through a getter and a setter. Both hold a raw pointer into this
// component, so the tween also carries an alive test that turns false once the game object is gone
// or being destroyed.
ui::TweenHandle TileInfo::TweenTo(float* value, float to, float duration) {
    auto track = std::make_unique<ui::ValueTrack<float>>(
        [value] { return *value; }, [value](const float& v) { *value = v; }, ui::TweenMode::To, to, to);
    auto tween = std::make_shared<ui::ValueTween>(std::move(track));
    tween->timing.duration = duration;
    engine::Handle<engine::GameObject> owner(&GetGameObject());
    tween->alive = [owner] { return owner && !owner->IsDestroying(); };
    tween->target = &GetGameObject();
    return ui::UISystem::Ins().Tweens().Add(tween);
}

ui::TweenHandle TileInfo::Pop(float* value, float to) {
    ui::TweenHandle tween = TweenTo(value, to, kPopSeconds);
    tween.SetEase(ui::Ease::CubicIn);
    return tween;
}

// The loop has no end of its own, so callers must keep the handle in order to kill it.
ui::TweenHandle TileInfo::Pulse(float* value, float to, float duration) {
    ui::TweenHandle tween = TweenTo(value, to, duration);
    tween.SetLoops(-1, ui::LoopType::PingPong);
    return tween;
}

// A stopped tween leaves its value where it was.
void TileInfo::StopTweens() {
    // Covers the selection and hint tweens. The idle and blind tweens are left out because they
    // outlive a selection and are stopped separately.
    for (ui::TweenHandle* tween : {&tweener1, &tweener2, &tweener3, &tweener4, &tweener5}) {
        tween->Kill(false);
        *tween = ui::TweenHandle();
    }
}

// Overwrites two handles without killing what they held, so StopTweens has to run first; otherwise
// an old pulse would keep driving the same scale.
void TileInfo::StartHintPulse(float to) {
    tweener2 = Pulse(&iconScale, to, 0.15f);
    tweener1 = Pulse(&backgroundScale, to, 0.15f);
}

void TileInfo::StartIdlePulse(float to, float duration) {
    // Without this kill the old and new pulses would both write iconScale.
    tileIdleTween.Kill(false);
    tileIdleTween = Pulse(&iconScale, to, duration);
}

// The fields are the source of truth here: a value set directly on a child object is overwritten
// at the next late update, so change the field instead.
void TileInfo::OnLateUpdate() {
    engine::GameObject& self = GetGameObject();
    if (auto* collider = self.Get<ui::BoxCollider>();
        collider != nullptr && collider->IsEnabled() != touchArea)
        collider->SetEnabled(touchArea);
    engine::GameObject* normal = self.Find("NormalState");
    engine::GameObject* reverse = self.Find("ReverseState");
    if (normal == nullptr || reverse == nullptr) return;  // a bare view (tests, tools) keeps only its state
    normal->SetActive(normalStateShown);
    reverse->SetActive(!normalStateShown);
    if (auto* flip = SpriteAt(reverse->Find("Reverse"), tileAtlas)) {
        flip->SetSpriteName(flipSprite);
        flip->SetDepth(flipDepth);
    }
    if (engine::GameObject* bg = normal->Find("Background")) {
        bg->SetActive(backgroundShown);
        bg->SetLocalPosition({bgX, bgY, 0});
        bg->SetLocalScale({backgroundScale, backgroundScale, 1});
        if (auto* sprite = SpriteAt(bg, tileAtlas)) sprite->SetDepth(bgDepth);
    }
    if (engine::GameObject* icon = normal->Find("SpriteBurstTile")) {
        icon->SetActive(iconShown);
        icon->SetLocalPosition({iconX, iconY, 0});
        icon->SetLocalScale({iconScale, iconScale, 1});
        if (auto* sprite = SpriteAt(icon, tileAtlas)) {
            // The name goes first because the pixel-perfect size is taken from the picture
            // currently set.
            sprite->SetSpriteName(iconSprite);
            if (iconPixelPerfect) sprite->MakePixelPerfect();
            sprite->SetDepth(iconDepth);
            sprite->SetAlpha(iconAlpha);
        }
        // The timer and the health bar are children of the icon, so they move, scale and hide with
        // it.
        if (engine::GameObject* timer = icon->Find("Timer")) {
            timer->SetActive(timerShown);
            if (auto* label = timer->Get<ui::Label>()) {
                label->SetText(timerText);
                label->SetDepth(timerDepth);
                if (timerColored) {
                    label->SetColor(timerColor);
                    label->SetOutline(timerOutline);
                }
            }
        }
        if (engine::GameObject* hp = icon->Find("HP")) {
            hp->SetActive(hpShown);
            if (auto* bar = SpriteAt(hp, tileAtlas)) {
                bar->SetFillAmount(hpFill);
                bar->SetDepth(hpDepth);
            }
            if (auto* backing = SpriteAt(hp->Child(0), tileAtlas)) backing->SetDepth(hpBackDepth);
        }
    }
    if (engine::GameObject* cover = normal->Find("Obstacle")) MirrorCover(*cover);
}

void TileInfo::MirrorCover(engine::GameObject& cover) {
    cover.SetActive(coverShown);
    cover.SetLocalPosition({coverX, coverY, 0});
    cover.SetLocalScale({coverScale, coverScale, 1});
    auto* sprite = SpriteAt(&cover, tileAtlas);
    if (sprite == nullptr) return;
    // The size is read once, before the first resize below. A pixel-perfect cover replaces the
    // sprite's size, and a later cover that is not pixel-perfect needs the original back.
    if (!coverTemplateSizeKnown_) {
        coverTemplateSize_ = sprite->Size();
        coverTemplateSizeKnown_ = true;
    }
    sprite->SetSpriteName(coverSprite);
    if (coverPixelPerfect) {
        sprite->MakePixelPerfect();
    } else {
        sprite->SetSize(coverTemplateSize_.x, coverTemplateSize_.y);
    }
    sprite->SetAlpha(coverAlpha);
    sprite->SetDepth(coverDepth);
}

void TileInfo::Init(const Tile& tile, const std::string& atlas) {
    tileAtlas = atlas;
    tileState = TILE_STATE::NORMAL;
    m_nNo = tile.m_nNo;
    m_nRow = tile.m_nRow;
    m_nCol = tile.m_nCol;
    m_nType = tile.m_nType;
    m_bRemovable = tile.m_bRemovable;
    m_bIsTutorial = tile.m_bIsTutorial;
    // Pixel-perfect first, then the 0.9 scale on top of the picture's own size.
    iconPixelPerfect = true;
    iconScale = 0.9f;
    const int code = m_nType;
    // Stones, locks and walls leave m_bTouchable as it was; the other branches set it.
    if (code == Constants::kTILE_STONE || TileKinds::IsLock(code)) {
        iconScale = 1.0f;
    } else if (code == Constants::kTILE_WALL) {
        GetGameObject().SetActive(false);
    } else if (code == Constants::kTILE_ICE) {
        coverShown = true;
        coverSprite = "200";
        m_bTouchable = false;
        // The tile stays untouchable until the ice component thaws it and flips the flag.
        AttachIce();
    } else if (code == Constants::kTILE_UNKNOWN || code == Constants::kTILE_BLIND) {
        coverShown = true;
        coverSprite = std::to_string(code);
        m_bTouchable = true;
    } else if (TileKinds::IsKnownKey(code) || TileKinds::IsKnownLetter(code)) {
        m_bTouchable = true;
        iconScale = 1.0f;
    } else if (TileKinds::IsKnownBowl(code)) {
        m_bTouchable = true;
        backgroundShown = false;
        iconX = kSpecialX, iconY = kSpecialY;
    } else if (TileKinds::IsKnownBomb(code)) {
        m_bTouchable = true;
        // Must precede SetUpBomb, which builds the timer text from this value.
        m_fTimer = PlayCounters::BombStartTime(code);
        SetUpBomb();
    } else if (TileKinds::IsKnownGerm(code)) {
        m_bTouchable = true;
        m_nHealth = 3;
        backgroundShown = false;
        hpShown = true;
        iconX = kSpecialX, iconY = kSpecialY;
    } else {
        m_bTouchable = true;
    }
    iconSprite = std::to_string(m_nNo);
}

// Clears ice, cover and icon before choosing a look, so a view that already showed another tile
// can be set up again. Unlike Init, the icon stays hidden unless the type code asks for it, and
// special tiles take their picture from the type rather than the face number.
void TileInfo::InitForMiniMap(const Tile& tile, const std::string& atlas) {
    tileAtlas = atlas;
    DetachIce();
    coverShown = false;
    iconShown = false;
    backgroundShown = true;
    tileState = TILE_STATE::NORMAL;
    m_nNo = tile.m_nNo;
    m_nRow = tile.m_nRow;
    m_nCol = tile.m_nCol;
    m_nType = tile.m_nType;
    m_bRemovable = tile.m_bRemovable;
    iconX = kIconOriginX, iconY = kIconOriginY;
    const int code = m_nType;
    // A stone cover is drawn at its picture's own size; other covers get the remembered template
    // size in MirrorCover.
    coverPixelPerfect = code == Constants::kTILE_STONE;
    if (code == Constants::kTILE_STONE) {
        coverShown = true;
        coverSprite = "100";
    } else if (code == Constants::kTILE_WALL) {
        GetGameObject().SetActive(false);
    } else if (code == Constants::kTILE_ICE) {
        coverShown = true;
        coverSprite = "200";
        m_bTouchable = false;
        AttachIce();
    } else if (code == Constants::kTILE_UNKNOWN || code == Constants::kTILE_BLIND) {
        coverShown = true;
        coverSprite = std::to_string(code);
        m_bTouchable = true;
    } else if (TileKinds::IsKnownLock(code) || TileKinds::IsKnownKey(code)) {
        iconShown = true;
        iconSprite = std::to_string(code);
        iconScale = 1.0f;
        m_bTouchable = false;
    } else if (TileKinds::IsKnownLetter(code)) {
        iconShown = true;
        iconSprite = std::to_string(code);
        iconScale = 1.0f;
    } else if (TileKinds::IsKnownBowl(code) || TileKinds::IsKnownBomb(code) || TileKinds::IsKnownGerm(code)) {
        m_bTouchable = true;
        iconShown = true;
        iconSprite = std::to_string(code);
        backgroundShown = false;
        iconX = kSpecialX, iconY = kSpecialY;
        if (TileKinds::IsBomb(code)) {
            // Colours and text are set directly instead of through SetUpBomb, so no idle pulse
            // starts on the mini map.
            SetBombColors();
            m_fTimer = PlayCounters::BombStartTime(code);
            timerText = WholeSeconds(m_fTimer);
        }
    } else {
        m_bTouchable = true;
    }
    if (TileKinds::IsDealtFace(m_nNo)) iconSprite.clear();
}

void TileInfo::SetBombColors() {
    if (m_nType != Constants::kTILE_BOMB1 && m_nType != Constants::kTILE_BOMB2) return;
    timerColored = true;
    timerColor = ui::Color::Bytes(255, 43, 43);
    timerOutline =
        m_nType == Constants::kTILE_BOMB1 ? ui::Color::Bytes(0, 0, 0) : ui::Color::Bytes(255, 217, 65);
}

void TileInfo::SetUpBomb() {
    SetBombColors();
    backgroundShown = false;
    timerShown = true;
    timerText = WholeSeconds(m_fTimer);
    iconX = kSpecialX, iconY = kSpecialY;
    bHurry = false;
    idlePulse = true;
    hurryPulse = false;
    StartIdlePulse(0.95f, 0.5f);
}

// Stacks the parts from one base: with 10, the background is at 10, the icon at 11, the cover at
// 12 and the timer at 13. The flip picture may share the cover's depth because the normal and
// reverse states are not shown together. For a germ the bar at 13 lies over its backing at 12.
void TileInfo::SetDepth(int aDepth) {
    bgDepth = aDepth;
    iconDepth = aDepth + 1;
    coverDepth = aDepth + 2;
    timerDepth = aDepth + 3;
    flipDepth = aDepth + 2;
    if (TileKinds::IsGerm(m_nType)) {
        hpDepth = aDepth + 3;
        hpBackDepth = aDepth + 2;
    }
}

int TileInfo::GetTileBackgroundDepth() const {
    return m_nType == Constants::kTILE_BLIND ? coverDepth : bgDepth;
}

// Makes the tile jump to 1.5 in a hundredth of a second and return to 1.0 after a 0.1 second
// delay. The 512 added to the depths lifts it above its neighbours and is taken off again by
// TileScaleInit; selecting twice without that call would add it twice.
void TileInfo::SetSelectState() {
    StopTweens();
    // Paused because the idle pulse and the pops below write the same iconScale.
    tileIdleTween.Pause();
    backgroundScale = iconScale = 1.0f;
    bgDepth += 512;
    iconDepth += 512;
    tweener3 = Pop(&backgroundScale, 1.5f);
    tweener4 = Pop(&iconScale, 1.5f);
    tweener1 = Pop(&backgroundScale, 1.0f).SetDelay(0.1f);
    tweener2 = Pop(&iconScale, 1.0f).SetDelay(0.1f);
    if (m_nType == Constants::kTILE_UNKNOWN) coverShown = false;
    tileState = TILE_STATE::SELECT;
}

void TileInfo::SetSelectState1() {
    StopTweens();
    tileIdleTween.Pause();
    backgroundScale = iconScale = 1.0f;
    bgDepth += 512;
    iconDepth += 512;
    // Cover and timer are derived from the raised icon to keep their order: from a base of 10 the
    // icon is at 523, the cover at 524 and the timer at 525.
    coverDepth = iconDepth + 1;
    timerDepth = coverDepth + 1;
    // The position changes when the pop starts, together with the growth, not at the moment of the
    // call.
    tweener3 = Pop(&backgroundScale, 1.25f).OnStart([this] { bgX = 0.0f, bgY = 1.5f; });
    tweener4 = Pop(&iconScale, 1.2f).OnStart([this] { iconX = 0.0f, iconY = 92.0f; });
    if (m_nType == Constants::kTILE_BLIND)
        tweener5 = Pop(&coverScale, 1.25f).OnStart([this] { coverX = 0.0f, coverY = 1.5f; });
    if (m_nType == Constants::kTILE_UNKNOWN) coverShown = false;
    // A hinted tile keeps its HINT state through selection, because HintCheck and TileOpen rely on
    // that state to undo the hint's depths. StopTweens ended its pulse, so it is started again
    // here, now up to 1.3.
    if (tileState == TILE_STATE::HINT) {
        StartHintPulse(1.3f);
    } else {
        tileState = TILE_STATE::SELECT;
    }
}

// Selects the tile at its resting place and size, and leaves the depths alone, unlike the other
// two select methods.
void TileInfo::SetSelectState2() {
    StopTweens();
    tileIdleTween.Pause();
    backgroundScale = coverScale = 1.0f;
    iconScale = 0.9f;
    RestPositions();
    if (TileKinds::IsPlacedAsSpecial(m_nType)) iconX = kSpecialX, iconY = kSpecialY;
    if (m_nType == Constants::kTILE_UNKNOWN) coverShown = false;
    // Resumes the pulse paused above, now that the scale has been reset.
    if (TileKinds::IsBomb(m_nType)) tileIdleTween.Play();
    if (tileState == TILE_STATE::HINT) {
        StartHintPulse(1.3f);
    } else {
        tileState = TILE_STATE::SELECT;
    }
}

void TileInfo::RestPositions() {
    bgX = kBgX, bgY = kBgY;
    iconX = kIconOriginX, iconY = kIconOriginY;
    coverX = kCoverX, coverY = kCoverY;
}

void TileInfo::SetHintState() {
    StopTweens();
    idlePulse = hurryPulse = false;  // a hinted bomb loses its idle pulse for good
    tileIdleTween.Kill(false);
    tileIdleTween = ui::TweenHandle();
    // HintOff subtracts these same two amounts, so change them together. From a base of 10 the
    // background goes to 522 and the icon to 524.
    bgDepth += 512;
    iconDepth += 513;
    iconX = -5.0f, iconY = 42.0f;
    iconScale = backgroundScale = 1.0f;
    blindTween.Kill(false);  // a hinted blind tile stays uncovered
    coverAlpha = 0.0f;
    tweener2 = Pulse(&iconScale, 1.2f, 0.15f);
    tweener1 = Pulse(&backgroundScale, 1.2f, 0.15f);
    m_bIsHintNow = true;
    tileState = TILE_STATE::HINT;
}

// Expects the tile to be hinted: on any other tile the subtractions would sink it below its proper
// depth. HintCheck and TileOpen test the state first. Cover and timer depths are rebuilt from the
// lowered icon rather than subtracted.
void TileInfo::HintOff() {
    for (ui::TweenHandle* tween : {&tweener2, &tweener1}) {
        tween->Kill(false);
        *tween = ui::TweenHandle();
    }
    bgDepth -= 512;
    iconDepth -= 513;
    coverDepth = iconDepth + 1;
    timerDepth = coverDepth + 1;
    backgroundScale = coverScale = 1.0f;
    iconScale = 0.9f;
    RestPositions();
    if (TileKinds::IsPlacedAsSpecial(m_nType)) iconX = kSpecialX, iconY = kSpecialY;
    tileState = TILE_STATE::NORMAL;
}

bool TileInfo::HintCheck() {
    if (tileState != TILE_STATE::HINT) return false;
    HintOff();
    return true;
}

// Ends a selection by taking off the 512 that SetSelectState or SetSelectState1 added. With a null
// argument the icon simply rests at 0.9.
void TileInfo::TileScaleInit(TileInfo* aTileInfo) {
    StopTweens();
    iconScale = 0.9f;
    if (aTileInfo != nullptr &&
        (TileKinds::IsKnownLetter(aTileInfo->m_nNo) || TileKinds::IsKnownKey(aTileInfo->m_nNo)))
        tweener2 = TweenTo(&iconScale, 1.0f, 0.15f);
    backgroundScale = coverScale = 1.0f;
    RestPositions();
    bgDepth -= 512;
    iconDepth -= 512;
    coverDepth = iconDepth + 1;
    timerDepth = coverDepth + 1;
    // Puts back the cover that the select methods hid.
    if (m_nType == Constants::kTILE_UNKNOWN) coverShown = true;
    if (tileState == TILE_STATE::HINT) {
        StartHintPulse(1.3f);
    } else {
        tileState = TILE_STATE::NORMAL;
    }
}

// Leaves the type alone, which is what lets the deal shuffle exchange faces while each tile keeps
// its kind.
void TileInfo::UpdateSpriteTile(int no) {
    m_nNo = no;
    iconSprite = std::to_string(no);
}

TileOption TileInfo::GetOption() const {
    TileOption option;
    option.Init(m_nNo, m_nType, m_bRemovable, m_nHealth, m_fTimer);
    return option;
}

// Rebuilds the look from another tile's option. The view may have been a bomb or an iced tile
// before, so timer, pulses, cover and offsets are reset before the new type is applied. The option
// must be read from the other tile before that tile is updated, as ShuffleRules::Exchange does.
void TileInfo::UpdateShuffleTile(const TileOption& option) {
    tileState = TILE_STATE::NORMAL;
    m_nNo = option.m_nNo;
    m_nType = option.m_nType;
    m_bRemovable = option.m_bRemovable;
    iconSprite = std::to_string(m_nNo);
    coverShown = false;
    backgroundShown = true;
    timerShown = false;
    iconX = kIconOriginX, iconY = kIconOriginY;
    idlePulse = hurryPulse = false;
    tileIdleTween.Kill(false);
    tileIdleTween = ui::TweenHandle();
    const int code = m_nType;
    if (code == Constants::kTILE_ICE) {
        coverShown = true;
        coverSprite = "200";
        m_bTouchable = false;
        // Removing the old component first keeps a single ice timer on the tile and starts the
        // cycle afresh.
        DetachIce();
        AttachIce();
    } else {
        DetachIce();
        m_bTouchable = true;
        if (code == Constants::kTILE_UNKNOWN || code == Constants::kTILE_BLIND) {
            coverShown = true;
            coverSprite = std::to_string(code);
        } else if (TileKinds::IsKnownBomb(code)) {
            // A moved bomb keeps its remaining time: one with 12 seconds left arrives with 12, not
            // with its full start time.
            m_fTimer = option.m_fTimer;
            SetUpBomb();
        }
    }
    iconSprite = std::to_string(m_nNo);
}

void TileInfo::TileMove(const Coord& coord) {
    m_nRow = coord.row;
    m_nCol = coord.col;
    // Returns a germ to its plain picture, dropping a suffix such as the one AttackGerm adds.
    if (TileKinds::IsGerm(m_nType)) iconSprite = std::to_string(m_nType);
}

void TileInfo::TileClose(bool aIsInstance) {
    StartRoutine(CoTileClose(aIsInstance));
}

void TileInfo::TileOpen() {
    // Must happen before the flip, while the state still says HINT, so the raised depths come back
    // down.
    if (tileState == TILE_STATE::HINT) HintOff();
    StartRoutine(CoTileOpen());
}

engine::Routine TileInfo::CoTileClose(bool aIsInstance) {
    // A tile already closed, or still closing, ignores a second request.
    if (isClose) co_return;
    normalStateShown = false;
    isClose = true;
    if (aIsInstance) {
        flipSprite = "Tile_back_1";
        co_return;
    }
    // Plays the five back pictures from 5 down to 1 at 0.05 seconds each, about a quarter second;
    // the instant path above jumps straight to picture 1.
    for (int frame = 5; frame >= 1; --frame) {
        flipSprite = "Tile_back_" + std::to_string(frame);
        co_await engine::RealSeconds(0.05);
    }
}

engine::Routine TileInfo::CoTileOpen() {
    isClose = false;
    for (int frame = 1; frame <= 5; ++frame) {
        flipSprite = "Tile_back_" + std::to_string(frame);
        co_await engine::RealSeconds(0.05);
    }
    // The front appears only after the fifth picture has had its time, since showing it hides the
    // reverse side.
    normalStateShown = true;
}

// Returns whether the tile was hinted, so the caller can react to losing the hint. A germ with
// health left stays on the board, and one at 0 plays its death first and is deactivated later, so
// the object may still be active on return.
bool TileInfo::DestroyTile() {
    const bool wasHint = tileState == TILE_STATE::HINT;
    if (!TileKinds::IsGerm(m_nType)) {
        GetGameObject().SetActive(false);
    } else if (m_nHealth <= 0) {
        StartRoutine(GermDead());
    }
    return wasHint;
}

void TileInfo::QuestOn() {
    m_bRemovable = true;
    iconSprite = std::to_string(m_nType);
}

void TileInfo::QuestOff() {
    m_bRemovable = false;
    iconSprite = std::to_string(m_nType) + "_S";
}

// The blind cover fades rather than snaps, so the player sees whose turn is ending.
void TileInfo::BlindOn() {
    // Killing the previous fade keeps two tweens from pulling coverAlpha in opposite directions
    // when turns change quickly.
    blindTween.Kill(false);
    blindTween = TweenTo(&coverAlpha, 0.0f, kBlindFadeSeconds);
}
void TileInfo::BlindOff() {
    blindTween.Kill(false);
    blindTween = TweenTo(&coverAlpha, 1.0f, kBlindFadeSeconds);
}

bool TileInfo::BombTimer() {
    // Advances the countdown first, so the text below shows the new time. On the step that starts
    // the hurry phase, the slow pulse gives way to a deeper, faster one: 0.9 in 0.35 seconds
    // instead of 0.95 in 0.5.
    const auto tick = PlayCounters::BombTimerStep(m_fTimer, bHurry);
    timerText = WholeSeconds(m_fTimer);
    if (tick.hurryStarted) {
        idlePulse = false;
        hurryPulse = true;
        StartIdlePulse(0.9f, 0.35f);
    }
    return tick.exploded;
}

void TileInfo::AttackGerm() {
    m_nHealth -= 1;
    if (m_nHealth <= 0) {
        iconSprite = std::to_string(m_nType) + "_D";
        return;
    }
    // Of 3 health, the first hit leaves 2 and a bar of 0.68, the second leaves 1 and 0.34. The
    // last hit returns above without touching the bar, and DestroyTile then starts the death.
    hpFill = static_cast<float>(m_nHealth) * 0.34f;
    iconSprite = std::to_string(m_nType) + "_H";
    StartRoutine(GermHit());
}

engine::Routine TileInfo::GermHit() {
    short amplitude = 2;
    float counter = 0.25f;
    do {
        counter -= 0.05f;
        iconX = kSpecialX + amplitude;
        iconY = kSpecialY;
        // Flipping the sign each pass shakes the icon between -7 and -11 around its usual x of -9.
        amplitude = static_cast<short>(-amplitude);
        co_await engine::RealSeconds(0.05);
    } while (counter > 0.0f);
}

engine::Routine TileInfo::GermDead() {
    iconSprite = std::to_string(m_nType) + "_D";
    co_await engine::RealSeconds(0.5);
    ui::TweenHandle fade = TweenTo(&iconAlpha, 0.0f, 0.5f);
    // Waiting for the fade matters, because deactivating at once would hide the germ before it had
    // faded. Picture and fade take about a second together.
    co_await fade;
    GetGameObject().SetActive(false);
}

void TileInfo::AttachIce() {
    TileIce& ice = GetGameObject().Add<TileIce>();
    ice.m_Tile = this;
    m_TileIce = &ice;
}

void TileInfo::DetachIce() {
    if (m_TileIce == nullptr) return;
    // The back pointer is cleared first so that an update arriving before the component is
    // destroyed finds no tile and returns.
    m_TileIce->m_Tile = nullptr;
    m_TileIce->SetEnabled(false);
    engine::Destroy(m_TileIce);
    m_TileIce = nullptr;
}

void TileIce::Break() {
    // Advances the elapsed time instead of shortening the phase, so the thaw itself still happens
    // in OnUpdate. While thawed it does nothing, which keeps a hit from bringing the next freeze
    // closer.
    if (m_bActive) m_fTime += Constants::kICE_BREAK_TIME;
}

void TileIce::OnActivate() {
    frozen_ = m_bActive;
}

void TileIce::OnUpdate() {
    if (m_Tile == nullptr) return;
    m_fTime += static_cast<float>(GetEngine().GetTime().deltaTime);
    // The cover fades with the time spent frozen, but not below half: a quarter of the way through
    // it is at 0.75, and from the midpoint on it stays at 0.5.
    if (frozen_) m_Tile->UpdateObstacleColor(std::max(1.0f - m_fTime / m_fDuringTime, 0.5f));
    if (m_fTime >= m_fDuringTime) {
        m_fTime = 0.0f;
        // Flipped before the lines below, which derive cover, touch, activity and the next phase's
        // length from the new value. Time beyond the limit is dropped, so one update changes phase
        // at most once.
        frozen_ = !frozen_;
        m_Tile->coverShown = frozen_;
        m_Tile->m_bTouchable = !frozen_;
        m_bActive = frozen_;
        m_fDuringTime = frozen_ ? Constants::kICE_ACTIVE_TIME : Constants::kICE_INACTIVE_TIME;
        m_Tile->UpdateObstacleColor(frozen_ ? 1.0f : 0.0f);
    }
}

}  // namespace volix
