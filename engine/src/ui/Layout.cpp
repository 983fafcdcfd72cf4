/*
 * Lays out active children as a grid, filling rows from the top left and aligning the whole block
 * inside the padding.
 */
#include "engine/ui/Layout.h"

#include <algorithm>
#include <cmath>

#include "engine/SceneObject.h"

namespace engine::ui {

int GridLayoutGroup::Columns() const {
  if (columns_ > 0) return columns_;
  RectTransform* rt = RectOf(GetObject());
  if (!rt) return 1;
  float width = rt->Size().x - padding_.left - padding_.right;
  float step = cellSize_.x + spacing_.x;
  // Written as a negation so that NaN is caught as well.
  if (!(step > 0)) return 1;
  // Three cells need only two gaps, so one spacing is added first: width 320, cells of 100 and
  // spacing 10 give 330 / 110 = 3. The small addend keeps rounding errors from losing a column.
  float fit = std::floor((width + spacing_.x) / step + 1e-4f);
  return fit >= 1 ? static_cast<int>(std::min(fit, 1e6f)) : 1;
}

void GridLayoutGroup::Apply() {
  RectTransform* rt = RectOf(GetObject());
  if (!rt) return;
  int count = 0;
  for (Transform* child : GetTransform().Children())
    if (child->Object().ActiveSelf() && RectOf(child->Object())) ++count;
  if (count == 0) return;
  int columns = std::min(Columns(), count);
  int rows = (count + columns - 1) / columns;

  // The block of cells, placed in the padded area by the alignment.
  Vec2 size = rt->Size();
  Vec2 block{columns * cellSize_.x + (columns - 1) * spacing_.x, rows * cellSize_.y + (rows - 1) * spacing_.y};
  Vec2 room{size.x - padding_.left - padding_.right, size.y - padding_.top - padding_.bottom};
  int a = static_cast<int>(alignment_);
  // Reads the alignment as a cell of a three by three table: 5 gives fx 1 and fy 0.5, the right
  // edge at mid-height.
  float fx = (a % 3) * 0.5f, fy = (a / 3) * 0.5f;
  float left = padding_.left + (room.x - block.x) * fx;
  float top = padding_.top + (room.y - block.y) * fy;

  int i = 0;
  for (Transform* child : GetTransform().Children()) {
    RectTransform* c = RectOf(child->Object());
    if (!c || !child->Object().ActiveSelf()) continue;
    int col = i % columns, row = i / columns;
    ++i;
    c->SetAnchors({0, 1}, {0, 1});
    c->SetSizeDelta(cellSize_);
    Vec2 pivot = c->Pivot();
    Vec2 at{left + col * (cellSize_.x + spacing_.x) + pivot.x * cellSize_.x,
            -(top + row * (cellSize_.y + spacing_.y) + (1 - pivot.y) * cellSize_.y)};
    if (c->AnchoredPosition() != at) c->SetAnchoredPosition(at);
  }
}

}  // namespace engine::ui
