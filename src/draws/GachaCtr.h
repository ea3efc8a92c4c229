/*
 * Declares the scene component behind the draw screen, which holds everything the screen needs
 * between clicks. It keeps its own copies of four draw rows and two detail pools, the selected
 * row, a few outcome flags and raw pointers to the widgets it works on. A draw starts in RunGacha
 * or its routine form CoRunGacha and reports through a GachaFinish callback carrying the row, the
 * rewards and two codes. Coupon draws have their own pair, RunCouponGacha and CoRunCouponGacha,
 * which take a mail row instead and no callback.
 */
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "core/EventManager.h"
#include "core/PlayerRows.h"
#include "core/RefStoreRows.h"
#include "core/ValueClasses.h"
#include "draws/GachaHost.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Routine.h"
#include "ui/Color.h"

namespace volix {

namespace ui {
// Declared by name only, because this header just stores or passes pointers to them. A source that
// calls into a widget has to include that widget's own header.
class Label;
class Sprite;
class Panel;
class Grid;
}  // namespace ui

// A name is enough for the Handle and for GetRunCtr's return type; callers that use the returned
// pointer need the full class.
class GachaRunCtr;

// The main scene's draw screen on "Gacha": the four draws, their confirm and shortage popups,
// the draw itself with its save, the coupon draw, the odds panel and the hand-over to the show.
class GachaCtr : public engine::Component {
public:
    // These are compile-time ints, so they can serve as case labels as well as arguments to
    // FindGacha and SetGachaRetryPopup.
    static constexpr int NORMAL_GACHA_ID = 4240001;
    static constexpr int NORMAL_10GACHA_ID = 4240002;
    static constexpr int PREMIUM_GACHA_ID = 4240003;
    static constexpr int PREMIUM_10GACHA_ID = 4240004;

    // Neither colour identifies a grade alone. R and SR share the border 7, 72, 122 and differ in
    // fill; SR, SSR and UR share the fill 255, 232, 75 and differ in border. Use both colours of a
    // grade together.
    static inline const ui::Color NON_CHARACTER_BORDER_COLOR = ui::Color::Bytes(7, 72, 122);
    static inline const ui::Color N_CHARACTER_BORDER_COLOR = ui::Color::Bytes(67, 67, 67);
    static inline const ui::Color N_CHARACTER_COLOR = ui::Color::Bytes(255, 255, 255);
    static inline const ui::Color R_CHARACTER_BORDER_COLOR = ui::Color::Bytes(7, 72, 122);
    static inline const ui::Color R_CHARACTER_COLOR = ui::Color::Bytes(179, 255, 117);
    static inline const ui::Color SR_CHARACTER_BORDER_COLOR = ui::Color::Bytes(7, 72, 122);
    static inline const ui::Color SR_CHARACTER_COLOR = ui::Color::Bytes(255, 232, 75);
    static inline const ui::Color SSR_CHARACTER_BORDER_COLOR = ui::Color::Bytes(173, 41, 211);
    static inline const ui::Color SSR_CHARACTER_COLOR = ui::Color::Bytes(255, 232, 75);
    static inline const ui::Color UR_CHARACTER_BORDER_COLOR = ui::Color::Bytes(224, 79, 0);
    static inline const ui::Color UR_CHARACTER_COLOR = ui::Color::Bytes(255, 232, 75);

    // The row, the results, the result code and the overflow code.
    using GachaFinish = std::function<void(const r_gacha&, const std::vector<GachaRewardList>&, int, int)>;

    // The main scene, the collections and the tutorial; a no-op host until the game wires one.
    std::shared_ptr<GachaHost> host = std::make_shared<GachaHost>();

    void OnCreate() override;
    void OnStart() override;

    void UpdateGachaPanal();
    void PlayerGachaOpenAnimation();
    void SetGachaConfirmPopup(const r_gacha& aGachaInfo, int aIsTutorial);
    void SetNotEnoughCurrencyPopup(const r_gacha& aGachaInfo);
    void SetGachaRetryPopup(int gachaid);
    // The parameters match GachaFinish one for one, as do those of GachaResultForTutorial, so
    // either can be wrapped as the finish callback of a draw. Change the alias and both methods
    // together.
    void GachaResult(const r_gacha& aTargetGacha, const std::vector<GachaRewardList>& aRewardListInfo,
                     int aResult, int aOverResult);
    void GachaResultForTutorial(const r_gacha& aTargetGacha,
                                const std::vector<GachaRewardList>& aRewardListInfo, int aResult,
                                int aOverResult);
    bool GetisPieceOver() const { return isPieceOver; }

    void RunGacha(const r_gacha& selectedRefGacha, GachaFinish OnGachaFinish);
    // Row and callback are taken by value, unlike the row in RunGacha. A routine can go on after
    // the call that started it has returned, and a reference to the caller's row could dangle by
    // then.
    engine::Routine CoRunGacha(r_gacha selectedRefGacha, GachaFinish OnGachaFinish);
    void RunCouponGacha(const p_mailbox_info& itemInfo);
    // The mail row is copied for the same reason as the draw row in CoRunGacha.
    engine::Routine CoRunCouponGacha(p_mailbox_info itemInfo);
    void GachaResultForCoupon(const std::vector<GachaRewardList>& list);
    engine::Routine SetTutorial();

    void OpenGachaInfo(EVENT_TYPE aEventType);
    std::string SetGachaProbabilityText(int gacha_type, int gacha_product_type) const;
    // The const covers the controller only; the label arrives as a non-const pointer, so it can
    // still be modified.
    std::string ConvertGachaRare(ui::Label* label, int aRare) const;
    void CloseGachaInfo();

    void OnEvent(EVENT_TYPE type, engine::Component* sender, const EventParams& params);

    // Read by tests and the result show.
    const r_gacha& SelectedGacha() const { return selectedRefGacha; }
    bool IsTicketUse() const { return isTicketuse; }
    int NotEnoughCostID() const { return notEnoughCostID; }
    // Hands out the raw pointer behind the handle. Fetch it again when needed rather than storing
    // it, since a stored copy bypasses the handle.
    GachaRunCtr* GetRunCtr() const { return gachaRunCtr.Get(); }
    // Returns a reference to the member itself, so iterators and element references taken from it
    // end when the pool is refilled.
    const std::vector<r_gacha_detail>& NormalPool() const { return normalGachaDetailList; }
    const std::vector<r_gacha_detail>& PremiumPool() const { return premiumGachaDetailList; }

private:
    // The button comes as a Handle where Bind takes a raw pointer, because the routine may still
    // be waiting after the click is over.
    engine::Routine CoClick(engine::Handle<engine::GameObject> button);
    void Bind(engine::GameObject* button);
    void SetPrice(ui::Sprite* icon, ui::Label* label, bool ticket, const std::string& ticketSprite,
                  int amount, int costId, float x);
    void OpenConfirm(const r_gacha& row, bool test, const std::string& text, bool retry);
    // The result show is over: the screen's own finish of a paid draw.
    void OnShowFinished();
    // The pointer return leaves room for an id without a row, so check it before dereferencing.
    const r_gacha* FindGacha(int id) const;

    // Held by value: a later change to the source rows does not show here until these are assigned
    // again.
    r_gacha refNormalGachaInfo, refNormal10GachaInfo, refPremiumGachaInfo, refPremium10GachaInfo;
    std::vector<r_gacha_detail> normalGachaDetailList, premiumGachaDetailList;
    // Default-constructed until a draw is selected; SelectedGacha exposes this very object, so its
    // callers see each new selection.
    r_gacha selectedRefGacha;
    bool isTicketuse = false;
    int notEnoughCostID = 0;
    bool isPieceOver = false;
    int n_count = 0, r_count = 0, sr_count = 0, ssr_count = 0, ur_count = 0;
    engine::Handle<GachaRunCtr> gachaRunCtr;

    // The widget pointers start null and are not owned: they are plain pointers and the class
    // declares no destructor to free them. Code that uses them depends on their having been
    // assigned first.
    engine::GameObject* goGachaSelectPanel = nullptr;
    engine::GameObject* goGachaRunPanel = nullptr;
    engine::GameObject* goNormalGachaInfoButton = nullptr;
    engine::GameObject* goPremiumGachaInfoButton = nullptr;
    engine::GameObject* goGachaConfirmPopup = nullptr;
    ui::Label* gachaConfirmCostLabel = nullptr;
    ui::Sprite* gachaConfirmCostIcon = nullptr;
    ui::Label* gachaConfirmLabel = nullptr;
    engine::GameObject* goNotEnoughCurrencyPopup = nullptr;
    ui::Label* notEnoughCurrencyInfoLabel = nullptr;
    ui::Sprite* notEnoughCurrencyIconSprite = nullptr;
    engine::GameObject* goNormalGachaButton = nullptr;
    ui::Label* normalGachaPriceLabel = nullptr;
    ui::Sprite* normalGachaPriceIcon = nullptr;
    engine::GameObject* goNormal10GachaButton = nullptr;
    ui::Label* normal10GachaPriceLabel = nullptr;
    ui::Sprite* normal10GachaPriceIcon = nullptr;
    engine::GameObject* goPremiumGachaButton = nullptr;
    ui::Label* premiumGachaPriceLabel = nullptr;
    ui::Sprite* premiumGachaPriceIcon = nullptr;
    engine::GameObject* goPremium10GachaButton = nullptr;
    ui::Label* premium10GachaPriceLabel = nullptr;
    ui::Sprite* premium10GachaPriceIcon = nullptr;
    ui::Sprite* normalTicket = nullptr;
    ui::Label* normalCount = nullptr;
    ui::Sprite* premiumTicket = nullptr;
    ui::Label* premiumCount = nullptr;
    engine::GameObject* goNotEnoughCurrencyMailboxButton = nullptr;
    engine::GameObject* goNotEnoughCurrencyStoreButton = nullptr;
    engine::GameObject* goNotEnoughCurrencyCloseButton = nullptr;
    engine::GameObject* goGachaConfirmGoButton = nullptr;
    engine::GameObject* goGachaConfirmCancelButton = nullptr;
    engine::GameObject* goCloseButton = nullptr;

    // Two separate pointers follow whose names differ only by the go prefix, so take care which
    // one is meant.
    engine::GameObject* goGachaInfoPanel = nullptr;
    engine::GameObject* gachaInfoPanel = nullptr;
    engine::GameObject* goCloseGachaInfoButton = nullptr;
    ui::Grid* gacha_individual_info_grid = nullptr;
    ui::Label* gachaInfoTitle = nullptr;
    ui::Label* gacha_info_first = nullptr;
    ui::Label* gacha_info_second = nullptr;
    ui::Label* gacha_info_third = nullptr;
    ui::Label* gacha_info_first_percent = nullptr;
    ui::Label* gacha_info_second_percent = nullptr;
    ui::Label* gacha_info_third_percent = nullptr;
};

}  // namespace volix
