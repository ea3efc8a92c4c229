/*
 * Crawls the game's windows as a tree of states, each known by the navigation stack's keys joined
 * into one string. Visit checks the state it stands in, then taps its controls one by one,
 * replaying the taps from the entry before each further one, and recurses into whatever a tap
 * opened. The engine's log history is shared by all steps, so it is emptied at set points to keep
 * one step's errors from being charged to the next. The reset and stack hooks must be set, since
 * they are called without a test; atState and trace may be left empty.
 */
#include "support/WindowCrawler.h"

#include <algorithm>
#include <cstdint>

#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "platform/Platform.h"
#include "support/EngineTest.h"
#include "support/WebSteps.h"
#include "ui/Controls.h"
#include "ui/Layout.h"
#include "ui/Renderer.h"
#include "ui/ScrollView.h"
#include "ui/UISystem.h"
#include "ui/Widget.h"
#include "ui/Window.h"

namespace volix::test {

namespace {

// An object counts as under itself, and a null object is under nothing.
bool Under(const engine::GameObject* o, const engine::GameObject& root) {
    for (; o != nullptr; o = o->Parent())
        if (o == &root) return true;
    return false;
}

bool TakesClicks(const engine::GameObject& o) {
    for (std::size_t i = 0; i < o.ComponentCount(); ++i) {
        engine::Component* c = o.ComponentAt(i);
        if (c->IsEnabled() && dynamic_cast<engine::Clickable*>(c)) return true;
    }
    return false;
}

// A row after the first of a scrolled list's grid or table (between the object and the root).
bool LaterRow(const engine::GameObject& o, const engine::GameObject& root) {
    // Climbs from the object to the root and compares the branch it came up with the first active
    // child of each scrolled grid or table. With rows A (inactive), B and C, a control in B passes
    // and one in C is a later row.
    for (const engine::GameObject* child = &o; child != nullptr && child != &root; child = child->Parent()) {
        const engine::GameObject* parent = child->Parent();
        if (parent == nullptr || (!parent->Get<ui::Grid>() && !parent->Get<ui::Table>())) continue;
        // Only a list's rows repeat; a bar of buttons laid out by a table is tapped whole.
        if (parent->FindInParents<ui::ScrollView>() == nullptr) continue;
        for (std::size_t i = 0; i < parent->ChildCount(); ++i) {
            const engine::GameObject* row = parent->Child(i);
            if (!row->ActiveInHierarchy()) continue;
            if (row != child) return true;
            // Leaves only the inner loop: the branch is the first active row here, but a list
            // further out may still make it a later one.
            break;
        }
    }
    return false;
}

// Walks depth first in child order. An inactive object cuts off its whole branch, while a
// clickable one is still searched for controls inside it. The root is exempt from the window test,
// or a window's own crawl would stop at once.
void Collect(engine::GameObject& o, const engine::GameObject& root, std::vector<engine::GameObject*>& out) {
    if (!o.ActiveInHierarchy()) return;
    // A window inside this one is a state of its own.
    if (&o != &root && o.Get<ui::Window>() != nullptr) return;
    if (&o != &root && TakesClicks(o) && !LaterRow(o, root)) {
        const ui::BoxCollider* collider = o.Get<ui::BoxCollider>();
        // Without an enabled collider the object is left out, even though it has a component that
        // takes clicks.
        if (collider != nullptr && collider->IsEnabled()) out.push_back(&o);
    }
    for (std::size_t i = 0; i < o.ChildCount(); ++i) Collect(*o.Child(i), root, out);
}

// What the player sees, leaving out where it is (a tween moves things) and digits (a countdown
// ticks): each drawn item's widget, picture and words.
std::vector<std::string> Shown() {
    std::vector<std::string> out;
    for (const ui::DrawItem& item : ui::UISystem::Ins().BuildDrawList().items) {
        std::string s = item.source != nullptr ? item.source->GetGameObject().Path() : std::string();
        s += '|' + std::to_string(static_cast<int>(item.kind)) + '|';
        // The address of the look stands for the picture. It means something only when two lists
        // from the same run are compared.
        if (item.kind == ui::DrawItem::Kind::Sprite)
            s += std::to_string(reinterpret_cast<std::uintptr_t>(item.sprite.look));
        else if (item.kind == ui::DrawItem::Kind::Text)
            for (char c : item.text.text)
                if (c < '0' || c > '9') s += c;
        s += item.caption;
        out.push_back(std::move(s));
    }
    // Sorted, so that a mere change of draw order does not count as a change in what is shown.
    std::sort(out.begin(), out.end());
    return out;
}

std::string Join(const std::vector<std::string>& parts, const char* sep) {
    std::string s;
    for (const std::string& p : parts) s += (s.empty() ? "" : sep) + p;
    return s;
}

}  // namespace

// Whether everything `upper` draws comes after everything `lower` draws (outside `upper`).
bool DrawnAbove(const engine::GameObject& upper, const engine::GameObject& lower, std::string& why) {
    const ui::DrawList& list = ui::UISystem::Ins().BuildDrawList();
    // -1 means none seen. If lower draws nothing, lastLower stays -1 and upper passes wherever it
    // starts.
    int lastLower = -1, firstUpper = -1;
    for (int i = 0; i < static_cast<int>(list.items.size()); ++i) {
        const ui::Widget* source = list.items[i].source;
        if (source == nullptr) continue;
        const engine::GameObject& o = source->GetGameObject();
        // Upper is tested first, so when it sits inside lower its own items are not counted as
        // lower's. With upper first drawn at 5 and lower last at 3 the answer is true; with lower
        // last at 7 it is false.
        if (Under(&o, upper)) {
            if (firstUpper < 0) firstUpper = i;
        } else if (Under(&o, lower)) {
            lastLower = i;
        }
    }
    if (firstUpper < 0) {
        why = upper.Path() + " draws nothing";
        return false;
    }
    if (firstUpper > lastLower) return true;
    why = upper.Path() + " starts drawing at " + std::to_string(firstUpper) + ", under " + lower.Path() +
          " drawn up to " + std::to_string(lastLower);
    return false;
}

std::vector<std::string> GridPointsOutside(const engine::GameObject& window, bool nothingCounts) {
    ui::UISystem& ui = ui::UISystem::Ins();
    const float w = static_cast<float>(ui.ScreenWidth()), h = static_cast<float>(ui.ScreenHeight());
    std::vector<std::string> outside;
    for (int i = 0; i < 9; ++i)
        for (int j = 0; j < 16; ++j) {
            // The middle of each cell: on a 1080 by 1920 screen x runs 60, 180, ... 1020 and y
            // runs 60, 180, ... 1860.
            const float x = (i + 0.5f) * w / 9, y = (j + 0.5f) * h / 16;
            engine::GameObject* hit = ui.HitTest(x, y);
            if (hit == nullptr ? nothingCounts : !Under(hit, window))
                outside.push_back(std::to_string(int(x)) + "," + std::to_string(int(y)) + " -> " +
                                  (hit != nullptr ? hit->Path() : "nothing"));
        }
    return outside;
}

std::vector<std::string> ShownWindowKeys() {
    std::vector<std::string> keys;
    for (const ui::Window* w : ui::UISystem::Ins().Windows().Shown())
        if (!w->Key().empty()) keys.push_back(w->Key());
    return keys;
}

// The scene must already stand at the entry state, because the first visit does not call reset.
// Results of an earlier crawl are dropped, and so are older log lines, which would otherwise be
// reported as errors of the entry.
std::vector<CrawlFault> WindowCrawler::Crawl(const std::string& entry) {
    entry_ = entry;
    faults_.clear();
    seen_.clear();
    taps_ = 0;
    engine::ClearLogHistory();
    Visit({}, 0);
    return faults_;
}

void WindowCrawler::Fault(const std::vector<std::string>& taps, std::string check, std::string detail) {
    std::vector<std::string> state{entry_};
    state.insert(state.end(), taps.begin(), taps.end());
    CrawlFault fault{Join(state, " > "), std::move(check), std::move(detail)};
    // The same fault in the same state is kept once, however often a check meets it.
    for (const CrawlFault& f : faults_)
        if (f.state == fault.state && f.check == fault.check && f.detail == fault.detail) return;
    faults_.push_back(std::move(fault));
}

// The count of quiet looks falls back to 0 whenever a request is in flight, so a reply that sets
// off another request starts the wait again. The result is not passed on: after 20000 frames the
// caller simply goes on.
void SettleRequests(engine::Engine& engine, double seconds) {
    StepSeconds(engine, seconds);
    int quiet = 0;
    StepFramesUntil(
        engine,
        [&] {
            quiet = platform::Platform::Web().InFlight() == 0 ? quiet + 1 : 0;
            return quiet >= 40;
        },
        20000);
}

void WindowCrawler::Settle(double seconds) {
    SettleRequests(engine_, seconds);
}

// The first entry whose fragment occurs anywhere in the path wins. An empty fragment would match
// every path.
const WindowCrawler::Deny* WindowCrawler::Listed(const std::vector<Deny>& list, const std::string& path) {
    for (const Deny& d : list)
        if (path.find(d.pathPart) != std::string::npos) return &d;
    return nullptr;
}

// With a window on top only its own controls count. Otherwise the bare roots are searched in their
// listed order, and a root that is not found is skipped.
std::vector<engine::GameObject*> WindowCrawler::Controls(const engine::GameObject* top) const {
    std::vector<engine::GameObject*> out;
    if (top != nullptr) {
        Collect(const_cast<engine::GameObject&>(*top), *top, out);
        return out;
    }
    for (const std::string& root : bareRoots)
        if (engine::GameObject* o = engine_.FindObject(root)) Collect(*o, *o, out);
    return out;
}

void WindowCrawler::CheckState(const std::vector<std::string>& taps, const engine::GameObject* top) {
    ui::UISystem& ui = ui::UISystem::Ins();
    // Every control has a point a finger reaches (a row scrolled out of its list scrolls to it).
    for (engine::GameObject* control : Controls(top)) {
        engine::Vector2 at;
        std::string why;
        if (ui.TapPoint(*control, at, why)) continue;
        // These tests lean on the wording of TapPoint's reason, so a change to its prefixes
        // changes which controls are reported.
        if (why.starts_with("off screen") && control->FindInParents<ui::ScrollView>() != nullptr) continue;
        if (why.starts_with("hidden")) continue;  // not drawn: no control a player sees
        Fault(taps, "unreachable", control->Path() + ": " + why);
    }
    // A modal window takes every tap over the screen that misses its controls.
    const ui::Window* window = top != nullptr ? top->Get<ui::Window>() : nullptr;
    if (window != nullptr && window->Modal()) {
        // A point that hits nothing is accepted here; only one that reaches an object outside the
        // window counts.
        const std::vector<std::string> beneath = GridPointsOutside(*top, false);
        if (!beneath.empty()) Fault(taps, "beneath", Join(beneath, "; "));
    }
    for (const engine::LogEntry& line : engine::LogHistory())
        if (line.level == engine::LogLevel::Error) Fault(taps, "error", line.text);
    // Emptied once reported, so the same lines are not charged to a later state too.
    engine::ClearLogHistory();
    if (hooks_.atState)
        for (std::string& complaint : hooks_.atState(top)) Fault(taps, "layout", std::move(complaint));
}

// Goes back to the entry and repeats the taps, settling after each. False when a control is
// missing or refuses its tap, which leaves the scene wherever the replay stopped.
bool WindowCrawler::Replay(const std::vector<std::string>& taps) {
    hooks_.reset();
    engine::Input& input = engine_.GetInput();
    for (const std::string& path : taps) {
        // Looked up by path each time, because after a reset an earlier pointer may no longer be
        // valid.
        engine::GameObject* target = engine_.FindObject(path);
        if (target == nullptr || !input.Tap(*target)) return false;
        Settle(1.0);
    }
    // Lines logged on the way back are dropped, so the next tap's errors stand alone.
    engine::ClearLogHistory();
    return true;
}

// Expects the scene to stand where the taps lead. It may leave the scene in some other state, so a
// caller has to replay before it taps again.
void WindowCrawler::Visit(const std::vector<std::string>& taps, int depth) {
    const std::vector<std::string> here = hooks_.stack();
    const std::string signature = Join(here, "/");
    if (std::find(seen_.begin(), seen_.end(), signature) != seen_.end()) return;
    seen_.push_back(signature);
    const ui::Window* topWindow = ui::UISystem::Ins().Windows().Top();
    const engine::GameObject* top = topWindow != nullptr ? &topWindow->GetGameObject() : nullptr;
    CheckState(taps, top);
    // A state at the limit is checked but not tapped: with maxDepth 3 the entry is depth 0 and the
    // deepest states lie three taps away.
    if (depth >= maxDepth) return;

    // Paths are kept instead of pointers, since the replays between taps may rebuild the objects.
    std::vector<std::string> paths;
    for (engine::GameObject* control : Controls(top)) {
        engine::Vector2 at;
        std::string why;
        if (!ui::UISystem::Ins().TapPoint(*control, at, why) && why.starts_with("hidden")) continue;
        paths.push_back(control->Path());
    }
    if (trace) trace("state " + Join(here, "/") + ": " + std::to_string(paths.size()) + " controls");
    engine::Input& input = engine_.GetInput();
    ui::WindowStack& windows = ui::UISystem::Ins().Windows();
    bool fresh = true;
    for (const std::string& path : paths) {
        if (Listed(deny, path) != nullptr) {
            if (trace) trace("denied " + path);
            continue;
        }
        // Each control from the state as it was: a tap may change what the stack does not show
        // (a menu folded open with its catcher over the bar).
        if (!fresh && (!Replay(taps) || hooks_.stack() != here)) {
            Fault(taps, "replay", "the state does not come back before " + path);
            // With no known state to start from, the remaining controls cannot be tried.
            return;
        }
        engine::GameObject* target = engine_.FindObject(path);
        if (target == nullptr) continue;
        // Held by a handle because the tap may do away with the window it was made in; it is
        // tested again before use.
        engine::Handle<engine::GameObject> opener(
            windows.Top() != nullptr ? &windows.Top()->GetGameObject() : nullptr);
        // Set before the tap, so that even a refused tap makes the next control start from a
        // replay.
        fresh = false;
        const std::vector<std::string> before = Shown();
        if (!input.Tap(*target)) {
            Fault(taps, "tap failed", input.LastTapFailure());
            continue;
        }
        ++taps_;
        if (trace) trace("tap " + path);
        Settle(1.0);
        const std::vector<std::string> after = hooks_.stack();
        std::vector<std::string> next = taps;
        next.push_back(path);
        const ui::Window* newTop = windows.Top();
        // A keyed top window must be the last entry of the navigation stack; a window without a
        // key is not held to this.
        if (newTop != nullptr && !newTop->Key().empty() && (after.empty() || after.back() != newTop->Key()))
            Fault(next, "stack top", "top window " + newTop->GetGameObject().Path());
        // Opened means the old stack is a proper prefix of the new one: A to A/B counts, while A
        // to C or A/B to A does not.
        const bool opened = after.size() > here.size() && std::equal(here.begin(), here.end(), after.begin());
        if (!opened) {
            // Nothing new on top: the tap must still change what is shown, or be inert by design.
            if (after == here && Listed(inert, path) == nullptr && Shown() == before)
                Fault(next, "no change", path);
            continue;  // the next control replays what it needs
        }
        std::string why;
        if (opener && newTop != nullptr && !DrawnAbove(newTop->GetGameObject(), *opener.Get(), why))
            Fault(next, "under opener", why);
        for (const engine::LogEntry& line : engine::LogHistory())
            if (line.level == engine::LogLevel::Error) Fault(next, "error", line.text);
        engine::ClearLogHistory();
        // Escape takes back what the tap opened.
        input.PressBack();
        Settle(1.0);
        if (hooks_.stack() != here)
            Fault(next, "escape", "stack " + Join(hooks_.stack(), "/") + ", was " + Join(here, "/"));
        // Escape has just closed what the tap opened, so the way in is repeated before the new
        // state is visited.
        if (!Replay(next)) {
            Fault(next, "replay", "the taps do not lead here again");
            continue;
        }
        Visit(next, depth + 1);
    }
}

}  // namespace volix::test
