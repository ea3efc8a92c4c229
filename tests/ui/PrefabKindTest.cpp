/*
 * Checks that a component class the prefab code does not know can be added under a JSON key and
 * then be handled like a built-in one. The fixture registers Blink before each test; Prefab::Parse
 * then checks its properties, Instantiate builds it onto the object, and SaveTree writes it back
 * under its key. The error tests compare whole messages, so the node path and the property name in
 * them must stay exact.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/EngineTest.h"
#include "ui/Prefab.h"
#include "ui/Sprite.h"

namespace volix::ui {
namespace {

// A component of a layer above, known to prefabs only once registered.
class Blink : public UiComponent {
public:
    std::string_view Kind() const override { return "blink"; }
    void Read(PropReader& r) override {
        r.Float("period", period);
        r.String("tag", tag);
    }
    void Write(nlohmann::json& j) const override {
        j["period"] = period;
        j["tag"] = tag;
    }
    // The count shows when this call comes: for kNode it must be 2, so both children exist by
    // then.
    void OnBuilt() override { childrenWhenBuilt = int(GetGameObject().ChildCount()); }

    float period = 1;
    std::string tag;
    // Stays -1 if OnBuilt is never called, which 0 would confuse with a node without children.
    int childrenWhenBuilt = -1;
};

class Misnamed : public Blink {
public:
    std::string_view Kind() const override { return "other"; }
};

constexpr const char* kNode =
    R"({"name": "Root", "sprite": {"depth": 2}, "blink": {"period": 0.25, "tag": "on"},
    "children": [{"name": "A"}, {"name": "B"}]})";

class PrefabKindTest : public test::EngineTest {
protected:
    // The result is ignored because a key already taken returns false, and this constructor runs
    // again for each test.
    PrefabKindTest() { RegisterPrefabKind<Blink>("blink"); }
};

TEST_F(PrefabKindTest, ARegisteredKindIsBuiltAfterItsNodeAndSurvivesARoundTrip) {
    std::string error;
    auto prefab = Prefab::Parse(kNode, "p.json", error);
    ASSERT_NE(prefab, nullptr) << error;
    engine::GameObject& built = Instantiate(*prefab, nullptr);
    Blink* blink = built.Get<Blink>();
    ASSERT_NE(blink, nullptr);
    // 0.25 has an exact binary form, so the float read from JSON is compared without a tolerance.
    EXPECT_EQ(blink->period, 0.25f);
    EXPECT_EQ(blink->tag, "on");
    EXPECT_EQ(blink->childrenWhenBuilt, 2);
    ASSERT_NE(built.Get<Sprite>(), nullptr);

    nlohmann::json saved = SaveTree(built);
    EXPECT_EQ(saved["blink"], (nlohmann::json{{"period", 0.25f}, {"tag", "on"}}));
    auto copy = Prefab::FromJson(saved, "saved", error);
    ASSERT_NE(copy, nullptr) << error;
    engine::GameObject& rebuilt = Instantiate(*copy, nullptr);
    // Saving the rebuilt object must give the first document again, which catches a property that
    // is written but not read back.
    EXPECT_EQ(SaveTree(rebuilt), saved);
}

TEST_F(PrefabKindTest, ItsPropertiesAreCheckedWhenTheFileIsRead) {
    std::string error;
    EXPECT_EQ(Prefab::Parse(R"({"name": "Root", "children": [{"name": "A", "blink": {"perod": 1}}]})",
                            "p.json", error),
              nullptr);
    EXPECT_EQ(error, "p.json: node \"Root/A\": blink: unknown property \"perod\"");
    EXPECT_EQ(
        Prefab::Parse(R"({"name": "Root", "children": [{"name": "A", "blinks": {}}]})", "p.json", error),
        nullptr);
    EXPECT_EQ(error, "p.json: node \"Root/A\": unknown component \"blinks\"");
}

TEST_F(PrefabKindTest, TakenNodeOrMismatchedKeysAreRefused) {
    EXPECT_FALSE(RegisterPrefabKind<Blink>("blink"));   // already there
    EXPECT_FALSE(RegisterPrefabKind<Blink>("sprite"));  // a built-in kind
    EXPECT_FALSE(RegisterPrefabKind<Blink>("children"));
    EXPECT_FALSE(RegisterPrefabKind<Blink>(""));
    EXPECT_FALSE(RegisterPrefabKind<Misnamed>("misnamed"));  // SaveTree would write "other"
    std::string error;
    EXPECT_EQ(Prefab::Parse(R"({"name": "Root", "misnamed": {}})", "p.json", error), nullptr);
    EXPECT_EQ(error, "p.json: node \"Root\": unknown component \"misnamed\"");
}

}  // namespace
}  // namespace volix::ui
