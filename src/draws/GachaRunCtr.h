/*
 * Plays a list of draw results as a show spread over many frames. The public Show calls take the
 * results and a finish callback, while the private routines receive only the callback, so the
 * results reach them through the list members. Click handlers are paired with routines for work
 * that lasts longer than the click. Both layouts are described by one struct, so the same methods
 * can serve a single result and ten.
 */
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/RefCharacterRows.h"
#include "core/RefStoreRows.h"
#include "core/ValueClasses.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Routine.h"
#include "engine/Vector.h"
#include "ui/Tween.h"

namespace volix {

namespace ui {
// Forward declarations are enough here because the class holds these types only by pointer, handle
// or reference. The row types are members by value and need their full headers above.
class BoxCollider;
class Grid;
class Label;
class Sprite;
}  // namespace ui

class CarrierListCtr;
class GachaCtr;
class GachaHost;

// The result show on "GachaRunPanel": per result a carrier is picked from the carousel, flies
// in, swells and bursts into the result; ten results fill a grid and can be skipped.
class GachaRunCtr : public engine::Component {
public:
    enum class GACHA_STATE { NORMAL = 0, TICKET = 1 };

    static constexpr const char* NORMAL_CARRIER = "gacha_carrier_1";
    static constexpr const char* GOLD_CARRIER = "gacha_carrier_2";

    void Init();
    void ShowGachaResult(const r_gacha& aTargetGacha, const std::vector<GachaRewardList>& aRewardListInfo,
                         std::function<void()> OnGachaResultFinish);
    void ShowGachaResultForCoupon(const std::vector<GachaRewardList>& aRewardListInfo,
                                  std::function<void()> OnGachaResultFinish);
    void ShowGachaResultForTutorial(const r_gacha& aTargetGacha,
                                    const std::vector<GachaRewardList>& aRewardListInfo,
                                    std::function<void()> OnGachaResultFinish);

    void ClickConfirmButton(engine::GameObject& button);
    void ClickRetryButton(engine::GameObject& button);
    void ClickSkipButton(engine::GameObject& button);
    void ClickBackground(engine::GameObject& go);
    void GachaFinish(engine::GameObject& button);
    void CouponGachaFinish(engine::GameObject& button);
    void SetCharacterList(const GachaRewardList& result, bool ownCharacter = false);
    // Static like the next one: the outcome depends only on the grade and the sprite passed in, so
    // other screens can call it without a running show.
    static void SetPieceBackground(int grade, ui::Sprite* sprite);
    static void SetCharacterBackground(int grade, ui::Sprite* sprite);
    // A piece id is its character's id plus 100000, so 1213001 gives 1113001. The range is not
    // checked; pass piece ids only.
    static int ChangePieceAndCharacterID(int pieceId) { return pieceId - 100000; }
    void ParticleOn();

    GACHA_STATE State() const { return gState; }
    bool IsWaitConfirm() const { return isWaitConfirm; }
    // The handle is tested first, so IsDone() is asked only of a sequence that exists. Before the
    // first flight the answer is false.
    bool IsFlying() const { return static_cast<bool>(sequence) && !sequence.IsDone(); }
    // Null until a carousel has been set, so callers test it before use.
    CarrierListCtr* Carousel() const { return carrierListCtr; }

private:
    // The widgets of one layout: "ResultPopup" or "ResultPopup_10".
    struct Layout {
        // Plain pointers to widgets, null until a lookup fills them. Copying a Layout copies the
        // pointers and not the widgets.
        engine::GameObject* root = nullptr;
        ui::Sprite* halo = nullptr;
        ui::Sprite* character = nullptr;
        ui::Sprite* pieceBG = nullptr;
        ui::Sprite* currency = nullptr;
        engine::GameObject* shine = nullptr;
        ui::Label* name = nullptr;
        ui::Label* info = nullptr;
        ui::Sprite* grade = nullptr;
        engine::GameObject* confirm = nullptr;
        engine::GameObject* retry = nullptr;
    };
    Layout FindLayout(const char* path);
    void Prepare(std::size_t results, bool coupon);
    engine::Routine CoShowGachaResult(std::function<void()> finish);
    engine::Routine CoShowGachaResultForTutorial(std::function<void()> finish);
    // The click routines take a handle where the handlers take a reference: a routine can outlive
    // the button it was started from, and a stored reference would then dangle.
    engine::Routine CoClickConfirmButton(engine::Handle<engine::GameObject> button);
    engine::Routine CoClickRetryButton(engine::Handle<engine::GameObject> button);
    engine::Routine CoGachaFinish(engine::Handle<engine::GameObject> button);
    engine::Routine CoCouponGachaFinish(engine::Handle<engine::GameObject> button);
    engine::Routine CheckCollections();
    // The finishes' common part: the show ends and its panel hides; then the overflow notice.
    void CloseShow();
    void OverflowNotice();
    // Sets the big picture for a result; the character shown is the result's own.
    void ShowPicture(const GachaRewardList& result, bool asPiece);
    void Reveal();
    void SetCarrier(int premium);
    void PlaySound();
    // Takes only members of the form void(GameObject&), which is why the click and finish handlers
    // share that signature.
    void BindButton(engine::GameObject* button, void (GachaRunCtr::*handler)(engine::GameObject&));
    void PlaceConfirm(float x);
    void ShowRetry(bool shown);
    void SetAlpha(ui::Sprite* sprite, float alpha);
    void SetAlpha(ui::Label* label, float alpha);
    bool IsCharacter(const GachaRewardList& result) const;
    const r_character_norm* CharacterOf(int characterId) const;
    GachaHost& Host();

    GACHA_STATE gState = GACHA_STATE::NORMAL;
    engine::GameObject* gachaBackground = nullptr;
    // Three separate values: assigning single or ten to layout leaves both originals intact, while
    // a change made through layout's pointers shows on the shared widgets.
    Layout single, ten, layout;
    engine::GameObject* looker = nullptr;
    ui::Label* gachaCount = nullptr;
    ui::Sprite* targetSprite = nullptr;
    ui::Sprite* carrierSprite = nullptr;
    engine::GameObject* carrierExplo = nullptr;
    engine::GameObject* starEffect = nullptr;
    engine::GameObject* dustEffect[4] = {nullptr, nullptr, nullptr, nullptr};
    engine::Vector3 originPos10{0, 400, 0};
    ui::TweenHandle sequence;
    ui::BoxCollider* backCol = nullptr;
    CarrierListCtr* carrierListCtr = nullptr;
    engine::GameObject* goSkipButton = nullptr;
    ui::Grid* goGrid = nullptr;
    bool isCarrierOpenSoundPlay = false;
    r_character_norm characterInfo;
    r_gacha gachaInfo;
    // A copy of its own, since the Show calls receive the caller's list by reference and that list
    // need not live as long as the show.
    std::vector<GachaRewardList> gachaList;
    std::vector<GachaRewardList> gachaListLast;
    GachaRewardList targetInfo;
    engine::Handle<GachaCtr> gachaCtr;
    engine::Vector3 confirmOrigin;
    // Starts true, so IsWaitConfirm() already answers true before any show has begun.
    bool isWaitConfirm = true;
    int rewardCnt = 0;
    int currentRewardCnt = 0;
};

}  // namespace volix
