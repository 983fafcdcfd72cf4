/*
 * Turns the advert areas and insets into one rectangle, then shrinks the fitted elements to stay
 * inside it. Apply does the layout and stores the screen size, frame size and rectangle state it
 * used; OnLateUpdate compares these with the current ones and calls Apply again only when one
 * differs. The margin and insets are not compared, so changing them later needs a call to Apply.
 */
#include "content/AdvertFrame.h"

#include <algorithm>

#include "engine/Application.h"
#include "engine/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "src/ads/adsManager.h"

namespace content {

using namespace engine;

AdvertFrame* AdvertFrame::Create(const std::string& name, Transform* parent, bool clearOfRectangle) {
  SceneObject* o = ui::CreateElement(name, parent);
  o->SetActive(false);  // fields first, then the first layout
  auto* frame = o->AddComponent<AdvertFrame>();
  frame->clearOfRectangle = clearOfRectangle;
  o->SetActive(true);
  return frame;
}

void AdvertFrame::Fit(SceneObject* element) {
  ui::RectTransform* rt = ui::RectOf(*element);
  // The offset is read before Apply scales it, so add an element once: a second Fit would record
  // an offset that may already be shrunk.
  fitted.push_back({Ref<ui::RectTransform>(rt), rt->AnchoredPosition()});
  Apply();
}

namespace {

// The largest scale, at most 1, at which a box reaching from `low` to `high` around its anchor
// (at `anchor` along a room of `room`) stays inside the room.
float FitAlong(float anchor, float room, float low, float high) {
  // An anchor at 100 in a room of 400, with low -150 and high 50, allows 100/150 and 300/50, so
  // the result is about 0.67.
  float s = 1.f;
  if (low < 0) s = std::min(s, anchor / -low);
  if (high > 0) s = std::min(s, (room - anchor) / high);
  return std::max(s, 0.f);
}

}  // namespace

void AdvertFrame::OnLateUpdate() {
  const ui::RectTransform* rt = ui::RectOf(GetObject());
  if (Screen::Width() != width_ || Screen::Height() != height_ || (rt && rt->Size() != room_) ||
      (rectangleOnlyWhileShown && adsManager::RectangleShown() != rectangleShown_))
    Apply();
}

void AdvertFrame::Apply() {
  ui::RectTransform* rt = ui::RectOf(GetObject());
  ui::Canvas* canvas = rt ? rt->GetCanvas() : nullptr;
  if (!rt || !canvas) return;
  width_ = Screen::Width();
  height_ = Screen::Height();
  const float scale = canvas->ScaleFactor();
  rectangleShown_ = adsManager::RectangleShown();
  float left = insetLeft, right = margin + insetRight, bottom = insetBottom, top = margin + insetTop;
  // Screen pixels divided by the scale give canvas units, as for the advert areas below.
  const float canvasWidth = static_cast<float>(width_) / scale;
  if (leftOfBanner) {
    const Rect banner = adsManager::BannerArea();
    if (banner.height > 0) right += canvasWidth - banner.x / scale;
  } else if (clearOfBanner) {
    const Rect banner = adsManager::BannerArea();
    if (banner.height > 0) top += banner.height / scale;
  }
  if (clearOfRectangle && (!rectangleOnlyWhileShown || rectangleShown_)) {
    const Rect rectangle = adsManager::RectangleArea();
    if (rectangle.height > 0) {
      if (width_ > height_) left = std::max(left, rectangle.width / scale);
      else bottom = std::max(bottom, rectangle.height / scale);
    }
  }
  // Added after the max, so the margin is kept beyond whichever of band and inset won.
  left += margin;
  bottom += margin;
  rt->SetAnchors({0, 0}, {1, 1});
  rt->SetPivot({0.5f, 0.5f});
  // With left 100 and right 40, the width shrinks by 140 and the centre moves 30 to the right.
  rt->SetSizeDelta({-(left + right), -(top + bottom)});
  rt->SetAnchoredPosition({(left - right) / 2, (bottom - top) / 2});

  const Vec2 room = rt->Size();
  room_ = room;
  for (Fitted& f : fitted) {
    ui::RectTransform* child = f.element.Get();
    if (!child) continue;
    const Vec2 size = child->Size(), pivot = child->Pivot(), anchor = child->AnchorMin();
    const float s = std::min(FitAlong(anchor.x * room.x, room.x, f.at.x - pivot.x * size.x, f.at.x + (1 - pivot.x) * size.x),
                             FitAlong(anchor.y * room.y, room.y, f.at.y - pivot.y * size.y, f.at.y + (1 - pivot.y) * size.y));
    child->GetTransform().SetLocalScale({s, s, 1});
    // Starts from the recorded offset, so repeated layouts do not compound the scale.
    child->SetAnchoredPosition(f.at * s);
  }
}

}  // namespace content
