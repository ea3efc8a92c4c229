/*
 * Runs the UI each frame and turns pointer input into taps, drags and focus changes. One tree walk
 * serves both drawing and hit testing: it carries panel order, alpha and clipping down from each
 * root and gathers draw entries or hits, which are sorted by the same kind of key, lowest first
 * for drawing and topmost first for taps. Press, Move and Release keep the drag state and forward
 * to the engine's input, which asks back through the hit test hook installed in OnCreate. Tweens
 * step in OnUpdate; layout and drawing follow in OnLateUpdate.
 */
#include "ui/UISystem.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <exception>
#include <numbers>
#include <set>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Singleton.h"
#include "engine/Time.h"
#include "ui/Controls.h"
#include "ui/Layout.h"
#include "ui/ScrollView.h"
#include "ui/Widget.h"

namespace volix::ui {

namespace {

// No exception from a handler crosses into the engine's frame.
template <class F>
void Guarded(const char* what, F&& f) {
    // A failure is logged and dropped here, so one broken widget or handler loses only its own
    // call and the loop around it continues.
    try {
        f();
    } catch (const std::exception& e) {
        engine::LogError(std::string("ui: ") + what + ": " + e.what());
    } catch (...) {
        engine::LogError(std::string("ui: ") + what + ": unknown exception");
    }
}

// Where a panel sits among the panels: its depth among its sibling panels, then their order in
// the tree, for each panel from the top one down. A child panel sorts above its parent's own
// widgets, and one panel's subtree never interleaves with another's.
struct PanelPath {
    static constexpr int kLevels = 8;
    std::array<std::pair<int, int>, kLevels> levels{};
    int count = 0;
    void Push(int depth, int seq) {
        // Deeper nesting than the layouts use sorts with its eighth-level ancestor.
        if (count < kLevels) levels[count++] = {depth, seq};
    }
    friend bool operator<(const PanelPath& a, const PanelPath& b) {
        // A path that is a prefix of another sorts first, which keeps a parent panel below its
        // children whatever their depth: {(0,1)} comes before {(0,1),(-5,2)}.
        return std::lexicographical_compare(a.levels.begin(), a.levels.begin() + a.count, b.levels.begin(),
                                            b.levels.begin() + b.count);
    }
};

struct SortKey {
    int sortingOrder = 0;
    PanelPath path;
    int depth = 0;
    int seq = 0;
    // Widget depth decides only within one panel. A widget of depth 100 in panel path {(0,1)}
    // stays below one of depth 0 in {(1,2)}, and a higher sorting order beats both path and depth.
    friend bool operator<(const SortKey& a, const SortKey& b) {
        if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
        if (a.path < b.path) return true;
        if (b.path < a.path) return false;
        return std::tie(a.depth, a.seq) < std::tie(b.depth, b.seq);
    }
};

int RaycastDepth(const engine::GameObject& o) {
    if (const Widget* w = o.Get<Widget>()) return w->Depth();
    // An object with a collider and no widget of its own sits with the lowest widget below it.
    bool any = false;
    int best = 0;
    for (const Widget* w : o.FindAllInChildren<Widget>(false)) {
        // The flag keeps the initial 0 out of the minimum: depths 7 and 4 give 4. With no widgets
        // below, the result stays 0.
        best = any ? std::min(best, w->Depth()) : w->Depth();
        any = true;
    }
    return best;
}

// A "Camera" under the root moves the view; shaking it shakes the screen.
engine::Vector3 CameraOffset(const UIRoot* root) {
    if (!root) return {};
    const engine::GameObject& ro = root->GetGameObject();
    const engine::GameObject* camera = ro.Find("Camera");
    // Both coordinate conversions use this offset, so drawing and taps stay aligned while the
    // camera moves. A camera placed at the root's own position changes nothing.
    return camera ? camera->WorldPosition() - ro.WorldPosition() : engine::Vector3{};
}

bool TakesClicks(const engine::GameObject& o) {
    for (size_t i = 0; i < o.ComponentCount(); ++i) {
        engine::Component* c = o.ComponentAt(i);
        if (c->IsEnabled() && dynamic_cast<engine::Clickable*>(c)) return true;
    }
    return false;
}

}  // namespace

// Gives the tap area in the object's own space. A collider with a positive size comes first, then
// the object's own collider or widget rectangle, then the union of the enabled widgets below it.
// When none of these yields an area the result is an empty rectangle at the collider's centre,
// which TapPoint rejects.
LocalRect HitRect(const engine::GameObject& o) {
    const BoxCollider* col = o.Get<BoxCollider>();
    if (col && col->Size().x > 0 && col->Size().y > 0) return col->Rect();
    if (o.Get<Widget>()) return col ? col->Rect() : o.Get<Widget>()->Rect();
    // Nothing drawn on the object itself: the widgets below it, in its own space.
    bool any = false;
    LocalRect u;
    for (const Widget* w : o.FindAllInChildren<Widget>(false)) {
        if (!w->IsEnabled()) continue;
        LocalRect r = w->Rect();
        const engine::GameObject& wo = w->GetGameObject();
        // All four corners are needed, because a rotated child can have its extreme points at any
        // of them once they are expressed in this object's space.
        for (engine::Vector2 c : {engine::Vector2{r.x0, r.y0}, {r.x1, r.y0}, {r.x0, r.y1}, {r.x1, r.y1}}) {
            engine::Vector3 p = o.WorldToLocal(wo.LocalToWorld({c.x, c.y, 0}));
            // The first corner replaces the default rectangle, so corners from x 10 to 30 give 10
            // to 30 and are not stretched to include 0.
            if (!any) u = {p.x, p.y, p.x, p.y};
            u = {std::min(u.x0, p.x), std::min(u.y0, p.y), std::max(u.x1, p.x), std::max(u.y1, p.y)};
            any = true;
        }
    }
    if (any && u.Width() > 0 && u.Height() > 0) return u;
    if (col) {
        // Hit tests run again and again, so each path is reported once per run.
        static std::set<std::string> logged;
        if (logged.insert(o.Path()).second)
            engine::LogWarning("ui: " + o.Path() + " has a collider with no tap area");
    }
    engine::Vector2 c = col ? col->Center() : engine::Vector2{};
    return {c.x, c.y, c.x, c.y};
}

// The state of one walk. The panel key, alphas and clip are inherited: Walk changes them for a
// subtree and puts them back on leaving. The two counters only grow, across all roots, so a later
// object wins when everything else in the key is equal.
struct UISystem::Visit {
    const UIRoot* root = nullptr;
    float scale = 1;
    engine::Vector3 camera{};
    int width = 0, height = 0;
    SortKey panel;
    float alpha = 1;
    float panelAlpha = 1;  // of the nearest panel, with everything above it
    bool clipped = false;
    ScreenRect clip;
    int seq = 0;
    int panelSeq = 0;
    // What a widget's draw needs from the walk; plain data, so sorting moves little.
    struct Entry {
        SortKey key;
        const Widget* widget;
        Placement at;
        Color color;
        bool clipped;
        ScreenRect clip;
        float pixelsPerUnit;
    };
    std::vector<Entry> entries;
    std::vector<std::pair<SortKey, Hit>> hits;
};

UISystem::UISystem() : scratch_(std::make_unique<Visit>()) {}
// Defined here because destroying the owned Visit needs its complete type.
UISystem::~UISystem() = default;

UISystem& UISystem::Ins() {
    return engine::FindOrCreate<UISystem>("@UISystem", true);
}

void UISystem::SetScreenSize(int width, int height) {
    engine::ScreenState& screen = GetEngine().GetScreen();
    screen.width = std::max(width, 1);
    screen.height = std::max(height, 1);
}

int UISystem::ScreenWidth() const {
    // Clamped on reading as well, since the engine's screen state can be written without going
    // through SetScreenSize.
    return std::max(GetEngine().GetScreen().width, 1);
}
int UISystem::ScreenHeight() const {
    return std::max(GetEngine().GetScreen().height, 1);
}

void UISystem::OnCreate() {
    // The hooks live in the engine's input and not in this object, so they hold a handle and do
    // nothing once the system is gone.
    engine::Handle<UISystem> self(this);
    GetEngine().GetInput().SetHitTest([self](engine::Vector2 p) -> engine::GameObject* {
        UISystem* ui = self.Get();
        return ui && !ui->suppressHits_ ? ui->HitTest(p.x, p.y) : nullptr;
    });
    // Taps an object as a finger would: TapPoint must find a spot where the object itself is hit,
    // and the click then goes through the normal press and release. On failure `why` carries the
    // reason.
    GetEngine().GetInput().SetTapper([self](engine::GameObject& target, std::string& why) {
        UISystem* ui = self.Get();
        if (!ui) return false;
        if (!TakesClicks(target)) {
            why = "nothing on it takes clicks";
            return false;
        }
        engine::Vector2 at;
        if (ui->TapPoint(target, at, why)) {
            ui->Click(at.x, at.y);
            return true;
        }
        // Out of its list's window: the list scrolls to it, as a player would drag it.
        if (why.starts_with("off screen")) {
            // A list that is still springing is left alone, so repeated attempts do not restart
            // its movement.
            if (ScrollView* sv = target.FindInParents<ScrollView>(); sv && !sv->IsSpringing()) {
                sv->CenterOn(target);
                why += "; scrolling it into view";
            }
        }
        // Starting a scroll still counts as a failed tap, because nothing has been clicked; the
        // caller has to try again once the list has moved.
        return false;
    });
}

void UISystem::OnDestroy() {
    GetEngine().GetInput().SetHitTest({});
    GetEngine().GetInput().SetTapper({});
}

const UIRoot* UISystem::RootOf(const engine::GameObject& object) const {
    return object.FindInParents<UIRoot>();
}

engine::Vector2 UISystem::WorldToScreen(const engine::GameObject& inTree, engine::Vector3 world) const {
    const UIRoot* root = RootOf(inTree);
    const int w = ScreenWidth(), h = ScreenHeight();
    float s = root ? root->PixelScale(w, h) : 1;
    const engine::Vector3 cam = CameraOffset(root);
    // World y points up and screen y points down, hence the minus. On an 800 by 600 screen at
    // scale 2 with no camera offset, world (50, 100) lands at (400 + 100, 300 - 200) = (500, 100).
    return {w / 2.0f + (world.x - cam.x) * s, h / 2.0f - (world.y - cam.y) * s};
}

engine::Vector3 UISystem::ScreenToWorld(const engine::GameObject& inTree, engine::Vector2 screen) const {
    const UIRoot* root = RootOf(inTree);
    const int w = ScreenWidth(), h = ScreenHeight();
    float s = root ? root->PixelScale(w, h) : 1;
    const engine::Vector3 cam = CameraOffset(root);
    // The inverse of WorldToScreen on the plane z = 0: with the same numbers, (500, 100) goes back
    // to (50, 100, 0). The two must be changed together.
    return {(screen.x - w / 2.0f) / s + cam.x, (h / 2.0f - screen.y) / s + cam.y, 0};
}

void UISystem::WalkRoots(Visit& v, bool draw) {
    v.width = ScreenWidth();
    v.height = ScreenHeight();
    for (UIRoot* root : GetEngine().FindComponents<UIRoot>()) {
        if (!root->IsEnabled()) continue;
        engine::GameObject& ro = root->GetGameObject();
        v.root = root;
        v.scale = root->PixelScale(v.width, v.height);
        v.camera = CameraOffset(root);
        // Inherited values start afresh for each root, so a panel, fade or clip of one root cannot
        // leak into the next.
        v.panel = {};
        v.alpha = v.panelAlpha = 1;
        v.clipped = false;
        Walk(ro, v, draw);
    }
}

void UISystem::Walk(engine::GameObject& object, Visit& v, bool draw) {
    // An inactive or dying object hides its whole subtree, whereas a disabled component further
    // down only drops its own part and the children are still visited.
    if (!object.ActiveSelf() || object.IsDestroying()) return;
    SortKey panelKey = v.panel;
    float alpha = v.alpha;
    float panelAlpha = v.panelAlpha;
    bool clipped = v.clipped;
    ScreenRect clip = v.clip;

    // The same formula as WorldToScreen, with the root's scale and camera already at hand so they
    // are not looked up for each object.
    auto toScreen = [&](engine::Vector3 world) {
        return engine::Vector2{v.width / 2.0f + (world.x - v.camera.x) * v.scale,
                               v.height / 2.0f - (world.y - v.camera.y) * v.scale};
    };

    if (const Panel* panel = object.Get<Panel>(); panel && panel->IsEnabled()) {
        // A panel without a sorting order of its own keeps its parent's.
        if (panel->SortingOrder() != 0) v.panel.sortingOrder = panel->SortingOrder();
        v.panel.path.Push(panel->Depth(), ++v.panelSeq);
        // This includes the alpha of widgets above the panel, so a panel placed under a widget of
        // alpha 0 has a panelAlpha of 0 and takes no taps.
        v.alpha = alpha * panel->Alpha();
        v.panelAlpha = v.alpha;
        if (panel->Clipping()) {
            LocalRect r = panel->ClipRect();
            engine::Vector2 a = toScreen(object.LocalToWorld({r.x0, r.y0, 0}));
            engine::Vector2 b = toScreen(object.LocalToWorld({r.x1, r.y1, 0}));
            // The flip of y turns the lower corner into the larger screen value, so the minimum
            // and the absolute difference are needed for a rectangle with a positive size.
            ScreenRect own{std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
            // A nested clip can only narrow the one around it.
            v.clip = v.clipped ? v.clip.Intersect(own) : own;
            v.clipped = true;
        }
    }

    // Taken before the children are visited, so at equal depth a child lies above its parent and a
    // later sibling above an earlier one.
    int seq = ++v.seq;
    if (const Widget* w = object.Get<Widget>(); w && w->IsEnabled()) {
        // Alphas multiply down the tree: a panel at 0.5, a parent widget at 0.5 and a widget at
        // 0.8 give 0.2.
        float finalAlpha = v.alpha * w->Alpha();
        const engine::Vector3 ws = object.WorldScale();
        // Scaled flat, a widget has nothing to show (a label would still draw its outline's pixel).
        if (draw && finalAlpha > 0.001f && ws.x != 0 && ws.y != 0) {
            LocalRect r = w->Rect();
            engine::Vector2 c = r.Center();
            engine::Vector2 at = toScreen(object.LocalToWorld({c.x, c.y, 0}));
            Visit::Entry& e = v.entries.emplace_back();
            // Position is the centre of the rectangle and rotation travels separately. Absolute
            // scales keep a mirrored widget's size positive: width 100 at world scale -2 and pixel
            // scale 1.5 becomes 300.
            e.at = {at.x, at.y, r.Width() * std::abs(ws.x) * v.scale, r.Height() * std::abs(ws.y) * v.scale,
                    object.WorldRotation()};
            Color col = w->GetColor();
            e.color = {col.r, col.g, col.b, finalAlpha};
            e.clipped = v.clipped;
            e.clip = v.clip;
            e.pixelsPerUnit = std::abs(ws.y) * v.scale;
            e.key = v.panel;
            e.key.depth = w->Depth();
            e.key.seq = seq;
            e.widget = w;
        }
        // A widget's alpha carries over to the widgets under it.
        v.alpha = finalAlpha;
    }

    if (!draw) {
        // A shown modal window's backdrop lies under every control of the window and over the
        // whole screen. A window that is not modal lets taps that miss its controls through.
        if (const Window* win = object.Get<Window>();
            win && win->Shown() && win->Modal() && v.panelAlpha > 0.001f) {
            SortKey key = v.panel;
            // The lowest depth applies only inside the window's own panel. The panel path still
            // lifts the backdrop above all the panels that sort before it, and so it blocks them.
            key.depth = INT_MIN;
            key.seq = seq;
            Hit h;
            h.object = &object;
            h.backdrop = true;
            v.hits.push_back({key, h});
        }
        // A panel of alpha 0 takes no taps; a see-through widget with a collider still does.
        if (BoxCollider* col = object.Get<BoxCollider>(); col && col->IsEnabled() && v.panelAlpha > 0.001f) {
            const Button* button = object.Get<Button>();
            // A button that is off adds no hit at all, so a tap on it passes to whatever lies
            // beneath.
            if (!button || button->isEnabled()) {
                SortKey key = v.panel;
                key.depth = RaycastDepth(object);
                key.seq = seq;
                Hit h;
                h.object = &object;
                h.collider = col;
                h.clipped = v.clipped;
                h.clip = v.clip;
                v.hits.push_back({key, h});
            }
        }
    }

    for (size_t i = 0; i < object.ChildCount(); ++i) Walk(*object.Child(i), v, draw);

    // Siblings are walked with the same Visit, so everything this object changed for its subtree
    // has to be undone here.
    v.panel = panelKey;
    v.alpha = alpha;
    v.panelAlpha = panelAlpha;
    v.clipped = clipped;
    v.clip = clip;
}

void UISystem::Layout() {
    engine::Engine& e = GetEngine();
    for (Anchor* a : e.FindComponents<Anchor>()) {
        // Anchors without `runOnce` are applied at every layout and so follow a change of screen
        // size; grids and tables below wait for a request.
        if (!a->IsEnabled() || (a->runOnce && a->Applied())) continue;
        Guarded("anchor", [&] { a->Apply(); });
    }
    for (Grid* g : e.FindComponents<Grid>()) {
        if (g->repositionNow && g->IsEnabled()) Guarded("grid", [&] { g->Reposition(); });
    }
    for (Table* t : e.FindComponents<Table>()) {
        if (t->repositionNow && t->IsEnabled()) Guarded("table", [&] { t->Reposition(); });
    }
}

const DrawList& UISystem::BuildDrawList() {
    drawList_.width = ScreenWidth();
    drawList_.height = ScreenHeight();
    drawList_.items.clear();
    Visit v;
    // The vector is borrowed from the scratch Visit and handed back at the end, so its capacity is
    // reused and a steady scene needs no new allocation for it each frame.
    v.entries = std::move(scratch_->entries);
    v.entries.clear();
    WalkRoots(v, true);
    std::stable_sort(v.entries.begin(), v.entries.end(),
                     [](const Visit::Entry& a, const Visit::Entry& b) { return a.key < b.key; });
    DrawContext ctx;
    ctx.list = &drawList_;
    for (const Visit::Entry& entry : v.entries) {
        ctx.base.at = entry.at;
        ctx.base.color = entry.color;
        ctx.base.clipped = entry.clipped;
        ctx.base.clip = entry.clip;
        ctx.pixelsPerUnit = entry.pixelsPerUnit;
        ctx.base.source = entry.widget;
        Guarded("draw", [&] { entry.widget->AppendDraw(ctx); });
    }
    scratch_->entries = std::move(v.entries);
    // The caller gets the system's own list, whose contents are replaced by the next build.
    return drawList_;
}

void UISystem::CollectHits(std::vector<Hit>& hits) {
    Visit v;
    WalkRoots(v, false);
    // Topmost first.
    std::stable_sort(v.hits.begin(), v.hits.end(),
                     [](const auto& a, const auto& b) { return b.first < a.first; });
    hits.clear();
    for (auto& [key, h] : v.hits) hits.push_back(h);
}

bool UISystem::Contains(const Hit& h, float x, float y) const {
    engine::GameObject* o = h.object.Get();
    // Hits hold handles, so an object destroyed after the list was collected simply stops
    // matching.
    if (!o) return false;
    // A backdrop covers the whole screen and has no collider, so it is answered before the
    // collider and clip tests.
    if (h.backdrop) return true;
    if (!h.collider) return false;
    if (h.clipped && !h.clip.Contains(x, y)) return false;
    // The point is taken into the object's own space, where a rotated or scaled object is still an
    // upright rectangle.
    engine::Vector3 local = o->WorldToLocal(ScreenToWorld(*o, {x, y}));
    return HitRect(*o).Contains(local.x, local.y);
}

engine::GameObject* UISystem::HitIn(const std::vector<Hit>& hits, float x, float y) const {
    // The first match is the answer only because CollectHits has put the topmost hit first.
    for (const Hit& h : hits) {
        if (Contains(h, x, y)) return h.object.Get();
    }
    return nullptr;
}

engine::GameObject* UISystem::HitTest(float x, float y) {
    std::vector<Hit> hits;
    CollectHits(hits);
    return HitIn(hits, x, y);
}

// Finds a screen point where a tap would reach the target and writes it to `at`. On failure it
// returns false with the reason in `why`, and `at` is left untouched.
bool UISystem::TapPoint(const engine::GameObject& target, engine::Vector2& at, std::string& why) {
    if (!target.ActiveInHierarchy() || target.IsDestroying()) {
        why = "not active";
        return false;
    }
    std::vector<Hit> hits;
    CollectHits(hits);
    // A modal window with a collider appears twice, and the first entry found is the upper one,
    // its collider and not its backdrop.
    const Hit* own = nullptr;
    for (const Hit& h : hits) {
        if (h.object.Get() == &target) {
            own = &h;
            break;
        }
    }
    if (own == nullptr) {
        // The walk only leaves an object out without saying why, so its conditions are tested
        // again here to find a reason to report.
        const BoxCollider* col = target.Get<BoxCollider>();
        const Button* button = target.Get<Button>();
        if (col == nullptr)
            why = "no collider";
        else if (RootOf(target) == nullptr)
            why = "not under a widget root";
        else if (!col->IsEnabled())
            why = "collider off";
        else if (button && !button->isEnabled())
            why = "button off";
        else
            why = "hidden (a panel of alpha 0)";
        return false;
    }
    ScreenRect screen{0, 0, static_cast<float>(ScreenWidth()), static_cast<float>(ScreenHeight())};
    ScreenRect area = screen;
    if (!own->backdrop) {
        LocalRect r = HitRect(target);
        if (r.Width() <= 0 || r.Height() <= 0) {
            why = "no tap area";
            return false;
        }
        // The limits start inverted and far out, so the first corner sets all four.
        float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
        for (engine::Vector2 c : {engine::Vector2{r.x0, r.y0}, {r.x1, r.y0}, {r.x0, r.y1}, {r.x1, r.y1}}) {
            engine::Vector2 p = WorldToScreen(target, target.LocalToWorld({c.x, c.y, 0}));
            x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
        }
        if (x1 - x0 < 0.5f || y1 - y0 < 0.5f) {
            why = "no tap area on screen (scaled to nothing)";
            return false;
        }
        // Only the visible part counts, so a control half off the screen is probed on the half
        // that shows.
        area = ScreenRect{x0, y0, x1 - x0, y1 - y0}.Intersect(screen);
        if (own->clipped) area = area.Intersect(own->clip);
    }
    // Both texts have to begin with "off screen", because the tapper set in OnCreate matches those
    // words to decide whether to scroll a list.
    if (area.w <= 0 || area.h <= 0) {
        why = own->clipped ? "off screen (outside its clip)" : "off screen";
        return false;
    }
    // A finger lands anywhere on the control, not on its middle: the grid spreads over it, and
    // the control must take most of it, or the player mostly taps what lies on top.
    constexpr int kGrid = 5;
    std::vector<engine::Vector2> reach;
    std::vector<engine::GameObject*> covers;
    for (int i = 0; i < kGrid; ++i) {
        for (int j = 0; j < kGrid; ++j) {
            // Points sit in the middle of each cell and never on the edge: a width of 100 is
            // probed at 10, 30, 50, 70 and 90.
            engine::Vector2 p{area.x + area.w * (j + 0.5f) / kGrid, area.y + area.h * (i + 0.5f) / kGrid};
            // All 25 probes use the hits collected once above, so the tree is not walked again for
            // each.
            engine::GameObject* hit = HitIn(hits, p.x, p.y);
            if (hit == &target)
                reach.push_back(p);
            else
                covers.push_back(hit);
        }
    }
    auto coverName = [&] {
        // The object that takes most of the missed points.
        engine::GameObject* best = nullptr;
        long most = 0;
        for (engine::GameObject* c : covers) {
            long n = std::count(covers.begin(), covers.end(), c);
            // Points that hit no object are in the list as null and are passed over, so "nothing"
            // is reported only if no object took a missed point.
            if (c != nullptr && n > most) best = c, most = n;
        }
        return best != nullptr ? best->Path() : std::string("nothing");
    };
    if (reach.empty()) {
        why = "covered by " + coverName();
        return false;
    }
    // More than half must get through: with 25 points, 12 fail (24 < 25) and 13 pass.
    if (reach.size() * 2 < static_cast<std::size_t>(kGrid * kGrid)) {
        why = "mostly covered by " + coverName() + " (" + std::to_string(reach.size()) + " of " +
              std::to_string(kGrid * kGrid) + " points reach it)";
        return false;
    }
    // Off the centre when it can be, and another spot each time, so a tap that only works
    // in the middle shows.
    const engine::Vector2 middle{area.x + area.w / 2, area.y + area.h / 2};
    // A single reachable point is kept even if it is the middle, so the list cannot become empty
    // before one is picked.
    if (reach.size() > 1) {
        std::erase_if(reach, [&](engine::Vector2 p) { return p.x == middle.x && p.y == middle.y; });
    }
    at = reach[(spot_++ * 7) % reach.size()];
    return true;
}

void UISystem::Press(float x, float y) {
    // A press that arrives while another is held first ends the old one at its last known
    // position, so a scroll view is not left in its pressed state.
    if (pressed_) Release(lastAt_.x, lastAt_.y);
    engine::GameObject* target = HitTest(x, y);
    pressed_ = target;
    pressAt_ = lastAt_ = {x, y};
    dragging_ = false;
    dragTarget_.Reset();
    // Pressing anything but the focused field itself, including empty space, takes the focus away.
    if (InputField* f = Focused(); f && (!target || &f->GetGameObject() != target)) Focus(nullptr);
    if (tapAway_) {
        const engine::GameObject* inside = tapAwayInside_.Get();
        bool in = false;
        // Climbs from the pressed object towards the root, so a press on any descendant counts as
        // inside. Pressing nothing, or having lost the inside object, counts as outside.
        for (const engine::GameObject* o = target; o != nullptr && inside != nullptr && !in; o = o->Parent())
            in = o == inside;
        // The press is still forwarded below, so the tap that runs the handler is not swallowed.
        if (!in) RunTapAway();
    }
    GetEngine().GetInput().Press({x, y});
}

void UISystem::Move(float x, float y) {
    engine::Input& input = GetEngine().GetInput();
    engine::GameObject* target = pressed_.Get();
    // With nothing held, or when the held object has been destroyed, only the pointer position is
    // passed on.
    if (!target) {
        lastAt_ = {x, y};
        input.MoveTo({x, y});
        return;
    }
    if (!dragging_) {
        // Returning here leaves `lastAt_` at the press point, so the first step of a drag carries
        // the full distance moved since the press and the content catches up with the finger.
        float dx = x - pressAt_.x, dy = y - pressAt_.y;
        // Small wobbles of a tap are neither a drag nor a reason to miss the click.
        if (std::sqrt(dx * dx + dy * dy) <= kDragThreshold) return;
        // Set even when no scroll view is found, so a long slide off a plain button is not taken
        // for a click either.
        dragging_ = true;
        if (ScrollView* sv = target->FindInParents<ScrollView>()) {
            dragTarget_ = &sv->GetGameObject();
            Guarded("scroll", [&] { sv->Press(true); });
        }
    }
    // The previous point is converted before `lastAt_` is overwritten; the difference between the
    // two is this step's movement.
    engine::Vector3 a = ScreenToWorld(*target, lastAt_), b = ScreenToWorld(*target, {x, y});
    lastAt_ = {x, y};
    input.MoveTo({x, y});
    if (engine::GameObject* d = dragTarget_.Get()) {
        if (ScrollView* sv = d->Get<ScrollView>()) {
            // The drag in the units of the scroll view's parent.
            engine::Vector2 delta{b.x - a.x, b.y - a.y};
            // The parent's scale has to be taken out: under a parent of world scale 2, a pointer
            // movement of 20 world units becomes a drag of 10.
            if (engine::GameObject* parent = d->Parent()) {
                engine::Vector3 pa = parent->WorldToLocal(a), pb = parent->WorldToLocal(b);
                delta = {pb.x - pa.x, pb.y - pa.y};
            }
            Guarded("scroll", [&] { sv->Drag(delta); });
        }
    }
}

void UISystem::Release(float x, float y) {
    // The last stretch is handled as a normal move first, so it can still pass the drag threshold
    // and turn the release into the end of a drag.
    Move(x, y);
    bool wasDrag = dragging_;
    // The press state is cleared before the engine is told, so code run by that release finds no
    // press still held.
    pressed_.Reset();
    dragging_ = false;
    if (engine::GameObject* d = dragTarget_.Get()) {
        if (ScrollView* sv = d->Get<ScrollView>()) Guarded("scroll", [&] { sv->Press(false); });
    }
    dragTarget_.Reset();
    // After a drag the release finds nothing under the finger, so it is no click.
    suppressHits_ = wasDrag;
    GetEngine().GetInput().Release({x, y});
    suppressHits_ = false;
}

void UISystem::Click(float x, float y) {
    Press(x, y);
    Release(x, y);
}

// Clicks by path and not by position, so covering objects, clipping and alpha are not considered
// as they are in TapPoint. An object without a collider is accepted as long as an enabled
// component takes clicks.
bool UISystem::ClickObject(engine::GameObject& target) {
    if (!target.ActiveInHierarchy() || target.IsDestroying()) return false;
    if (const BoxCollider* col = target.Get<BoxCollider>(); col && !col->IsEnabled()) return false;
    if (const Button* b = target.Get<Button>(); b && !b->isEnabled()) return false;
    if (!TakesClicks(target)) return false;
    return GetEngine().GetInput().Click(target.Path());
}

void UISystem::Focus(InputField* field) {
    InputField* previous = Focused();
    // Changed before either text is refreshed, so Focused() already gives the new answer when the
    // fields show their text.
    focused_ = field;
    if (previous && previous != field) previous->ShowText();
    if (field) field->ShowText();
}

InputField* UISystem::Focused() const {
    // Null both when no field has the focus and when the focused one has been destroyed, so
    // callers need only one test.
    return dynamic_cast<InputField*>(focused_.Get());
}

void UISystem::TypeText(std::string_view utf8) {
    if (InputField* f = Focused()) Guarded("input", [&] { f->Insert(utf8); });
}

void UISystem::Backspace() {
    if (InputField* f = Focused()) Guarded("input", [&] { f->RemoveLast(); });
}

void UISystem::Submit() {
    InputField* f = Focused();
    if (!f) return;
    // The focus is dropped before the handler runs, so a handler that focuses this or another
    // field keeps that focus.
    Focus(nullptr);
    std::string value = f->Value();
    Guarded("submit", [&] { f->onSubmit.Invoke(value); });
}

void UISystem::SetTapAway(engine::GameObject& inside, std::function<void()> away) {
    // There is room for one handler: a new registration replaces the earlier one without running
    // it.
    tapAwayInside_ = &inside;
    tapAway_ = std::move(away);
}

void UISystem::ClearTapAway(const engine::GameObject& inside) {
    // Only the current holder can clear it. If a second list has registered since, a late call
    // from the first leaves the new handler in place.
    if (tapAwayInside_.Get() != &inside) return;
    tapAwayInside_.Reset();
    tapAway_ = nullptr;
}

void UISystem::RunTapAway() {
    // Moved out and cleared before the call, so the handler runs once and may register a new one
    // through SetTapAway without losing it on return.
    std::function<void()> away = std::move(tapAway_);
    tapAway_ = nullptr;
    tapAwayInside_.Reset();
    if (away) Guarded("tap away", away);
}

void UISystem::OnUpdate() {
    // A list whose window closed (by any route) goes with it.
    if (tapAway_) {
        const engine::GameObject* inside = tapAwayInside_.Get();
        if (inside == nullptr || !inside->ActiveInHierarchy()) RunTapAway();
    }
    engine::TimeState& t = GetEngine().GetTime();
    // Both times are passed because tweens can run in scaled or in real time.
    Guarded("tweens", [&] { tweens_.Step(t.deltaTime, t.unscaledDeltaTime); });
}

void UISystem::OnLateUpdate() {
    // The size has to be current before the layout reads it, and the layout done before the list
    // is built, or a resized screen would be drawn with old positions. Without a renderer the
    // layout still runs and hit tests keep working.
    if (renderer_) SetScreenSize(renderer_->Width(), renderer_->Height());
    Layout();
    if (renderer_) {
        BuildDrawList();
        renderer_->Draw(drawList_);
    }
}

}  // namespace volix::ui
