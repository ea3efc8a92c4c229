#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "core/DateTime.h"
#include "core/EventManager.h"
#include "core/MailRow.h"
#include "core/Message.h"
#include "engine/Input.h"
#include "services/PopUpManager.h"
#include "shell/MainSceneFixture.h"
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
    {"Option/Panel/AuthButton", "links the account"},
};

// Controls whose tap changes nothing a player sees, by design, and why.
const std::vector<test::WindowCrawler::Deny> kInert = {
    {"ReadyToPlay/PlayInfoPanel/UpPanel/MapAndStar/Tile/", "the ready screen's minimap is a picture of the board"},
    {"CharacterInfo/Panel/TopCharacterSlot/Grid/", "a slot answers only while a character is being placed"},
    {"CharacterDetailPanel/CreateButton", "grey while the pieces fall short: it has no handler then"},
    {"Collection/Panel/UpperTapButton/CharacterTap", "the tab already shown"},
    {"CollectionTapButton/NormalCollectionButton", "the tab already shown"},
    {"Store/GameObject/Panel/PackageButton", "the tab already shown"},
    {"Ranking/Panel/Buttons/ClearButton", "the tab already shown"},
    {"OptionLanguage/Panel/Grid/Korean/Toggle", "the language already chosen"},
    {"Option/Panel/CouponButton", "opens the coupon page in the browser"},
    {"Option/Panel/MailButton", "opens the device's mail program"},
    {"Option/Panel/SaveButton", "the settings are kept as they change; the button only answers the press"},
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
    // A gold and a gem mail, sent yesterday (whatever the server's zone), as the only mails, laid
    // again at each replay: a crawled claim takes them.
    void LayMails() {
        const DateTime sent = DateTime::FromSysTime(std::chrono::system_clock::now()).AddSeconds(-24 * 3600);
        const DateTime expiry = sent.AddSeconds(30 * 24 * 3600);
        Exec("DELETE FROM p_mailbox_info;\n" + MailInsertLine({Uid(), 4110103, "골드", 200, sent, expiry, "'선물'"}) +
             MailInsertLine({Uid(), 4110102, "보석", 5, sent, expiry, "'선물'"}) + kRaiseMailBadge);
    }
    bool Open(const CrawlEntry& entry) {
        LayMails();
        for (const char* path : entry.taps) {
            engine::GameObject* target = nullptr;
            // A list fills from its request: its rows come a moment later.
            for (int frame = 0; frame < 180 && target == nullptr; ++frame) {
                target = Target(path);
                if (target == nullptr) StepFrames(1);
            }
            if (target == nullptr || !GetEngine().GetInput().Tap(*target)) return false;
            test::SettleRequests(GetEngine(), 1.0);
        }
        return true;
    }
};

TEST_P(WindowCrawlTest, EveryReachableControlAnswersATapAndEscapeWalksBack) {
    const CrawlEntry& entry = GetParam();
    ReturningOnBareMap();
    ASSERT_TRUE(Open(entry)) << GetEngine().GetInput().LastTapFailure();
    if (!entry.bare) ASSERT_FALSE(Stack().empty()) << entry.name << " opens nothing";
    test::WindowCrawler::Hooks hooks;
    hooks.reset = [&] {
        CloseShownWindows();
        Open(entry);
    };
    hooks.stack = [] { return test::ShownWindowKeys(); };
    hooks.atState = [](const engine::GameObject* top) {
        return top != nullptr ? test::CheckLayout(*top) : std::vector<std::string>{};
    };
    test::WindowCrawler crawler(GetEngine(), hooks);
    crawler.deny = kDeny;
    crawler.inert = kInert;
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
        CloseShownWindows();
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
