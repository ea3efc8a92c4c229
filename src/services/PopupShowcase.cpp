/*
 * Opens popups of the popup service on demand, fed with made-up tables. OnCreate puts the sample
 * data into PopUpManager and gives each button it finds a click handler; those handlers, and a
 * setting read in OnStart, end in Show, which turns a name into one display call and passes its
 * result back. The reward, character and city ids used in Show have matching rows in
 * MakeSampleData, so a change on one side must be made on the other. The back key closes a popup
 * through a posted event, not a direct call.
 */
#include "services/PopupShowcase.h"

#include <memory>
#include <string>
#include <vector>

#include "core/EventManager.h"
#include "core/Message.h"
#include "engine/Engine.h"
#include "services/PopUpManager.h"
#include "ui/Controls.h"
#include "ui/Prefab.h"

namespace volix {

namespace {

// The getters return pointers to members of this object, so reading a table copies nothing and the
// rows live only as long as the object does. PopUpManager keeps it alive through its data field
// after OnCreate has ended.
struct SampleData final : PopupData {
    b_server_info info;
    std::vector<r_currency> currency;
    std::vector<r_character_norm> characters;
    std::vector<r_character_skill> skills;
    std::vector<r_landmark_info> landmarks;
    std::vector<r_buff> buffs;
    std::vector<p_character_info> owned;
    const b_server_info* ServerInfo() const override { return &info; }
    const std::vector<r_currency>* RefCurrency() const override { return &currency; }
    const std::vector<r_character_norm>* RefCharacterNorm() const override { return &characters; }
    const std::vector<r_character_skill>* RefCharacterSkill() const override { return &skills; }
    const std::vector<r_landmark_info>* RefLandmarkInfo() const override { return &landmarks; }
    const std::vector<r_buff>* RefBuff() const override { return &buffs; }
    const std::vector<p_character_info>* PlayerCharacterInfoList() const override { return &owned; }
};

std::shared_ptr<SampleData> MakeSampleData() {
    auto d = std::make_shared<SampleData>();
    d->info._maintenance_start_time({2026, 1, 1, 2, 0, 0});
    d->info._maintenance_finish_time({2026, 1, 1, 6, 0, 0});
    auto currency = [&](int id, const char* name) {
        r_currency c;
        c._currency_id(id);
        c._target_currency_name(name);
        d->currency.push_back(c);
    };
    // 1211003 is a character piece, yet it needs a currency row too: FillRewardFrame takes the
    // name of a reward from this table and logs an error when the id is missing.
    currency(4110103, "골드");
    currency(4110102, "보석");
    currency(1211003, "캐릭터 조각");
    // Character and piece ids share the same offset, so piece 1211003 leads to character 1111003.
    // The grade cycles through 1 to 5: i = 3 gives 4, i = 4 gives 5, and i = 5 starts again at 1.
    for (int i = 1; i <= 12; ++i) {
        r_character_norm c;
        c._character_id(1111000 + i);
        c._piece_id(1211000 + i);
        c._character_grade(1 + i % 5);
        d->characters.push_back(c);
    }
    // The level is the index into the values, with 0 at level 0. Row 301 grows by 1.5 a level, so
    // a level 5 card reads 5 * 1.5 = 7.5. The values are changed in a local copy and must be
    // handed back through the setter.
    auto skill = [&](int id, const char* name, int type, int calculation, float perLevel) {
        r_character_skill s;
        s._skill_id(id);
        s._skill_name(name);
        s._skill_type(type);
        s._calculation_type(calculation);
        auto values = s._skill_value();
        for (std::size_t level = 0; level < values.size(); ++level) values[level] = perLevel * level;
        s._skill_value(values);
        d->skills.push_back(s);
    };
    skill(301, "점수 보너스", 1, 2, 1.5f);
    skill(302, "시간 추가", 2, 4, 1.0f);
    skill(303, "골드 보너스", 1, 2, 2.0f);
    // The "card" popup asks for 1111003, so this row must be in the owned list or the card stays
    // unfilled. Its options name the three skill rows above: two go to main slots, one to a sub
    // slot.
    p_character_info card;
    card._character_id(1111003);
    card._character_level(5);
    card._character_grade(3);
    card._character_name("하늘여우");
    card._character_option1(301);
    card._character_option2(302);
    card._sub_option1(303);
    d->owned = {card};
    for (int i = 0; i < 4; ++i) {
        p_character_info made;
        made._character_id(1111004 + i);
        made._character_level(1);
        d->owned.push_back(made);
    }
    // These are the same city and country ids that the "stamp" case of Show passes on.
    r_landmark_info city;
    city._city_id(2100101);
    city._country_id(21001);
    city._text_type(1);
    city._landmark_name("빅토리아 피크");
    d->landmarks = {city};
    // Kind 1 has three levels with rising conditions (1, 5, 8); the other kinds have one row each.
    auto buff = [&](int kind, int level, int condition, const char* name, float value) {
        r_buff b;
        b._buff_kind(kind);
        b._buff_level(level);
        b._buff_condition(condition);
        b._buff_name(name);
        b._buff_value(value);
        d->buffs.push_back(b);
    };
    buff(1, 1, 1, "점수 증가", 2);
    buff(1, 2, 5, "점수 증가", 5);
    buff(1, 3, 8, "점수 증가", 10);
    buff(2, 1, 3, "시간 증가", 3);
    buff(3, 1, 2, "골드 증가", 4);
    buff(4, 1, 10, "보석 증가", 1);
    return d;
}

// Object path first, then the name given to Show. The name must be spelled exactly as in Show's
// comparisons, or the button opens nothing.
const char* const kButtons[][2] = {
    {"ButtonMessage", "message"}, {"ButtonQuestion", "question"}, {"ButtonMaintenance", "maintenance"},
    {"ButtonTerms", "terms"},     {"ButtonStamp", "stamp"},       {"ButtonReward", "reward"},
    {"ButtonPiece", "piece"},     {"ButtonCard", "card"},         {"ButtonPackage", "package"},
    {"ButtonBuff", "buff"},
};

}  // namespace

// A button missing from the scene is skipped, so the rest still work. The handlers hold a handle
// to this component and test it at each click, since a handler can outlive the component.
void PopupShowcaseCtr::OnCreate() {
    PopUpManager::Instance().data = MakeSampleData();
    engine::Handle<PopupShowcaseCtr> self(this);
    for (const auto& [path, which] : kButtons) {
        engine::GameObject* object = GetGameObject().Find(path);
        ui::Button* button = object != nullptr ? object->Get<ui::Button>() : nullptr;
        if (button == nullptr) continue;
        std::string name = which;
        button->onClick = [self, name](engine::GameObject&) {
            if (self) self->Show(name);
        };
    }
}

void PopupShowcaseCtr::OnStart() {
    const std::string first = GetEngine().GetSettings().GetString("showcase_popup");
    if (!first.empty()) Show(first);
}

// The event is posted only while a popup is open, so a back press on the bare scene does nothing.
void PopupShowcaseCtr::OnUpdate() {
    if (!GetEngine().GetInput().BackPressedThisFrame()) return;
    if (PopUpManager::Instance().GetPopupObject() == nullptr) return;
    EventManager::Ins().PostNotification(EVENT_TYPE::POPUP_MAN_CLOSE, this);
}

bool PopupShowcaseCtr::Show(const std::string& which) {
    PopUpManager& popups = PopUpManager::Instance();
    const Message& texts = Message::Ins();
    using State = PopUpManager::POPUP_STATE;
    if (which == "message") return popups.displayPopupMessage(texts.NETWORK_NOT_AVAILABLE, nullptr);
    if (which == "question") return popups.PopUp_YesORNo(texts.REQUEST_FAIL, nullptr, nullptr, 2);
    if (which == "maintenance")
        return popups.DisplayMaintenancePopupMessage(texts.IS_MAINTENANCING, [](auto&) {});
    if (which == "terms") return popups.DisplayTerms(nullptr);
    if (which == "stamp") {
        return popups.displayGetStemp(texts.GET_LANDMARK_STAMP, PopUpManager::STEMP_STATE::CITY, 21001,
                                      2100101, nullptr);
    }
    if (which == "reward") {
        return popups.PopUp_RewarConfirm(texts.POPUP_TITLE_GET_REWARD, texts.TODAY_REWARED,
                                         popup_reward(4110103, 1500), State::NORMAL, nullptr);
    }
    // The id has to be a piece: the picture comes from character 1111003, whose row carries this
    // piece id.
    if (which == "piece") {
        return popups.PopUp_RewarConfirm(texts.POPUP_TITLE_GET_REWARD, texts.GET_NEW_CHARACTER,
                                         popup_reward(1211003, 3), State::STARSHOP_ITEM, nullptr);
    }
    // Title and message stay empty because PopUp_RewarConfirm writes neither of them for
    // STARSHOP_CHAR.
    if (which == "card") {
        return popups.PopUp_RewarConfirm("", "", popup_reward(1111003, 1), State::STARSHOP_CHAR, nullptr);
    }
    // Mixes ids below and above 4000000 so that both atlases are used, and repeats 4110103: each
    // entry gets its own cell, and amounts are not added up.
    if (which == "package") {
        std::vector<popup_reward> rewards = {
            {4110103, 5000}, {4110102, 30}, {1111001, 1}, {1111002, 1}, {4110103, 100}};
        return popups.PopUp_PackageConfirm(texts.POPUP_TITLE_GET_REWARD, rewards, nullptr);
    }
    if (which == "buff") return popups.PopUp_CollectionBuffUp(nullptr);
    return false;
}

void RegisterPopupShowcaseScene(engine::Engine& engine) {
    ui::RegisterSceneFile(engine, "PopupShowcase", [](engine::Engine& e) {
        if (engine::GameObject* root = e.FindObject("UI Root")) root->Add<PopupShowcaseCtr>();
    });
}

}  // namespace volix
