/*
 * Plays the part of an ad network by answering queued loads after a delay and drawing the results
 * on one shared canvas. StartLoad queues an advert with a due time, and Tick takes out the loads
 * that are due, delivers their outcome and then runs the clock of an open rewarded video. All
 * state sits behind P(). It refers to adverts weakly, so it alone keeps none alive, but banner
 * screens are keyed by plain address. Dispose therefore has to run before an advert's memory is
 * given up.
 */
#include "kit/ads/TestAdProvider.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <vector>

#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"

namespace Tarnwick::Ads {
namespace {

using engine::Ref;
using engine::SceneObject;
using engine::Vec2;
namespace ui = engine::ui;


struct PendingLoad {
  // An advert released while it waits just drops out of the queue on the next Tick.
  std::weak_ptr<AdObject> ad;
  // Measured on the Time::RealNow clock: a load started at 10.0 with a latency of 0.5 is answered
  // by the first Tick at or after 10.5.
  float due = 0;
};

struct ProviderState {
  ProviderSettings settings;
  std::vector<PendingLoad> loads;
  Ref<SceneObject> canvas;
  // Only ShowBannerScreen adds entries, so each key is the address of a BannerView. AdvertOf
  // relies on that when it casts a key back and reads its size.
  std::map<const AdObject*, Ref<SceneObject>> bannerScreens;
  // Read together with fullScreenObject: an expired advert whose page still exists was released
  // while open, and Tick or Dispose then removes the page.
  std::weak_ptr<AdObject> fullScreen;
  Ref<SceneObject> fullScreenObject;
  Ref<ui::Text> countdown;
  float videoLeft = 0;
  // Limits the reward to one per opening; OpenFullScreen clears it.
  bool rewardEarned = false;
};

// Never destroyed: adverts still owned by scene objects may be released after static
// destruction has begun, and they report to the provider when they go.
ProviderState& P() {
  static ProviderState* p = new ProviderState;
  return *p;
}

ui::RectTransform* Place(SceneObject* o, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 size, Vec2 at = {}) {
  ui::RectTransform* rt = ui::RectOf(*o);
  rt->SetAnchors(anchorMin, anchorMax);
  rt->SetPivot(pivot);
  rt->SetSizeDelta(size);
  rt->SetAnchoredPosition(at);
  return rt;
}

// Sets only the size of the box. Callers that need another position call Place on the element
// afterwards, and the returned text lets BuildFullScreen keep hold of the countdown.
ui::Text* Label(engine::Transform* parent, const char* name, const std::string& text, int size, Vec2 box,
                engine::Color color = engine::Color::White()) {
  SceneObject* o = ui::CreateElement(name, parent, box);
  auto* t = o->AddComponent<ui::Text>();
  t->SetText(text);
  t->SetFontSize(size);
  t->SetBold(true);
  t->SetColor(color);
  t->SetAlignment(ui::TextAnchor::MiddleCenter);
  return t;
}

// The canvas every test advert is drawn on; it survives scene loads like the adverts do.
engine::Transform* AdCanvas() {
  if (!P().canvas) {
    SceneObject* o = SceneObject::Create("TestAdverts");
    o->AddComponent<ui::RectTransform>();
    o->AddComponent<ui::Canvas>()->SetSortOrder(kAdvertSortOrder);
    SceneObject::KeepAcrossLoads(o);
    P().canvas = Ref<SceneObject>(o);
  }
  // Follows the screen, which turns with the orientation of each scene.
  P().canvas->GetComponent<ui::Canvas>()->SetScaleFactor(PixelsPerDp());
  return &P().canvas->GetTransform();
}

// The vertical axis runs upwards, so the top edge is 1 and TopLeft is {0, 1}.
Vec2 AnchorOf(AdPosition p) {
  switch (p) {
    case AdPosition::Top: return {0.5f, 1};
    case AdPosition::Bottom: return {0.5f, 0};
    case AdPosition::TopLeft: return {0, 1};
    case AdPosition::TopRight: return {1, 1};
    case AdPosition::BottomLeft: return {0, 0};
    case AdPosition::BottomRight: return {1, 0};
    case AdPosition::Center: return {0.5f, 0.5f};
  }
  // A value outside the enum lands in the centre.
  return {0.5f, 0.5f};
}

// The 300 x 250 rectangle, as opposed to a strip banner.
bool IsRectangle(AdSize size) { return size.height >= 200; }

// Dispose calls this for adverts of every format, so finding no entry is normal.
void RemoveBannerScreen(const AdObject* ad) {
  auto it = P().bannerScreens.find(ad);
  if (it == P().bannerScreens.end()) return;
  if (SceneObject* o = it->second.Get()) {
    o->SetActive(false);  // gone from the screen now, freed at the end of the frame
    SceneObject::Destroy(o);
  }
  P().bannerScreens.erase(it);
}

void ShowBannerScreen(BannerView& banner) {
  // Creates an empty slot on first use. The reference stays valid until it is filled at the end,
  // because inserting into a std::map does not move its other elements.
  auto& slot = P().bannerScreens[&banner];
  if (slot) {
    slot->SetActive(true);
    return;
  }
  bool rect = IsRectangle(banner.Size());
  SceneObject* o = ui::CreateElement(rect ? "TestAdvertRectangle" : "TestAdvertBanner", AdCanvas());
  Vec2 anchor = AnchorOf(banner.Position());
  // Using one point as both anchor and pivot puts the advert's own corner or edge on the matching
  // one of the screen: at BottomLeft, a 300 x 250 rectangle has its lower left corner in the
  // screen's.
  Place(o, anchor, anchor, anchor,
        {static_cast<float>(banner.Size().width), static_cast<float>(banner.Size().height)});
  o->AddComponent<ui::Image>()->SetColor({0.98f, 0.83f, 0.2f, 1});
  float w = static_cast<float>(banner.Size().width);
  Label(&o->GetTransform(), "Label", "Test advert", rect ? 30 : 18, {w, rect ? 60.f : 24.f}, {0.15f, 0.1f, 0.05f, 1});
  Label(&o->GetTransform(), "Format", rect ? "300 x 250 rectangle" : "Banner", rect ? 18 : 11,
        {w, rect ? 40.f : 16.f}, {0.35f, 0.25f, 0.1f, 1});
  // The names looked up here must match those given to Label above. The two boxes meet without
  // overlapping: in the rectangle, the title is 60 high at +20 and covers -10 to 50, and the
  // format line is 40 high at -30 and covers -50 to -10.
  Place(&o->GetTransform().Find("Label")->Object(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f},
        {w, rect ? 60.f : 24.f}, {0, rect ? 20.f : 6.f});
  Place(&o->GetTransform().Find("Format")->Object(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f},
        {w, rect ? 40.f : 16.f}, {0, rect ? -30.f : -14.f});
  slot = Ref<SceneObject>(o);
}

void CloseButton(engine::Transform* parent) {
  SceneObject* b = ui::CreateElement("CloseTestAdvert", parent);
  // Anchor and pivot are both the top right corner, so the offset leaves a 12 unit margin on both
  // sides.
  Place(b, {1, 1}, {1, 1}, {1, 1}, {56, 56}, {-12, -12});
  b->AddComponent<ui::Image>()->SetColor({1, 1, 1, 0.9f});
  b->AddComponent<ui::Button>()->onClick.AddListener([] { TestAdProvider::CloseFullScreen(); });
  Label(&b->GetTransform(), "X", "X", 26, {56, 56}, {0.1f, 0.1f, 0.1f, 1});
}

// Rounds up, so 4.2 seconds left reads "Reward in 5 s" and 0 appears only once the time is used
// up.
std::string CountdownText(float left) {
  return "Reward in " + std::to_string(static_cast<int>(std::ceil(std::max(left, 0.f)))) + " s";
}

// The countdown's first text comes from videoLeft, so OpenFullScreen has to set that before
// calling this.
void BuildFullScreen(AdObject& ad) {
  bool rewarded = ad.Format() == AdFormat::Rewarded;
  SceneObject* o = ui::CreateElement(rewarded ? "TestAdvertRewarded" : "TestAdvertInterstitial", AdCanvas());
  Place(o, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0});
  o->AddComponent<ui::Image>()->SetColor(rewarded ? engine::Color{0.12f, 0.2f, 0.38f, 1}
                                                  : engine::Color{0.2f, 0.14f, 0.32f, 1});
  Label(&o->GetTransform(), "Label", "Test advert", 44, {380, 70});
  Label(&o->GetTransform(), "Format", rewarded ? "Rewarded video" : "Interstitial", 24, {380, 40},
        {0.85f, 0.85f, 0.95f, 1});
  Place(&o->GetTransform().Find("Format")->Object(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {380, 40},
        {0, -60});
  if (rewarded) {
    ui::Text* t = Label(&o->GetTransform(), "Countdown", CountdownText(P().videoLeft), 22, {380, 40},
                        {1, 0.9f, 0.4f, 1});
    Place(&t->GetObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {380, 40}, {0, -110});
    P().countdown = Ref<ui::Text>(t);
  }
  CloseButton(&o->GetTransform());
  P().fullScreenObject = Ref<SceneObject>(o);
}

// Removes only the page. Clearing fullScreen and telling the advert are left to the callers, and
// calling it with no page open does no harm.
void DropFullScreenObject() {
  if (SceneObject* o = P().fullScreenObject.Get()) {
    o->SetActive(false);
    SceneObject::Destroy(o);
  }
  P().fullScreenObject.Reset();
  P().countdown.Reset();
}

}  // namespace

// Latency is applied when a load starts, but the mode is read again when it falls due, so a switch
// to Fail also fails loads that are already waiting.
void TestAdProvider::Configure(const ProviderSettings& settings) { P().settings = settings; }
const ProviderSettings& TestAdProvider::Settings() { return P().settings; }

// Matches exactly, in lower case. Unknown text leaves mode untouched, which is how
// ConfigureFromOptions keeps its default.
bool TestAdProvider::ParseMode(const std::string& text, FillMode& mode) {
  if (text == "fill") mode = FillMode::Fill;
  else if (text == "fail") mode = FillMode::Fail;
  else if (text == "none") mode = FillMode::None;
  else return false;
  return true;
}

const char* TestAdProvider::ModeName(FillMode mode) {
  switch (mode) {
    case FillMode::Fill: return "fill";
    case FillMode::Fail: return "fail";
    case FillMode::None: return "none";
  }
  return "fill";
}

void TestAdProvider::ConfigureFromOptions() {
  // Starts from the defaults, so values set earlier through Configure, such as the video length,
  // are replaced too.
  ProviderSettings s;
  std::string mode = engine::Application::Option("ads");
  if (!mode.empty() && !ParseMode(mode, s.mode))
    engine::Log::Warning("Test adverts: unknown answer '" + mode + "', filling every request");
  std::string latency = engine::Application::Option("adLatency");
  if (!latency.empty()) {
    float v = -1;
    auto [p, ec] = std::from_chars(latency.data(), latency.data() + latency.size(), v);
    // The whole text must be a number: for "0.5s" parsing stops at the "s", short of the end, and
    // the value is refused. from_chars also accepts "nan" and "inf", hence the test for a finite
    // value.
    if (ec == std::errc() && p == latency.data() + latency.size() && std::isfinite(v) && v >= 0 && v <= 3600)
      s.latencySeconds = v;
    else
      engine::Log::Warning("Test adverts: latency '" + latency + "' is not a number of seconds from 0 to 3600");
  }
  P().settings = s;
}

bool TestAdProvider::FullScreenOpen() { return !P().fullScreen.expired(); }

std::optional<AdFormat> TestAdProvider::FullScreenFormat() {
  if (auto open = P().fullScreen.lock()) return open->Format();
  return std::nullopt;
}

const char* TestAdProvider::AdvertOf(const SceneObject* element) {
  // Walks up from the element, so the "X" on a close button is traced through the button to its
  // page. A null element skips the loop and gives null.
  for (const engine::Transform* t = element ? &element->GetTransform() : nullptr; t; t = t->Parent()) {
    const SceneObject* o = &t->Object();
    if (o == P().fullScreenObject.Get())
      return FullScreenFormat() == AdFormat::Rewarded ? "rewarded video" : "interstitial";
    for (auto& [ad, screen] : P().bannerScreens)
      if (o == screen.Get()) return IsRectangle(static_cast<const BannerView*>(ad)->Size()) ? "rectangle" : "banner";
  }
  return nullptr;
}
float TestAdProvider::VideoSecondsLeft() { return FullScreenOpen() ? P().videoLeft : 0.f; }

void TestAdProvider::StartLoad(const std::shared_ptr<AdObject>& ad) {
  // Keeps one pending answer per advert. With a latency of 0.5, loads at 1.0 and 1.2 give a single
  // answer at 1.7. As this comes before the None test, a repeated load in that mode also cancels
  // the earlier answer.
  std::erase_if(P().loads, [&](const PendingLoad& l) { return l.ad.lock() == ad; });
  if (P().settings.mode == FillMode::None) return;  // nobody answers
  P().loads.push_back({ad, engine::Time::RealNow() + P().settings.latencySeconds});
}

// Hiding keeps the screen's object for the next show. A banner hidden before it was ever shown has
// no entry, and find, unlike operator[], does not create one.
void TestAdProvider::BannerVisibilityChanged(BannerView& banner) {
  if (banner.IsShown()) ShowBannerScreen(banner);
  else if (auto it = P().bannerScreens.find(&banner); it != P().bannerScreens.end() && it->second)
    it->second->SetActive(false);
}

void TestAdProvider::OpenFullScreen(const std::shared_ptr<AdObject>& ad) {
  P().fullScreen = ad;
  P().videoLeft = ad->Format() == AdFormat::Rewarded ? P().settings.videoSeconds : 0.f;
  P().rewardEarned = false;
  BuildFullScreen(*ad);
  // Comes last, so that handlers of the opening event find the page built and the video clock set.
  ad->DeliverOpening();
}

void TestAdProvider::CloseFullScreen() {
  // Holds the advert until DeliverClosed returns, since a handler may drop its owner's pointer by
  // requesting a successor. The state is cleared first, so that handler already sees no advert
  // open.
  std::shared_ptr<AdObject> ad = P().fullScreen.lock();
  P().fullScreen.reset();
  DropFullScreenObject();
  if (ad) ad->DeliverClosed();
}

void TestAdProvider::Dispose(AdObject& ad) {
  std::erase_if(P().loads, [&](const PendingLoad& l) {
    auto locked = l.ad.lock();
    return !locked || locked.get() == &ad;
  });
  RemoveBannerScreen(&ad);
  // A full-screen advert disposed of while open closes without telling anyone.
  auto open = P().fullScreen.lock();
  // An advert that is being destroyed can no longer be locked, so it cannot be compared. A page
  // left without a living advert is then taken to be its page.
  if (open.get() == &ad || (!open && P().fullScreenObject)) {
    P().fullScreen.reset();
    DropFullScreenObject();
  }
}

void TestAdProvider::Tick() {
  float now = engine::Time::RealNow();
  // Due adverts are collected before any is answered, because a handler may call StartLoad and
  // change the queue while it is being walked. The strong pointers keep them alive until their
  // turn.
  std::vector<std::shared_ptr<AdObject>> due;
  std::erase_if(P().loads, [&](const PendingLoad& l) {
    auto ad = l.ad.lock();
    if (!ad) return true;
    if (l.due > now) return false;
    due.push_back(std::move(ad));
    return true;
  });
  bool online = engine::Application::Reachability() != engine::NetworkReachability::NotReachable;
  for (auto& ad : due) {
    // A handler that ran earlier in this loop may have changed this advert's state.
    if (ad->State() != AdState::Loading) continue;
    // The network is tested before the mode, so an offline device reports a network error even
    // when set to fail.
    if (!online) ad->DeliverFailed({2, "Network error"});
    else if (P().settings.mode == FillMode::Fail) ad->DeliverFailed({3, "No fill"});
    else {
      ad->DeliverLoaded();
      if (ad->Format() == AdFormat::Banner) BannerVisibilityChanged(static_cast<BannerView&>(*ad));
    }
  }
  // The video plays on real time: the game's pause does not stop an advert.
  auto open = P().fullScreen.lock();
  if (open && open->Format() == AdFormat::Rewarded && !P().rewardEarned) {
    P().videoLeft -= engine::Time::RealDelta();
    if (P().videoLeft <= 0) {
      P().videoLeft = 0;
      // Set before the delivery, so a handler that leads back here cannot earn a second reward.
      // The page stays open until it is closed.
      P().rewardEarned = true;
      static_cast<RewardedAd&>(*open).DeliverEarnedReward({P().settings.rewardType, P().settings.rewardAmount});
      // Tested after the delivery, because a handler may have closed the page and reset the
      // countdown.
      if (P().countdown) P().countdown->SetText("Reward earned");
    } else if (P().countdown) {
      P().countdown->SetText(CountdownText(P().videoLeft));
    }
  }
  if (!open && P().fullScreenObject) DropFullScreenObject();
}

void TestAdProvider::Reset() {
  // Waiting loads are forgotten without an answer.
  P() = ProviderState{};
  ConfigureFromOptions();
}

}  // namespace Tarnwick::Ads
