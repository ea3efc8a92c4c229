/*
 * Positions interface objects by measuring and moving them. Grid and Table collect the direct
 * children that count, work out a place for each, set the local positions and then raise
 * onReposition; Table takes its cell sizes from CalculateBounds, which merges the widget corners
 * of a subtree into one rectangle. Anchor carries its target's rectangle through world space into
 * the space of its own parent and derives the position from it, and also a widget's size where two
 * opposite sides are set. Local z is kept throughout.
 */
#include "ui/Layout.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/Engine.h"

namespace volix::ui {

namespace {

// Names stand in the order of the enumerators, since this list is all that Read and Write pass to
// turn a name into a value and back.
const std::initializer_list<std::string_view> kArrangementNames = {"horizontal", "vertical"};
const std::initializer_list<std::string_view> kSortingNames = {"none", "alphabetic", "localX"};

// Walks o and its descendants and grows out around each enabled widget. An object that does not
// count ends the walk for its whole branch, while a disabled widget leaves out just its own
// rectangle.
void Extend(const engine::GameObject& relativeTo, const engine::GameObject& o, bool includeInactive,
            bool& any, LocalRect& out) {
    // Rows destroyed this frame are gone as far as a refilled list is concerned.
    if (o.IsDestroying() || (!includeInactive && !o.ActiveSelf())) return;
    for (const Widget* w : o.GetAll<Widget>()) {
        if (!w->IsEnabled()) continue;
        LocalRect r = w->Rect();
        // All four corners are converted, because rotation between the two spaces can make any of
        // them the extreme one.
        for (auto [x, y] : {std::pair{r.x0, r.y0}, {r.x1, r.y0}, {r.x0, r.y1}, {r.x1, r.y1}}) {
            engine::Vector3 p = relativeTo.WorldToLocal(o.LocalToWorld({x, y, 0}));
            // The first corner replaces the rectangle instead of widening it. Otherwise a lone
            // widget from x 100 to 200 would be reported as 0 to 200.
            if (!any) {
                out = {p.x, p.y, p.x, p.y};
                any = true;
            } else {
                out.x0 = std::min(out.x0, p.x);
                out.y0 = std::min(out.y0, p.y);
                out.x1 = std::max(out.x1, p.x);
                out.y1 = std::max(out.y1, p.y);
            }
        }
    }
    for (size_t i = 0; i < o.ChildCount(); ++i) Extend(relativeTo, *o.Child(i), includeInactive, any, out);
}

// Lists direct children in child order unless a sorting is asked for. Both sorts are stable, so
// equal names or equal x keep that order.
std::vector<engine::GameObject*> Children(const engine::GameObject& self, bool hideInactive,
                                          Sorting sorting) {
    std::vector<engine::GameObject*> list;
    for (size_t i = 0; i < self.ChildCount(); ++i) {
        engine::GameObject* c = self.Child(i);
        if (c->IsDestroying()) continue;
        if (hideInactive && !c->ActiveSelf()) continue;
        list.push_back(c);
    }
    if (sorting == Sorting::Alphabetic) {
        std::stable_sort(
            list.begin(), list.end(),
            [](const engine::GameObject* a, const engine::GameObject* b) { return a->Name() < b->Name(); });
    } else if (sorting == Sorting::LocalX) {
        std::stable_sort(list.begin(), list.end(),
                         [](const engine::GameObject* a, const engine::GameObject* b) {
                             return a->LocalPosition().x < b->LocalPosition().x;
                         });
    }
    return list;
}

}  // namespace

void ClearRows(engine::GameObject& list) {
    // SetParent(nullptr) shortens the child list and so ends the loop; Destroy takes effect later.
    // The row is hidden first because it lives on without a parent until then.
    while (list.ChildCount() > 0) {
        engine::GameObject* row = list.Child(list.ChildCount() - 1);
        row->SetActive(false);
        row->SetParent(nullptr);
        engine::Destroy(row);
    }
}

LocalRect CalculateBounds(const engine::GameObject& relativeTo, const engine::GameObject& subtree,
                          bool includeInactive) {
    LocalRect out;
    bool any = false;
    Extend(relativeTo, subtree, includeInactive, any, out);
    return out;
}

std::vector<engine::GameObject*> Grid::GetChildList() const {
    return Children(GetGameObject(), hideInactive, sorting);
}

void Grid::Reposition() {
    // Cleared before the work, so that a new request from an onReposition handler is not lost.
    repositionNow = false;
    std::vector<engine::GameObject*> list = GetChildList();
    std::vector<engine::Vector2> cells;
    float maxX = 0, maxY = 0;
    int x = 0, y = 0;
    // x counts along a line and y counts lines; Vertical swaps their directions. With maxPerLine
    // 3, a horizontal grid puts the fourth child one cellHeight below the first. With 0 the line
    // never wraps.
    for (size_t i = 0; i < list.size(); ++i) {
        engine::Vector2 p = arrangement == Arrangement::Horizontal
                                ? engine::Vector2{cellWidth * x, -cellHeight * y}
                                : engine::Vector2{cellWidth * y, -cellHeight * x};
        cells.push_back(p);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, -p.y);
        if (++x >= maxPerLine && maxPerLine > 0) {
            x = 0;
            ++y;
        }
    }
    // The pivot says which point of the block of cells sits at the grid's origin.
    engine::Vector2 po = PivotOffset(pivot);
    // maxX and maxY are distances between cell origins, not the block's outer size. Three cells of
    // width 200 in a row give maxX 400, and a centred pivot moves them to -200, 0 and 200.
    float fx = maxX * po.x, fy = -maxY * (1 - po.y);
    for (size_t i = 0; i < list.size(); ++i) {
        engine::Vector3 pos = list[i]->LocalPosition();
        list[i]->SetLocalPosition({cells[i].x - fx, cells[i].y - fy, pos.z});
    }
    onReposition.Invoke();
}

void Grid::Read(PropReader& r) {
    r.Enum("arrangement", arrangement, kArrangementNames);
    r.Float("cellWidth", cellWidth);
    r.Float("cellHeight", cellHeight);
    r.Int("maxPerLine", maxPerLine);
    r.Enum("sorting", sorting, kSortingNames);
    r.Bool("hideInactive", hideInactive);
    r.Enum("pivot", pivot, kPivotNames);
}

void Grid::Write(nlohmann::json& j) const {
    j["arrangement"] = EnumName(arrangement, kArrangementNames);
    j["cellWidth"] = cellWidth;
    j["cellHeight"] = cellHeight;
    j["maxPerLine"] = maxPerLine;
    j["sorting"] = EnumName(sorting, kSortingNames);
    j["hideInactive"] = hideInactive;
    j["pivot"] = EnumName(pivot, kPivotNames);
}

std::vector<engine::GameObject*> Table::GetChildList() const {
    return Children(GetGameObject(), hideInactive, sorting);
}

void Table::Reposition() {
    repositionNow = false;
    std::vector<engine::GameObject*> list = GetChildList();
    // Without a column count all children share one row. The lower bound of 1 keeps the divisions
    // below valid for an empty list.
    int cols = columns > 0 ? columns : std::max<int>(1, int(list.size()));
    std::vector<LocalRect> bounds;
    // The row count is rounded up: five children in three columns give (5 + 3 - 1) / 3 = 2.
    std::vector<float> colWidth(size_t(cols), 0), rowHeight((list.size() + cols - 1) / cols, 0);
    for (size_t i = 0; i < list.size(); ++i) {
        LocalRect b = CalculateBounds(*list[i], *list[i]);
        bounds.push_back(b);
        colWidth[i % cols] = std::max(colWidth[i % cols], b.Width());
        rowHeight[i / cols] = std::max(rowHeight[i / cols], b.Height());
    }
    float y = 0;
    for (size_t row = 0; row < rowHeight.size(); ++row) {
        float x = 0;
        for (int col = 0; col < cols; ++col) {
            size_t i = row * cols + col;
            if (i >= list.size()) break;
            const LocalRect& b = bounds[i];
            engine::Vector3 pos = list[i]->LocalPosition();
            // Puts the content's top left corner, not the child's origin, at the padded corner of
            // the cell. With padding 10 and a first column whose content spans -50 to 50, the
            // child goes to x 60, its content starts at 10 and the next column at 120.
            list[i]->SetLocalPosition({x + padding.x - b.x0, -y - padding.y - b.y1, pos.z});
            x += colWidth[col] + 2 * padding.x;
        }
        y += rowHeight[row] + 2 * padding.y;
    }
    onReposition.Invoke();
}

void Table::Read(PropReader& r) {
    r.Int("columns", columns);
    r.Vec2("padding", padding);
    r.Enum("sorting", sorting, kSortingNames);
    r.Bool("hideInactive", hideInactive);
}

void Table::Write(nlohmann::json& j) const {
    j["columns"] = columns;
    j["padding"] = ToJson(padding);
    j["sorting"] = EnumName(sorting, kSortingNames);
    j["hideInactive"] = hideInactive;
}

void Anchor::SetTarget(engine::GameObject* target) {
    target_ = target;
    // The path is dropped too, so that a null target means the parent and not an older path.
    targetPath_.clear();
}

// An object set in code comes first, then the path, then the parent. Once there is a path, its
// search result is final and the parent is no fallback.
engine::GameObject* Anchor::Target() const {
    if (engine::GameObject* t = target_.Get()) return t;
    engine::GameObject& self = GetGameObject();
    if (!targetPath_.empty()) {
        engine::GameObject& root = self.Root();
        if (root.Name() == targetPath_) return &root;
        return root.Find(targetPath_);
    }
    return self.Parent();
}

void Anchor::SetHorizontal(float leftRel, float leftAbs, float rightRel, float rightAbs) {
    left = {true, leftRel, leftAbs};
    right = {true, rightRel, rightAbs};
}

void Anchor::SetVertical(float bottomRel, float bottomAbs, float topRel, float topAbs) {
    bottom = {true, bottomRel, bottomAbs};
    top = {true, topRel, topAbs};
}

void Anchor::ResetAndUpdateAnchors() {
    Apply();
}

void Anchor::Release() {
    left = right = bottom = top = AnchorSide{};
}

void Anchor::Apply() {
    applied_ = true;
    if (!IsAnchored()) return;
    engine::GameObject& self = GetGameObject();
    engine::GameObject* target = Target();
    if (!target) return;
    // The target's rectangle in world space.
    LocalRect tr;
    // A target with none of these keeps the empty rectangle and acts as a point at its origin. A
    // panel counts just while it clips.
    if (const UIRoot* root = target->Get<UIRoot>()) {
        engine::Vector2 v = root->VirtualSize();
        tr = {-v.x / 2, -v.y / 2, v.x / 2, v.y / 2};
    } else if (const Widget* w = target->Get<Widget>()) {
        tr = w->Rect();
    } else if (const Panel* p = target->Get<Panel>(); p && p->Clipping()) {
        tr = p->ClipRect();
    }
    engine::Vector3 a = target->LocalToWorld({tr.x0, tr.y0, 0});
    engine::Vector3 b = target->LocalToWorld({tr.x1, tr.y1, 0});
    // Into the space of this object's parent, where its position lives.
    const engine::GameObject* parent = self.Parent();
    if (parent) {
        a = parent->WorldToLocal(a);
        b = parent->WorldToLocal(b);
    }
    // Edges at -100 and 100 with relative 0.5 and absolute 20 give 0 + 20 = 20, in units of the
    // parent's space.
    auto edge = [](const AnchorSide& s, float lo, float hi) {
        return lo + (hi - lo) * s.relative + s.absolute;
    };
    engine::Vector3 pos = self.LocalPosition();
    Widget* widget = self.Get<Widget>();
    engine::Vector3 scale = self.LocalScale();
    // A zero scale counts as 1 to avoid dividing by zero. Widget sizes are in the object's own
    // units but edges in the parent's, so edges 200 apart at scale 2 give a width of 100.
    float sx = scale.x != 0 ? scale.x : 1, sy = scale.y != 0 ? scale.y : 1;
    engine::Vector2 po = widget ? PivotOffset(widget->GetPivot()) : engine::Vector2{0.5f, 0.5f};
    if (left.set || right.set) {
        float l = edge(left, a.x, b.x), r = edge(right, a.x, b.x);
        if (left.set && right.set) {
            if (widget) widget->SetWidth((r - l) / sx);
            pos.x = l + (r - l) * po.x;
        } else if (left.set) {
            pos.x = l + (widget ? widget->Width() * sx * po.x : 0);
        } else {
            // One side alone moves the object and keeps its size. A widget 40 wide at scale 1,
            // with a centred pivot and its right edge at 100, lands at x 80; without a widget the
            // object lands on the edge itself.
            pos.x = r - (widget ? widget->Width() * sx * (1 - po.x) : 0);
        }
    }
    if (bottom.set || top.set) {
        float bo = edge(bottom, a.y, b.y), t = edge(top, a.y, b.y);
        if (bottom.set && top.set) {
            if (widget) widget->SetHeight((t - bo) / sy);
            pos.y = bo + (t - bo) * po.y;
        } else if (bottom.set) {
            pos.y = bo + (widget ? widget->Height() * sy * po.y : 0);
        } else {
            pos.y = t - (widget ? widget->Height() * sy * (1 - po.y) : 0);
        }
    }
    self.SetLocalPosition(pos);
}

namespace {
// A missing key leaves the side as it was, and a malformed one is reported and changes nothing. A
// complete pair marks the side as set.
void ReadSide(PropReader& r, const char* key, AnchorSide& side) {
    const nlohmann::json* v = r.Raw(key);
    if (!v) return;
    if (!v->is_array() || v->size() != 2 || !(*v)[0].is_number() || !(*v)[1].is_number()) {
        r.Fail(std::string("\"") + key + "\" must be [relative, offset]");
        return;
    }
    side = {true, (*v)[0].get<float>(), (*v)[1].get<float>()};
}
// Unset sides are left out, because reading a pair back would set them.
void WriteSide(nlohmann::json& j, const char* key, const AnchorSide& side) {
    if (side.set) j[key] = nlohmann::json::array({side.relative, side.absolute});
}
}  // namespace

void Anchor::Read(PropReader& r) {
    r.String("target", targetPath_);
    ReadSide(r, "left", left);
    ReadSide(r, "right", right);
    ReadSide(r, "bottom", bottom);
    ReadSide(r, "top", top);
    r.Bool("runOnce", runOnce);
}

void Anchor::Write(nlohmann::json& j) const {
    j["target"] = targetPath_;
    WriteSide(j, "left", left);
    WriteSide(j, "right", right);
    WriteSide(j, "bottom", bottom);
    WriteSide(j, "top", top);
    j["runOnce"] = runOnce;
}

}  // namespace volix::ui
