/*
 * Puts a banner on the screen when a save has failed. The component polls for a pending notice
 * every frame, shows the banner, counts real seconds and hides it again. It sits on the canvas and
 * not on the banner, so hiding the banner leaves the polling object active.
 */
#include "content/SaveNotice.h"

#include <nlohmann/json.hpp>

#include "engine/Component.h"
#include "engine/Dump.h"
#include "engine/SaveProblems.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "kit/ads/Advertising.h"

namespace content {
namespace {

class SaveNotice final : public engine::Component {
 public:
  engine::Ref<engine::SceneObject> banner;

  void OnUpdate() override {
    // A notice taken while the banner is still up starts its time again from zero.
    if (engine::SaveProblems::TakeNotice()) {
      shownFor_ = 0;
      if (banner) banner->SetActive(true);
    }
    // Nothing is counted while the banner is hidden or gone.
    if (!banner || !banner->ActiveSelf()) return;
    // Real time: the notice also reads over a paused game.
    shownFor_ += engine::Time::RealDelta();
    if (shownFor_ >= kSaveNoticeSeconds) banner->SetActive(false);
  }
  const char* TypeName() const override { return "SaveNotice"; }

 private:
  float shownFor_ = 0;
};

}  // namespace

void InstallSaveNotice() {
  // The canvas outlives scene loads, so a second call finds it by name and adds no second banner
  // or dump section.
  if (engine::SceneObject::Find("SaveNoticeCanvas")) return;
  // Above every screen, the adverts and the consent panel's shade included: it takes no touch, so
  // what lies under it still answers.
  engine::SceneObject* canvas =
      engine::ui::CreateCanvas("SaveNoticeCanvas", {1080, 1920}, 0.5f, Tarnwick::Ads::kAdvertSortOrder + 2);
  engine::SceneObject::KeepAcrossLoads(canvas);
  auto* group = canvas->AddComponent<engine::ui::CanvasGroup>();
  group->SetBlocksRaycasts(false);
  group->SetInteractable(false);

  engine::SceneObject* banner = engine::ui::CreateElement("SaveNotice", &canvas->GetTransform(), {900, 110});
  auto* rect = banner->GetComponent<engine::ui::RectTransform>();
  // Both anchors are the middle of the top edge, so the offset of -150 runs downwards from there
  // at any screen height.
  rect->SetAnchors({0.5f, 1}, {0.5f, 1});
  rect->SetAnchoredPosition({0, -150});
  banner->AddComponent<engine::ui::Image>()->SetColor({0.12f, 0.12f, 0.16f, 0.88f});
  engine::SceneObject* label = engine::ui::CreateElement("SaveNoticeText", &banner->GetTransform(), {880, 90});
  auto* text = label->AddComponent<engine::ui::Text>();
  text->SetText(kSaveNoticeText);
  text->SetFontSize(44);
  text->SetColor(engine::Color::White());
  text->SetBold(true);
  banner->SetActive(false);

  canvas->AddComponent<SaveNotice>()->banner = banner;
  // The section holds a Ref and tests it, so a banner that is gone reads as not shown.
  engine::Dump::AddSection("saves", [banner = engine::Ref<engine::SceneObject>(banner)] {
    return nlohmann::json{{"failed", engine::SaveProblems::Any()}, {"noticeShown", banner && banner->ActiveSelf()}};
  });
}

}  // namespace content
