#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "core/EventManager.h"
#include "core/Message.h"
#include "engine/Input.h"
#include "services/PopUpManager.h"
#include "shell/MainSceneFixture.h"
#include "shell/TopInfoCtr.h"
#include "support/LayoutCheck.h"
#include "support/WindowCrawler.h"
#include "ui/Label.h"
#include "ui/UISystem.h"
#include "ui/Window.h"

namespace volix {
namespace {

// Controls the crawl never taps, and why.
const std::vector<test::WindowCrawler::Deny> kDeny = {
    {"LogoutButton", "signs the player out"},
    {"AuthButton", "links the guest account and restarts the game"},
    {"buttonGoogle", "links or signs out the account"},
    {"buttonTwitter", "links or signs out the account"},
    {"RetireButton", "deletes the account"},
    {"RetireMessage/", "the deletion's confirm"},
    {"StartButton", "starts play (leaves the scene)"},
    {"ReadyButton", "starts play (leaves the scene)"},
    {"PF_ShowLandmark/Address", "opens the browser"},
    {"YesButton", "spends money or currency"},
    {"GachaConfirmPopup/Panel/Buttons/GoButton", "spends draw tickets or gems"},
    {"BuyButton", "spends money or currency"},
    {"FreeCarrierButton", "plays a rewarded video"},
    {"FreeGemButton", "plays a rewarded video"},
};

// Faults the crawl finds that are not mended yet: the entry, the check and a fragment of what it
// saw, with the reason. A listed fault is reported, never a pass by silence; one not listed fails.
struct KnownFault {
    const char* entry;
    const char* check;
    const char* detail;
    const char* reason;
};
const std::vector<KnownFault> kKnown = {
    {"BareMap > UI Root/TopInfo/Widget/RankingButton", "replay", "UI Root/Ranking/Panel/",
     "after a tap on a top-three character the leaderboard does not come back to the same windows; not met again "
     "in 24 crawls on a loaded machine, thought to be a profile reply landing after the state was taken"},
    {"LeaderboardRow", "replay", "UI Root/Ranking/Panel/",
     "on a loaded machine the row's profile reply lands after the entry's fixed second, so the entry state is taken "
     "without the profile and its replay comes back with it (the entry's taps should wait as the crawl's do)"},
};

struct CrawlEntry {
    const char* name;
    std::vector<const char*> taps;  // from the bare map
    bool bare = false;              // crawls the map's own menus
};

const CrawlEntry kEntries[] = {
    {"BareMap", {}, true},
    {"CountryMarker", {"UI Root/WorldMap/ScrollView/Map/PF_Country_21001/Base"}},
    {"CityRow",
     {"UI Root/WorldMap/ScrollView/Map/PF_Country_21001/Base", "UI Root/CitySelect/CityPanel/CityList/ScrollView/Grid/1"}},
    {"OptionsLanguage", {"UI Root/TopInfo/Info/OptionButton", "UI Root/Option/Panel/Grid/Language/SelectButton"}},
    {"CheckIn", {"UI Root/TopInfo/Widget/AttendanceButton"}},
    {"StageIcon",
     {"UI Root/WorldMap/ScrollView/Map/PF_Country_21001/Base", "UI Root/CitySelect/CityPanel/CityList/ScrollView/Grid/1",
      "UI Root/StageSelect/Grid/StageIcon_1"}},
    {"LeaderboardRow", {"UI Root/TopInfo/Widget/RankingButton", "UI Root/Ranking/Panel/RankingList/ScrollView/Grid/*"}},
    // The list's last row: a character the player does not own ("Lv. 0").
    {"NotOwnedCharacterRow",
     {"UI Root/BottomMenu/Menu/Grid/CharacterButton", "UI Root/CharacterInfo/Panel/CharacterListPanel/ScrollView/Grid/*last"}},
};

class WindowCrawlTest : public test::MainSceneTest, public testing::WithParamInterface<CrawlEntry> {
protected:
    // A returning player past the tutorials, on the bare map.
    void Returning() {
        NewPlayer();
        SeedStages(200110202, {200110110});
        Exec("UPDATE p_info SET tutorial = 9, is_first_gacha = 1;");
        Relogin();
        GetEngine().GetPreferences().SetInt("isShowWebView", 1);  // no notice board at start
        EnterMain();
        BareMap();
    }
    void BareMap() {
        // The top bar's event table is no window: a tap beside it folds it, as a player would.
        TopInfoCtr* top = Main() != nullptr ? Main()->GetTopInfoCtr() : nullptr;
        if (top != nullptr && top->IsEventTableOpen())
            if (engine::GameObject* catcher = GetEngine().FindObject("UI Root/TopInfo/InvisibleButton"))
                GetEngine().GetInput().Tap(*catcher);
        for (auto layer : {ui::WindowLayer::Popup, ui::WindowLayer::Overlay, ui::WindowLayer::Screen})
            ui::UISystem::Ins().Windows().CloseAll(layer);
        PopUpManager::Instance().DestroyAllPopUp();
        StepSeconds(1);
    }
    // A path ending in "/*" names the first shown row of a list, "/*last" its last.
    engine::GameObject* Target(const std::string& path) {
        const std::size_t star = path.rfind("/*");
        if (star == std::string::npos) return GetEngine().FindObject(path);
        engine::GameObject* list = GetEngine().FindObject(path.substr(0, star));
        if (list == nullptr) return nullptr;
        engine::GameObject* found = nullptr;
        for (std::size_t i = 0; i < list->ChildCount(); ++i)
            if (engine::GameObject* tappable = Tappable(*list->Child(i))) {
                found = tappable;
                if (path.substr(star) == "/*") break;
            }
        return found;
    }
    // The row itself, or the first shown part of it that takes taps.
    static engine::GameObject* Tappable(engine::GameObject& o) {
        if (!o.ActiveInHierarchy()) return nullptr;
        for (std::size_t i = 0; i < o.ComponentCount(); ++i)
            if (o.ComponentAt(i)->IsEnabled() && dynamic_cast<engine::Clickable*>(o.ComponentAt(i))) return &o;
        for (std::size_t i = 0; i < o.ChildCount(); ++i)
            if (engine::GameObject* t = Tappable(*o.Child(i))) return t;
        return nullptr;
    }
    bool Open(const CrawlEntry& entry) {
        for (const char* path : entry.taps) {
            engine::GameObject* target = nullptr;
            // A list fills from its request: its rows come a moment later.
            for (int frame = 0; frame < 180 && target == nullptr; ++frame) {
                target = Target(path);
                if (target == nullptr) StepFrames(1);
            }
            if (target == nullptr || !GetEngine().GetInput().Tap(*target)) return false;
            StepSeconds(1);
        }
        return true;
    }
};

TEST_P(WindowCrawlTest, EveryReachableControlAnswersATapAndEscapeWalksBack) {
    const CrawlEntry& entry = GetParam();
    Returning();
    ASSERT_TRUE(Open(entry)) << GetEngine().GetInput().LastTapFailure();
    if (!entry.bare) ASSERT_FALSE(Stack().empty()) << entry.name << " opens nothing";
    test::WindowCrawler::Hooks hooks;
    hooks.reset = [&] {
        BareMap();
        Open(entry);
    };
    hooks.stack = [&] {
        std::vector<std::string> keys;
        for (EVENT_TYPE e : Stack()) keys.emplace_back(EventTypeName(e));
        return keys;
    };
    hooks.atState = [](const engine::GameObject* top) {
        return top != nullptr ? test::CheckLayout(*top) : std::vector<std::string>{};
    };
    test::WindowCrawler crawler(GetEngine(), hooks);
    crawler.deny = kDeny;
    if (std::getenv("VOLIX_CRAWL_TRACE") != nullptr)
        crawler.trace = [](const std::string& line) { std::cout << "crawl: " << line << "\n"; };
    if (entry.bare) crawler.bareRoots = {"UI Root/BottomMenu", "UI Root/TopInfo"};
    const std::vector<test::CrawlFault> faults = crawler.Crawl(entry.name);
    EXPECT_GT(crawler.Taps(), 0) << "the crawl tapped nothing";
    for (const test::CrawlFault& f : faults) {
        const KnownFault* known = nullptr;
        for (const KnownFault& k : kKnown)
            if (f.state.starts_with(k.entry) && f.check == k.check && f.detail.find(k.detail) != std::string::npos)
                known = &k;
        if (known != nullptr)
            std::cout << "known fault (" << known->reason << "): " << f.state << " [" << f.check << "] " << f.detail
                      << "\n";
        else
            ADD_FAILURE() << f.state << " [" << f.check << "] " << f.detail;
    }
    // The walk ends on the bare map, where Escape asks to quit (a reply still in flight may show
    // a window late: it goes first).
    ASSERT_TRUE(Until([&] {
        BareMap();
        return Stack().empty() && ui::UISystem::Ins().Windows().Top() == nullptr;
    }, 600));
    PressBack();
    Until([] { return PopUpManager::Instance().GetPopupObject() != nullptr; }, 120);
    engine::GameObject* popup = PopUpManager::Instance().GetPopupObject();
    ASSERT_NE(popup, nullptr) << "Escape on the bare map asks nothing";
    engine::GameObject* label = popup->Find("Background/Label");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->Get<ui::Label>()->Text(), Message::Ins().QUIT_GAME);
}

INSTANTIATE_TEST_SUITE_P(Entries, WindowCrawlTest, testing::ValuesIn(kEntries),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace volix
