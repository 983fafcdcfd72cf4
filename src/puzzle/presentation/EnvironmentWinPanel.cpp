/*
 * Lays the win panel out for the lot, fades it in and pops its parts up, then counts the landed
 * coins on it. Show comes first and leaves the cue hidden; ShowButtons later switches input on and
 * reveals the cue, and HideWinCanvas ends the win without a fade. In between, SetCoinsAmount and
 * BounceCoin update the counter and the coin image. The canvas fade is kept in a handle so that
 * showing and hiding can stop each other's work, and Init copies the look of another panel.
 */
#include "src/puzzle/presentation/EnvironmentWinPanel.h"

#include <algorithm>
#include <string>

#include "engine/Collider.h"
#include "engine/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiTween.h"
#include "src/puzzle/play/UITouchHandler.h"

namespace {

constexpr float kFadeDuration = 0.5f;
constexpr float kPopDuration = 1.f;
constexpr float kCoinPopDelay = 0.3f;
constexpr float kBounceScale = 1.2f;
constexpr float kBounceDuration = 0.1f;
constexpr float kCueFadeDuration = 0.2f;
// The collect button on the default lot; on bigger lots it grows with the panel's texts.
constexpr float kButtonWidth = 360, kButtonHeight = 110, kButtonLift = 260, kButtonFont = 56;

}  // namespace

void EnvironmentWinPanel::Show(const Tarnwick::Level& level) {
  const GridCell size = level.Size();
  // One tenth of the shorter side in canvas units, at 100 units per cell. A 6 by 8 lot gives u =
  // 60, so the perfect text gets a 600 x 120 box and font size 75.
  const float u = 10.f * static_cast<float>(std::min(size.x, size.y));
  // A flag left over from the previous win would make BounceCoin ignore the new coins.
  isBouncingCoin = false;
  if (noThanksText) noThanksText->GetObject().SetActive(false);
  if (coinsText) coinsText->SetText("");
  if (winCanvas) winCanvas->SetActive(true);
  // A hide still fading out would switch the canvas off under the new win.
  canvasFade_.Kill();
  if (winCanvasGroup) canvasFade_ = engine::ui::TweenAlpha(*winCanvasGroup, 1, kFadeDuration);
  if (winCanvasRect) winCanvasRect->SetSize({static_cast<float>(size.x) * 100, static_cast<float>(size.y) * 100});
  if (perfectText) {
    auto* rect = perfectText->Rect();
    rect->SetSize({10 * u, 2 * u});
    rect->SetAnchoredPosition({0, -u});
    perfectText->SetFontSize(static_cast<int>(2 * u / 200.f * 126.f));
  }
  if (coinImage) {
    auto* rect = coinImage->Rect();
    rect->SetSize({1.2f * u, 1.2f * u});
    rect->SetAnchoredPosition({-u, -4 * u});
  }
  if (coinsText) {
    auto* rect = coinsText->Rect();
    rect->SetSize({3 * u, 1.4f * u});
    rect->SetAnchoredPosition({1.4f * u, -4 * u});
    // For u = 60 this is 52.5, cut to 52, in a box 84 units high.
    coinsText->SetFontSize(static_cast<int>(u * 0.625f * 1.4f));
  }
  if (noThanksText) {
    auto* rect = noThanksText->Rect();
    rect->SetSize({10 * u, 1.1f * u});
    const int font = static_cast<int>(1.1f * u / 100.f * 72.f);
    noThanksText->SetFontSize(font);
    // The offset follows the truncated font size: u = 60 gives font 47 and a lift of about 32.6
    // units.
    rect->SetAnchoredPosition({0, static_cast<float>(font) * 0.6944444f});
  }
  // The scale s rises above 1 once u exceeds 100, which means a shorter side of more than 10
  // cells. At 12 cells u is 120, s is 132 / 110 = 1.2 and the button measures 432 x 132.
  if (getX3Button) {
    // Never smaller than the "Tap to continue" cue stands tall under it.
    const float s = std::max(1.f, 1.1f * u / kButtonHeight);
    auto* rect = engine::ui::RectOf(getX3Button->GetObject());
    rect->SetSize({kButtonWidth * s, kButtonHeight * s});
    rect->SetAnchoredPosition({0, kButtonLift * s});
    // The collider takes the drawn button's width and height, so the touchable area matches what
    // the player sees; its depth is kept.
    if (buttonCollider) buttonCollider->SetSize({kButtonWidth * s, kButtonHeight * s, buttonCollider->Size().z});
    if (getX3ButtonText) {
      getX3ButtonText->Rect()->SetSize({(kButtonWidth - 40) * s, (kButtonHeight - 20) * s});
      getX3ButtonText->SetFontSize(static_cast<int>(kButtonFont * s));
    }
  }
  if (perfectText) {
    engine::Transform& t = perfectText->GetTransform();
    t.SetLocalScale({0, 0, 0});
    engine::Tween::Scale(t, 1.f, kPopDuration, Ease::Type::BackOut);
  }
  if (coinImage) {
    engine::Transform& t = coinImage->GetTransform();
    // Set at once, because the tween waits 0.3 s and the coin would otherwise stand at its old
    // size until then. It reaches full size 1.3 s after Show.
    t.SetLocalScale({0, 0, 0});
    engine::Tween::Scale(t, 1.f, kPopDuration, Ease::Type::BackOut).SetDelay(kCoinPopDelay);
  }
}

void EnvironmentWinPanel::ShowButtons() {
  // Taps are taken from now on, and the cue saying so comes with them.
  UITouchHandler::SetEnabled(true);
  // Checked after input is on, so a panel without a cue still takes taps.
  if (!noThanksText) return;
  // Made transparent before it is activated, so the cue can't flash up at full alpha.
  noThanksText->SetAlpha(0);
  noThanksText->GetObject().SetActive(true);
  engine::ui::TweenAlpha(*noThanksText, 1, kCueFadeDuration);
}

void EnvironmentWinPanel::HideWinCanvas() {
  // At once: the next level is laid out in the same frame, and a fading panel would stand over it.
  isBouncingCoin = false;
  // Killed before the alpha is set, or a fade-in still running would raise it again.
  canvasFade_.Kill();
  if (winCanvasGroup) winCanvasGroup->SetAlpha(0);
  if (winCanvas) winCanvas->SetActive(false);
}

void EnvironmentWinPanel::BounceCoin() {
  // Coins can land faster than a bounce plays. Calls during the 0.2 s of a running bounce are
  // dropped, so tweens don't pile up on the same scales.
  if (isBouncingCoin || !coinImage || !coinsText) return;
  isBouncingCoin = true;
  engine::Tween::Scale(coinsText->GetTransform(), kBounceScale, kBounceDuration);
  // Both tweens last equally long, so the image's completion alone starts the way back for both
  // and finally clears the flag.
  engine::Tween::Scale(coinImage->GetTransform(), kBounceScale, kBounceDuration).OnComplete([this] {
    engine::Tween::Scale(coinsText->GetTransform(), 1.f, kBounceDuration);
    engine::Tween::Scale(coinImage->GetTransform(), 1.f, kBounceDuration).OnComplete([this] { isBouncingCoin = false; });
  });
}

void EnvironmentWinPanel::SetCoinsAmount(int amount) {
  if (!coinsText) return;
  std::string text = std::to_string(amount);
  text.insert(text.begin(), '+');
  coinsText->SetText(std::move(text));
}

// Without a coin image the coins fly to the panel's own position.
Vec3 EnvironmentWinPanel::CoinGatherPoint() const {
  return coinImage ? coinImage->GetTransform().Position() : GetTransform().Position();
}

void EnvironmentWinPanel::Init(const EnvironmentWinPanel& r) {
  // Not copied: the callbacks of a bounce on the old panel clear that panel's flag, so a copied
  // true would stay set here.
  isBouncingCoin = false;
  if (winCanvas && r.winCanvas) winCanvas->SetActive(r.winCanvas->ActiveSelf());
  if (winCanvasRect && r.winCanvasRect) winCanvasRect->SetSize(r.winCanvasRect->Size());
  if (winCanvasGroup && r.winCanvasGroup) winCanvasGroup->SetAlpha(r.winCanvasGroup->Alpha());
  for (auto [mine, theirs] : {std::pair{perfectText, r.perfectText}, std::pair{noThanksText, r.noThanksText}}) {
    if (!mine || !theirs) continue;
    mine->Rect()->SetSize(theirs->Rect()->Size());
    mine->SetFontSize(theirs->FontSize());
  }
  if (buttonCollider && r.buttonCollider) {
    buttonCollider->SetSize(r.buttonCollider->Size());
    buttonCollider->SetCenter(r.buttonCollider->Center());
  }
  if (getX3Button && r.getX3Button) {
    auto* mine = engine::ui::RectOf(getX3Button->GetObject());
    auto* theirs = engine::ui::RectOf(r.getX3Button->GetObject());
    mine->SetSize(theirs->Size());
    // Show derives both size and position of the button from the lot, so both are taken over.
    mine->SetAnchoredPosition(theirs->AnchoredPosition());
  }
  if (getX3ButtonText && r.getX3ButtonText) {
    getX3ButtonText->Rect()->SetSize(r.getX3ButtonText->Rect()->Size());
    getX3ButtonText->SetFontSize(r.getX3ButtonText->FontSize());
  }
}
