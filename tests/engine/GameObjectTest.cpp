/*
 * Checks the object tree: lookup by path and by component type, reparenting, sibling order,
 * transforms and handles. The tests share a small tree with one active branch and one hidden
 * popup, each carrying a Marker, so a search shows by its answer whether it counts inactive
 * objects. Destruction is queued until a frame ends, and several tests look both before and after
 * StepFrames for that reason.
 */
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "support/EngineTest.h"

namespace volix::engine {
namespace {

class Marker : public Component {};
class Other : public Component {};
// A second base beside Component: queries for it are cross casts.
struct Tagged {
    virtual ~Tagged() = default;
    int tag = 7;
};
// Tagged is not related to Component, so finding it needs a dynamic cast across the bases, and the
// resulting pointer need not equal the component's address.
class TaggedMarker : public Marker, public Tagged {};

class GameObjectTest : public test::EngineTest {
protected:
    // UI Root / AnchorTop / TopUI, and a hidden Popup under UI Root.
    void SetUp() override {
        root = &GetEngine().CreateObject("UI Root");
        // The order of creation sets the sibling order: AnchorTop is child 0 and Popup child 1,
        // which index checks and first-match searches rely on.
        anchor = &root->AddChild("AnchorTop");
        top = &anchor->AddChild("TopUI");
        popup = &root->AddChild("Popup");
        popup->Add<Marker>();
        popup->SetActive(false);
        top->Add<Marker>();
    }
    GameObject* root = nullptr;
    GameObject* anchor = nullptr;
    GameObject* top = nullptr;
    GameObject* popup = nullptr;
};

TEST_F(GameObjectTest, FindByChildPathSeesInactiveObjects) {
    EXPECT_EQ(root->Find("AnchorTop/TopUI"), top);
    EXPECT_EQ(root->Find("Popup"), popup);
    EXPECT_EQ(root->Find("AnchorTop/Missing"), nullptr);
    // An empty path names the object the search starts from.
    EXPECT_EQ(root->Find(""), root);
    EXPECT_EQ(top->Path(), "UI Root/AnchorTop/TopUI");
    EXPECT_EQ(root->ChildCount(), 2u);
    EXPECT_EQ(root->Child(1), popup);
    // An index past the end gives null instead of failing; the valid ones here are 0 and 1.
    EXPECT_EQ(root->Child(2), nullptr);
}

TEST_F(GameObjectTest, EngineFindSeesOnlyActiveObjects) {
    // A name without a slash is looked for at any depth, while a path has to begin at a root
    // object. A leading slash is accepted and changes nothing.
    EXPECT_EQ(GetEngine().FindObject("TopUI"), top);
    EXPECT_EQ(GetEngine().FindObject("UI Root/AnchorTop/TopUI"), top);
    EXPECT_EQ(GetEngine().FindObject("/UI Root/AnchorTop"), anchor);
    EXPECT_EQ(GetEngine().FindObject("Popup"), nullptr);
    EXPECT_EQ(GetEngine().FindObject("UI Root/Popup"), nullptr);
    EXPECT_EQ(GetEngine().FindObject("AnchorTop/TopUI"), nullptr) << "a path starts at a root";
    EXPECT_EQ(GetEngine().FindComponent<Marker>(), top->Get<Marker>());
    // The hidden popup has a Marker too, so a size of one shows that the plural search skips
    // inactive objects. The singular FindComponent does not, as the next test shows.
    EXPECT_EQ(GetEngine().FindComponents<Marker>().size(), 1u);
    EXPECT_EQ(GetEngine().FindComponent<Other>(), nullptr);
}

// Openers look windows up while they wait hidden; an object destroyed this frame, or one whose
// OnDestroy runs, is gone already.
TEST_F(GameObjectTest, FindComponentSeesHiddenObjectsAndSkipsDestroyedOnes) {
    Other& hidden = popup->Add<Other>();
    EXPECT_EQ(GetEngine().FindComponent<Other>(), &hidden);
    EXPECT_EQ(GetEngine().FindActiveComponent<Other>(), nullptr);

    // From here until the frame ends the two searches disagree: FindComponent leaves out what is
    // queued for destruction, including children of a queued object, while FindActiveComponent
    // still returns it.
    GetEngine().Destroy(*anchor);
    EXPECT_EQ(GetEngine().FindComponent<Marker>(), popup->Get<Marker>()) << "TopUI goes with its parent";
    EXPECT_EQ(GetEngine().FindActiveComponent<Marker>(), top->Get<Marker>()) << "until the frame ends";
    GetEngine().Destroy(hidden);
    EXPECT_EQ(GetEngine().FindComponent<Other>(), nullptr);

    struct Asks : Component {
        explicit Asks(const Component** seen) : seen_(seen) {}
        void OnDestroy() override { *seen_ = GetEngine().FindComponent<Asks>(); }
        const Component** seen_;
    };
    // Starts out non-null on purpose, so the null seen later can only have been written by
    // OnDestroy.
    const Component* seen = popup->Get<Marker>();
    GetEngine().Destroy(root->AddChild("Asking").Add<Asks>(&seen).GetGameObject());
    StepFrames(1);
    EXPECT_EQ(seen, nullptr) << "a component's own OnDestroy no longer finds it";
    EXPECT_EQ(GetEngine().FindComponent<Marker>(), popup->Get<Marker>());
    EXPECT_EQ(GetEngine().FindComponent<Other>(), nullptr);
}

TEST_F(GameObjectTest, ComponentSearchesInChildrenAndParents) {
    // Without the flag the search skips the hidden popup; passing true includes it and raises the
    // result from one Marker to two.
    EXPECT_EQ(root->FindInChildren<Marker>(), top->Get<Marker>());
    EXPECT_EQ(root->FindAllInChildren<Marker>(true).size(), 2u);
    // The search upwards begins with the object itself, so TopUI finds its own Marker. AnchorTop
    // finds none, because neither it nor the root has one.
    EXPECT_EQ(top->FindInParents<Marker>(), top->Get<Marker>());
    EXPECT_EQ(anchor->FindInParents<Marker>(), nullptr);
    Marker& own = top->Get<Marker>()->GetGameObject().Add<Marker>();
    EXPECT_EQ(top->GetAll<Marker>().size(), 2u);
    EXPECT_EQ(own.Get<Marker>(), top->Get<Marker>()) << "Get returns the first";
}

// Answers are remembered per object; they must follow every change of its components.
TEST_F(GameObjectTest, ComponentQueriesFollowAddedAndDestroyedComponents) {
    GameObject& o = root->AddChild("Queried");
    // Asked before anything is added so that the answer "none" is remembered. A cache that Add did
    // not clear would return null further down.
    EXPECT_EQ(o.Get<Marker>(), nullptr);
    EXPECT_EQ(o.Get<Tagged>(), nullptr);
    Other& other = o.Add<Other>();
    TaggedMarker& first = o.Add<TaggedMarker>();
    Marker& second = o.Add<Marker>();
    EXPECT_EQ(o.Get<Marker>(), &first) << "an answer of none is forgotten when a component comes";
    ASSERT_NE(o.Get<Tagged>(), nullptr);
    EXPECT_EQ(o.Get<Tagged>()->tag, 7);
    // The cast moves the pointer to the Tagged part of the object, which is the address Get has to
    // return.
    EXPECT_EQ(o.Get<Tagged>(), static_cast<Tagged*>(&first));
    EXPECT_EQ(o.Get<Other>(), &other);
    EXPECT_EQ(o.GetAll<Marker>().size(), 2u);
    // Three are the one on TopUI and the two added here; the popup's is left out as inactive.
    EXPECT_EQ(root->FindAllInChildren<Marker>().size(), 3u);

    Destroy(&first);
    StepFrames(1);
    // The remembered answer pointed at the destroyed component, so removal has to drop it and let
    // the next one take its place.
    EXPECT_EQ(o.Get<Marker>(), &second);
    EXPECT_EQ(o.Get<Tagged>(), nullptr);
    EXPECT_EQ(o.GetAll<Marker>(), std::vector<Marker*>{&second});
    Destroy(&second);
    Destroy(&other);
    StepFrames(1);
    EXPECT_EQ(o.Get<Marker>(), nullptr);
    EXPECT_EQ(o.Get<Other>(), nullptr);
    EXPECT_TRUE(o.GetAll<Marker>().empty());
    EXPECT_EQ(o.ComponentCount(), 0u);
}

TEST_F(GameObjectTest, ReparentingMovesTheSubtreeAndItsActiveState) {
    // The object's own active flag is untouched by the move. It only inherits the popup's hidden
    // state, which is why moving it to the top level makes its Marker active again.
    top->SetParent(popup);
    EXPECT_EQ(top->Parent(), popup);
    EXPECT_EQ(top->Path(), "UI Root/Popup/TopUI");
    EXPECT_FALSE(top->ActiveInHierarchy());
    EXPECT_FALSE(top->Get<Marker>()->IsActiveAndEnabled());
    top->SetParent(nullptr);
    EXPECT_EQ(top->Path(), "TopUI");
    EXPECT_TRUE(top->Get<Marker>()->IsActiveAndEnabled());
    // The root is an ancestor of AnchorTop, so the request is refused and the root keeps having no
    // parent.
    root->SetParent(anchor);  // would make a cycle
    EXPECT_EQ(root->Parent(), nullptr);
}

TEST_F(GameObjectTest, SiblingOrderCanBeChanged) {
    popup->SetSiblingIndex(0);
    EXPECT_EQ(root->Child(0), popup);
    EXPECT_EQ(anchor->SiblingIndex(), 1u);
    // An index beyond the end is clamped, so 99 puts the popup last, at 1.
    popup->SetSiblingIndex(99);
    EXPECT_EQ(root->Child(1), popup);
}

TEST_F(GameObjectTest, WorldTransformComposesScaleRotationAndPosition) {
    root->SetLocalPosition({100, 50, 0});
    root->SetLocalScale({2, 2, 1});
    anchor->SetLocalRotation(90);
    // The point (10, 0) is turned by 90 degrees to (0, 10), doubled by the root's scale to (0, 20)
    // and shifted by (100, 50), giving (100, 70).
    top->SetLocalPosition({10, 0, 0});
    const Vector3 world = top->WorldPosition();
    EXPECT_NEAR(world.x, 100, 1e-4);
    EXPECT_NEAR(world.y, 70, 1e-4);
    // Setting a world position has to run the parents' transforms backwards to find the local one;
    // reading it back checks the round trip.
    top->SetWorldPosition({0, 0, 0});
    const Vector3 back = top->WorldPosition();
    EXPECT_NEAR(back.x, 0, 1e-4);
    EXPECT_NEAR(back.y, 0, 1e-4);
    EXPECT_FLOAT_EQ(top->WorldScale().x, 2);
    EXPECT_FLOAT_EQ(top->WorldRotation(), 90);
}

TEST_F(GameObjectTest, HandlesGoNullWhenTheirTargetIsDestroyed) {
    Handle<GameObject> anchorHandle(anchor);
    Handle<GameObject> topHandle(top);
    Handle<Marker> marker(top->Get<Marker>());
    Handle<Component> asComponent = marker;
    // A handle converts to its base type implicitly, but going back down is a checked cast that
    // gives an empty handle when the type does not match.
    Handle<Marker> cast = asComponent.Cast<Marker>();
    EXPECT_EQ(cast, marker);
    EXPECT_FALSE(asComponent.Cast<Other>());
    EXPECT_FALSE(Handle<Marker>());

    Destroy(anchor);
    // Destruction is only queued, so handles stay valid until the frame ends. They then go null
    // for the whole subtree, not just for the object named.
    EXPECT_TRUE(topHandle);
    StepFrames(1);
    EXPECT_FALSE(anchorHandle);
    EXPECT_FALSE(topHandle);
    EXPECT_FALSE(marker);
    EXPECT_FALSE(cast);
    EXPECT_EQ(marker.Get(), nullptr);
    EXPECT_EQ(root->ChildCount(), 1u);
}

}  // namespace
}  // namespace volix::engine
