/*
 * Animates the position, size, colour and opacity of UI elements by handing Tween::To a getter, a
 * setter, an end value, a duration and an ease for one property.
 */
#include "engine/ui/UiTween.h"

namespace engine::ui {

TweenHandle TweenAnchoredPosition(RectTransform& rect, Vec2 to, float duration, Ease::Type ease) {
  // The lambdas copy this raw pointer and may run after the function has returned, so the element
  // must still exist whenever either is called; the pointer also goes in as the first argument.
  RectTransform* r = &rect;
  return Tween::To<Vec2>(
      r, [r] { return r->AnchoredPosition(); }, [r](const Vec2& v) { r->SetAnchoredPosition(v); }, to, duration, ease);
}

TweenHandle TweenSizeDelta(RectTransform& rect, Vec2 to, float duration, Ease::Type ease) {
  RectTransform* r = &rect;
  return Tween::To<Vec2>(
      r, [r] { return r->SizeDelta(); }, [r](const Vec2& v) { r->SetSizeDelta(v); }, to, duration, ease);
}

TweenHandle TweenColor(Graphic& graphic, Color to, float duration, Ease::Type ease) {
  Graphic* g = &graphic;
  return Tween::To<Color>(
      g, [g] { return g->GetColor(); }, [g](const Color& c) { g->SetColor(c); }, to, duration, ease);
}

TweenHandle TweenAlpha(Graphic& graphic, float to, float duration, Ease::Type ease) {
  Graphic* g = &graphic;
  return Tween::To<float>(
      g, [g] { return g->Alpha(); }, [g](const float& a) { g->SetAlpha(a); }, to, duration, ease);
}

TweenHandle TweenAlpha(CanvasGroup& group, float to, float duration, Ease::Type ease) {
  CanvasGroup* g = &group;
  return Tween::To<float>(
      g, [g] { return g->Alpha(); }, [g](const float& a) { g->SetAlpha(a); }, to, duration, ease);
}

}  // namespace engine::ui
