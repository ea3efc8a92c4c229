/*
 * Registers two scenes built from the same "StartScene" file: the real title, and a showcase that
 * opens one of its panels with sample data. Each builder lays out the scene first and lets the
 * optional parts callback work on "UI Root", then adds the controllers, because StartSceneManager
 * looks its objects up by path when it is created. The showcase clears runFlow, so the launch
 * never begins, and TitleShowcaseCtr opens the panel named by the title_panel setting.
 */
#include "title/TitleScenes.h"

#include <memory>
#include <string>
#include <vector>

#include "core/EventManager.h"
#include "core/Message.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "server/GameDataManager.h"
#include "title/AdjustCtr.h"
#include "title/GameSceneManager.h"
#include "title/StartSceneManager.h"
#include "ui/Controls.h"
#include "ui/Label.h"
#include "ui/Prefab.h"

namespace volix {

namespace {

// Draws one panel of the title with sample data; nothing is sent anywhere.
class TitleShowcaseCtr : public engine::Component {
public:
    void OnStart() override {
        engine::GameObject* object = GetEngine().FindObject(StartSceneManager::kObjectName);
        StartSceneManager* title = object != nullptr ? object->Get<StartSceneManager>() : nullptr;
        if (title == nullptr) return;
        const std::string panel = GetEngine().GetSettings().GetString("title_panel", "login");
        if (panel == "login") {
            title->CallLoginPanel();
        } else if (panel == "nickname") {
            title->goInputPanel->SetActive(true);
            // Setting the value also runs onChangeInput, so the byte counter matches the sample
            // name.
            if (ui::InputField* field = title->input.Get()) field->SetValue("여행자");
        } else if (panel == "error") {
            if (ui::Label* label = title->goErrorLabel.Get()) label->SetText(Message::Ins().NICK_ALREADY_USE);
            title->goErrorPopup->SetActive(true);
        } else if (panel == "terms") {
            title->goTermsPanel->SetActive(true);
        } else if (panel == "overlay") {
            auto tips = std::make_shared<std::vector<r_tip>>();
            for (const char* text :
                 {"같은 그림의 패 두 개를 이으면 사라져요.", "힌트 아이템은 이을 수 있는 패를 알려 줘요."}) {
                r_tip tip;
                tip._tip_text(text);
                tips->push_back(tip);
            }
            // Filled by hand because the reference data is not loaded when runFlow is false, and
            // before SceneLoadMessage so the tips are there when it runs.
            GameDataManager::Ins().RefTipList = tips;
            GameSceneManager::Ins().SceneLoadMessage();
            EventManager::Ins().PostNotification(EVENT_TYPE::LOADING_ACTIVE, this);
        } else {
            engine::LogWarning("title showcase: unknown title_panel \"" + panel + "\"");
        }
    }
};

// Returns false when the layout cannot be built, and the scene builders then add no controllers.
bool BuildTitle(engine::Engine& engine, const TitleParts& parts) {
    std::string error;
    if (!ui::BuildSceneFile(engine, "StartScene", error)) {
        engine::LogError("title: " + error);
        return false;
    }
    engine::GameObject* root = engine.FindObject("UI Root");
    if (root != nullptr && parts) parts(*root);
    return true;
}

// Reuses an object of this name if the layout already has one, so lookups by name find a single
// controller.
engine::GameObject& ControllerObject(engine::Engine& engine) {
    engine::GameObject* object = engine.FindObject(StartSceneManager::kObjectName);
    return object != nullptr ? *object : engine.CreateObject(StartSceneManager::kObjectName);
}

}  // namespace

// The builders capture parts by value, since they run after this function has returned.
void RegisterTitleScenes(engine::Engine& engine, TitleParts parts) {
    engine.RegisterScene(GameSceneManager::S_START, [parts](engine::Engine& e) {
        if (!BuildTitle(e, parts)) return;
        ControllerObject(e).Add<StartSceneManager>();
        e.CreateObject("@AdjustCtr").Add<AdjustCtr>();
    });
    engine.RegisterScene("TitleShowcase", [parts](engine::Engine& e) {
        if (!BuildTitle(e, parts)) return;
        engine::GameObject& object = ControllerObject(e);
        // Has to be cleared before OnStart reads it.
        object.Add<StartSceneManager>().runFlow = false;
        object.Add<TitleShowcaseCtr>();
    });
}

}  // namespace volix
