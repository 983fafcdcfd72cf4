// The start-up scene's controller: asks the advert manager to load every format, offers the
// privacy-consent panel on the very first launch only, then leaves for the main menu after a
// 3-second pause.
#pragma once
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/SceneObject.h"

class loadlevel final : public engine::Component {
 public:
  const char* TypeName() const override { return "loadlevel"; }

  // Present once the panel has been offered; only its presence counts.
  static constexpr const char* kConsentKey = "PrivicyPanel";
  static constexpr float kLoadingPause = 3.f;

  engine::Ref<engine::SceneObject> PrivacyPannel;  // hidden as authored
  float CallingTime = 0.1f;                        // real seconds before the panel shows

  void OnStart() override;
  engine::Routine OpenPrivicyPanel();
  void PrivicyAccept();
  void OPenPrivicyLink();
  engine::Routine load();
};
