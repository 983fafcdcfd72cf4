// The interface: layout of anchored rectangles on the screen, pointer events reaching the
// topmost element that takes the pointer, buttons, sliders, pressing by name and tweens.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/UiTween.h"

using namespace engine;
using namespace engine::ui;

namespace {

// Lays out elements on a 1080 x 1920 screen, queues pointer events, runs engine frames and checks
// who received what. The tests share this log: a Recorder on an element appends its own object's
// name and the event kind, so the entries show both the receiver and the order. Queued events take
// effect when a frame runs, so a test pairs each with a Frame call before reading the log. The log
// is global and outlives a fixture, so SetUp empties it, and tests clear it again between taps.
// Rects, slider values and tweens are read back directly.
std::vector<std::string> g_events;

// Logs every pointer event it gets as "name:kind".
class Recorder : public Component,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler,
                 public IDragHandler {
 public:
  void OnPointerDown(PointerEventData&) override { Log("down"); }
  void OnPointerUp(PointerEventData&) override { Log("up"); }
  void OnPointerClick(PointerEventData&) override { Log("click"); }
  void OnDrag(PointerEventData& e) override {
    Log("drag");
    lastDelta = e.delta;
    lastPress = e.pressPosition;
  }
  Vec2 lastDelta, lastPress;

 private:
  void Log(const char* kind) { g_events.push_back(GetObject().Name() + ":" + kind); }
};

// The screen is as large as the canvas reference, so one canvas unit is one pixel until a test
// changes either.
class UiTest : public ::testing::Test {
 protected:
  // The table test at the end also calls this by hand for each row, so it must leave nothing from
  // an earlier run: objects, screen size, log and `canvas` are all set anew.
  void SetUp() override {
    Engine::Reset();
    Screen::SetSize(1080, 1920);
    g_events.clear();
    canvas = CreateCanvas("Canvas");
  }

  // An image of `size` centred at `pos` (pixels from the centre of the screen).
  static SceneObject* Panel(const char* name, SceneObject* parent, Vec2 pos, Vec2 size, bool recorder = true) {
    // Elements made later under the same parent lie above earlier ones, so the order of Panel
    // calls decides who is hit where they overlap. The Image makes the element a raycast target.
    SceneObject* o = CreateElement(name, &parent->GetTransform(), size);
    o->AddComponent<Image>();
    if (recorder) o->AddComponent<Recorder>();
    RectOf(*o)->SetAnchoredPosition(pos);
    return o;
  }

  // Press and release each get a frame of their own. Both are at the same point, so no drag comes
  // between them.
  static void Tap(Vec2 p) {
    Input::QueuePointer(PointerEventKind::Down, p);
    Engine::Get().Frame();
    Input::QueuePointer(PointerEventKind::Up, p);
    Engine::Get().Frame();
  }

  SceneObject* canvas = nullptr;
  const Vec2 centre{540, 960};
};

TEST_F(UiTest, RectsFollowAnchorsParentsAndTheCanvasScale) {
  SceneObject* top = CreateElement("top", &canvas->GetTransform(), {200, 100});
  RectTransform* rt = RectOf(*top);
  // Both anchors sit in the middle of the parent's top edge, with y pointing up. The centre is
  // then (540, 1920 - 100), and taking off half of 200 x 100 gives the corner (440, 1770).
  rt->SetAnchors({0.5f, 1}, {0.5f, 1});
  rt->SetAnchoredPosition({0, -100});
  SceneObject* inner = CreateElement("inner", &top->GetTransform());
  RectTransform* in = RectOf(*inner);
  // Anchors at opposite corners stretch the element with its parent, and the size delta is added
  // to that: 200 - 20 by 100 - 20, set in by 10 on each side.
  in->SetAnchors({0, 0}, {1, 1});
  in->SetSizeDelta({-20, -20});

  EXPECT_EQ(rt->ScreenRect(), (Rect{440, 1770, 200, 100}));
  EXPECT_EQ(in->ScreenRect(), (Rect{450, 1780, 180, 80}));

  Screen::SetSize(2160, 3840);  // twice the reference: everything doubles
  EXPECT_EQ(rt->ScreenRect(), (Rect{880, 3540, 400, 200}));

  // Wider than the reference and matching the height: 1080 / 1920 pixels per canvas unit.
  Screen::SetSize(1920, 1080);
  // The scale becomes 1080 / 1920 = 0.5625. The centre lies 100 * 0.5625 = 56.25 pixels below the
  // top edge, half the height is 28.125 pixels, and the canvas is about 3413 units wide.
  canvas->GetComponent<CanvasScaler>()->SetMatchWidthOrHeight(1);
  Rect r = rt->ScreenRect();
  EXPECT_NEAR(r.x, 960 - 56.25f, 1e-3f);
  EXPECT_NEAR(r.y + r.height, 1080 - 100 * 0.5625f + 28.125f, 1e-3f);
  EXPECT_NEAR(r.width, 112.5f, 1e-3f);
  EXPECT_NEAR(RectOf(*canvas)->Size().x, 1920 / 0.5625f, 1e-2f);

  // Moving the transform moves the anchored position with it.
  Screen::SetSize(1080, 1920);
  canvas->GetComponent<CanvasScaler>()->SetMatchWidthOrHeight(0);
  rt->SyncUp();
  // The anchor is at y = 1920, so a pivot at y = 960 reads back as 960 - 1920 = -960. Halving the
  // scale afterwards leaves 100 x 50 around (540, 960), with its corner at (490, 935).
  top->GetTransform().SetPosition({540, 960, 0});
  EXPECT_EQ(rt->AnchoredPosition(), (Vec2{0, -960}));
  // A scaled element shrinks its rect around its pivot.
  top->GetTransform().SetLocalScale({0.5f, 0.5f, 1});
  EXPECT_EQ(rt->ScreenRect(), (Rect{490, 935, 100, 50}));
}

TEST_F(UiTest, PointerDownDragUpReachTheTopmostRaycastTargetOnly) {
  SceneObject* front = CreateCanvas("Front", {1080, 1920}, 0, 5);  // made first, sorted higher
  SceneObject* back = CreateCanvas("Back");
  Panel("under", back, {0, 0}, {400, 400});
  SceneObject* over = Panel("over", back, {0, 0}, {200, 200});
  SceneObject* top = Panel("front", front, {0, 0}, {100, 100});
  (void)canvas;

  // The move of 60 pixels leaves "front", which reaches 50 from the centre, but stays on "over",
  // which reaches 100. "over" must still receive neither the drag nor the release.
  Input::QueuePointer(PointerEventKind::Down, centre);
  Engine::Get().Frame();
  Input::QueuePointer(PointerEventKind::Move, centre + Vec2{60, 0});
  Engine::Get().Frame();
  // The release is 5 pixels from the last move, so its frame reports a second drag, with delta (0,
  // 5), before the up event.
  Input::QueuePointer(PointerEventKind::Up, centre + Vec2{60, 5});
  Engine::Get().Frame();
  // The higher sort order wins although its canvas came first; the drag stays with the press
  // even after the pointer leaves the element, and the release is a click only over it.
  EXPECT_EQ(g_events, (std::vector<std::string>{"front:down", "front:drag", "front:drag", "front:up"}));
  EXPECT_EQ(top->GetComponent<Recorder>()->lastPress, centre);
  EXPECT_EQ(top->GetComponent<Recorder>()->lastDelta, (Vec2{0, 5}));

  // The changes add up: first "front" stops taking the pointer, then "over" does too. The last
  // step changes nothing and expects "under" again.
  struct Step {
    const char* what;
    std::function<void()> change;
    const char* expected;
  } steps[] = {
      {"front no longer a raycast target", [&] { top->GetComponent<Image>()->SetRaycastTarget(false); }, "over"},
      {"over in a group that lets the pointer through",
       [&] { over->AddComponent<CanvasGroup>()->SetBlocksRaycasts(false); }, "under"},
      {"under outside the pointer", [&] {}, "under"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.change();
    g_events.clear();
    Tap(centre);
    EXPECT_EQ(g_events, (std::vector<std::string>{std::string(s.expected) + ":down", std::string(s.expected) + ":up",
                                                   std::string(s.expected) + ":click"}));
  }
  g_events.clear();
  Tap(centre + Vec2{300, 0});  // beside every element
  EXPECT_TRUE(g_events.empty());

  back->GetComponent<Canvas>()->SetEnabled(false);
  Input::QueuePointer(PointerEventKind::Down, centre);
  Engine::Get().Frame();
  EXPECT_FALSE(EventSystem::IsPointerOverUI());
  EXPECT_FALSE(EventSystem::IsPointerOverUI(0));
  // No frame runs between enabling the canvas and the query, so the answer must reflect the canvas
  // as it is now, not the last frame's hit.
  back->GetComponent<Canvas>()->SetEnabled(true);
  EXPECT_TRUE(EventSystem::IsPointerOverUI(0));
  EXPECT_FALSE(EventSystem::IsPointerOverUI(3));
  Input::QueuePointer(PointerEventKind::Up, centre);
  Engine::Get().Frame();
  EXPECT_TRUE(g_events.empty());  // pressed while hidden: nothing to release
}

TEST_F(UiTest, EventsBubbleToTheNearestParentWithAHandler) {
  SceneObject* parent = Panel("parent", canvas, {0, 0}, {300, 300});
  Panel("icon", parent, {0, 0}, {100, 100}, false);
  Tap(centre);
  EXPECT_EQ(g_events, (std::vector<std::string>{"parent:down", "parent:up", "parent:click"}));
}

TEST_F(UiTest, NonInteractableButtonsTakeThePointerButDoNothing) {
  Panel("under", canvas, {0, 0}, {400, 400});
  // It has no Recorder, so an entry in the log would mean that the pointer went through the button
  // to "under".
  SceneObject* next = Panel("next", canvas, {0, 0}, {200, 100}, false);
  auto* button = next->AddComponent<Button>();
  int clicks = 0, refused = 0;
  button->onClick.AddListener([&] { ++clicks; });
  button->onRefusedClick.AddListener([&] { ++refused; });

  button->SetInteractable(false);
  Tap(centre);
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(refused, 1) << "a tap on a switched-off button is where the game says why";
  EXPECT_TRUE(g_events.empty());  // the button still hides what is under it
  // Pressing by name obeys the same switches as the pointer: it returns false and does not run
  // onClick.
  EXPECT_FALSE(PressButton("next"));

  button->SetInteractable(true);
  Tap(centre);
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(PressButton("next"));
  EXPECT_EQ(clicks, 2);
  EXPECT_TRUE(EventSystem::Current().SendSubmit(*next));
  EXPECT_EQ(clicks, 3);

  auto* group = canvas->AddComponent<CanvasGroup>();
  group->SetInteractable(false);
  EXPECT_FALSE(PressButton("next"));
  // Both switches are now off. The refused count must stay at 1, because a block from a parent
  // group takes precedence over the button's own state.
  button->SetInteractable(false);
  Tap(centre);
  EXPECT_EQ(refused, 1) << "input blocked above the button (a transition) refuses nothing";
  button->SetInteractable(true);
  group->SetInteractable(true);
  canvas->GetComponent<Canvas>()->SetEnabled(false);
  EXPECT_FALSE(PressButton("next"));
  canvas->GetComponent<Canvas>()->SetEnabled(true);
  next->SetActive(false);
  EXPECT_FALSE(PressButton("next"));
  EXPECT_FALSE(PressButton("missing"));
  EXPECT_EQ(clicks, 3);
}

TEST_F(UiTest, DraggingAButtonInsideADraggableStripCancelsItsClick) {
  SceneObject* strip = Panel("strip", canvas, {0, 0}, {1080, 400});
  SceneObject* tile = Panel("tile", strip, {0, 0}, {200, 200}, false);
  int clicks = 0;
  // The button takes the press, so the strip logs no down. The drag goes past the button to the
  // nearest parent that handles drags.
  tile->AddComponent<Button>()->onClick.AddListener([&] { ++clicks; });
  Input::QueuePointer(PointerEventKind::Down, centre);
  Engine::Get().Frame();
  Input::QueuePointer(PointerEventKind::Move, centre + Vec2{-40, 0});
  Engine::Get().Frame();
  // 40 pixels to the side is still on the tile, which reaches 100 from its centre, so the click is
  // lost to the drag and not to leaving the tile. The pointer rests since the last frame, hence a
  // single drag entry.
  Input::QueuePointer(PointerEventKind::Up, centre + Vec2{-40, 0});
  Engine::Get().Frame();
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(g_events, (std::vector<std::string>{"strip:drag"}));
  // A short press without moving is a click.
  Tap(centre);
  EXPECT_EQ(clicks, 1);
}

TEST_F(UiTest, SliderKeepsItsValueInsideItsRange) {
  SceneObject* o = Panel("SoundSlider", canvas, {0, 0}, {1000, 40}, false);
  auto* slider = o->AddComponent<Slider>();
  std::vector<float> changes;
  slider->onValueChanged.AddListener([&](float v) { changes.push_back(v); });

  // The starting range is 0 to 1. Listeners get the value after clamping, so 1.5 is reported as 1
  // and -2 as 0.
  slider->SetValue(1.5f);
  slider->SetValue(1.f);  // unchanged: no report
  slider->SetValue(-2.f);
  EXPECT_EQ(changes, (std::vector<float>{1.f, 0.f}));

  slider->SetMaxValue(10);
  slider->SetWholeNumbers(true);
  slider->SetValue(3.4f);
  EXPECT_FLOAT_EQ(slider->Value(), 3.f);
  slider->SetValue(2.5f);  // halves go to the even number
  EXPECT_FLOAT_EQ(slider->Value(), 2.f);
  slider->SetValue(7);
  slider->SetMaxValue(5);  // the value follows the range
  EXPECT_FLOAT_EQ(slider->Value(), 5.f);
  EXPECT_FLOAT_EQ(changes.back(), 5.f);

  // Pressing a quarter of the way along sets a quarter of the range.
  slider->SetWholeNumbers(false);
  // The slider is 1000 wide around x = 540, so its left edge is at 40. x = 290 is 250 / 1000
  // along, and 0.25 * 5 = 1.25, which whole numbers would have rounded.
  Tap({40 + 250, 960});
  EXPECT_FLOAT_EQ(slider->Value(), 1.25f);
}

TEST_F(UiTest, TweensDriveAnchoredPositionAndAlpha) {
  SceneObject* replay = Panel("ReplayButton", canvas, {0, 470}, {100, 100}, false);
  auto* group = replay->AddComponent<CanvasGroup>();
  TweenAnchoredPosition(*RectOf(*replay), {200, 470}, 0.5f, Ease::Type::Linear);
  TweenAlpha(*group, 0.f, 0.5f, Ease::Type::Linear);
  // Half of the 0.5 seconds: x is halfway from 0 to 200, and the alpha halfway from 1 to 0. The
  // image's effective colour takes in the group's alpha, though its own colour was not touched.
  Engine::Get().Frame(0.25f);
  EXPECT_NEAR(RectOf(*replay)->AnchoredPosition().x, 100.f, 1e-3f);
  EXPECT_NEAR(group->Alpha(), 0.5f, 1e-4f);
  EXPECT_NEAR(replay->GetComponent<Image>()->EffectiveColor().a, 0.5f, 1e-4f);
  Engine::Get().Frame(0.5f);
  EXPECT_EQ(RectOf(*replay)->AnchoredPosition(), (Vec2{200, 470}));
}

TEST_F(UiTest, WorldSpaceCanvasesAreHitThroughTheCamera) {
  SceneObject* cam = SceneObject::Create("cam");
  cam->AddComponent<Camera>();
  SceneObject* world = CreateElement("WinCanvas", nullptr, {200, 200});
  world->AddComponent<Canvas>()->SetMode(RenderMode::WorldSpace);
  world->GetTransform().SetPosition({0, 0, 10});
  world->GetTransform().SetLocalScale({0.01f, 0.01f, 0.01f});  // 2 x 2 world units
  Panel("getX3Button", world, {0, 0}, {200, 200});
  Tap(centre);
  EXPECT_EQ(g_events, (std::vector<std::string>{"getX3Button:down", "getX3Button:up", "getX3Button:click"}));
  g_events.clear();
  Tap({100, 100});
  EXPECT_TRUE(g_events.empty());
  // The camera turning away moves what it shows on the screen.
  cam->GetTransform().SetPosition({5, 0, 0});
  // The camera now stands 5 units to the side. The panel reaches 1 unit from its middle, so the
  // centre of the screen misses it.
  g_events.clear();
  Tap(centre);
  EXPECT_TRUE(g_events.empty());
}

TEST_F(UiTest, OverlaysTakeThePointerBeforeCanvasesInTheWorldAsTheyAreDrawn) {
  SceneObject* cam = SceneObject::Create("cam");
  cam->AddComponent<Camera>();
  auto worldCanvas = [](const char* name, float z, int sortOrder) {
    SceneObject* w = CreateElement(name, nullptr, {200, 200});
    Canvas* c = w->AddComponent<Canvas>();
    c->SetMode(RenderMode::WorldSpace);
    c->SetSortOrder(sortOrder);
    w->GetTransform().SetPosition({0, 0, z});
    // The scale grows with the distance, 0.01 at z = 10 and 0.02 at z = 20, so both canvases cover
    // the same part of the screen and depth decides between them.
    w->GetTransform().SetLocalScale({0.01f * z / 10, 0.01f * z / 10, 0.01f});
    return w;
  };
  Panel("swipeArea", canvas, {0, 0}, {1080, 1920});
  // Made later and with a higher sort order, the world panels still lie under the overlay.
  SceneObject* far = worldCanvas("StartPanelFar", 20, 5);
  Panel("farButton", far, {0, 0}, {200, 200});
  SceneObject* near = worldCanvas("StartPanelNear", 10, 0);
  Panel("nearButton", near, {0, 0}, {200, 200});
  Tap(centre);
  EXPECT_EQ(g_events, (std::vector<std::string>{"swipeArea:down", "swipeArea:up", "swipeArea:click"}));
  // The sort must put the farthest first and the overlay last: what is drawn last lies on top and
  // takes the pointer first.
  std::vector<Canvas*> roots = {far->GetComponent<Canvas>(), canvas->GetComponent<Canvas>(),
                                near->GetComponent<Canvas>()};
  SortInDrawOrder(roots);
  EXPECT_EQ(roots, (std::vector<Canvas*>{far->GetComponent<Canvas>(), near->GetComponent<Canvas>(),
                                         canvas->GetComponent<Canvas>()}));
  // Without the overlay the nearer world canvas covers the farther one, whatever their orders.
  canvas->SetActive(false);
  g_events.clear();
  Tap(centre);
  EXPECT_EQ(g_events, (std::vector<std::string>{"nearButton:down", "nearButton:up", "nearButton:click"}));
  // A screen canvas before the camera ranks by its plane distance among them.
  SceneObject* cameraCanvas = CreateElement("CameraCanvas", nullptr, {200, 200});
  Canvas* cc = cameraCanvas->AddComponent<Canvas>();
  cc->SetMode(RenderMode::ScreenSpaceCamera);
  cc->SetPlaneDistance(30);
  // The panel covers the centre at either plane distance. At 30 it lies behind the near canvas at
  // 10, and at 5 it lies in front.
  Panel("behindButton", cameraCanvas, {0, 0}, {1080, 1920});
  g_events.clear();
  Tap(centre);
  EXPECT_EQ(g_events, (std::vector<std::string>{"nearButton:down", "nearButton:up", "nearButton:click"}));
  cc->SetPlaneDistance(5);
  g_events.clear();
  Tap(centre);
  EXPECT_EQ(g_events, (std::vector<std::string>{"behindButton:down", "behindButton:up", "behindButton:click"}));
}

TEST_F(UiTest, GridLayoutPlacesChildrenWhileEnabledAndLeavesThemWhenDisabled) {
  SceneObject* page = CreateElement("page", &canvas->GetTransform(), {500, 600});
  auto* grid = page->AddComponent<GridLayoutGroup>();
  grid->SetCellSize({100, 150});
  grid->SetSpacing({20, 10});
  grid->SetPadding({30, 0, 40, 0});
  std::vector<SceneObject*> tiles;
  for (int i = 0; i < 5; ++i) {
    tiles.push_back(Panel(("tile" + std::to_string(i)).c_str(), page, {0, 0}, {10, 10}, false));
    RectOf(*tiles.back())->SetPivot({0, 1});
  }
  tiles[2]->SetActive(false);  // inactive children take no cell
  Engine::Get().Frame();
  // (500 - 30 + 20) / 120 fits 4 columns; the fifth tile starts the second row.
  EXPECT_EQ(grid->Columns(), 4);
  // Columns are 100 + 20 = 120 apart, which gives x = 30, 150, 270 and 390. With tile 2 inactive,
  // tiles 3 and 4 take the third and fourth cells.
  struct Want { int tile; Vec2 at; } wants[] = {{0, {30, -40}}, {1, {150, -40}}, {3, {270, -40}}, {4, {390, -40}}};
  for (auto& w : wants) {
    EXPECT_EQ(RectOf(*tiles[w.tile])->AnchoredPosition(), w.at) << w.tile;
    EXPECT_EQ(RectOf(*tiles[w.tile])->Size(), (Vec2{100, 150})) << w.tile;
  }
  tiles[2]->SetActive(true);
  grid->SetColumnCount(2);
  Engine::Get().Frame();
  EXPECT_EQ(RectOf(*tiles[4])->AnchoredPosition(), (Vec2{30, -40 - 2 * 160}));
  // Disabled, it leaves the tiles where it put them.
  grid->SetEnabled(false);
  RectOf(*tiles[0])->SetAnchoredPosition({0, 0});
  Engine::Get().Frame();
  EXPECT_EQ(RectOf(*tiles[0])->AnchoredPosition(), (Vec2{0, 0}));
  EXPECT_EQ(RectOf(*tiles[1])->AnchoredPosition(), (Vec2{150, -40}));
  // Centred, the block of cells sits in the middle of the padded area.
  grid->SetEnabled(true);
  // Two columns are still set, so the block is 2 * 100 + 20 = 220 wide and starts at (500 - 220) /
  // 2 = 140. Tile 0, moved by hand while the grid was off, is put back.
  grid->SetPadding({});
  grid->SetAlignment(ChildAlignment::UpperCenter);
  Engine::Get().Frame();
  EXPECT_EQ(RectOf(*tiles[0])->AnchoredPosition(), (Vec2{(500 - 220) / 2.f, 0}));
}

// The hit list is kept between frames while nothing it depends on changes. After a tap has
// laid it out, every kind of change must show in the very next frame.
TEST_F(UiTest, TheNextFrameHitsWhatEachChangeLeftOnTop) {
  // `prepare` runs before the first tap and `change` between the two, with both taps at the same
  // point.
  struct Case {
    const char* what;
    Vec2 point;
    const char* before;  // the element pressed at `point` before the change ("" for none)
    std::function<void(SceneObject* holder, SceneObject* front)> change;
    const char* after;
    std::function<void(SceneObject* holder, SceneObject* front)> prepare = nullptr;
  };
  // 250 from the centre is on "back", which reaches 300, but off "front", which reaches 100. Rows
  // bring "front" there in different ways: a width of 600 reaches 300, and a reference of 270 x
  // 480 makes the scale 4, so 100 becomes 400.
  const Vec2 right = centre + Vec2{250, 0};
  // Carries an object from a row's `prepare` to its `change`. The rows capture by reference, so
  // they see the objects of the current run, not those from when the table was built.
  SceneObject* extra = nullptr;
  const Case cases[] = {
      {"moved by its transform", right, "back",
       [&](auto, SceneObject* f) { f->GetTransform().SetPosition({right.x, right.y, 0}); }, "front"},
      {"moved by its anchored position", right, "back",
       [](auto, SceneObject* f) { RectOf(*f)->SetAnchoredPosition({250, 0}); }, "front"},
      {"moved with its parent", right, "back",
       [](SceneObject* h, auto) { RectOf(*h)->SetAnchoredPosition({250, 0}); }, "front"},
      {"resized", right, "back", [](auto, SceneObject* f) { RectOf(*f)->SetSizeDelta({600, 200}); }, "front"},
      {"anchors moved", right, "back",
       [](auto, SceneObject* f) { RectOf(*f)->SetAnchors({3.5f, 0.5f}, {3.5f, 0.5f}); }, "front"},
      {"deactivated", centre, "front", [](auto, SceneObject* f) { f->SetActive(false); }, "back"},
      {"parent deactivated", centre, "front", [](SceneObject* h, auto) { h->SetActive(false); }, "back"},
      {"reactivated", centre, "back", [](auto, SceneObject* f) { f->SetActive(true); }, "front",
       [](auto, SceneObject* f) { f->SetActive(false); }},
      {"destroyed", centre, "front",
       [](auto, SceneObject* f) {
         SceneObject::Destroy(f);
         Engine::Get().Frame();
       },
       "back"},
      {"raycast target off", centre, "front",
       [](auto, SceneObject* f) { f->GetComponent<Image>()->SetRaycastTarget(false); }, "back"},
      {"image disabled", centre, "front",
       [](auto, SceneObject* f) { f->GetComponent<Image>()->SetEnabled(false); }, "back"},
      {"group lets the pointer through", centre, "front",
       [](SceneObject* h, auto) { h->GetComponent<CanvasGroup>()->SetBlocksRaycasts(false); }, "back",
       [](SceneObject* h, auto) { h->AddComponent<CanvasGroup>(); }},
      {"sibling order", centre, "rival", [](auto, SceneObject* f) { f->GetTransform().SetAsLastSibling(); },
       "front", [](SceneObject* h, auto) { Panel("rival", h, {0, 0}, {200, 200}); }},
      {"new element on top", centre, "front",
       [&](auto, auto) { Panel("new", canvas, {0, 0}, {50, 50}); }, "new"},
      {"parented in from outside", centre, "front",
       [&](auto, auto) { extra->GetTransform().SetParent(&canvas->GetTransform(), false); }, "loose",
       [&](auto, auto) {
         extra = CreateElement("loose", nullptr, {50, 50});
         extra->AddComponent<Image>();
         extra->AddComponent<Recorder>();
       }},
      // The old object's record must only be compared, never read, once it is freed.
      {"a plain child replaced by another", centre, "front",
       [&](auto, auto) {
         // The canvas has as many children after the swap as before, and the new one may get the
         // freed one's address, so neither the count nor the address alone shows a change.
         SceneObject::Destroy(extra);
         Engine::Get().Frame();
         SceneObject::Create("spacer2", &canvas->GetTransform());
       },
       "front", [&](auto, auto) { extra = SceneObject::Create("spacer", &canvas->GetTransform()); }},
      {"screen resized", {960, 540}, "", [](auto, auto) { Screen::SetSize(1920, 1080); }, "front"},
      {"scaler reference", right, "back",
       [&](auto, auto) { canvas->GetComponent<CanvasScaler>()->SetReferenceResolution({270, 480}); }, "front"},
      {"canvas lifted out from under a disabled one", centre, "front",
       [&](auto, auto) { extra->GetTransform().SetParent(nullptr, false); }, "lifted",
       [&](SceneObject* h, auto) {
         // The disabled canvas hides the nested one, although that comes after "front" in the
         // hierarchy. Without a parent it is a canvas of its own, and its panel lies on top.
         SceneObject* off = CreateElement("off", &h->GetTransform());
         off->AddComponent<Canvas>()->SetEnabled(false);
         SceneObject* inner = CreateElement("inner", &off->GetTransform());
         extra = CreateElement("lifted canvas", &inner->GetTransform());
         extra->AddComponent<Canvas>();
         Panel("lifted", extra, {0, 0}, {50, 50});
       }},
      {"canvas sort order", centre, "cover",
       [&](auto, auto) { canvas->GetComponent<Canvas>()->SetSortOrder(1); }, "front",
       [&](auto, auto) { Panel("cover", CreateCanvas("Over"), {0, 0}, {50, 50}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // gtest runs SetUp once for the whole test, so each row calls it again. This also undoes a
    // screen size or scaler setting changed by the row before.
    SetUp();
    Panel("back", canvas, {0, 0}, {600, 600});
    SceneObject* holder = CreateElement("holder", &canvas->GetTransform());
    SceneObject* front = Panel("front", holder, {0, 0}, {200, 200});
    if (c.prepare) c.prepare(holder, front);
    auto pressed = [&] {
      g_events.clear();
      Tap(c.point);
      return g_events.empty() ? std::string() : g_events.front().substr(0, g_events.front().find(':'));
    };
    EXPECT_EQ(pressed(), c.before);
    // The first tap has built the hit list, and the next press follows in the first frame after
    // the change. A change that went unnoticed would show as the old element being hit.
    c.change(holder, front);
    EXPECT_EQ(pressed(), c.after);
    EXPECT_EQ(EventSystem::IsPointerOverUI(), *c.after != '\0');
  }
}

}  // namespace
