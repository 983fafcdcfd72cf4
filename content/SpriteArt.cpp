/*
 * Draws the game's interface pictures from simple shapes and registers them by name as closures,
 * which paint when they are called. A picture starts as a transparent float buffer in Painter.
 * Shape calls turn distance into coverage and hand it to Fill, which blends or erases pixel by
 * pixel, and Finish converts the result to bytes. Because shapes blend straight into the shared
 * buffer, the order of calls is the stacking order: shadows come first, cut-outs after what they
 * cut. RegisterSprites runs the registration groups once.
 */
#include "content/SpriteArt.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>

#include "content/MeshKit.h"

// Sections: the painter; icons; switches and panels; the title badge; store icons and previews;
// registration.

namespace content {
namespace {

using engine::Color;
using engine::Vec2;
constexpr float kPi = 3.14159265f;

// Projects p onto the segment and clamps the position t to 0..1, so points beyond an end measure
// to that end point. A segment of zero length takes t = 0 and gives the distance to a, which
// avoids dividing by zero.
float SegmentDistance(Vec2 p, Vec2 a, Vec2 b) {
  Vec2 ab = b - a, ap = p - a;
  float len = ab.x * ab.x + ab.y * ab.y;
  float t = len > 0 ? std::clamp((ap.x * ab.x + ap.y * ab.y) / len, 0.f, 1.f) : 0.f;
  Vec2 d = ap - ab * t;
  return std::sqrt(d.x * d.x + d.y * d.y);
}

}  // namespace

// ---- the painter ----

Painter::Painter(int width, int height)
    : w_(width), h_(height), scale_(static_cast<float>(width) / 100.f), px_(static_cast<size_t>(width) * height * 4, 0.f) {}

// Every shape goes through here. Coordinates are in design units, 100 across the picture's width
// whatever its pixel size, so the height in units is 100 * height / width: a 256 by 192 picture is
// 75 units high. The shape supplies its bounds and a coverage function, and the bounds must
// enclose it or it is cut off.
template <typename Coverage>
void Painter::Fill(float x0, float y0, float x1, float y1, Color c, bool erase, Coverage coverage) {
  // The box is widened by a pixel because the soft edge spills half a pixel outside the shape,
  // then clamped to the picture. Shapes may therefore run over the border, as the scenes' ground
  // bands from -5 to 105 do.
  int ix0 = std::max(0, static_cast<int>(std::floor(x0 * scale_)) - 1);
  int iy0 = std::max(0, static_cast<int>(std::floor(y0 * scale_)) - 1);
  int ix1 = std::min(w_ - 1, static_cast<int>(std::ceil(x1 * scale_)) + 1);
  int iy1 = std::min(h_ - 1, static_cast<int>(std::ceil(y1 * scale_)) + 1);
  for (int y = iy0; y <= iy1; ++y)
    for (int x = ix0; x <= ix1; ++x) {
      // Pixel centre in design units; coverage gives 0..1 for it.
      float k = std::clamp(coverage((static_cast<float>(x) + 0.5f) / scale_, (static_cast<float>(y) + 0.5f) / scale_), 0.f, 1.f);
      if (k <= 0) continue;
      float* p = &px_[(static_cast<size_t>(y) * w_ + x) * 4];
      // Erasing scales down alpha alone and ignores the colour passed in. It cuts through
      // everything painted so far, not just the last shape.
      if (erase) {
        p[3] *= 1.f - k;
        continue;
      }
      // Source-over blending with colour kept unmultiplied, hence the division by the resulting
      // alpha. Half-transparent white over opaque black gives a = 0.5, out = 1 and a grey of 0.5.
      // On an empty pixel the old colour has weight 0 and drops out.
      float a = c.a * k, out = a + p[3] * (1.f - a);
      // A fully transparent colour on an empty pixel would otherwise divide by zero below.
      if (out <= 0) continue;
      // Indexing from c.r relies on r, g and b lying next to each other in Color, in that order.
      for (int i = 0; i < 3; ++i) p[i] = ((&c.r)[i] * a + p[i] * p[3] * (1.f - a)) / out;
      p[3] = out;
    }
}

// Coverage from a signed distance in design units: half a pixel each side of the edge.
#define LW_EDGE(d) (0.5f - (d)*scale_)

// The signed distance is negative inside the circle. At 128 pixels the scale is 1.28, so coverage
// is 0.5 right on the edge and reaches 1 or 0 about 0.39 units to either side.
void Painter::Circle(float cx, float cy, float r, Color c, bool erase) {
  Fill(cx - r, cy - r, cx + r, cy + r, c, erase, [&](float x, float y) { return LW_EDGE(std::hypot(x - cx, y - cy) - r); });
}

// r is the radius of the middle of the band and t its full thickness, so r = 38 with t = 11 paints
// from 32.5 to 43.5.
void Painter::Ring(float cx, float cy, float r, float t, Color c, bool erase) {
  Fill(cx - r - t, cy - r - t, cx + r + t, cy + r + t, c, erase,
       [&](float x, float y) { return LW_EDGE(std::fabs(std::hypot(x - cx, y - cy) - r) - t * 0.5f); });
}

// Angles are in degrees, and since y grows downwards they run clockwise on screen: 0 is right, 90
// down, 180 left, 270 up. So -90 to 90 is the right half and 180 to 360 the upper half. a1 must
// not be below a0, and it may pass 360.
void Painter::Arc(float cx, float cy, float r, float t, float a0, float a1, Color c, bool erase) {
  float from = a0 * kPi / 180.f, to = a1 * kPi / 180.f;
  Vec2 e0{cx + r * std::cos(from), cy + r * std::sin(from)}, e1{cx + r * std::cos(to), cy + r * std::sin(to)};
  Fill(cx - r - t, cy - r - t, cx + r + t, cy + r + t, c, erase, [&](float x, float y) {
    float ang = std::atan2(y - cy, x - cx);
    // Measures the pixel's angle forward from the start, in 0..2 pi. The added 4 pi keeps the left
    // operand positive, as fmod would otherwise return a negative result. For an arc from -35 to
    // 35, a pixel at -20 degrees gives 15, within the sweep of 70, while one at 180 gives 215 and
    // is measured against the round ends.
    float rel = std::fmod(ang - from + 4 * kPi, 2 * kPi);
    float d;
    if (rel <= to - from)
      d = std::fabs(std::hypot(x - cx, y - cy) - r) - t * 0.5f;
    else  // round ends
      d = std::min(std::hypot(x - e0.x, y - e0.y), std::hypot(x - e1.x, y - e1.y)) - t * 0.5f;
    return LW_EDGE(d);
  });
}

void Painter::RoundRect(float x0, float y0, float x1, float y1, float radius, Color c, bool erase) {
  float cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f, hx = (x1 - x0) * 0.5f, hy = (y1 - y0) * 0.5f;
  // The radius cannot exceed half the shorter side, so an oversized one gives a pill and 0 gives
  // square corners.
  radius = std::min({radius, hx, hy});
  Fill(x0, y0, x1, y1, c, erase, [&](float x, float y) {
    // q is the offset from an inner rectangle shrunk by the radius. Outside it the hypot term
    // measures to the corner's centre; inside it the min term takes over. For a bar 17 wide and 60
    // high with radius 5, the centre has qx = -3.5 and qy = -25, so d = -3.5 - 5 = -8.5, the
    // distance to the nearest side.
    float qx = std::fabs(x - cx) - (hx - radius), qy = std::fabs(y - cy) - (hy - radius);
    float d = std::hypot(std::max(qx, 0.f), std::max(qy, 0.f)) + std::min(std::max(qx, qy), 0.f) - radius;
    return LW_EDGE(d);
  });
}

// The ends are round and reach half the width past both end points, so a line of width 14 from 22
// to 78 needs 7 more units of room at each end.
void Painter::Line(float x0, float y0, float x1, float y1, float width, Color c, bool erase) {
  float r = width * 0.5f;
  Fill(std::min(x0, x1) - r, std::min(y0, y1) - r, std::max(x0, x1) + r, std::max(y0, y1) + r, c, erase,
       [&](float x, float y) { return LW_EDGE(SegmentDistance({x, y}, {x0, y0}, {x1, y1}) - r); });
}

// Works for concave outlines and either winding direction, because inside is decided by counting
// edge crossings. Fewer than three points draw nothing.
void Painter::Polygon(const std::vector<Vec2>& pts, Color c, bool erase) {
  if (pts.size() < 3) return;
  float x0 = pts[0].x, x1 = x0, y0 = pts[0].y, y1 = y0;
  for (Vec2 p : pts) x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
  Fill(x0, y0, x1, y1, c, erase, [&](float x, float y) {
    bool inside = false;
    float d = 1e9f;
    for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
      const Vec2 &a = pts[i], &b = pts[j];
      // Toggles once for each edge that crosses the pixel's row to its right. The first test fails
      // for horizontal edges, so the division by b.y - a.y cannot be by zero.
      if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) inside = !inside;
      // The nearest edge gives the size of the distance and the crossing count gives its sign, so
      // polygon edges get the same smoothing as the other shapes.
      d = std::min(d, SegmentDistance({x, y}, a, b));
    }
    return LW_EDGE(inside ? -d : d);
  });
}

#undef LW_EDGE

// Overwrites every pixel, alpha included, instead of blending, so it has to come before any other
// shape in a picture.
void Painter::VerticalGradient(Color top, Color bottom) {
  for (int y = 0; y < h_; ++y) {
    // Runs from 0 on the first row to exactly 1 on the last. The max keeps a picture one row high
    // from dividing by zero.
    float t = static_cast<float>(y) / static_cast<float>(std::max(1, h_ - 1));
    for (int x = 0; x < w_; ++x) {
      float* p = &px_[(static_cast<size_t>(y) * w_ + x) * 4];
      p[0] = top.r + (bottom.r - top.r) * t;
      p[1] = top.g + (bottom.g - top.g) * t;
      p[2] = top.b + (bottom.b - top.b) * t;
      p[3] = top.a + (bottom.a - top.a) * t;
    }
  }
}

// Clamps and rounds each channel to 0..255, leaving colour unmultiplied by alpha. The buffer is
// only read, and border is passed on without affecting the pixels.
engine::ui::SpritePixels Painter::Finish(int border) {
  engine::ui::SpritePixels out;
  out.width = w_;
  out.height = h_;
  out.border = border;
  out.rgba.resize(px_.size());
  for (size_t i = 0; i < px_.size(); ++i) out.rgba[i] = static_cast<uint8_t>(std::lround(std::clamp(px_[i], 0.f, 1.f) * 255.f));
  return out;
}

namespace {

// ---- icons ----

const Color kWhite{1, 1, 1, 1};
const Color kShade{0, 0, 0, 0.18f};

using Art = std::function<void(Painter&)>;

// The common path for a picture: a fresh transparent canvas, the art, then bytes. Nothing carries
// over from one picture to the next.
engine::ui::SpritePixels Paint(int w, int h, const Art& art, int border = 0) {
  Painter p(w, h);
  art(p);
  return p.Finish(border);
}

void Speaker(Painter& p) {
  p.Polygon({{14, 38}, {30, 38}, {50, 20}, {50, 80}, {30, 62}, {14, 62}}, kWhite);
}

void Slash(Painter& p) {
  p.Line(18, 18, 82, 82, 14, kWhite, true);
  p.Line(20, 20, 80, 80, 8, kWhite);
}

void Note(Painter& p) {
  p.Circle(32, 72, 11, kWhite);
  p.Circle(70, 64, 11, kWhite);
  p.Line(41, 72, 41, 24, 6, kWhite);
  p.Line(79, 64, 79, 16, 6, kWhite);
  p.Polygon({{38, 20}, {82, 12}, {82, 26}, {38, 34}}, kWhite);
}

// The screen is cut out rather than coloured, so the background shows through it however the white
// is tinted.
void Phone(Painter& p) {
  p.RoundRect(34, 18, 66, 82, 7, kWhite);
  p.RoundRect(39, 25, 61, 70, 3, kWhite, true);
}

void Waves(Painter& p) {
  p.Arc(50, 50, 30, 6, -35, 35, kWhite);
  p.Arc(50, 50, 30, 6, 145, 215, kWhite);
}

void Gear(Painter& p) {
  for (int i = 0; i < 8; ++i) {
    float a = static_cast<float>(i) * kPi / 4.f;
    float cx = 50 + std::cos(a) * 33, cy = 50 + std::sin(a) * 33;
    p.Line(50 + std::cos(a) * 24, 50 + std::sin(a) * 24, cx, cy, 15, kWhite);
  }
  p.Circle(50, 50, 28, kWhite);
  p.Circle(50, 50, 11, kWhite, true);
}

// The dark disc sits 4 units lower than the bright one, so a crescent of it stays visible as the
// coin's rim.
void CoinArt(Painter& p) {
  p.Circle(50, 53, 44, Rgb(0xC98A0C));
  p.Circle(50, 49, 44, Rgb(0xFFC531));
  p.Ring(50, 49, 34, 4, Rgb(0xE5A514));
  p.Circle(50, 49, 30, Rgb(0xFFD75E));
  std::vector<Vec2> star;
  for (int i = 0; i < 10; ++i) {
    float a = -kPi / 2 + static_cast<float>(i) * kPi / 5.f, r = i % 2 ? 9.f : 21.f;
    star.push_back({50 + std::cos(a) * r, 50 + std::sin(a) * r});
  }
  p.Polygon(star, Rgb(0xE5A514));
  p.Circle(36, 32, 6, {1, 1, 1, 0.55f});
}

// Ten points, 36 degrees apart and starting straight up, with outer and inner radii taking turns:
// even points are the tips, odd ones the notches.
std::vector<Vec2> StarPoints(float cx, float cy, float outer, float inner) {
  std::vector<Vec2> pts;
  for (int i = 0; i < 10; ++i) {
    float a = -kPi / 2 + static_cast<float>(i) * kPi / 5.f, r = i % 2 ? inner : outer;
    pts.push_back({cx + std::cos(a) * r, cy + std::sin(a) * r});
  }
  return pts;
}

// The shackle goes first so that the body covers its lower ends. The keyhole is erased, which
// makes it transparent through anything painted beneath the lock as well, such as a badge.
void LockArt(Painter& p, Color body, Color shackle) {
  p.Arc(50, 42, 19, 9, 180, 360, shackle);
  p.Line(31, 42, 31, 50, 9, shackle);
  p.Line(69, 42, 69, 50, 9, shackle);
  p.RoundRect(22, 46, 78, 88, 9, body);
  p.Circle(50, 62, 7, body, true);
  p.Line(50, 64, 50, 76, 6, body, true);
}

// A car seen from above, nose up, in a box of design units.
void CarTop(Painter& p, float cx, float cy, float len, Color body, Color roof, Color glass) {
  // Parts scale with len, except the tyres' fixed 2.5 units of overhang. Tyres are drawn before
  // the body, which hides their inner parts, and the roof lies on a longer glass panel so that
  // strips of glass remain as front and rear windows. With len 62 the body is 31 wide.
  float w = len * 0.5f;
  p.RoundRect(cx - w / 2 - 2.5f, cy - len * 0.34f, cx + w / 2 + 2.5f, cy - len * 0.2f, 2, Rgb(0x2B2D33));
  p.RoundRect(cx - w / 2 - 2.5f, cy + len * 0.2f, cx + w / 2 + 2.5f, cy + len * 0.34f, 2, Rgb(0x2B2D33));
  p.RoundRect(cx - w / 2, cy - len / 2, cx + w / 2, cy + len / 2, w * 0.3f, body);
  p.RoundRect(cx - w * 0.38f, cy - len * 0.2f, cx + w * 0.38f, cy + len * 0.22f, w * 0.18f, glass);
  p.RoundRect(cx - w * 0.34f, cy - len * 0.1f, cx + w * 0.34f, cy + len * 0.14f, w * 0.14f, roof);
  p.Circle(cx - w * 0.3f, cy - len * 0.45f, w * 0.1f, Rgb(0xFFF3B0));
  p.Circle(cx + w * 0.3f, cy - len * 0.45f, w * 0.1f, Rgb(0xFFF3B0));
}

// A car from the side, facing right, wheels on `ground`.
void CarSide(Painter& p, float cx, float ground, float len, Color body, Color trim, Color glass) {
  // Heights are multiples of h above ground, and the roof is 2h up. The wheels' lowest point is a
  // quarter of h below ground: with len 72, h is 15.84, so ground = 64 puts the roof at about 32
  // and the tyre bottoms at about 68.
  float h = len * 0.22f;
  p.RoundRect(cx - len / 2, ground - h * 1.25f, cx + len / 2, ground - h * 0.25f, h * 0.35f, body);
  p.Polygon({{cx - len * 0.3f, ground - h * 1.2f},
             {cx - len * 0.2f, ground - h * 2.0f},
             {cx + len * 0.16f, ground - h * 2.0f},
             {cx + len * 0.3f, ground - h * 1.2f}},
            body);
  p.Polygon({{cx - len * 0.25f, ground - h * 1.25f},
             {cx - len * 0.17f, ground - h * 1.85f},
             {cx - len * 0.02f, ground - h * 1.85f},
             {cx - len * 0.02f, ground - h * 1.25f}},
            glass);
  p.Polygon({{cx + len * 0.02f, ground - h * 1.25f},
             {cx + len * 0.02f, ground - h * 1.85f},
             {cx + len * 0.14f, ground - h * 1.85f},
             {cx + len * 0.24f, ground - h * 1.25f}},
            glass);
  p.Line(cx - len / 2 + 2, ground - h * 0.6f, cx + len / 2 - 2, ground - h * 0.6f, 2.2f, trim);
  for (float wx : {cx - len * 0.3f, cx + len * 0.3f}) {
    p.Circle(wx, ground - h * 0.3f, h * 0.55f, Rgb(0x2B2D33));
    p.Circle(wx, ground - h * 0.3f, h * 0.25f, Rgb(0xC9CED6));
  }
  p.Circle(cx + len / 2 - 2, ground - h * 0.95f, 2.2f, Rgb(0xFFF3B0));
}

// A white pill with a darker lip below and a gloss on top, for the image colour to tint.
engine::ui::SpritePixels PillButton(float lipShade, float glossAlpha) {
  // The face ends at 88 and the lip at 98, so 10 units of lip show below. Multiplying by the image
  // colour turns the white face into that colour and the grey lip into a darker version of it.
  return Paint(96, 96, [lipShade, glossAlpha](Painter& p) {
    p.RoundRect(2, 10, 98, 98, 34, {lipShade, lipShade, lipShade, 1});
    p.RoundRect(2, 2, 98, 88, 34, kWhite);
    p.RoundRect(12, 8, 88, 30, 14, {1, 1, 1, glossAlpha});
  }, 40);
}

void RegisterIcons() {
  using engine::ui::Sprites;
  // The closure owns a copy of the art, since it has to outlive this function and its local
  // lambdas.
  auto icon = [](const char* name, Art art) {
    Sprites::Register(name, [art] { return Paint(128, 128, art); });
  };
  icon("icon/play", [](Painter& p) { p.Polygon({{32, 20}, {32, 80}, {82, 50}}, kWhite); });
  icon("icon/pause", [](Painter& p) {
    p.RoundRect(26, 20, 43, 80, 5, kWhite);
    p.RoundRect(57, 20, 74, 80, 5, kWhite);
  });
  icon("icon/replay", [](Painter& p) {
    // The 280 degree sweep leaves an 80 degree gap at the top, where the arrowhead goes.
    p.Arc(50, 52, 28, 11, -40, 240, kWhite);
    p.Polygon({{56, 8}, {80, 22}, {58, 38}}, kWhite);
  });
  icon("icon/skip", [](Painter& p) {
    p.Polygon({{14, 22}, {14, 78}, {48, 50}}, kWhite);
    p.Polygon({{46, 22}, {46, 78}, {80, 50}}, kWhite);
    p.RoundRect(80, 22, 89, 78, 3, kWhite);
  });
  icon("icon/home", [](Painter& p) {
    p.Polygon({{50, 12}, {90, 48}, {80, 48}, {80, 86}, {20, 86}, {20, 48}, {10, 48}}, kWhite);
    p.RoundRect(41, 58, 59, 86, 3, kWhite, true);
  });
  auto arrow = [](bool left) {
    return [left](Painter& p) {
      // Mirrors x about the middle: 14 becomes 86 for the right-pointing form. Mirroring reverses
      // the winding, which Polygon does not mind.
      auto X = [left](float x) { return left ? x : 100 - x; };
      p.Polygon({{X(14), 50}, {X(48), 16}, {X(48), 36}, {X(86), 36}, {X(86), 64}, {X(48), 64}, {X(48), 84}}, kWhite);
    };
  };
  icon("icon/back", arrow(true));
  icon("icon/arrow_left", [](Painter& p) { p.Polygon({{24, 50}, {66, 12}, {76, 22}, {44, 50}, {76, 78}, {66, 88}}, kWhite); });
  icon("icon/arrow_right", [](Painter& p) { p.Polygon({{76, 50}, {34, 12}, {24, 22}, {56, 50}, {24, 78}, {34, 88}}, kWhite); });
  icon("icon/close", [](Painter& p) {
    p.Line(22, 22, 78, 78, 14, kWhite);
    p.Line(78, 22, 22, 78, 14, kWhite);
  });
  icon("icon/check", [](Painter& p) {
    p.Line(18, 52, 40, 74, 14, kWhite);
    p.Line(40, 74, 82, 28, 14, kWhite);
  });
  icon("icon/settings", Gear);
  icon("icon/sound_on", [](Painter& p) {
    Speaker(p);
    p.Arc(50, 50, 14, 7, -50, 50, kWhite);
    p.Arc(50, 50, 30, 7, -50, 50, kWhite);
  });
  icon("icon/sound_off", [](Painter& p) {
    Speaker(p);
    p.Line(62, 38, 84, 62, 7, kWhite);
    p.Line(84, 38, 62, 62, 7, kWhite);
  });
  icon("icon/music_on", Note);
  icon("icon/music_off", [](Painter& p) {
    Note(p);
    Slash(p);
  });
  icon("icon/vibration_on", [](Painter& p) {
    Phone(p);
    Waves(p);
  });
  icon("icon/vibration_off", [](Painter& p) {
    Phone(p);
    Slash(p);
  });
  icon("icon/store", [](Painter& p) {
    p.Arc(50, 36, 15, 7, 180, 360, kWhite);
    p.RoundRect(18, 34, 82, 88, 8, kWhite);
    p.Circle(36, 48, 4, kWhite, true);
    p.Circle(64, 48, 4, kWhite, true);
  });
  icon("icon/garage", [](Painter& p) {
    p.Polygon({{50, 10}, {92, 38}, {92, 88}, {8, 88}, {8, 38}}, kWhite);
    for (float y : {50.f, 61.f, 72.f}) p.RoundRect(22, y, 78, y + 7, 2, kWhite, true);
    p.RoundRect(22, 83, 78, 88, 1, kWhite, true);
  });
  auto video = [](Painter& p) {
    p.RoundRect(10, 26, 68, 74, 10, kWhite);
    p.Polygon({{70, 42}, {92, 28}, {92, 72}, {70, 58}}, kWhite);
    p.Polygon({{30, 38}, {30, 62}, {50, 50}}, kWhite, true);
  };
  icon("icon/video", video);
  icon("puzzle/video_icon", video);
  Sprites::Register("icon/star", [] {
    return Paint(128, 128, [](Painter& p) {
      p.Polygon(StarPoints(50, 54, 44, 19), Rgb(0xD98E04));
      p.Polygon(StarPoints(50, 50, 44, 19), Rgb(0xFFC531));
      p.Polygon(StarPoints(50, 50, 24, 10), Rgb(0xFFDA6B));
    });
  });
  icon("icon/steering_wheel", [](Painter& p) {
    p.Ring(50, 50, 38, 11, kWhite);
    p.Circle(50, 50, 11, kWhite);
    p.Line(14, 46, 86, 46, 9, kWhite);
    p.Line(50, 50, 50, 86, 9, kWhite);
  });
  icon("icon/pedal_gas", [](Painter& p) {
    p.RoundRect(30, 8, 70, 92, 10, kWhite);
    for (float y : {22.f, 36.f, 50.f, 64.f, 78.f}) p.Line(39, y, 61, y, 5, kWhite, true);
  });
  icon("icon/pedal_brake", [](Painter& p) {
    p.RoundRect(12, 26, 88, 74, 10, kWhite);
    for (float x : {28.f, 42.f, 58.f, 72.f}) p.Line(x, 36, x, 64, 5, kWhite, true);
  });
  Sprites::Register("icon/hand", [] {
    // A pointing hand for the tutorial: white with a dark outline so it reads on any ground.
    return Paint(128, 128, [](Painter& p) {
      Color ink = Rgb(0x243447);
      // Draws the same hand larger by grow on each side. Strokes add grow * 2 because their width
      // is a full width, while the rectangle moves each side by grow. The enlarged ink copy must
      // come first, so that 3.5 units of it remain around the white one.
      auto hand = [&](Color c, float grow) {
        p.Line(44, 14, 44, 52, 15 + grow * 2, c);
        p.RoundRect(32 - grow, 44 - grow, 80 + grow, 90 + grow, 14 + grow, c);
        p.Line(56, 50, 56, 58, 13 + grow * 2, c);
        p.Line(68, 52, 68, 60, 13 + grow * 2, c);
        p.Line(34, 62, 20, 50, 12 + grow * 2, c);
      };
      hand(ink, 3.5f);
      hand(kWhite, 0);
    });
  });
  icon("icon/no_internet", [](Painter& p) {
    p.Arc(50, 70, 44, 8, 220, 320, kWhite);
    p.Arc(50, 70, 29, 8, 220, 320, kWhite);
    p.Circle(50, 72, 7, kWhite);
    Slash(p);
  });
  icon("icon/car", [](Painter& p) {
    p.Polygon({{26, 44}, {34, 24}, {66, 24}, {74, 44}}, kWhite);
    p.RoundRect(10, 42, 90, 72, 10, kWhite);
    p.Polygon({{33, 42}, {38, 30}, {62, 30}, {67, 42}}, kWhite, true);
    // Erasing at radius 11 and refilling at 8 leaves a clear ring 3 units wide, which separates
    // the wheels from the body in a single-colour icon.
    p.Circle(28, 74, 11, kWhite, true);
    p.Circle(72, 74, 11, kWhite, true);
    p.Circle(28, 74, 8, kWhite);
    p.Circle(72, 74, 8, kWhite);
  });
  icon("icon/flag", [](Painter& p) {
    p.Line(24, 12, 24, 90, 8, kWhite);
    p.Polygon({{28, 14}, {82, 28}, {28, 46}}, kWhite);
  });
  icon("icon/lock", [](Painter& p) { LockArt(p, kWhite, kWhite); });
  Sprites::Register("icon/coin", [] { return Paint(128, 128, CoinArt); });
  Sprites::Register("puzzle/coin", [] { return Paint(128, 128, CoinArt); });
}

// ---- switches and panels ----

void RegisterWidgets() {
  using engine::ui::Sprites;
  // Each level captures on by value, because the innermost painting runs after this function has
  // returned.
  auto toggle = [](bool on) {
    return [on] {
      return Paint(192, 96, [on](Painter& p) {
        // Design units run 100 across, so this picture is 50 high.
        p.RoundRect(2, 4, 98, 48, 22, {0, 0, 0, 0.18f});
        p.RoundRect(2, 2, 98, 46, 22, on ? Rgb(0x34C77B) : Rgb(0xB8C0CC));
        float kx = on ? 74.f : 26.f;
        p.Circle(kx, 26, 19, {0, 0, 0, 0.15f});
        p.Circle(kx, 24, 19, kWhite);
      });
    };
  };
  Sprites::Register("ui/toggle_on", toggle(true));
  Sprites::Register("ui/toggle_off", toggle(false));
  // Stretchable: the corners keep their roundness however the rect is sized.
  Sprites::Register("ui/panel", [] {
    // The deepest rounded corner reaches 32 units in from an edge, about 31 of the 96 pixels, so
    // the curves stay within the border of 36 and only straight parts stretch.
    return Paint(96, 96, [](Painter& p) {
      p.RoundRect(2, 5, 98, 98, 26, kShade);
      p.RoundRect(2, 2, 98, 94, 26, kWhite);
    }, 36);
  });
  Sprites::Register("ui/button", [] { return PillButton(0.72f, 0.35f); });
  // The win panel's video button: a white pill with a lip, for the image colour to tint green.
  Sprites::Register("puzzle/button_green", [] { return PillButton(0.62f, 0.4f); });
  Sprites::Register("ui/glow", [] {
    Painter p(128, 128);
    // Faint discs with radii from 48 down to 2 pile up towards the middle. Opacity grows from
    // 0.045 at the rim to 1 - 0.955^24, about 0.67, at the centre.
    for (int i = 0; i < 24; ++i) p.Circle(50, 50, 48.f - static_cast<float>(i) * 2.f, {1, 1, 1, 0.045f});
    return p.Finish();
  });
}

// ---- the title badge ----

void RegisterTitle() {
  engine::ui::Sprites::Register("title/logo", [] {
    return Paint(256, 256, [](Painter& p) {
      // A parking sign with a little car rounding its letter.
      p.RoundRect(6, 10, 94, 98, 20, {0, 0, 0, 0.22f});
      p.RoundRect(6, 6, 94, 94, 20, kWhite);
      p.RoundRect(11, 11, 89, 89, 16, Rgb(0x2F6BFF));
      p.Line(38, 26, 38, 74, 12, kWhite);
      // The bowl's ends fall at (48, 27) and (48, 53), exactly where the two bars below end, so
      // the pieces join into one letter.
      p.Arc(48, 40, 13, 12, -90, 90, kWhite);
      p.Line(38, 27, 48, 27, 12, kWhite);
      p.Line(38, 53, 48, 53, 12, kWhite);
      CarTop(p, 72, 72, 22, Rgb(0xFFC83D), Rgb(0xFFE08A), Rgb(0x233044));
    });
  });
}

// The title badge's sign letter and car, full-bleed on the sign's blue: the game's icon on a
// home screen. The picture keeps to the middle four fifths, so a launcher that cuts it to a
// circle or a rounded square keeps all of it.
void AppIconArt(Painter& p) {
  p.VerticalGradient(Rgb(0x3D7BFF), Rgb(0x1D3F9E));
  const Color bay{1, 1, 1, 0.35f};
  p.Line(20, 64, 20, 92, 3, bay);
  p.Line(80, 64, 80, 92, 3, bay);
  constexpr float k = 0.8f;
  // Shrinks a position towards the centre: 38 becomes 40.4. It maps positions only, so radii,
  // widths and the car's length are multiplied by k separately.
  auto at = [](float v) { return 50 + (v - 50) * k; };
  p.Line(at(38), at(26), at(38), at(74), 12 * k, kWhite);
  p.Arc(at(48), at(40), 13 * k, 12 * k, -90, 90, kWhite);
  p.Line(at(38), at(27), at(48), at(27), 12 * k, kWhite);
  p.Line(at(38), at(53), at(48), at(53), 12 * k, kWhite);
  CarTop(p, at(73), at(68), 30 * k, Rgb(0xFFC83D), Rgb(0xFFE08A), Rgb(0x233044));
}

// Stroke letters for the game's name, in a cell 10 wide and 16 high from (x, y) at its top-left.
void Letter(Painter& p, char c, float x, float y, float width, Color ink) {
  auto L = [&](float x0, float y0, float x1, float y1) { p.Line(x + x0, y + y0, x + x1, y + y1, width, ink); };
  switch (c) {
    case 'L': L(1, 0, 1, 16); L(1, 16, 9, 16); break;
    case 'O': p.Ring(x + 5, y + 8, 5.2f, width, ink); break;
    case 'T': L(0, 0, 10, 0); L(5, 0, 5, 16); break;
    case 'W': L(0, 0, 2.5f, 16); L(2.5f, 16, 5, 5); L(5, 5, 7.5f, 16); L(7.5f, 16, 10, 0); break;
    case 'H': L(1, 0, 1, 16); L(9, 0, 9, 16); L(1, 8, 9, 8); break;
    case 'I': L(5, 0, 5, 16); break;
    case 'R':
      L(1, 0, 1, 16);
      L(1, 0, 5, 0);
      L(1, 8, 5, 8);
      // Centred at (5, 4) with radius 4, so it meets the bars at heights 0 and 8.
      p.Arc(x + 5, y + 4, 4, width, -90, 90, ink);
      L(4.5f, 8, 9, 16);
      break;
    default: break;
  }
}

void Word(Painter& p, const char* word, float x, float y, float advance, float width, Color ink) {
  for (const char* c = word; *c; ++c) {
    bool narrow = *c == 'I';
    Letter(p, *c, narrow ? x - advance * 0.25f : x, y, width, ink);
    x += narrow ? advance * 0.5f : advance;
  }
}

void RegisterPuzzleTitle() {
  // The start panel's title: the name in fat letters on a yellow sign.
  engine::ui::Sprites::Register("puzzle/title", [] {
    return Paint(512, 256, [](Painter& p) {
      p.RoundRect(3, 6, 97, 49, 10, {0, 0, 0, 0.25f});
      p.RoundRect(3, 3, 97, 46, 10, Rgb(0x243447));
      p.RoundRect(5, 5, 95, 44, 8, Rgb(0xFFC83D));
      p.RoundRect(8, 7, 92, 18, 6, {1, 1, 1, 0.25f});
      const char* name = "LOTWHIRL";
      // The dark copy sits 1.5 units lower and is drawn first, giving the white letters a drop
      // shadow. From x = 9 with an advance of 11.3, the last stroke ends near 93, inside the
      // sign's edge at 95.
      Word(p, name, 9.f, 15.5f, 11.3f, 3.f, Rgb(0x243447));
      Word(p, name, 9.f, 14, 11.3f, 3.f, kWhite);
    });
  });
}

// ---- store icons and previews ----

struct SkinColours {
  const char* skin;
  Color body, roof, background;
};
// The first field completes the registered names, as in store/icons/cars_taxi and
// store/preview/cars_taxi, so renaming a skin renames its pictures.
const SkinColours kCarSkins[] = {
    {"classic", Rgb(0x2F80ED), Rgb(0x5C9DF2), Rgb(0x5CB8F5)},
    {"taxi", Rgb(0xFFC83D), Rgb(0xFFE08A), Rgb(0xFFD866)},
    {"police", Rgb(0xF5F7FA), Rgb(0x2F6BFF), Rgb(0x4D66E6)},
    {"sports", Rgb(0xF03A47), Rgb(0xFF7A83), Rgb(0xF05C66)},
};

void Badge(Painter& p, Color background) {
  p.RoundRect(4, 8, 96, 98, 18, {0, 0, 0, 0.2f});
  p.RoundRect(4, 4, 96, 94, 18, background);
  p.RoundRect(10, 8, 90, 36, 12, {1, 1, 1, 0.16f});
}

// h is the canvas height in design units: 100 for the square icon, 75 for the wide preview.
// Heights are mostly fractions of h and x is absolute, so one scene fits both shapes. The other
// scenes follow the same scheme.
void TownScene(Painter& p, float h) {
  p.VerticalGradient(Rgb(0x8FD3FF), Rgb(0xDDF3FF));
  p.RoundRect(-5, h * 0.62f, 105, h + 5, 0, Rgb(0x7BD16B));
  const Color houses[] = {Rgb(0xFF8A65), Rgb(0xFFD54F), Rgb(0x64B5F6), Rgb(0xBA68C8)};
  for (int i = 0; i < 4; ++i) {
    float x = 8 + static_cast<float>(i) * 23;
    // The walls end at 0.64h, just below the horizon at 0.62h, so the houses stand in the grass
    // instead of floating on its edge.
    p.RoundRect(x, h * 0.42f, x + 18, h * 0.64f, 1, houses[i]);
    p.Polygon({{x - 2, h * 0.43f}, {x + 9, h * 0.32f}, {x + 20, h * 0.43f}}, Rgb(0xC0504D));
    p.RoundRect(x + 6, h * 0.52f, x + 12, h * 0.64f, 1, Rgb(0x6D4C41));
  }
  p.RoundRect(-5, h * 0.72f, 105, h * 0.9f, 0, Rgb(0x5A6170));
  for (float x = 4; x < 100; x += 16) p.RoundRect(x, h * 0.8f, x + 8, h * 0.82f, 0.5f, kWhite);
}

void BeachScene(Painter& p, float h) {
  p.VerticalGradient(Rgb(0x7FD8FF), Rgb(0xE6F8FF));
  p.Circle(80, h * 0.2f, 9, Rgb(0xFFE066));
  p.RoundRect(-5, h * 0.5f, 105, h * 0.68f, 0, Rgb(0x2BB3E6));
  p.RoundRect(-5, h * 0.62f, 105, h * 0.66f, 0, {1, 1, 1, 0.4f});
  // The sand starts at 0.66h, above the sea's end at 0.68h, and overlaps it so that no strip of
  // sky shows between them.
  p.RoundRect(-5, h * 0.66f, 105, h + 5, 0, Rgb(0xF6D98B));
  p.Line(22, h * 0.9f, 28, h * 0.45f, 4, Rgb(0x8D6E63));
  for (float a : {200.f, 240.f, 300.f, 340.f}) {
    float r = a * kPi / 180.f;
    // The added 6 makes the outer leaves droop: at 200 degrees the tip is about 3 units below the
    // top of the trunk, while at 240 it is about 2 above.
    p.Line(28, h * 0.45f, 28 + std::cos(r) * 16, h * 0.45f + std::sin(r) * 9 + 6, 5, Rgb(0x43A047));
  }
  p.Arc(70, h * 0.86f, 12, 4, 180, 360, Rgb(0xFF6F61));
}

void SnowScene(Painter& p, float h) {
  p.VerticalGradient(Rgb(0xA9C9F0), Rgb(0xEAF3FF));
  p.Circle(25, h * 0.95f, 45, Rgb(0xF4F8FF));
  p.Circle(85, h * 1.0f, 45, Rgb(0xFFFFFF));
  for (float x : {14.f, 40.f, 66.f, 88.f}) {
    // Trees keep a fixed height of 26 units in both sizes; those on the right stand 4 units lower.
    float base = h * 0.72f + (x > 50 ? 4.f : 0.f);
    p.Polygon({{x - 10, base}, {x, base - 26}, {x + 10, base}}, Rgb(0x2E7D5B));
    p.Polygon({{x - 6, base - 12}, {x, base - 26}, {x + 6, base - 12}}, kWhite);
    p.RoundRect(x - 2, base, x + 2, base + 5, 0.5f, Rgb(0x6D4C41));
  }
  // The remainders scatter the flakes in a fixed pattern over the top 60 percent, the same on
  // every run. With h = 100, flake 3 lands at 111 mod 100 = 11 across and 69 mod 60 = 9 down.
  for (int i = 0; i < 14; ++i)
    p.Circle(std::fmod(static_cast<float>(i) * 37.f, 100.f), std::fmod(static_cast<float>(i) * 23.f, h * 0.6f), 1.2f, kWhite);
}

void RegisterStoreArt() {
  using engine::ui::Sprites;
  for (const SkinColours& s : kCarSkins) {
    Sprites::Register(std::string("store/icons/cars_") + s.skin, [s] {
      return Paint(128, 128, [s](Painter& p) {
        Badge(p, s.background);
        CarTop(p, 50, 52, 62, s.body, s.roof, Rgb(0x233044));
      });
    });
    Sprites::Register(std::string("store/preview/cars_") + s.skin, [s] {
      return Paint(256, 192, [s](Painter& p) {
        // Darkens towards the bottom, taking slightly less from blue, so the shade turns a little
        // cooler.
        p.VerticalGradient(s.background, {s.background.r * 0.7f, s.background.g * 0.7f, s.background.b * 0.75f, 1});
        p.RoundRect(-5, 56, 105, 80, 0, Rgb(0x5A6170));
        for (float x = 4; x < 100; x += 18) p.RoundRect(x, 66, x + 9, 69, 1, kWhite);
        CarSide(p, 50, 64, 72, s.body, s.roof, Rgb(0xA8DCF5));
      });
    });
  }
  struct Env {
    const char* skin;
    void (*scene)(Painter&, float);
  } envs[] = {{"town", TownScene}, {"beach", BeachScene}, {"snow", SnowScene}};
  // Entries are captured by copy because envs is a local array that is gone by the time the
  // closures run.
  for (const Env& e : envs) {
    Sprites::Register(std::string("store/icons/env_") + e.skin, [e] {
      Painter p(128, 128);
      e.scene(p, 100);
      // Erases from 70 - 12 = 58 to 82 units from the centre. The corners are 70.7 away and
      // vanish, while the middles of the sides, at 50, stay; the cut starts about 21 units from
      // each corner.
      p.Ring(50, 50, 70, 24, {1, 1, 1, 1}, true);  // rounded corners
      return p.Finish();
    });
    Sprites::Register(std::string("store/preview/env_") + e.skin, [e] {
      Painter p(256, 192);
      e.scene(p, 75);
      return p.Finish();
    });
  }
  auto locked = [](Color background) {
    return [background] {
      return Paint(128, 128, [background](Painter& p) {
        Badge(p, background);
        LockArt(p, Rgb(0xFFC531), Rgb(0xE8EDF3));
      });
    };
  };
  Sprites::Register("store/icons/cars_locked", locked(Rgb(0x8A94A6)));
  Sprites::Register("store/icons/env_locked", locked(Rgb(0x7E9C8A)));
  Sprites::Register("store/icons/coming_soon", [] {
    return Paint(128, 128, [](Painter& p) {
      Badge(p, Rgb(0x9AA3B2));
      // Ends at 400 degrees, that is 40 past a full turn, and the line below starts from that same
      // point, about (61.5, 47.6), to continue the question mark's hook to its stem.
      p.Arc(50, 38, 15, 10, 180, 400, kWhite);
      p.Line(50 + 15 * std::cos(40 * kPi / 180), 38 + 15 * std::sin(40 * kPi / 180), 50, 60, 10, kWhite);
      p.Circle(50, 76, 6, kWhite);
    });
  });
}

}  // namespace

// Because the art is in design units, any side length gives the same composition, only sharper or
// coarser.
engine::ui::SpritePixels PaintAppIcon(int side) { return Paint(side, side, AppIconArt); }

// ---- registration ----

void RegisterSprites() {
  // Makes repeated calls harmless: the first one registers, later ones return at once.
  static bool done = false;
  if (done) return;
  done = true;
  engine::ui::Sprites::SetFolder(std::filesystem::path(LOTWHIRL_ASSETS_DIR) / "sprites");
  RegisterIcons();
  RegisterWidgets();
  RegisterTitle();
  RegisterPuzzleTitle();
  RegisterStoreArt();
}

}  // namespace content
