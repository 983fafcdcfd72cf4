// The interface's pictures, painted in code at first use: white icons (tinted by the image's
// colour), coloured icons (coin, star, badges), switches, panels, the title badge and the
// store's skin icons and previews. PNG files under assets/sprites/ replace any of them by name.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/Math.h"
#include "engine/ui/Sprite.h"

namespace content {

// Registers every painted sprite and the assets/sprites folder; later calls do nothing.
void RegisterSprites();

// The game's icon for a home screen, `side` pixels square, painted edge to edge.
engine::ui::SpritePixels PaintAppIcon(int side);

// A small anti-aliased painter on a square or rectangular RGBA picture. Shapes are placed in a
// design space of 100 units across the picture's width (y down, as rows are stored); each is
// composited over what is there, or cuts it away when `erase` is set.
class Painter {
 public:
  Painter(int width, int height);
  float Scale() const { return scale_; }

  void Circle(float cx, float cy, float r, engine::Color c, bool erase = false);
  void Ring(float cx, float cy, float r, float thickness, engine::Color c, bool erase = false);
  // A ring from angle a0 to a1 (degrees, 0 along +x, clockwise on the picture).
  void Arc(float cx, float cy, float r, float thickness, float a0, float a1, engine::Color c, bool erase = false);
  void RoundRect(float x0, float y0, float x1, float y1, float radius, engine::Color c, bool erase = false);
  // A line with round ends.
  void Line(float x0, float y0, float x1, float y1, float width, engine::Color c, bool erase = false);
  // A closed polygon (any winding, even-odd fill).
  void Polygon(const std::vector<engine::Vec2>& points, engine::Color c, bool erase = false);
  // Top-to-bottom gradient over the whole picture, under everything drawn later.
  void VerticalGradient(engine::Color top, engine::Color bottom);

  engine::ui::SpritePixels Finish(int nineSliceBorder = 0);

 private:
  template <typename Coverage>
  void Fill(float x0, float y0, float x1, float y1, engine::Color c, bool erase, Coverage coverage);
  int w_, h_;
  float scale_;
  std::vector<float> px_;  // straight RGBA
};

}  // namespace content
