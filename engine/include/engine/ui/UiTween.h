// Tweens of interface values: anchored position, size, colour and alpha. Each tween belongs to
// the component it drives and dies with it.
#pragma once
#include "engine/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace engine::ui {

TweenHandle TweenAnchoredPosition(RectTransform& rect, Vec2 to, float duration, Ease::Type ease = kDefaultEase);
TweenHandle TweenSizeDelta(RectTransform& rect, Vec2 to, float duration, Ease::Type ease = kDefaultEase);
TweenHandle TweenColor(Graphic& graphic, Color to, float duration, Ease::Type ease = kDefaultEase);
// The graphic's own alpha; its colour otherwise stays.
TweenHandle TweenAlpha(Graphic& graphic, float to, float duration, Ease::Type ease = kDefaultEase);
TweenHandle TweenAlpha(CanvasGroup& group, float to, float duration, Ease::Type ease = kDefaultEase);

}  // namespace engine::ui
