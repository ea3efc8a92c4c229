/*
 * Builds the draw screen on made-up rows and brings it into a requested state. The registered
 * scene callback finds the window, fills the global GameDataManager, builds the layout with its
 * controller and then attaches a driver. That order matters, because the controller and the driver
 * both work on the manager's rows. The driver opens a popup or starts a show in OnStart, and
 * OnUpdate later makes the one tap or skip that some states need.
 */
#include "draws/GachaShowcase.h"

#include <string>
#include <vector>

#include "draws/CarrierListCtr.h"
#include "draws/GachaCtr.h"
#include "draws/GachaRunCtr.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "server/GameDataManager.h"
#include "ui/Controls.h"
#include "ui/Prefab.h"

namespace volix {

using engine::GameObject;

// The layout is loaded before anything is removed, so a failed load returns null and leaves the
// window's content as it was.
GachaCtr* FillGachaWindow(GameObject& window) {
    const std::shared_ptr<const ui::Prefab> layout = ui::Prefab::Load("PF_Gacha");
    if (!layout) {
        engine::LogError("draw screen: its layout cannot be read");
        return nullptr;
    }
    // Walking from the last child down keeps the remaining indexes valid whether Destroy detaches
    // a child at once or later. Deactivating first hides the old content in either case.
    for (std::size_t i = window.ChildCount(); i-- > 0;) {
        window.Child(i)->SetActive(false);
        engine::Destroy(window.Child(i));
    }
    // The prefab arrives under a root of its own, and its children are then moved up into the
    // window. Index 0 is taken each time because every move shortens the list.
    GameObject& built = ui::Instantiate(*layout, &window);
    while (built.ChildCount() > 0) built.Child(0)->SetParent(&window);
    // Only the emptied root goes; destroying it before the move would take the new content with
    // it.
    engine::Destroy(&built);
    // Added last, so the controller joins a window whose children are already in place.
    return &window.Add<GachaCtr>();
}

namespace {

// Sample rows shaped as the game's content: three grades in each pool, each row its grade's
// percentage over the grade's rows.
void FillSampleData() {
    GameDataManager& m = GameDataManager::Ins();
    auto gacha = [](int id, const char* name, int type, int count, int cost, int value, float n, float r,
                    float sr, float ssr, float ur) {
        r_gacha g;
        g._gacha_id(id);
        g._gacha_name(name);
        g._gacha_type(type);
        g._gacha_count(count);
        g._gacha_cost_id(cost);
        g._gacha_cost_value(value);
        g._n_probability(n);
        g._r_probability(r);
        g._sr_probability(sr);
        g._ssr_probability(ssr);
        g._ur_probability(ur);
        return g;
    };
    // The five percentages of each row add up to 100: 60+30+10 for type 1 and 70+25+5 for type 2.
    // Ten draws cost as much as nine single ones, 9000 against 1000 and 270 against 30.
    m.RefGacha = std::make_shared<std::vector<r_gacha>>(
        std::vector<r_gacha>{gacha(4240001, "일반 뽑기 1회", 1, 1, 4110103, 1000, 60, 30, 10, 0, 0),
                             gacha(4240002, "일반 뽑기 10회", 1, 10, 4110103, 9000, 60, 30, 10, 0, 0),
                             gacha(4240003, "고급 뽑기 1회", 2, 1, 4110102, 30, 0, 0, 70, 25, 5),
                             gacha(4240004, "고급 뽑기 10회", 2, 10, 4110102, 270, 0, 0, 70, 25, 5)});
    // Indexed by grade - 1, so grades run from 1 to 5.
    static const char* kGrade[] = {"N", "R", "SR", "SSR", "UR"};
    auto details = std::make_shared<std::vector<r_gacha_detail>>();
    auto norms = std::make_shared<std::vector<r_character_norm>>();
    // Adds the pool row and its character row together, so each product has a character to match.
    // The grade's percentage is split evenly: 10 over 3 rows gives about 3.33 each.
    auto add = [&](int type, int grade, int rows, float percent) {
        for (int i = 1; i <= rows; ++i) {
            // Grade 3 occurs in both pools, so type 2 is shifted by 3 to keep the ids apart: type
            // 1 gets 1113001 to 1113003 and type 2 gets 1113004 to 1113006.
            const int character = 1110000 + grade * 1000 + (type == 2 && grade == 3 ? 3 + i : i);
            r_gacha_detail d;
            // The reverse of GachaRunCtr::ChangePieceAndCharacterID, which subtracts the same
            // 100000; the two must stay in step.
            d._product_id(character + 100000);
            d._product_name(std::string(kGrade[grade - 1]) + " 여행자 " + std::to_string(i) + " 조각");
            d._gacha_type(static_cast<std::uint8_t>(type));
            // Grades 1 to 5 become product types 3 to 7, which the driver casts back to
            // GACHA_PRODUCT_TYPE.
            d._gacha_product_type(grade + 2);
            d._gacha_min_amount(1);
            d._gacha_max_amount(grade <= 2 ? 6 : 3);
            d._gacha_probability(percent / rows);
            details->push_back(d);
            r_character_norm c;
            c._character_id(character);
            c._piece_id(character + 100000);
            c._character_grade(grade);
            c._character_name(std::string(kGrade[grade - 1]) + " 여행자 " + std::to_string(i));
            norms->push_back(c);
        }
    };
    // The percentages per grade must agree with the RefGacha rows above: 10, 30 and 60 here, then
    // 5, 25 and 70 for type 2.
    add(1, 3, 3, 10);
    add(1, 2, 8, 30);
    add(1, 1, 10, 60);
    add(2, 5, 2, 5);
    add(2, 4, 4, 25);
    add(2, 3, 3, 70);
    m.RefGachaDetailList = details;
    m.RefCharacterNorm = norms;
    m.RefCurrency = NewRowList<r_currency>();
    m.RefNeedPiece = NewRowList<r_need_piece>();
    m.RefGachaCouponList = NewRowList<r_gacha_coupon>();
    p_info player;
    player._player_uid(7);
    player._gold(12000);
    player._gem(500);
    player._normal_ticket(3);
    player._premium_ticket(12);
    player._tutorial(7);
    player._is_first_gacha(1);
    m.PlayerInfo = std::make_shared<p_info>(player);
    m.PlayerCharacterInfoList = NewRowList<p_character_info>();
    m.PlayerMissionProgressList = NewRowList<p_mission_progress>();
    m.PlayerEventMissionList = NewRowList<p_event_mission>();
}

// Drives the screen into the state asked for: taps a carrier once the row runs, and skips ten.
class GachaShowcaseDriver final : public engine::Component {
public:
    std::string state;
    engine::Handle<GachaCtr> gacha;
    // A state that matches no branch, such as "gacha", leaves the plain screen.
    void OnStart() override {
        GachaCtr* g = gacha.Get();
        if (g == nullptr) return;
        const GameDataManager& m = GameDataManager::Ins();
        // Returns a copy of the row, or a default row when the id is not in the sample data.
        const auto row = [&](int id) {
            for (const r_gacha& r : *m.RefGacha)
                if (r._gacha_id() == id) return r;
            return r_gacha{};
        };
        if (state == "gacha_confirm") {
            g->SetGachaConfirmPopup(row(GachaCtr::PREMIUM_10GACHA_ID), 0);
        } else if (state == "gacha_info") {
            EventManager::Ins().PostNotification(EVENT_TYPE::OPEN_PREMIUM_GACHA_INFO, this);
        } else if (state == "gacha_reveal" || state == "gacha_ten") {
            const bool ten = state == "gacha_ten";
            std::vector<GachaRewardList> results;
            const auto& pool = ten ? g->PremiumPool() : g->NormalPool();
            for (int i = 0; i < (ten ? 10 : 1); ++i) {
                // Steps through the pool by three and wraps at its end, so the pool must have
                // rows. With nine rows, ten results take indexes 0, 3, 6, 0 and so on, which puts
                // repeated products in the show.
                const r_gacha_detail& d = pool[static_cast<std::size_t>((i * 3) % pool.size())];
                // Amounts cycle through 1, 2, 3, so the tenth result (i = 9) has 1 again.
                results.push_back({d._product_id(), d._product_name(), 1 + i % 3,
                                   static_cast<GACHA_PRODUCT_TYPE>(d._gacha_product_type()), 1});
            }
            if (GachaRunCtr* run = g->GetRunCtr())
                run->ShowGachaResult(row(ten ? GachaCtr::PREMIUM_10GACHA_ID : GachaCtr::NORMAL_GACHA_ID),
                                     results, nullptr);
        }
    }
    void OnUpdate() override {
        GachaCtr* g = gacha.Get();
        GachaRunCtr* run = g != nullptr ? g->GetRunCtr() : nullptr;
        // While the run controller is missing, done_ stays false and the next frame tries again.
        // Once set, it keeps the tap or skip from being repeated.
        if (run == nullptr || done_) return;
        CarrierListCtr* carousel = run->Carousel();
        // The tap waits until the row is moving and holds a carrier; front() on an empty list
        // would be undefined.
        if (state == "gacha_reveal" && carousel != nullptr && carousel->IsAnimationNow() &&
            GetEngine().GetTime().time > 1.0 && !carousel->Carriers().empty()) {
            carousel->Carriers().front()->ClickCarrier(carousel->Carriers().front()->GetGameObject());
            done_ = true;
        }
        // Unlike the tap, the skip is tried once: done_ is set even when the button is not found.
        if (state == "gacha_ten" && GetEngine().GetTime().time > 1.0) {
            if (GameObject* skip = run->GetGameObject().Find("SkipAnchor/SkipButton"))
                run->ClickSkipButton(*skip);
            done_ = true;
        }
    }

private:
    bool done_ = false;
};

}  // namespace

void RegisterGachaShowcase(engine::Engine& engine, std::shared_ptr<GachaHost> host) {
    // The lambda captures the shared pointer by value, so the host lives at least as long as the
    // registered callback.
    ui::RegisterSceneFile(engine, "GachaShowcase", [host](engine::Engine& e) {
        GameObject* window = e.FindObject("UI Root/Gacha");
        if (window == nullptr) return;
        FillSampleData();
        GachaCtr* gacha = FillGachaWindow(*window);
        if (gacha == nullptr) return;
        gacha->host = host;
        // The fields are filled after Add returns, so the driver relies on OnStart running later;
        // with its handle unset it would return at once.
        GachaShowcaseDriver& driver = window->Add<GachaShowcaseDriver>();
        driver.state = e.GetSettings().GetString("showcase_panel", "gacha");
        driver.gacha = engine::Handle<GachaCtr>(gacha);
    });
}

}  // namespace volix
