// Pointer event dispatch over an interface of 500 elements (a canvas of rows of image tiles,
// a handler on every tile): a frame carrying one pointer event (layout, hit list and delivery),
// the layout and hit list alone, the check that an unchanged layout still holds, and the
// topmost-element search alone.
#include <benchmark/benchmark.h>

#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "internal/UiEvents.h"

using namespace engine;
using namespace engine::ui;

namespace {

int g_hits = 0;

class Counter : public Component, public IPointerDownHandler, public IPointerUpHandler, public IPointerClickHandler {
 public:
  void OnPointerDown(PointerEventData&) override { ++g_hits; }
  void OnPointerUp(PointerEventData&) override { ++g_hits; }
  void OnPointerClick(PointerEventData&) override { ++g_hits; }
};

// 25 rows of 20 tiles: 500 elements with images, under a full-screen background.
void BuildInterface() {
  Engine::Reset();
  Screen::SetSize(1080, 1920);
  SceneObject* canvas = CreateCanvas("Canvas");
  SceneObject* background = CreateElement("background", &canvas->GetTransform());
  RectOf(*background)->SetAnchors({0, 0}, {1, 1});
  RectOf(*background)->SetSizeDelta({0, 0});
  for (int row = 0; row < 25; ++row) {
    SceneObject* r = CreateElement("row", &background->GetTransform(), {1080, 76});
    RectOf(*r)->SetAnchoredPosition({0, -912.f + static_cast<float>(row) * 76.f});
    for (int col = 0; col < 20; ++col) {
      SceneObject* tile = CreateElement("tile", &r->GetTransform(), {50, 70});
      RectOf(*tile)->SetAnchoredPosition({-513.f + static_cast<float>(col) * 54.f, 0});
      tile->AddComponent<Image>();
      tile->AddComponent<Counter>();
    }
  }
  Engine::Get().Frame();
}

// The first tile of the first row: the last thing the topmost search reaches.
constexpr Vec2 kFirstTile{540 - 513, 960 - 912};

void BM_FrameWithOnePointerEvent(benchmark::State& state) {
  BuildInterface();
  bool down = true;
  for (auto _ : state) {
    Input::QueuePointer(down ? PointerEventKind::Down : PointerEventKind::Up, kFirstTile);
    Engine::Get().Frame();
    down = !down;
  }
  benchmark::DoNotOptimize(g_hits);
  state.counters["targets"] = static_cast<double>(EventSystem::Current().Targets().size());
}
BENCHMARK(BM_FrameWithOnePointerEvent)->Unit(benchmark::kMicrosecond);

void BM_FrameWithoutPointerEvents(benchmark::State& state) {
  BuildInterface();
  for (auto _ : state) Engine::Get().Frame();
}
BENCHMARK(BM_FrameWithoutPointerEvents)->Unit(benchmark::kMicrosecond);

void BM_LayoutAndHitList(benchmark::State& state) {
  BuildInterface();
  for (auto _ : state) {
    engine::ui::internal::EventSystemAccess::Rebuild(EventSystem::Current());
    benchmark::DoNotOptimize(EventSystem::Current().Targets().data());
  }
}
BENCHMARK(BM_LayoutAndHitList)->Unit(benchmark::kMicrosecond);

// Nothing changed since the last layout: only the check that it still holds.
void BM_HitListUpToDate(benchmark::State& state) {
  BuildInterface();
  engine::ui::internal::EventSystemAccess::Rebuild(EventSystem::Current());
  for (auto _ : state) {
    EventSystem::Current().Refresh();
    benchmark::DoNotOptimize(EventSystem::Current().Targets().data());
  }
}
BENCHMARK(BM_HitListUpToDate)->Unit(benchmark::kMicrosecond);

void BM_TopmostSearch(benchmark::State& state) {
  BuildInterface();
  engine::ui::internal::EventSystemAccess::Rebuild(EventSystem::Current());
  for (auto _ : state) benchmark::DoNotOptimize(EventSystem::Current().RaycastTop(kFirstTile));
}
BENCHMARK(BM_TopmostSearch)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
