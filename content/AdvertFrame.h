// Keeps a screen's content out of the adverts as a safe-area panel keeps it out of a notch.
//
// An AdvertFrame is an element stretched over its parent whose edges are moved in past the
// banner's band along the top and, on screens where the rectangle shows, past the rectangle's
// band: along the bottom of a portrait screen, along the left of a landscape one (the 300 x 250
// rectangle takes most of a portrait screen's width and most of a landscape screen's height).
// A frame `leftOfBanner` instead spans the strip from the left edge to the banner. The bands
// follow the adverts' areas (adsManager::BannerArea, RectangleArea), so they follow the screen as
// it turns; a device that gets no adverts keeps the whole screen. Elements listed in `fitted`
// (anchored at one point of the frame) keep their authored size and offset but are scaled down
// about their anchor, never up, so that they fit inside the frame.
#pragma once
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {
class SceneObject;
class Transform;
namespace ui {
class RectTransform;
}
}  // namespace engine

namespace content {

class AdvertFrame final : public engine::Component {
 public:
  const char* TypeName() const override { return "AdvertFrame"; }

  // A frame named `name` over `parent`, clear of the banner and, when asked, of the rectangle.
  static AdvertFrame* Create(const std::string& name, engine::Transform* parent, bool clearOfRectangle);

  bool clearOfBanner = true;
  bool clearOfRectangle = false;
  // The rectangle's band only while the rectangle is on the screen: the frame makes room when it
  // shows (on a screen that does not normally show it, such as the menu, when it loads late).
  bool rectangleOnlyWhileShown = false;
  bool leftOfBanner = false;
  float margin = 24;  // units of the canvas kept from the adverts and the screen's edges
  // Further room kept free inside the edges, in units of the canvas (left, right, bottom, top);
  // where the rectangle's band lies on the same side, the larger of the two counts.
  float insetLeft = 0, insetRight = 0, insetBottom = 0, insetTop = 0;
  struct Fitted {
    engine::Ref<engine::ui::RectTransform> element;
    engine::Vec2 at;  // its authored anchored position
  };
  std::vector<Fitted> fitted;

  // Adds an element to `fitted`.
  void Fit(engine::SceneObject* element);
  // Lays the frame out again for the screen as it is now.
  void Apply();

  void OnCreate() override { Apply(); }
  void OnEnable() override { Apply(); }
  void OnLateUpdate() override;

 private:
  int width_ = 0, height_ = 0;  // the screen it was laid out for
  engine::Vec2 room_;           // and its own size then (its parent may have changed since)
  bool rectangleShown_ = false;  // and whether the rectangle showed then
};

}  // namespace content
