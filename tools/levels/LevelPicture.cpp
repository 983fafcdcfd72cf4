/*
 * Paints levels and level curves into an in-memory RGB buffer and saves them as PNG. Frames,
 * digits, windscreens and dotted lines all come down to Canvas::Fill, which clips to the buffer,
 * so the drawing code above it needs no bounds checks. WriteLevelPicture takes its scale from
 * PictureCell, then paints the lot, the obstacles, the cars and last the patrol paths; paint is
 * opaque, so that order decides what stays visible. WriteCurvePicture uses the same canvas and
 * digits for three bar charts. The file is touched only by the final Save, so an earlier failure
 * writes nothing.
 */
#include "LevelPicture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#if __has_include(<stb/stb_image_write.h>)
#include <stb/stb_image_write.h>
#else
#include <stb_image_write.h>
#endif

#include "src/puzzle/core/FieldElement.h"
#include "src/puzzle/core/LevelSolver.h"
#include "src/puzzle/core/Placement.h"

namespace levels_tool {

namespace {

struct Rgb {
  uint8_t r, g, b;
};

// Pixels are three bytes each, row after row from the top with no padding; Fill's index and Save's
// stride of width_ * 3 both depend on that layout.
class Canvas {
 public:
  Canvas(int width, int height, Rgb fill) : width_(width), height_(height), pixels_(static_cast<size_t>(width) * static_cast<size_t>(height) * 3) {
    Fill(0, 0, static_cast<float>(width), static_cast<float>(height), fill);
  }

  // Takes the corners in either order and rounds each edge to the nearest pixel. The right and
  // bottom edges are exclusive, so two rectangles that share an edge neither overlap nor leave a
  // gap: x from 10.4 to 12.6 rounds to 10 and 13 and paints columns 10, 11 and 12. Parts outside
  // the canvas are cut off.
  void Fill(float x0, float y0, float x1, float y1, Rgb c) {
    const int ax = std::max(0, static_cast<int>(std::lround(std::min(x0, x1))));
    const int bx = std::min(width_, static_cast<int>(std::lround(std::max(x0, x1))));
    const int ay = std::max(0, static_cast<int>(std::lround(std::min(y0, y1))));
    const int by = std::min(height_, static_cast<int>(std::lround(std::max(y0, y1))));
    for (int y = ay; y < by; ++y)
      for (int x = ax; x < bx; ++x) {
        uint8_t* p = &pixels_[static_cast<size_t>(y * width_ + x) * 3];
        p[0] = c.r, p[1] = c.g, p[2] = c.b;
      }
  }

  // The border grows inwards from the given edges, so a frame never paints outside its rectangle
  // as long as t is no larger than its sides. The bars overlap in the corners, which does no harm
  // with opaque paint.
  void Frame(float x0, float y0, float x1, float y1, float t, Rgb c) {
    Fill(x0, y0, x1, y0 + t, c);
    Fill(x0, y1 - t, x1, y1, c);
    Fill(x0, y0, x0 + t, y1, c);
    Fill(x1 - t, y0, x1, y1, c);
  }

  // stb reports failure as 0, which becomes false here.
  bool Save(const std::filesystem::path& file) const {
    return stbi_write_png(file.string().c_str(), width_, height_, 3, pixels_.data(), width_ * 3) != 0;
  }

 private:
  int width_, height_;
  std::vector<uint8_t> pixels_;
};

// Digits 0-9 on a 3x5 grid, one row per 3 bits.
constexpr std::array<std::array<uint8_t, 5>, 10> kDigits = {{
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7}, {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 1, 1}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7},
}};

// Centres the number on (cx, cy). Each digit takes four dots, three for the glyph and one for the
// gap, and the gap after the last is taken off: two digits with a dot of 2 are 2 * 4 * 2 - 2 = 14
// pixels wide. The value must not be negative, because a minus sign has no entry in kDigits.
void Number(Canvas& canvas, float cx, float cy, float dot, int value, Rgb c) {
  const std::string text = std::to_string(value);
  const float width = static_cast<float>(text.size()) * 4 * dot - dot;
  float x = cx - width / 2;
  const float y = cy - 2.5f * dot;
  for (char ch : text) {
    const auto& rows = kDigits[static_cast<size_t>(ch - '0')];
    // The highest of a row's three bits is its left column, so the mask runs 4, 2, 1 as col goes
    // from 0 to 2.
    for (int r = 0; r < 5; ++r)
      for (int col = 0; col < 3; ++col)
        if (rows[static_cast<size_t>(r)] & (4 >> col))
          canvas.Fill(x + static_cast<float>(col) * dot, y + static_cast<float>(r) * dot, x + static_cast<float>(col + 1) * dot,
                      y + static_cast<float>(r + 1) * dot, c);
    x += 4 * dot;
  }
}

// A rectangle given in the unturned frame of an element whose picture pivots on its anchor
// cell's top-left corner (sx, sy), turned clockwise on screen by the angle and shifted by the
// footprint's drawing offset, so it lands on the cells the element covers.
struct Turned {
  float x0, y0, x1, y1;
};
// Expects a canonical angle; anything but 90, 180 or 270 is treated as unturned. With the pivot at
// the origin and 90 degrees, a rectangle one wide and two high, x 0 to 1 and y 0 to 2, becomes x
// -2 to 0 and y 0 to 1, and the offset then shifts it back over its cells.
Turned Turn(const engine::Rect& r, float sx, float sy, int angle, Vec2 offset) {
  auto map = [&](float x, float y, float& ox, float& oy) {
    const float dx = x - sx, dy = y - sy;
    switch (angle) {
      case 90: ox = -dy, oy = dx; break;
      case 180: ox = -dx, oy = -dy; break;
      case 270: ox = dy, oy = -dx; break;
      default: ox = dx, oy = dy; break;
    }
    ox += sx + offset.x, oy += sy + offset.y;
  };
  Turned t;
  map(r.x, r.y, t.x0, t.y0);
  map(r.x + r.width, r.y + r.height, t.x1, t.y1);
  // Turning can swap which corner is the left or upper one. Callers inset from x0, y0 and x1, y1,
  // so the order has to be restored.
  if (t.x0 > t.x1) std::swap(t.x0, t.x1);
  if (t.y0 > t.y1) std::swap(t.y0, t.y1);
  return t;
}

constexpr Rgb kCarColours[] = {{52, 120, 220}, {60, 170, 90}, {235, 150, 40}, {170, 80, 200}, {40, 180, 190}, {220, 80, 120}};

// A line of square dots from (x0, y0) to (x1, y1).
void Dotted(Canvas& canvas, float x0, float y0, float x1, float y1, float dot, Rgb c) {
  // Dots are spaced at least two and a half dot widths apart: a length of 100 with a dot of 4
  // gives 10 steps and so 11 dots, both ends included. The minimum of one step keeps a zero-length
  // line from dividing by zero.
  const float length = std::hypot(x1 - x0, y1 - y0);
  const int steps = std::max(1, static_cast<int>(length / (dot * 2.5f)));
  for (int i = 0; i <= steps; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(steps);
    const float x = x0 + (x1 - x0) * t, y = y0 + (y1 - y0) * t;
    canvas.Fill(x - dot / 2, y - dot / 2, x + dot / 2, y + dot / 2, c);
  }
}

}  // namespace

// The extra cell accounts for the half-cell border on both sides. Asked for 48, a lot 15 cells
// long gets 48, since 4096 / 16 = 256; one of 100 cells gets 4096 / 101 = 40; one of 600 would get
// 6, below the minimum, and yields 0.
int PictureCell(const Tarnwick::Level& level, int cellSize) {
  const int64_t longest = std::max<int64_t>(level.Size().x, level.Size().y) + 1;
  if (cellSize <= 0 || longest <= 1) return 0;
  const int64_t fits = kMaxPictureSide / longest;
  const int64_t cell = std::min<int64_t>(cellSize, fits);
  return cell >= kMinPictureCell ? static_cast<int>(cell) : 0;
}

bool WriteLevelPicture(const Tarnwick::Level& level, const std::filesystem::path& file, int cellSize, std::string* error,
                       int* cellUsed) {
  auto fail = [&](const std::string& reason) {
    if (error) *error = reason;
    return false;
  };
  const int W = level.Size().x, H = level.Size().y;
  const int cell = PictureCell(level, cellSize);
  // PictureCell looks at the longer side only, so a lot with one side of zero is caught by the
  // tests on W and H.
  if (cell <= 0 || W <= 0 || H <= 0)
    return fail("a " + std::to_string(W) + "x" + std::to_string(H) + " lot is too large for a picture (at most " +
                std::to_string(kMaxPictureSide) + " pixels on a side with cells of at least " + std::to_string(kMinPictureCell) +
                " pixels)");
  // Set before anything is drawn, so the caller has it even when saving fails.
  if (cellUsed) *cellUsed = cell;
  const float c = static_cast<float>(cell);
  const float margin = c / 2;
  // Half a cell of border on each side adds one cell per axis: a 6x8 lot at 48 pixels is 336 by
  // 432.
  const int width = cell * (W + 1), height = cell * (H + 1);
  Canvas canvas(width, height, {70, 74, 82});
  // The lot: asphalt cells with painted lines.
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const float px = margin + c * static_cast<float>(x), py = margin + c * static_cast<float>(y);
      canvas.Fill(px, py, px + c, py + c, (x + y) % 2 ? Rgb{118, 122, 130} : Rgb{110, 114, 122});
      canvas.Frame(px, py, px + c, py + c, 1, {150, 154, 160});
    }
  // Grid coordinates in the border: columns along the top, rows down the left.
  const float dot = std::max(1.f, std::floor(c / 16));
  // Below 16 pixels a cell the border is under 8 pixels wide, while a two-digit number takes 7
  // even with one-pixel dots, so the coordinates are left out.
  if (c >= 16) {
    for (int x = 0; x < W; ++x) Number(canvas, margin + c * (static_cast<float>(x) + 0.5f), margin / 2, dot, x, {200, 204, 210});
    for (int y = 0; y < H; ++y) Number(canvas, margin / 2, margin + c * (static_cast<float>(y) + 0.5f), dot, y, {200, 204, 210});
  }

  // The outline goes on after the body, so neighbouring elements stay apart; the catalogue's
  // insets are fractions of a cell.
  auto draw = [&](const Tarnwick::CatalogueKind& kind, GridCell position, int angle, Rgb body, Rgb trim, int number, bool car) {
    // An angle without a canonical form has no footprint to draw; the element is skipped and the
    // rest of the picture still appears.
    const int a = Tarnwick::CanonicalAngle(angle);
    if (a < 0) return;
    const Tarnwick::FieldElement& catalogued = kind.GetFieldElement();
    // GetRect is given pixel coordinates here, so the insets are scaled to pixels first: 0.1 of a
    // cell becomes 4.8 at 48 pixels.
    const Tarnwick::FieldElement fe(catalogued.Texture(), catalogued.HorizontalOffset() * c, catalogued.VerticalOffset() * c,
                                    catalogued.Size());
    const float sx = margin + c * static_cast<float>(position.x), sy = margin + c * static_cast<float>(position.y);
    const Vec2 offset = Tarnwick::FieldElement::GetOffset(c, a);
    const engine::Rect inner = fe.GetRect(sx, sy, c);
    const Turned shape = Turn(inner, sx, sy, a, offset);
    const float line = std::max(1.f, std::round(c / 24));
    canvas.Fill(shape.x0, shape.y0, shape.x1, shape.y1, body);
    if (car) {
      // The windscreen sits at the front: the top of the unturned footprint faces +z.
      const engine::Rect screen{inner.x + inner.width * 0.15f, inner.y + c * 0.12f, inner.width * 0.7f, c * 0.18f};
      // Turned about the same pivot and with the same offset as the body, so the windscreen stays
      // at the car's front at each angle.
      const Turned s = Turn(screen, sx, sy, a, offset);
      canvas.Fill(s.x0, s.y0, s.x1, s.y1, {225, 240, 250});
      Number(canvas, (shape.x0 + shape.x1) / 2, (shape.y0 + shape.y1) / 2, std::max(1.f, std::floor(c / 14)), number, {255, 255, 255});
    } else {
      canvas.Frame(shape.x0 + line, shape.y0 + line, shape.x1 - line, shape.y1 - line, std::max(1.f, c / 12), trim);
    }
    canvas.Frame(shape.x0, shape.y0, shape.x1, shape.y1, line, trim);
  };

  for (int i = 0; i < level.ObstaclesCount(); ++i) {
    const Tarnwick::ObstacleData& o = level.GetObstacle(i);
    Rgb body{150, 150, 150}, trim{60, 60, 60};
    // Granny is tested first, so one that also patrols keeps the granny colours.
    if (Tarnwick::IsGranny(o.Obstacle())) body = {230, 60, 60}, trim = {250, 230, 120};
    else if (Tarnwick::Patrols(o.Obstacle())) body = {245, 200, 60}, trim = {120, 80, 20};
    draw(o.Obstacle(), o.Position(), o.Angle(), body, trim, i, false);
  }
  const auto& cars = level.MovableObjects();
  for (size_t i = 0; i < cars.size(); ++i) {
    const auto& kind = cars[i].MovableObject();
    // The shop index picks the colour and wraps after six, so index 7 shares a colour with index
    // 1; negative indices take the first.
    const size_t colour = static_cast<size_t>(std::max(0, kind.ShopIndex())) % std::size(kCarColours);
    draw(kind, cars[i].Position(), cars[i].Angle(), kCarColours[colour], {20, 20, 30}, static_cast<int>(i), true);
  }
  // Patrol paths on top of everything: the walker's steps are offsets from where it stands, turned
  // with it (yaw a takes (x, z) to (x cos a + z sin a, -x sin a + z cos a)); world +z is up the
  // picture.
  for (int i = 0; i < level.ObstaclesCount(); ++i) {
    const Tarnwick::ObstacleData& o = level.GetObstacle(i);
    if (!Tarnwick::Patrols(o.Obstacle())) continue;
    const int a = Tarnwick::CanonicalAngle(o.Angle());
    if (a < 0) continue;
    // Starts inside out so that the first covered cell sets all four bounds. Cells (2,3) and (2,4)
    // give x 2 to 3 and y 3 to 5, and a centre of (2.5, 4).
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (GridCell cellOf : Tarnwick::CoveredCells(o.Obstacle().Size(), o.Position(), o.Angle())) {
      x0 = std::min(x0, static_cast<float>(cellOf.x)), x1 = std::max(x1, static_cast<float>(cellOf.x + 1));
      y0 = std::min(y0, static_cast<float>(cellOf.y)), y1 = std::max(y1, static_cast<float>(cellOf.y + 1));
    }
    const float cx = margin + c * (x0 + x1) / 2, cy = margin + c * (y0 + y1) / 2;
    const double rad = a * 3.14159265358979323846 / 180.0;
    // This is just where the next dotted line starts. The step positions themselves are measured
    // from the centre (cx, cy), not from the step before.
    float px = cx, py = cy;
    for (const auto& step : o.Obstacle().extra()["movement"]) {
      // A step without a usable position is passed over, and the line runs from the last good
      // point to the next one.
      if (!step.is_object() || !step.contains("position") || !step["position"].is_array() || step["position"].size() != 3) continue;
      const auto& p = step["position"];
      if (!p[0].is_number() || !p[2].is_number()) continue;
      const double vx = p[0].get<double>(), vz = p[2].get<double>();
      // At 90 degrees a step of one cell along z gives wx = 1 and wz = 0, one cell to the right.
      // The minus sign in ny is there because picture rows grow downwards while +z points up.
      const double wx = vx * std::cos(rad) + vz * std::sin(rad), wz = -vx * std::sin(rad) + vz * std::cos(rad);
      const float nx = cx + static_cast<float>(wx) * c, ny = cy - static_cast<float>(wz) * c;
      Dotted(canvas, px, py, nx, ny, std::max(2.f, c / 12), {250, 220, 80});
      // Stops where the walker is interactable become solid squares, the others hollow ones; a
      // missing or non-boolean flag counts as not interactable.
      const bool blocks = step.contains("isInteractable") && step["isInteractable"].is_boolean() && step["isInteractable"].get<bool>();
      const float r = std::max(2.f, c / 8);
      if (blocks) canvas.Fill(nx - r, ny - r, nx + r, ny + r, {250, 220, 80});
      else canvas.Frame(nx - r, ny - r, nx + r, ny + r, std::max(1.f, r / 2), {250, 220, 80});
      px = nx, py = ny;
    }
  }
  if (!canvas.Save(file)) return fail("cannot write the picture");
  return true;
}

// Columns are numbered by position in points, so for a hand-picked list the numbers are not level
// indices.
bool WriteCurvePicture(const std::vector<CurvePoint>& points, const std::filesystem::path& file, std::string* error) {
  if (points.empty()) {
    if (error) *error = "no levels to draw";
    return false;
  }
  // Sizes in pixels. For 54 levels the picture is 40 + 54 * 12 + 16 = 704 wide and 16 + 3 * 144 =
  // 448 high.
  constexpr float kColumn = 12, kLeft = 40, kBand = 120, kGap = 24, kTop = 16;
  const int n = static_cast<int>(points.size());
  const int width = static_cast<int>(kLeft + kColumn * static_cast<float>(n) + 16);
  const int height = static_cast<int>(kTop + 3 * (kBand + kGap));
  Canvas canvas(width, height, {250, 250, 247});
  const Rgb axis{120, 120, 120}, boss{200, 60, 60}, tick{40, 40, 40};
  struct Band {
    int (*value)(const CurvePoint&);
    Rgb colour;
  };
  // The first band is scaled by the larger of fewest swipes and budget so that the budget tick
  // fits; its bars are still drawn from fewest alone.
  const Band bands[] = {{[](const CurvePoint& p) { return std::max(p.fewest, p.budget); }, {52, 120, 220}},
                        {[](const CurvePoint& p) { return p.depth; }, {60, 170, 90}},
                        {[](const CurvePoint& p) { return p.partway; }, {235, 150, 40}}};
  for (int b = 0; b < 3; ++b) {
    // The three baselines fall at 136, 280 and 424.
    const float bottom = kTop + static_cast<float>(b + 1) * kBand + static_cast<float>(b) * kGap;
    // Starting at 1 keeps the scale finite when all values in a band are zero.
    int top = 1;
    for (const CurvePoint& p : points) top = std::max(top, bands[b].value(p));
    // The tallest bar stops 8 pixels short of the band's top; a largest value of 112 gives one
    // pixel per unit.
    const float scale = (kBand - 8) / static_cast<float>(top);
    canvas.Fill(kLeft - 2, bottom, kLeft + kColumn * static_cast<float>(n), bottom + 1, axis);
    canvas.Fill(kLeft - 2, bottom - kBand, kLeft - 1, bottom, axis);
    Number(canvas, kLeft / 2, bottom - kBand + 8, 2, top, tick);
    Number(canvas, kLeft / 2, bottom - 6, 2, 0, tick);
    for (int i = 0; i < n; ++i) {
      const CurvePoint& p = points[static_cast<size_t>(i)];
      const int v = b == 0 ? p.fewest : bands[b].value(p);
      const float x0 = kLeft + kColumn * static_cast<float>(i) + 1, x1 = x0 + kColumn - 2;
      // Levels with a budget keep the boss colour in all three bands, so they can be followed down
      // the picture.
      canvas.Fill(x0, bottom - static_cast<float>(v) * scale, x1, bottom, p.budget > 0 ? boss : bands[b].colour);
      if (b == 0 && p.budget > 0) canvas.Fill(x0 - 1, bottom - static_cast<float>(p.budget) * scale - 1, x1 + 1, bottom - static_cast<float>(p.budget) * scale + 1, tick);
    }
    // Every tenth level numbered under the last band.
    if (b == 2)
      for (int i = 0; i < n; i += 10) Number(canvas, kLeft + kColumn * (static_cast<float>(i) + 0.5f), bottom + 10, 2, i, tick);
  }
  if (!canvas.Save(file)) {
    if (error) *error = "cannot write " + file.string();
    return false;
  }
  return true;
}

}  // namespace levels_tool
