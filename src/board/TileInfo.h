#pragma once

#include <string>

#include "board/SachunsungAI.h"
#include "board/Tile.h"
#include "engine/Component.h"
#include "engine/Routine.h"
#include "engine/Vector.h"
#include "ui/Color.h"
#include "ui/Tween.h"

namespace volix {

class TileIce;

// One tile view: what the piece is, what it allows, its kind state and its look. The look is kept
// as plain state (sprite names, cover, depths, scales, face up or down) for the widget toolkit to draw.
class TileInfo : public engine::Component {
public:
    enum class TILE_STATE : int { NORMAL = 0, SELECT = 1, HINT = 2 };

    TILE_STATE tileState = TILE_STATE::NORMAL;
    bool isClose = false;
    int m_nNo = 0;
    int m_nRow = 0;
    int m_nCol = 0;
    int m_nType = 0;
    bool m_bRemovable = false;
    bool m_bTouchable = false;
    bool m_bIsTutorial = false;
    bool m_bIsHintNow = false;
    int m_nHealth = 0;
    float m_fTimer = 0.0f;
    bool bHurry = false;
    TileIce* m_TileIce = nullptr;
    // The tile atlas by resource name; empty keeps the atlas the template's sprites name.
    std::string tileAtlas;

    // Look state.
    std::string iconSprite;
    std::string coverSprite;
    bool coverShown = false;
    float coverAlpha = 1.0f;
    bool backgroundShown = true;
    bool timerShown = false;
    std::string timerText;
    bool timerColored = false;  // bombs 800 and 801 color their countdown; others keep the template's
    ui::Color timerColor = ui::Color::White();
    ui::Color timerOutline = ui::Color::Black();
    bool hpShown = false;
    float hpFill = 1.0f;
    float iconScale = 1.0f;
    float backgroundScale = 1.0f;
    float iconX = -5.0f, iconY = 26.0f;
    float bgX = -5.8f, bgY = -45.0f;
    float coverX = 0.0f, coverY = -45.0f;
    float coverScale = 1.0f;
    int bgDepth = 0, iconDepth = 0, coverDepth = 0, timerDepth = 0;
    int flipDepth = 0;  // set by SetDepth only; the looks leave the face-down sprite where it is
    int hpDepth = 0, hpBackDepth = 0;
    bool normalStateShown = true;  // "NormalState" shown, "ReverseState" hidden
    std::string flipSprite = "Tile_back_1";
    // The view's touch area: mirrored onto its box collider's enabled switch, and read by the
    // press handler at once, so a switch takes effect before the next mirror.
    bool touchArea = true;
    bool idlePulse = false;
    bool hurryPulse = false;
    float iconAlpha = 1.0f;
    bool iconShown = true;
    bool iconPixelPerfect = false;   // the icon takes its picture's size (board views)
    bool coverPixelPerfect = false;  // the cover takes its picture's size (the minimap's stone)

    // Background pulse or return, icon pulse or return, background pop, icon pop, cover pop, and
    // the bomb's idle or hurry pulse. They move the look state above in scaled time.
    ui::TweenHandle tweener1, tweener2, tweener3, tweener4, tweener5;
    ui::TweenHandle tileIdleTween;
    ui::TweenHandle blindTween;  // the blind cover's fade
    static constexpr float kBlindFadeSeconds = 0.3f;

    void Init(const Tile& tile, const std::string& atlas = {});
    // The stage-ready minimap: faces show their background only; covers and pieces show.
    void InitForMiniMap(const Tile& tile, const std::string& atlas = {});
    void SetDepth(int aDepth);
    // The depth the selection marker sits just above: the cover's on a blind tile, else the
    // background's.
    int GetTileBackgroundDepth() const;

    void SetSelectState();
    void SetSelectState1();
    void SetSelectState2();
    void SetHintState();
    void HintOff();
    bool HintCheck();  // ends a hint look; true when the tile was highlighted
    void TileScaleInit(TileInfo* aTileInfo);

    void UpdateSpriteTile(int no);
    TileOption GetOption() const;
    void UpdateShuffleTile(const TileOption& option);
    void TileMove(const Coord& coord);
    void UpdateObstacleColor(float alpha) { coverAlpha = alpha; }

    void TileClose(bool aIsInstance);
    void TileOpen();
    engine::Routine CoTileClose(bool aIsInstance);
    engine::Routine CoTileOpen();

    // Hides the view (a germ with health left stays); true when it was in the hint look.
    bool DestroyTile();

    void QuestOn();
    void QuestOff();
    void BlindOn();
    void BlindOff();
    bool BombTimer();

    void AttackGerm();
    engine::Routine GermHit();
    engine::Routine GermDead();

    bool IsShown() const;

    // Mirrors the look onto the view's widgets when the tile template provides them:
    // "NormalState/Background", "NormalState/SpriteBurstTile" (the icon, with "Timer" and "HP",
    // whose first child is the bar's backing), "NormalState/Obstacle" (the cover) and
    // "ReverseState/Reverse" (the flip sprite).
    void OnLateUpdate() override;

private:
    // A tween of one look value from where it is when the tween begins; dies with the view.
    ui::TweenHandle TweenTo(float* value, float to, float duration);
    ui::TweenHandle Pop(float* value, float to);
    ui::TweenHandle Pulse(float* value, float to, float duration);
    void StopTweens();
    void RestPositions();
    void StartHintPulse(float to);
    void StartIdlePulse(float to, float duration);
    void SetBombColors();
    void SetUpBomb();
    void AttachIce();
    void DetachIce();
    void MirrorCover(engine::GameObject& cover);

    // The cover's size in the template, so a cover that stops being pixel-perfect gets it back.
    engine::Vector2 coverTemplateSize_{};
    bool coverTemplateSizeKnown_ = false;
};

// The ice timer: frozen for 5 s (untouchable), thawed for 10 s, over and over while shown.
class TileIce : public engine::Component {
public:
    TileInfo* m_Tile = nullptr;
    float m_fTime = 0.0f;
    bool m_bActive = true;
    float m_fDuringTime = 5.0f;

    void Break();
    void OnActivate() override;
    void OnUpdate() override;

private:
    bool frozen_ = true;
};

}  // namespace volix
