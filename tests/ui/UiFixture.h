#pragma once

#include "engine/Engine.h"
#include "support/EngineTest.h"
#include "ui/Controls.h"
#include "ui/Label.h"
#include "ui/Sprite.h"
#include "ui/UISystem.h"
#include "ui/Widget.h"

namespace volix::ui {

// A headless engine with a "UI Root" on a 1080 by 1920 screen, so units are pixels.
class UiTest : public test::EngineTest {
protected:
    UiTest() {
        UISystem::Ins().SetScreenSize(1080, 1920);
        root = &GetEngine().CreateObject("UI Root");
        root->Add<UIRoot>();
    }

    engine::GameObject& Child(engine::GameObject& parent, const std::string& name, engine::Vector3 at = {}) {
        engine::GameObject& go = GetEngine().CreateObject(name, &parent);
        go.SetLocalPosition(at);
        return go;
    }
    // A sprite with a collider and a button that counts its clicks.
    Button& MakeButton(engine::GameObject& parent, const std::string& name, int depth,
                       engine::Vector3 at = {}, engine::Vector2 size = {200, 100}) {
        engine::GameObject& go = Child(parent, name, at);
        Sprite& s = go.Add<Sprite>();
        s.SetSize(size.x, size.y);
        s.SetDepth(depth);
        go.Add<BoxCollider>();
        Button& b = go.Add<Button>();
        b.onClick += [this](engine::GameObject& clicked) { clicks.push_back(clicked.Name()); };
        return b;
    }
    // Screen point of a local point of the root (the screen's centre is the root's origin).
    static engine::Vector2 Screen(float x, float y) { return {540 + x, 960 - y}; }
    void Tap(float x, float y) {
        engine::Vector2 p = Screen(x, y);
        UISystem::Ins().Click(p.x, p.y);
    }

    engine::GameObject* root = nullptr;
    std::vector<std::string> clicks;
};

}  // namespace volix::ui
