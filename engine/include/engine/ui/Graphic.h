// What an interface element shows: images (a sprite tinted by a colour) and texts (string,
// font size, colour, alignment). Graphics are also what the pointer hits.
#pragma once
#include <string>

#include "engine/Math.h"
#include "engine/ui/Canvas.h"

namespace engine::ui {

class Graphic : public UiComponent {
 public:
  Color GetColor() const { return color_; }
  void SetColor(Color c) { color_ = c; }
  float Alpha() const { return color_.a; }
  void SetAlpha(float a) { color_.a = a; }
  // Takes the pointer (and hides what is under it).
  bool RaycastTarget() const { return raycastTarget_; }
  void SetRaycastTarget(bool v) { Change(raycastTarget_, v); }
  // The colour as drawn: alpha multiplied by the canvas groups above.
  Color EffectiveColor() const;
  RectTransform* Rect() const { return RectOf(GetObject()); }

 protected:
  explicit Graphic(bool raycastTarget) : raycastTarget_(raycastTarget) {}

 private:
  Color color_ = Color::White();
  bool raycastTarget_;
};

class Image final : public Graphic {
 public:
  Image() : Graphic(true) {}
  const char* TypeName() const override { return "Image"; }
  // Sprite by name; empty draws a plain coloured rectangle.
  const std::string& Sprite() const { return sprite_; }
  void SetSprite(std::string name) { sprite_ = std::move(name); }
  // Part of a filled image that is shown, 0..1 (left to right).
  float FillAmount() const { return fill_; }
  void SetFillAmount(float f) { fill_ = Clamp01(f); }

 private:
  std::string sprite_;
  float fill_ = 1.f;
};

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

// Labels do not take the pointer unless asked, so a caption never steals a press from what it
// describes.
class Text final : public Graphic {
 public:
  Text() : Graphic(false) { SetColor(Color::Black()); }
  const char* TypeName() const override { return "Text"; }
  const std::string& GetText() const { return text_; }
  void SetText(std::string t) { text_ = std::move(t); }
  int FontSize() const { return fontSize_; }
  void SetFontSize(int s) { fontSize_ = s < 1 ? 1 : s; }
  TextAnchor Alignment() const { return alignment_; }
  void SetAlignment(TextAnchor a) { alignment_ = a; }
  const std::string& Font() const { return font_; }
  void SetFont(std::string f) { font_ = std::move(f); }
  bool Bold() const { return bold_; }
  void SetBold(bool b) { bold_ = b; }
  // Above 0: a line wider than this share of the rectangle's width is drawn smaller, so that it
  // takes exactly that share (the font size stays as set). 0 draws at the font size and wraps.
  float FitWidth() const { return fitWidth_; }
  void SetFitWidth(float share) { fitWidth_ = share < 0 ? 0 : share; }
  // A border of this colour around each letter, so that the text reads over anything behind it;
  // none while its alpha is 0. Its width follows the letters' size.
  Color Outline() const { return outline_; }
  void SetOutline(Color c) { outline_ = c; }

 private:
  Color outline_ = Color::Clear();
  std::string text_, font_ = "DejaVuSans";
  int fontSize_ = 14;
  float fitWidth_ = 0;
  TextAnchor alignment_ = TextAnchor::MiddleCenter;
  bool bold_ = false;
};

}  // namespace engine::ui
