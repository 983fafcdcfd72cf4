// Layout groups: components that place the children of an element. A layout group places its
// active children every frame while it is enabled (after the updates, before drawing) and
// whenever Apply() is called; disabled, it leaves the children where it last put them.
#pragma once
#include "engine/Geometry.h"
#include "engine/ui/Canvas.h"

namespace engine::ui {

// Where a block of children sits inside the padded area of its parent.
enum class ChildAlignment { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight,
                            LowerLeft, LowerCenter, LowerRight };

struct Padding {
  float left = 0, right = 0, top = 0, bottom = 0;
  bool operator==(const Padding&) const = default;
};

// Children in cells of one size, row by row from the upper left. Each child is anchored at the
// upper-left corner of this element and given the cell size. The number of columns is fixed,
// or (0) as many as fit in the width.
class GridLayoutGroup final : public UiComponent {
 public:
  const char* TypeName() const override { return "GridLayoutGroup"; }

  Vec2 CellSize() const { return cellSize_; }
  void SetCellSize(Vec2 s) { cellSize_ = {s.x < 0 ? 0 : s.x, s.y < 0 ? 0 : s.y}; }
  Vec2 Spacing() const { return spacing_; }
  void SetSpacing(Vec2 s) { spacing_ = s; }
  Padding GetPadding() const { return padding_; }
  void SetPadding(Padding p) { padding_ = p; }
  ChildAlignment Alignment() const { return alignment_; }
  void SetAlignment(ChildAlignment a) { alignment_ = a; }
  // 0: as many columns as fit; otherwise exactly this many.
  int ColumnCount() const { return columns_; }
  void SetColumnCount(int n) { columns_ = n < 0 ? 0 : n; }

  // Places the children now.
  void Apply();
  // Columns the children are laid out in for the element's current width.
  int Columns() const;

  void OnLateUpdate() override { Apply(); }

 private:
  Vec2 cellSize_{100, 100}, spacing_;
  Padding padding_;
  ChildAlignment alignment_ = ChildAlignment::UpperLeft;
  int columns_ = 0;
};

}  // namespace engine::ui
