#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/PlayerRows.h"
#include "core/RefStageRows.h"
#include "core/RefStoreRows.h"
#include "core/ValueClasses.h"
#include "engine/Component.h"
#include "engine/Routine.h"

namespace volix {

class MainSceneManager;
class r_dialogue;

// The main scene's windows with a controller, in the order their controllers are attached at
// start-up.
enum class MainPanel : int {
    TopInfo,
    CountrySelect,
    CitySelect,
    StageSelect,
    WorldMap,
    ReadyToPlay,
    ItemBuyPopup,
    Collection,
    MailBox,
    CharacterInfo,
    Gacha,
    Store,
    BuyStorePopup,
    BuyStarStorePopup,
    BuyVpointStorePopup,
    BuyFailedPopup,
    SpecialStore,
    Option,
    ProduceTimer,
    DailyMission,
    TodayCheck,
    RewardCharacter,
    WorldRankPlay,
    Display,
    UserProfile,
    OpenEvent,
    AttendanceEvent,
    PlannerEvent,
    SystemMessage,
    VpointStore,
    Ranking,
    Dialogue,
};
inline constexpr int kMainPanelCount = static_cast<int>(MainPanel::Dialogue) + 1;

// How the main scene reaches the controllers of windows that other screen folders build.
//
// The shell may not include those folders, so for each such window it declares below the one
// interface it calls (exactly the calls it makes), and the game wires a row of the table
// `MainScenePanelTable::Installed()` from app/<Area>Wiring.cpp:
//
//     MainScenePanelTable::Installed().Wire<CountrySelectPanel>([](engine::GameObject& window) {
//         auto* ctr = window.Add<CountrySelectCtr>();
//         return std::make_unique<CountrySelectAdapter>(ctr);  // implements CountrySelectPanel
//     });
//
// At start-up the main scene runs the rows in `MainPanel` order, each with its window, and keeps
// what a row returns; `MainSceneManager::Panel<I>()` (and the named accessors such as
// `GetCountrySelectCtr`) give it back, or null while the row is not wired. A call into a window
// that is not wired only logs. An adapter should hold its controller by `engine::Handle`, since
// the controller dies with the scene. The shell's own windows (top bar, options, map display,
// profile, system messages) are attached by the shell itself and have no row here.
//
// Event senders of other folders (a city row, a stage icon, ...) are read through the readers of
// `MainScenePanelTable::senders`, which the same wiring files fill: each returns nothing for a
// sender that is not its kind.
class MainScenePanelBase {
public:
    virtual ~MainScenePanelBase() = default;
};

// The country list (world map screens).
class CountrySelectPanel : public MainScenePanelBase {
public:
    static constexpr MainPanel kSlot = MainPanel::CountrySelect;
    virtual void OpenCountrySelect() = 0;
    // The close button's click: closes the list.
    virtual void ClickCloseButton() = 0;
};

// The city list of one country.
class CitySelectPanel : public MainScenePanelBase {
public:
    static constexpr MainPanel kSlot = MainPanel::CitySelect;
    virtual void OpenCitySelect(const std::vector<r_stage_info>& countryStages) = 0;
};

// The stage map of one city.
class StageSelectPanel : public MainScenePanelBase {
public:
    static constexpr MainPanel kSlot = MainPanel::StageSelect;
    virtual void OpenStageSelect(const std::vector<r_stage_info>& cityStages) = 0;
    // The country of the city shown.
    virtual int GetCountryID() const = 0;
};

// The world map window; the shell calls nothing on it.
class WorldMapPanel : public MainScenePanelBase {
public:
    static constexpr MainPanel kSlot = MainPanel::WorldMap;
};

// The stage-ready screen.
class ReadyToPlayPanel : public MainScenePanelBase {
public:
    static constexpr MainPanel kSlot = MainPanel::ReadyToPlay;
    // `row` is the player's row of the stage, null when the player has none.
    virtual void OpenReadyToPlay(const r_stage_info& stage, const p_stage_info* row) = 0;
    // Starts the screen's reset after its close.
    virtual void EffectInit() = 0;
    virtual void SetCharacterInfo() = 0;
    virtual void GameItemUpdate() = 0;
};

class ItemBuyPopupPanel : public MainScenePanelBase {
public:
    static constexpr MainPanel kSlot = MainPanel::ItemBuyPopup;
    virtual void OpenItemBuyPopup(const r_playitem& item) = 0;
};

// The collection book; its controller is on its window already and is only looked up.
class CollectionPanel : public MainScenePanelBase {
public:
    static constexpr MainPanel kSlot = MainPanel::Collection;
    // A routine the caller waits for: checks and confirms the new marks of one kind.
    virtual engine::Routine CheckNewmark(int kind) = 0;
    virtual void CollectionPanelOpenAnimation() = 0;
    virtual void Close() = 0;
    // Whether making this character (counted as made) completes a theme set.
    virtual bool ThemeCheckNew_charUid(int characterId) = 0;
};

class MailBoxPanel : public MainScenePanelBase {
public:
    static constexpr MainPanel kSlot = MainPanel::MailBox;
    virtual void Init() = 0;
};

class CharacterInfoPanel : public MainScenePanelBase {
public:
    static constexpr MainPanel kSlot = MainPanel::CharacterInfo;
    virtual void Init() = 0;
};

class GachaPanel : public MainScenePanelBase {
public:
    static constexpr MainPanel kSlot = MainPanel::Gacha;
    virtual void UpdateGachaPanal() = 0;
    virtual void PlayerGachaOpenAnimation() = 0;
};

class StorePanel : public MainScenePanelBase {
public:
    static constexpr MainPanel kSlot = MainPanel::Store;
    // Opens on the tab named by the parent of `button`.
    virtual void Init(engine::GameObject* button) = 0;
    virtual void FirstReset() = 0;
};

class BuyStorePopupPanel : public MainScenePanelBase {
public:
    static constexpr MainPanel kSlot = MainPanel::BuyStorePopup;
    virtual void OpenBuyStorePopup(const r_item_currency& item) = 0;
    virtual void OpenBuyStorePopup(const r_package_item& package,
                                   const std::vector<popup_reward>& rewards) = 0;
};

class BuyStarStorePopupPanel : public MainScenePanelBase {
public:
    static constexpr MainPanel kSlot = MainPanel::BuyStarStorePopup;
    virtual void OpenBuyStarStorePopup(const r_item_currency& item) = 0;
};

class BuyVpointStorePopupPanel : public MainScenePanelBase {
public:
    static constexpr MainPanel kSlot = MainPanel::BuyVpointStorePopup;
    virtual void OpenVpointStorePopup(const r_vpoint_shop& item) = 0;
};

class BuyFailedPopupPanel : public MainScenePanelBase {
public:
    static constexpr MainPanel kSlot = MainPanel::BuyFailedPopup;
    // 1 gems, 2 stars, 3 brand points.
    virtual void SetPopupImage(int kind) = 0;
};

class SpecialStorePanel : public MainScenePanelBase {
public:
    static constexpr MainPanel kSlot = MainPanel::SpecialStore;
    virtual void Init() = 0;
    virtual void FirstReset() = 0;
};

// The production timer of the top bar (on "TopInfo/ProduceTimer") and its popup.
class ProduceTimerPanel : public MainScenePanelBase {
public:
    static constexpr MainPanel kSlot = MainPanel::ProduceTimer;
    virtual void Init() = 0;
};

class DailyMissionPanel : public MainScenePanelBase {
public:
    static constexpr MainPanel kSlot = MainPanel::DailyMission;
    virtual void Init() = 0;
    // A routine the caller waits for: prepares the missions at start-up.
    virtual engine::Routine CoDailyMissionInit() = 0;
};

class TodayCheckPanel : public MainScenePanelBase {
public:
    static constexpr MainPanel kSlot = MainPanel::TodayCheck;
    // Starts the daily check-in, which always brings up its popup.
    virtual void Init() = 0;
    virtual void OpenPopup() = 0;
    virtual void BackButtonReward() = 0;
};

class RewardCharacterPanel : public MainScenePanelBase {
public:
    static constexpr MainPanel kSlot = MainPanel::RewardCharacter;
    // Reached by the stage screens through `MainSceneManager::GetRewardCharacter`.
    virtual void InitReward(int characterId) = 0;
    virtual void CheckBusGas() = 0;
};

class WorldRankPlayPanel : public MainScenePanelBase {
public:
    static constexpr MainPanel kSlot = MainPanel::WorldRankPlay;
    virtual void Init() = 0;
    virtual void SetCharacterInfo() = 0;
};

class OpenEventPanel : public MainScenePanelBase {
public:
    static constexpr MainPanel kSlot = MainPanel::OpenEvent;
    virtual void Init() = 0;
};

class AttendanceEventPanel : public MainScenePanelBase {
public:
    static constexpr MainPanel kSlot = MainPanel::AttendanceEvent;
    virtual void Init() = 0;
    virtual void BackButtonReward() = 0;
};

class PlannerEventPanel : public MainScenePanelBase {
public:
    static constexpr MainPanel kSlot = MainPanel::PlannerEvent;
    virtual void Init() = 0;
};

class VpointStorePanel : public MainScenePanelBase {
public:
    static constexpr MainPanel kSlot = MainPanel::VpointStore;
    virtual void Init() = 0;
};

// The leaderboard popup, opened from the top bar's ranking button.
class RankingPanel : public MainScenePanelBase {
public:
    static constexpr MainPanel kSlot = MainPanel::Ranking;
    virtual void Init() = 0;
};

// What a stage icon of the stage map carries.
struct StageIconRows {
    r_stage_info stage;
    std::optional<p_stage_info> row;
};

// What a country button carries: the country's stage rows, and the object whose press feedback
// plays first (the map marker's "Base"; none for the buttons of the map display).
struct CountryButtonRows {
    std::vector<r_stage_info> stages;
    engine::GameObject* feedback = nullptr;
};

// A row of the store screens, as `OPEN_STORE_POPUP` reads it.
struct StoreRowSender {
    enum class Kind { Currency, Package, StarStore };
    Kind kind = Kind::Currency;
    r_item_currency item;               // Currency and StarStore
    r_package_item package;             // Package
    std::vector<popup_reward> rewards;  // Package
};

// Readers of event senders built by other folders; each gives nothing for another kind of sender
// (and while unwired).
struct MainSceneSenders {
    // SELECT_COUNTRY: a country marker of the map or a country button of the map display.
    std::function<std::optional<CountryButtonRows>(engine::Component* sender)> countryButton;
    // SELECT_CITY: a city row's stage list.
    std::function<std::optional<std::vector<r_stage_info>>(engine::Component* sender)> cityStageList;
    // OPEN_READY_TO_PLAY: a stage icon.
    std::function<std::optional<StageIconRows>(engine::Component* sender)> stageIcon;
    // OPEN_ITEM_BUY: the play item of a ready-screen item row.
    std::function<std::optional<r_playitem>(engine::Component* sender)> readyItem;
    // CLOSE_ITEM_BUY: the item-buy popup's `isBuy`, which the read clears.
    std::function<std::optional<bool>(engine::Component* sender)> takeItemBought;
    // OPEN_STORE_POPUP: a currency, package or star-store row.
    std::function<std::optional<StoreRowSender>(engine::Component* sender)> storeRow;
    // OPEN_VPOINT_POPUP: a brand-point store row.
    std::function<std::optional<r_vpoint_shop>(engine::Component* sender)> vpointRow;
    // USER_PROFILE_OPEN: the player uid of a leaderboard row.
    std::function<std::optional<int>(engine::Component* sender)> profileUid;
};

// The story dialogue layer "Singleton_DialogueManager" that the main scene carries; the shell
// calls nothing on it.
class DialoguePanel : public MainScenePanelBase {
public:
    static constexpr MainPanel kSlot = MainPanel::Dialogue;
};

// What the main scene uses of the title's persistent managers and of the tutorial; the game
// installs them (app/). Each may be empty: the main scene then logs and goes on.
struct MainSceneLinks {
    // PrefabManager.LoadMainSceneItem.
    std::function<void()> loadMainSceneItem;
    // GameSceneManager.RegisterEvent and SceneLoadComplete.
    std::function<void()> registerLoadingEvents;
    std::function<void()> sceneLoadComplete;
    // GameSceneManager's shared values.
    std::function<bool()> isLoading;
    std::function<void(bool)> setStageInfo;
    std::function<bool()> isStageInfo;
    std::function<std::shared_ptr<r_stage_info>()> targetStage;
    std::function<void(std::shared_ptr<r_stage_info>)> setTargetStage;
    // AtlasManager.GetLargeCharacterAtlas: the atlas name of a character's large picture (0: the
    // empty slot).
    std::function<std::string(int characterId)> largeCharacterAtlas;
    // TutorialManager.Init: starts the tutorial due for the player.
    std::function<void()> startTutorial;
    // The opening story: makes a story player and starts it on `host` with the rows from 0.
    std::function<void(MainSceneManager& host, const std::vector<r_dialogue>& rows)> startOpeningStory;
};

// The process-wide table of the main scene's later panels, filled once at start by the game.
class MainScenePanelTable {
public:
    using Attach = std::function<std::unique_ptr<MainScenePanelBase>(engine::GameObject& window)>;

    static MainScenePanelTable& Installed();

    // Wires the row of interface I: `attach` adds (or finds) the controller on its window.
    template <class I, class F>
    void Wire(F attach) {
        rows_[static_cast<int>(I::kSlot)] = [attach = std::move(attach)](engine::GameObject& window) {
            return std::unique_ptr<MainScenePanelBase>(attach(window));
        };
    }
    void Unwire(MainPanel slot) { rows_[static_cast<int>(slot)] = nullptr; }
    // The row of a slot, empty when not wired.
    const Attach& Row(MainPanel slot) const { return rows_[static_cast<int>(slot)]; }

    MainSceneSenders senders;
    MainSceneLinks links;

private:
    std::array<Attach, kMainPanelCount> rows_;
};

}  // namespace volix
