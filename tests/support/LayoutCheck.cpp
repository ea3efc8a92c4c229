#include "support/LayoutCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <string_view>

#include "engine/GameObject.h"
#include "ui/Label.h"
#include "ui/Renderer.h"
#include "ui/Sprite.h"
#include "ui/UISystem.h"

namespace volix::test {

namespace {

using ui::ScreenRect;

// Overlays that are meant: the first widget's path (below its window) contains `a`, the second's
// `b`, in either order; a part ending in '$' ends the path (the widget itself, not its children).
// Keep it short; every line says why the overlay is right.
struct Overlay {
    const char* a;
    const char* b;
};
const Overlay kIntendedOverlays[] = {
    // A "new" or "reward waiting" badge sits on the corner of the button or cell it marks.
    {"/New", ""},
    {"CanReward", ""},
    {"EventIcon", ""},
    // A sealed landmark's seal covers all of it, its stage number too.
    {"Seal", "StageName"},
    // A title's hand-made drop shadow lies under it.
    {"MainTitle/Shadow", "MainTitle"},
    // A claimed reward's stamp lies over the reward it marks.
    {"/Get", ""},
    // A locked city's row lies under its grey seal, and a landmark not complete under its dim cover
    // (the cover's lock and words must still keep clear of the row's words).
    {"/Seale", ""},
    {"/NotClear$", ""},
    // The open event table dims the rest of the top bar under its tap-away catcher.
    {"InvisibleButton", ""},
    // While a slot is being chosen, the rest of the screen lies under a dim, and the guide's plate
    // hides the bonus summary.
    {"TopCharacterListSprite/Sprite", ""},
    {"TopCharacterListSprite/UpperSprite", ""},
    {"TopCharacterListSprite/GuidePlate", "EquipCharacterBonus/"},
};

// Slack for rounding and outlines, in screen pixels.
constexpr float kSlack = 3;

bool Allowed(const std::string& a, const std::string& b) {
    for (const Overlay& o : kIntendedOverlays) {
        auto has = [](const std::string& path, std::string_view part) {
            const std::string full = "/" + path;
            if (part.ends_with('$')) return full.ends_with(part.substr(0, part.size() - 1));
            return part.empty() || full.find(part) != std::string::npos;
        };
        if ((has(a, o.a) && has(b, o.b)) || (has(b, o.a) && has(a, o.b))) return true;
    }
    return false;
}

struct Box {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool Empty() const { return x1 <= x0 || y1 <= y0; }
    float Area() const { return Empty() ? 0 : (x1 - x0) * (y1 - y0); }
    Box Cut(const Box& o) const {
        return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
    }
    // How far this box reaches past `o` on its worst side (0 when inside).
    float Past(const Box& o) const { return std::max({o.x0 - x0, o.y0 - y0, x1 - o.x1, y1 - o.y1, 0.0f}); }
};

Box FromPlacement(const ui::Placement& at) {
    // A turned widget is checked by the box around it.
    float rad = at.angle * 3.14159265f / 180;
    float c = std::abs(std::cos(rad)), s = std::abs(std::sin(rad));
    float w = at.w * c + at.h * s, h = at.w * s + at.h * c;
    return {at.cx - w / 2, at.cy - h / 2, at.cx + w / 2, at.cy + h / 2};
}

Box FromScreen(const ScreenRect& r) {
    return {r.x, r.y, r.x + r.w, r.y + r.h};
}

struct Shown {
    const engine::GameObject* object = nullptr;
    std::string path;
    size_t order = 0;  // index in the draw list
    Box box;           // the widget's rectangle, cut by its clip and the screen
    Box fullBox;       // uncut
    Box clip;
    // Labels: the glyphs' rectangle, cut and uncut.
    Box text, fullText;
    std::string shownText;
};

std::string PathBelow(const engine::GameObject& root, const engine::GameObject& o) {
    std::string path;
    for (const engine::GameObject* p = &o; p && p != &root; p = p->Parent())
        path = path.empty() ? p->Name() : p->Name() + "/" + path;
    return path.empty() ? o.Name() : path;
}

bool Below(const engine::GameObject& root, const engine::GameObject& o) {
    for (const engine::GameObject* p = &o; p; p = p->Parent())
        if (p == &root) return true;
    return false;
}

std::string Px(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f", v);
    return buf;
}

std::string Quoted(const std::string& text) {
    std::string s = text.size() > 40 ? text.substr(0, 40) + "…" : text;
    std::replace(s.begin(), s.end(), '\n', ' ');
    return "\"" + s + "\"";
}

// The rectangle of a label's glyphs as drawn; none for a label without size.
std::optional<Box> TextBox(const ui::DrawItem& item, const ui::Label& label) {
    if (label.Height() <= 0 || label.FontSize() <= 0) return std::nullopt;
    float ppu = item.at.h / label.Height();
    // A shrinking label is laid out again at the size it is drawn at, and may take fewer lines.
    const ui::TextLayout& layout = label.ShownLayout();
    float w = layout.width * ppu, h = layout.height * ppu;
    float cx = item.at.cx;
    if (item.text.align == ui::TextAlign::Left) cx = item.at.cx - item.at.w / 2 + w / 2;
    if (item.text.align == ui::TextAlign::Right) cx = item.at.cx + item.at.w / 2 - w / 2;
    // A line is taller than its letters: the font's leading is no part of what is seen.
    float inset = 0.15f * layout.lineHeight * ppu;
    return Box{cx - w / 2, item.at.cy - h / 2 + inset, cx + w / 2, item.at.cy + h / 2 - inset};
}

// How much a picture hides of what lies under it.
float Opacity(const ui::DrawItem& item) {
    const ui::SpriteLook* look = item.sprite.look;
    if (!look) return 0;
    float own = look->fill.a;
    if (!look->picture.empty()) own = std::max(own, look->pictureAlpha);
    if (!look->glyph.empty()) own = std::max(own, look->glyphColor.a);
    return own * item.color.a;
}

void CheckGroup(const std::string& window, const std::vector<const Shown*>& labels,
                const std::vector<const Shown*>& pictures, const Box& frame, std::vector<std::string>& out) {
    for (const Shown* l : labels) {
        const std::string what = "label \"" + l->path + "\" " + Quoted(l->shownText);
        if (float past = l->fullText.Past(l->fullBox); past > kSlack)
            out.push_back(window + what + " runs " + Px(past) + " px outside its own box");
        else if (float cut = l->fullText.Past(l->clip); cut > kSlack && l->fullBox.Past(l->clip) <= kSlack)
            out.push_back(window + what + " is cut " + Px(cut) + " px by the clip its box lies in");
        if (float past = l->text.Past(frame); past > kSlack)
            out.push_back(window + what + " lies " + Px(past) + " px outside its window");
    }
    auto overlapping = [](const Box& a, const Box& b) {
        Box c = a.Cut(b);
        return c.x1 - c.x0 > kSlack && c.y1 - c.y0 > kSlack;
    };
    for (size_t i = 0; i < labels.size(); ++i) {
        for (size_t j = i + 1; j < labels.size(); ++j) {
            const Shown &a = *labels[i], &b = *labels[j];
            if (!overlapping(a.text, b.text) || Allowed(a.path, b.path)) continue;
            out.push_back(window + "labels \"" + a.path + "\" " + Quoted(a.shownText) + " and \"" + b.path +
                          "\" " + Quoted(b.shownText) + " overlap");
        }
    }
    for (const Shown* l : labels) {
        for (const Shown* p : pictures) {
            if (p->order <= l->order || !overlapping(l->text, p->box) || Allowed(l->path, p->path)) continue;
            out.push_back(window + "picture \"" + p->path + "\" covers label \"" + l->path + "\" " +
                          Quoted(l->shownText));
        }
    }
}

// A walkthrough's pointing arrow, which lies over every window.
bool IsPointer(const engine::GameObject& root, const Shown& picture) {
    return root.Name().rfind("PF_Tutorial", 0) == 0 &&
           (picture.path == "Arrow" ||
            picture.path.size() > 6 && picture.path.compare(picture.path.size() - 6, 6, "/Arrow") == 0);
}

// What every window shows, for the arrows that point across them.
struct AllWindows {
    std::vector<std::pair<std::string, Shown>> labels, pointers;
};

void CheckWindow(const engine::GameObject& root, const ui::DrawList& list, std::vector<std::string>& out,
                 AllWindows& all) {
    const Box screen{0, 0, float(list.width), float(list.height)};
    std::vector<Shown> labels, pictures;
    std::map<const ui::Widget*, size_t> labelAt;
    for (size_t i = 0; i < list.items.size(); ++i) {
        const ui::DrawItem& item = list.items[i];
        if (!item.source || item.color.a < 0.02f) continue;
        const engine::GameObject& o = item.source->GetGameObject();
        if (!Below(root, o)) continue;
        Shown s;
        s.object = &o;
        s.order = i;
        s.fullBox = FromPlacement(item.at);
        s.clip = item.clipped ? FromScreen(item.clip).Cut(screen) : screen;
        s.box = s.fullBox.Cut(s.clip);
        if (s.box.Empty()) continue;
        if (item.kind == ui::DrawItem::Kind::Sprite) {
            if (Opacity(item) < 0.25f) continue;
            s.path = PathBelow(root, o);
            pictures.push_back(std::move(s));
            continue;
        }
        const auto* label = dynamic_cast<const ui::Label*>(item.source);
        if (item.kind != ui::DrawItem::Kind::Text || !label) continue;
        s.shownText = label->ProcessedText();
        if (s.shownText.find_first_not_of(" \n") == std::string::npos) continue;
        const std::optional<Box> glyphs = TextBox(item, *label);
        if (!glyphs) continue;
        s.fullText = *glyphs;
        s.text = s.fullText.Cut(s.clip);
        if (s.text.Empty()) continue;
        s.path = PathBelow(root, o);
        // A shadow comes first; the label's own text is the last item it draws.
        if (auto it = labelAt.find(item.source); it != labelAt.end()) {
            labels[it->second] = std::move(s);
        } else {
            labelAt[item.source] = labels.size();
            labels.push_back(std::move(s));
        }
    }

    for (const Shown& l : labels) all.labels.emplace_back(root.Path(), l);
    for (const Shown& p : pictures)
        if (IsPointer(root, p)) all.pointers.emplace_back(root.Path(), p);

    // A popup inside the window dims what is under it: it is a window of its own, whose words
    // belong on its board (the largest picture above its dim, when that is a board's size).
    auto isDim = [&](const Shown& p) {
        const ui::DrawItem& item = list.items[p.order];
        return p.fullBox.Cut(screen).Area() >= 0.95f * screen.Area() &&
               item.color.a * item.sprite.look->fill.a < 0.95f;
    };
    // Whatever covers the whole screen starts a layer: what it covers is not compared with it.
    auto isFullScreen = [&](const Shown& p) { return p.fullBox.Cut(screen).Area() >= 0.95f * screen.Area(); };
    // A dim in a back panel of its own belongs to the popup that holds the panel.
    auto layerOf = [&](const engine::GameObject* owner) {
        while (owner != nullptr && owner != &root && owner->ChildCount() == 1 && owner->Parent() != nullptr &&
               owner->Parent() != &root && Below(root, *owner->Parent()))
            owner = owner->Parent();
        return owner;
    };
    std::vector<const engine::GameObject*> owners{&root};
    for (const Shown& p : pictures)
        if (const engine::GameObject* owner = layerOf(p.object->Parent());
            isFullScreen(p) && owner && Below(root, *owner) &&
            std::find(owners.begin(), owners.end(), owner) == owners.end())
            owners.push_back(owner);
    auto ownerOf = [&](const engine::GameObject& o) {
        for (const engine::GameObject* at = &o; at; at = at->Parent())
            for (const engine::GameObject* owner : owners)
                if (at == owner) return owner;
        return &root;
    };
    for (const engine::GameObject* owner : owners) {
        std::vector<const Shown*> ls, ps;
        for (const Shown& l : labels)
            if (ownerOf(*l.object) == owner) ls.push_back(&l);
        for (const Shown& p : pictures)
            if (ownerOf(*p.object) == owner) ps.push_back(&p);
        Box frame = screen;
        const Shown* dim = nullptr;
        for (const Shown* p : ps)
            if (isDim(*p)) {
                dim = p;
                break;
            }
        if (dim != nullptr) {
            float best = 0;
            Box board;
            for (const Shown* p : ps) {
                if (p->order <= dim->order || isDim(*p)) continue;
                if (float area = p->fullBox.Cut(screen).Area(); area > best) {
                    best = area;
                    board = p->fullBox.Cut(screen);
                }
            }
            // A title ribbon or a button on the board's edge is part of it, and so is a second panel.
            for (const Shown* p : ps) {
                if (p->order <= dim->order || isDim(*p)) continue;
                if (board.Cut(p->fullBox).Empty() && p->fullBox.Cut(screen).Area() < 0.05f * screen.Area())
                    continue;
                const Box b = p->fullBox.Cut(screen);
                board = {std::min(board.x0, b.x0), std::min(board.y0, b.y0), std::max(board.x1, b.x1),
                         std::max(board.y1, b.y1)};
            }
            // A picture that holds most of the words is the board; else the popup is the screen.
            size_t inside = 0;
            for (const Shown* l : ls) {
                const float cx = (l->text.x0 + l->text.x1) / 2, cy = (l->text.y0 + l->text.y1) / 2;
                inside += cx >= board.x0 && cx <= board.x1 && cy >= board.y0 && cy <= board.y1;
            }
            if (best > 0 && 2 * inside > ls.size()) frame = board;
        }
        CheckGroup("window \"" + owner->Path() + "\": ", ls, ps, frame, out);
    }
}

}  // namespace

std::optional<DrawnWidget> Drawn(const engine::GameObject& widget) {
    ui::UISystem& ui = ui::UISystem::Ins();
    ui.Layout();
    const ui::DrawList& list = ui.BuildDrawList();
    std::optional<DrawnWidget> found;
    // A label's shadow comes first: the last item of the widget is what it shows.
    for (const ui::DrawItem& item : list.items) {
        if (!item.source || &item.source->GetGameObject() != &widget || item.color.a < 0.02f) continue;
        DrawnWidget d;
        const Box box = FromPlacement(item.at);
        d.x0 = box.x0, d.y0 = box.y0, d.x1 = box.x1, d.y1 = box.y1;
        d.color = item.color;
        d.cut = item.clipped && FromScreen(item.clip).Cut(box).Area() < box.Area() - 1;
        if (item.kind == ui::DrawItem::Kind::Text) {
            const auto* label = dynamic_cast<const ui::Label*>(item.source);
            const std::optional<Box> glyphs = label ? TextBox(item, *label) : std::nullopt;
            if (!glyphs) continue;
            d.x0 = glyphs->x0, d.y0 = glyphs->y0, d.x1 = glyphs->x1, d.y1 = glyphs->y1;
            d.label = true;
        } else if (const ui::SpriteLook* look = item.sprite.look) {
            d.color = look->fill * item.color;
            if (!look->glyph.empty() && look->height > 0) {
                // The glyph's em square, at the size the sprite draws it.
                const float k = item.at.h / float(look->height);
                const float half =
                    (look->glyphSize > 0 ? look->glyphSize * k : 0.55f * std::min(item.at.w, item.at.h)) / 2;
                d.glyph = {item.at.cx - half, item.at.cy - half, item.at.cx + half, item.at.cy + half};
            }
        }
        found = d;
    }
    return found;
}

std::vector<std::string> CheckLayout(const engine::GameObject& windowRoot) {
    return CheckLayout(std::vector<const engine::GameObject*>{&windowRoot});
}

std::vector<std::string> CheckLayout(const std::vector<const engine::GameObject*>& windowRoots) {
    ui::UISystem& ui = ui::UISystem::Ins();
    ui.Layout();
    const ui::DrawList& list = ui.BuildDrawList();
    std::vector<std::string> out;
    AllWindows all;
    for (const engine::GameObject* root : windowRoots) {
        if (root && root->ActiveInHierarchy()) CheckWindow(*root, list, out, all);
    }
    // An arrow points at a control beside it; the words it lies on, in any window, are hidden.
    for (const auto& [arrowWindow, arrow] : all.pointers)
        for (const auto& [window, label] : all.labels) {
            const Box c = arrow.box.Cut(label.text);
            // Its own window's words are checked with the window's other pictures.
            if (window == arrowWindow || label.order > arrow.order || c.x1 - c.x0 <= kSlack ||
                c.y1 - c.y0 <= kSlack)
                continue;
            out.push_back("window \"" + arrowWindow + "\": arrow \"" + arrow.path + "\" covers label \"" +
                          label.path + "\" " + Quoted(label.shownText) + " of window \"" + window + "\"");
        }
    return out;
}

}  // namespace volix::test
