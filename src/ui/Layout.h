#pragma once

#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "ui/Controls.h"
#include "ui/Widget.h"

namespace volix::ui {

// The rectangle that the widgets of a subtree cover, in the space of `relativeTo`. Inactive
// objects count only when asked. Empty (all zero) when the subtree has no widget.
// Empties a list for refilling: its rows leave it at once (hidden, destroyed at the frame's end),
// so the grid, the table and the scroll view lay out only the new rows, from the top.
void ClearRows(engine::GameObject& list);

LocalRect CalculateBounds(const engine::GameObject& relativeTo, const engine::GameObject& subtree,
                          bool includeInactive = false);

enum class Arrangement { Horizontal, Vertical };
// LocalX keeps the order the children stand in, so a row that moved one child to its end stays so.
enum class Sorting { None, Alphabetic, LocalX };

// Places its children in cells, row by row (or column by column), the first at the origin.
class Grid : public UiComponent {
public:
    std::string_view Kind() const override { return "grid"; }
    void Read(PropReader& r) override;
    void Write(nlohmann::json& j) const override;

    Arrangement arrangement = Arrangement::Horizontal;
    float cellWidth = 200;
    float cellHeight = 200;
    int maxPerLine = 0;  // 0: one line
    Sorting sorting = Sorting::None;
    bool hideInactive = true;
    Pivot pivot = Pivot::TopLeft;
    // Set to reposition in this frame's layout pass (after the frame's updates).
    bool repositionNow = false;

    void Reposition();
    // The children the grid places, in placing order.
    std::vector<engine::GameObject*> GetChildList() const;
    Event<> onReposition;

    void OnStart() override { Reposition(); }

private:
};

// Places its children in columns, each cell as big as its content.
class Table : public UiComponent {
public:
    std::string_view Kind() const override { return "table"; }
    void Read(PropReader& r) override;
    void Write(nlohmann::json& j) const override;

    int columns = 0;  // 0: one row
    engine::Vector2 padding{0, 0};
    Sorting sorting = Sorting::None;
    bool hideInactive = true;
    bool repositionNow = false;

    void Reposition();
    std::vector<engine::GameObject*> GetChildList() const;
    Event<> onReposition;

    void OnStart() override { Reposition(); }
};

// One edge of an anchored rectangle: a point between the target's edges plus an offset.
struct AnchorSide {
    bool set = false;
    float relative = 0;  // 0 the target's left (bottom) edge, 0.5 its centre, 1 its right (top) edge
    float absolute = 0;  // units
};

// Keeps an object's edges at fixed places relative to a target (the parent by default, or the
// root's screen); applied in every layout pass unless it runs once.
class Anchor : public UiComponent {
public:
    std::string_view Kind() const override { return "anchor"; }
    void Read(PropReader& r) override;
    void Write(nlohmann::json& j) const override;

    AnchorSide left, right, bottom, top;
    bool runOnce = false;

    // Target object; none means the parent.
    void SetTarget(engine::GameObject* target);
    engine::GameObject* Target() const;
    void SetHorizontal(float leftRel, float leftAbs, float rightRel, float rightAbs);
    void SetVertical(float bottomRel, float bottomAbs, float topRel, float topAbs);
    // Applies at once.
    void ResetAndUpdateAnchors();
    // Lets go: the object keeps where it is and follows nothing from now on.
    void Release();
    bool IsAnchored() const { return left.set || right.set || bottom.set || top.set; }

    void Apply();
    bool Applied() const { return applied_; }

private:
    std::string targetPath_;  // from the root of this object's tree; empty: the parent
    engine::Handle<engine::GameObject> target_;
    bool applied_ = false;
};

}  // namespace volix::ui
