/*
 * Covers the overlay that outlives scene changes: what its loading events show, how it fits the
 * screen, and the check it runs after a load. Events travel over the EventManager's bus to the
 * overlay, which switches its objects on or off. A new scene brings a bus the overlay does not
 * listen on until SceneLoadComplete is called. The post-load check instead asks the local server
 * for its state and raises at most one popup. Two of the tests are tables, so a new case is
 * usually just a new row.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LocalServer.h"
#include "core/Define.h"
#include "core/EventManager.h"
#include "core/Message.h"
#include "title/GameSceneManager.h"
#include "title/TitleFixture.h"
#include "ui/Widget.h"

namespace volix {
namespace {

using test::TitleTest;

// One row: the events to post, in order, and what must be true after the last of them. blackBg and
// tip are apart from loadingObj because the light form shows the loading object without either.
struct OverlayCase {
    const char* name;
    std::vector<EVENT_TYPE> events;
    bool loading, blackBg, tip, loadingObj;
};

class OverlayEventsTest : public test::SceneTest, public ::testing::WithParamInterface<OverlayCase> {};

TEST_P(OverlayEventsTest, TheLaterEventDecidesWhatShows) {
    LoadScene("Showcase");
    GameSceneManager& overlay = GameSceneManager::Ins();
    // The events go out one after another with no frame between them or before the checks, so the
    // overlay has to react inside PostNotification.
    for (EVENT_TYPE e : GetParam().events) EventManager::Ins().PostNotification(e, nullptr);
    const std::string base = std::string(test::kLoading);
    EXPECT_EQ(overlay.isLoading, GetParam().loading);
    EXPECT_EQ(IsActive(base + "/BlackBg"), GetParam().blackBg);
    EXPECT_EQ(IsActive(base + "/TipTitle"), GetParam().tip);
    EXPECT_EQ(IsActive(base), GetParam().loadingObj);
}

using E = EVENT_TYPE;
// The rows pair the full and the light form in both orders, so leftovers from the first event
// would show. Light after full must take the background and tip away again, and full after light
// must bring them in. One row ends a full loading with the light form's hide event, which must
// clear it completely.
INSTANTIATE_TEST_SUITE_P(
    Table, OverlayEventsTest,
    ::testing::Values(
        OverlayCase{"Nothing", {}, false, false, false, false},
        OverlayCase{"Full", {E::LOADING_ACTIVE}, true, true, true, true},
        OverlayCase{"FullThenHidden", {E::LOADING_ACTIVE, E::LOADING_INACTIVE}, false, false, false, false},
        OverlayCase{"Light", {E::LIGHT_LOADING_ACTIVE}, true, false, false, true},
        OverlayCase{"LightHideEndsTheFull",
                    {E::LOADING_ACTIVE, E::LIGHT_LOADING_INACTIVE},
                    false,
                    false,
                    false,
                    false},
        OverlayCase{"LightAfterFull", {E::LOADING_ACTIVE, E::LIGHT_LOADING_ACTIVE}, true, false, false, true},
        OverlayCase{"FullAfterLight", {E::LIGHT_LOADING_ACTIVE, E::LOADING_ACTIVE}, true, true, true, true}),
    [](const auto& info) { return info.param.name; });

class OverlayTest : public test::SceneTest {};

TEST_F(OverlayTest, OneOverlayLivesAcrossScenesAndListensOnEachNewBusOnlyWhenToldTo) {
    LoadScene("Showcase");
    GameSceneManager& first = GameSceneManager::Ins();
    // The overlay's objects hang under the manager's own object, so they live as long as it does.
    EXPECT_EQ(At(test::kOverlay)->Parent(), &first.GetGameObject());
    EXPECT_FALSE(At(test::kLoading)->ActiveSelf()) << "hidden at creation";
    EXPECT_FALSE(At(std::string(test::kOverlay) + "/AnchorCenter/CenterPanel/SceneObj")->ActiveSelf());

    LoadScene("PopupShowcase");
    EXPECT_EQ(&GameSceneManager::Ins(), &first);
    EventManager::Ins().PostNotification(EVENT_TYPE::LOADING_ACTIVE, nullptr);
    // The overlay object is the same, yet the event does not reach it. Code that starts a scene
    // must call SceneLoadComplete before it posts loading events, as the next lines show.
    EXPECT_FALSE(first.isLoading) << "the new scene's bus has no listener yet";
    first.SceneLoadComplete();
    EventManager::Ins().PostNotification(EVENT_TYPE::LOADING_ACTIVE, nullptr);
    EXPECT_TRUE(first.isLoading);
    EXPECT_EQ(PopUpManager::Instance().CenterPanel().Path(),
              std::string(test::kOverlay) + "/AnchorCenter/CenterPanel")
        << "popups go over the overlay";
}

TEST_F(OverlayTest, TheUiFitFollowsTheScreenRatio) {
    LoadScene("Showcase");
    GameSceneManager& overlay = GameSceneManager::Ins();
    engine::GameObject* root = At(test::kOverlay);
    auto* fit = root->Get<ui::UIRoot>();
    // 1080x1920 has a ratio of 0.5625 and fits by height; the taller 1080x2400 has 0.45 and fits
    // by width. The limit lies somewhere between the two.
    for (const auto& [width, height, fitsHeight] :
         {std::tuple{1080, 1920, true}, std::tuple{1080, 2400, false}}) {
        // Both flags are cleared before each pass, so a value left by the previous size cannot
        // pass for a result.
        fit->fitWidth = false;
        fit->fitHeight = false;
        GetEngine().GetScreen().width = width;
        GetEngine().GetScreen().height = height;
        // The screen size has to be set before this call, which works out screenRatio from it.
        overlay.ContrainUIRoot(root);
        EXPECT_FLOAT_EQ(overlay.screenRatio, float(width) / float(height));
        EXPECT_EQ(fit->fitHeight, fitsHeight) << width << "x" << height;
        EXPECT_EQ(fit->fitWidth, !fitsHeight);
    }
}

// The check after a load, against the local server's announced state.
struct CheckCase {
    // maintenance and version are what the server announces, and listed puts this device among the
    // enabled ones. An empty version expects no version popup.
    const char* name;
    bool maintenance;
    bool listed;
    const char* version;
    enum { kNone, kMaintenance, kNewVersion } popup;
};

class PostLoadCheckTest : public TitleTest, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(PostLoadCheckTest, ShowsAtMostOnePopupAndStopsNothing) {
    const CheckCase& c = GetParam();
    localserver::ServerSwitches switches;
    switches.maintenance = c.maintenance;
    switches.clientVersion = c.version;
    // The switches are set before the scene loads and the check starts, so the routine meets the
    // state of this row.
    server.Server().SetSwitches(switches);
    // The device is entered by the prefix of its identifier, not the whole of it, in slot 3 of the
    // table.
    if (c.listed) Define::Ins().enableDeviceID[3] = DevicePrefix(GetEngine().GetDevice().UniqueIdentifier());
    LoadScene("Showcase");
    // A fresh, empty record, so nothing from an earlier answer can decide the outcome.
    GameDataManager::Ins().ServerInfo = std::make_shared<b_server_info>();
    auto check = GameSceneManager::Ins().StartRoutine(GameSceneManager::Ins().CoLoadScene());
    ASSERT_TRUE(Until([&] { return check.IsDone(); }));
    // Two more frames pass after the routine ends before the popup is looked for.
    StepFrames(2);
    const std::string expected = c.popup == CheckCase::kMaintenance  ? Message::Ins().IS_MAINTENANCING
                                 : c.popup == CheckCase::kNewVersion ? Message::Ins().NEW_VERSION_EXISTS
                                                                     : "";
    // No popup counts as empty text, so rows that expect none go through the same comparison.
    EXPECT_EQ(Popup() != nullptr ? PopupText() : "", expected);
    if (c.popup == CheckCase::kNewVersion) {
        // Confirming must open the store page. The list is asserted non-empty first because back()
        // on an empty one is undefined.
        PressPopup("ConfirmButton");
        ASSERT_FALSE(GetEngine().GetDevice().OpenedUrls().empty());
        EXPECT_EQ(GetEngine().GetDevice().OpenedUrls().back(), "market://details?id=com.volix.game");
    }
}

// A listed device passes maintenance but not the version check: with "1.0.1" announced it still
// gets the new-version popup. The last row wants "1.0.00" treated as another version.
INSTANTIATE_TEST_SUITE_P(
    Table, PostLoadCheckTest,
    ::testing::Values(CheckCase{"Open", false, false, "", CheckCase::kNone},
                      CheckCase{"Maintenance", true, false, "", CheckCase::kMaintenance},
                      CheckCase{"MaintenanceListedDevice", true, true, "", CheckCase::kNone},
                      CheckCase{"MaintenanceListedOtherVersion", true, true, "1.0.1", CheckCase::kNewVersion},
                      CheckCase{"OtherVersion", false, false, "1.1.0", CheckCase::kNewVersion},
                      CheckCase{"LeadingZeroIsAnotherVersion", false, false, "1.0.00",
                                CheckCase::kNewVersion}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace volix
