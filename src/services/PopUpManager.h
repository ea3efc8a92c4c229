#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/CollectionBuff.h"
#include "core/EventManager.h"
#include "core/PlayerRows.h"
#include "core/RefCharacterRows.h"
#include "core/RefCollectionRows.h"
#include "core/RefStoreRows.h"
#include "core/ServerRows.h"
#include "core/ValueClasses.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Routine.h"
#include "engine/Vector.h"
#include "ui/Color.h"

namespace volix {

// A button's click callback: it gets the pressed (or, for the back key, the closing) button.
using PopupCallback = std::function<void(engine::GameObject&)>;

// What the popups read of the game's data. The data manager provides it; a list that is not
// loaded reads as none.
class PopupData {
public:
    virtual ~PopupData() = default;
    virtual const b_server_info* ServerInfo() const = 0;
    virtual const std::vector<r_currency>* RefCurrency() const = 0;
    virtual const std::vector<r_character_norm>* RefCharacterNorm() const = 0;
    virtual const std::vector<r_character_skill>* RefCharacterSkill() const = 0;
    virtual const std::vector<r_landmark_info>* RefLandmarkInfo() const = 0;
    virtual const std::vector<r_buff>* RefBuff() const = 0;
    virtual const std::vector<p_character_info>* PlayerCharacterInfoList() const = 0;
};

// What the popups use of the screens around them; each is optional.
struct PopupHooks {
    // The center panel of the persistent screen root; without it the service keeps its own root.
    std::function<engine::GameObject*()> centerPanel;
    // The main scene's navigation stack pop.
    std::function<void()> popStack;
    // Shows the terms-of-service page, or the privacy page, in the in-app web view.
    std::function<void(bool privacy)> showTerms;
    // Fills one collection-buff row (attaches the row controller and calls its Init).
    std::function<void(engine::GameObject& row, const r_buff& buff, BUFF_STATE state, bool isNew)>
        initBuffRow;
    // Atlas names: the character atlas of a character id, the landmark atlas of a country.
    std::function<std::string(int characterId)> characterAtlas;
    std::function<std::string(int countryId)> landmarkAtlas;
    std::string currencyAtlas = "Currency";
};

// The game's modal popups, one at a time, on a survivor that outlives scene loads
// ("SingleTon_PopupManager"). A request while a popup shows or closes is not queued: the display
// operations return false then, log the drop, and will never call that request's callbacks, so
// a caller that waits on them must go another way. Each returns true once its popup is built.
class PopUpManager : public engine::Component {
public:
    enum class POPUP_STATE : int { NORMAL = 0, STARSHOP_ITEM = 1, STARSHOP_CHAR = 2, COLLECTION = 3 };
    enum class STEMP_STATE : int { CITY = 0, COUNTRY = 1 };

    static constexpr const char* CHARACTER_FRAME = "character_frame_";
    static constexpr const char* BONUS_ICON = "bonus_icon";
    static constexpr const char* PLAY_ICON = "play_icon";
    static constexpr const char* PIECE_1 = "piece_1";
    static constexpr const char* PIECE_2 = "piece_2";
    static constexpr const char* PIECE_3 = "piece_3";
    static constexpr const char* PIECE_4 = "piece_4";
    static constexpr const char* PIECE_5 = "piece_5";
    static constexpr int kRewardLayer = 15;
    const ui::Color bonusColor = ui::Color::Bytes(187, 100, 42, 255);
    const ui::Color playColor = ui::Color::Bytes(58, 118, 156, 255);

    static PopUpManager& Instance();

    // The data and the neighbours; set once by the game at start.
    std::shared_ptr<const PopupData> data;
    PopupHooks hooks;

    engine::Vector3 popupPosition{0, -500, -100};
    engine::Handle<engine::GameObject> popupObject;
    engine::Handle<engine::GameObject> buttonClose;
    PopupCallback ButtonEvent;
    std::shared_ptr<const r_currency> refCurrency;
    engine::Handle<engine::GameObject> rewardCloneOrigin;

    // The popup shown (also while it closes), or none.
    engine::GameObject* GetPopupObject() const { return popupObject.Get(); }

    bool displayPopupMessage(const std::string& aPopupMessage, PopupCallback aEvent);
    // The back key counts as the no choice: it runs `onClickNo` (when given) with the no button.
    bool PopUp_YesORNo(const std::string& aPopupMessage, PopupCallback onClickYes, PopupCallback onClickNo,
                       int labelType);
    bool DisplayMaintenancePopupMessage(const std::string& aPopupMessage, PopupCallback aEvent);
    bool DisplayTerms(PopupCallback aEvent);
    bool displayGetStemp(const std::string& aPopupMessage, STEMP_STATE aStempState, int country_id,
                         int city_id, PopupCallback aEvent);
    bool PopUp_RewarConfirm(const std::string& aTitle, const std::string& aPopupMessage,
                            const popup_reward& reward, POPUP_STATE aState, PopupCallback aEvent);
    bool PopUp_PackageConfirm(const std::string& aPopupMessage, const std::vector<popup_reward>& reward,
                              PopupCallback aEvent);
    bool PopUp_CollectionBuffUp(PopupCallback aEvent);

    // Closes the shown popup: the button's press feedback, then the fade; the popup stays set
    // until the fade has finished.
    void DestroyPopUp(engine::GameObject* goButton);
    // Destroys the shown popup at once, with no effect and no callback.
    void DestroyAllPopUp();
    void OnEvent(EVENT_TYPE aEventType, engine::Component* Sender, const EventParams& aParam);
    void RegisterEvent();

    void ExitGame(engine::GameObject& button);
    void CallNotice(engine::GameObject& button);
    void ClickServiceButton(engine::GameObject& button);
    void ClickInformationButton(engine::GameObject& button);

    // Gives the sprite the piece mark of the grade; other grades leave it.
    static void SetPieceBackground(int aGrade, engine::GameObject* aSprite);
    std::string GetBonusPercentage(int aOptionID, int aLevel) const;
    static std::string UnitNaming(int aCalculationType, int aOptionType, float aRate);
    // The reveal show of the shown reward popup.
    engine::Routine RewardEffect();
    // Pops the shown popup open.
    void OpenEffect();

    // The center panel popups go under.
    engine::GameObject& CenterPanel();
    // Whether the reveal show of the shown popup is still running.
    bool IsRevealRunning() const { return reveal_.IsRunning(); }

    void OnCreate() override;

private:
    // The opening steps: none when a popup is shown or the template is missing.
    engine::GameObject* Open(std::string_view prefab, std::string_view what, const PopupCallback* event);
    // Position and the root's layer (the popup's window puts it on top).
    void Place(engine::GameObject& popup, const engine::Vector3* position, int layer);
    // `DestroyPopUp`, then the caller's callback.
    void WireClose(engine::GameObject* button, PopupCallback event);
    // Starts the fade of the shown popup; when done it is destroyed and cleared, if still shown.
    void BeginClose(engine::Handle<engine::GameObject> closing);
    engine::Routine CoDestroyPopUp(engine::Handle<engine::GameObject> button,
                                   engine::Handle<engine::GameObject> closing);
    void FillRewardFrame(engine::GameObject& popup, const popup_reward& reward);
    void FillCharacterCard(engine::GameObject& popup, int characterId);
    void FillOptionSlot(engine::GameObject& slot, int optionId, int level);
    std::string CharacterAtlas(int characterId) const;
    // A data list, empty while the data or the list is missing.
    template <class Row>
    const std::vector<Row>& List(const std::vector<Row>* (PopupData::*get)() const) const {
        static const std::vector<Row> kNone;
        const std::vector<Row>* rows = data ? (data.get()->*get)() : nullptr;
        return rows != nullptr ? *rows : kNone;
    }

    engine::Handle<engine::GameObject> ownRoot_;
    engine::RoutineHandle reveal_;
};

}  // namespace volix
