/*
 * Builds the store as one canvas, leaves that canvas switched off and returns the
 * StoreUIController that runs it. BuildStoreScreen creates the background first, then the preview,
 * top bar and panel, and puts references to the parts into the controller's fields inside one
 * construction scope. Taps travel back through small listeners to the controller, a tab or a tile,
 * so layout and wiring live here and the response to a tap does not. Pages, tiles and page dots
 * are handed over as factory functions with a key. Offsets are in canvas units with y upwards, so
 * parts hanging from a top edge have negative y.
 */
#include "content/StoreScreen.h"

#include "content/AdvertFrame.h"
#include <string>

#include "content/MeshKit.h"
#include "content/ShellUi.h"
#include "content/TemplateKit.h"
#include "engine/Log.h"
#include "engine/SceneObject.h"
#include "engine/Template.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "src/puzzle/presentation/GameAudioController.h"
#include "src/puzzle/presentation/GameUIController.h"
#include "src/puzzle/presentation/UIController.h"
#include "src/store/StoreAnimationConfig.h"
#include "src/store/StoreDragPanel.h"
#include "src/store/StoreItemUI.h"
#include "src/store/StorePage.h"
#include "src/store/StoreTab.h"
#include "src/store/StoreUIController.h"

#ifndef LOTWHIRL_ASSETS_DIR
// Used when the build sets no folder. It is a relative path, so files are then looked for from the
// working directory.
#define LOTWHIRL_ASSETS_DIR "assets"
#endif

namespace content {
namespace {

using engine::Color;
using engine::SceneObject;
using engine::Transform;
using engine::Vec2;
namespace ui = engine::ui;

constexpr int kSortOrder = 60;  // above the in-game interface, below the black fade

// Pins an element to a single point of its parent. Both anchor corners are the same, so the size
// delta is the element's full size and the position is an offset from that point: anchor {0.5, 1}
// with y -430 means 430 units below the middle of the top edge. To stretch an element, set its
// anchors apart instead, as the background and the safe area do.
ui::RectTransform* Place(SceneObject* o, Vec2 anchor, Vec2 position, Vec2 size) {
  ui::RectTransform* r = ui::RectOf(*o);
  r->SetAnchors(anchor, anchor);
  r->SetSizeDelta(size);
  r->SetAnchoredPosition(position);
  return r;
}

ui::Image* AddImage(SceneObject* o, Color color) {
  auto* image = o->AddComponent<ui::Image>();
  image->SetColor(color);
  return image;
}

// The image goes on the button's own object, not on a child. BuildTab relies on this when it
// fetches the image back with GetComponent to use as the tab's back panel.
ui::Button* AddButton(Transform* parent, const char* name, Vec2 anchor, Vec2 position, Vec2 size, Color color) {
  SceneObject* o = ui::CreateElement(name, parent, size);
  Place(o, anchor, position, size);
  AddImage(o, color);
  return o->AddComponent<ui::Button>();
}

// The text is bold in each label made here. Callers wrap the result in Outlined where light
// letters lie on a bright button.
ui::Text* Label(Transform* parent, const char* name, const std::string& text, int size, Color color, Vec2 box,
                Vec2 position = {}) {
  ui::Text* t = AddText(parent, name, text, size, color, true, box);
  ui::RectOf(t->GetObject())->SetAnchoredPosition(position);
  return t;
}

// Makes one unparented tile with no product in it: the name is empty and the question mark is
// hidden. The tile's own image serves as the outline, and the smaller icon on top leaves a rim of
// it showing, (260 - 224) / 2 = 18 units on each side.
SceneObject* BuildTile() {
  SceneObject* tile = ui::CreateElement("StoreItem", nullptr, {260, 260});
  auto* item = tile->AddComponent<Tarnwick::StoreItemUI>();
  item->outlineColorNeutral = Rgb(0xFFFFFF);
  item->outlineColorSelected = Rgb(0xFFC83D);
  item->lockedImageColor = Rgb(0x5A6072);
  // Reads the neutral colour from the field, so the colours above must be assigned first.
  item->outlineImage = engine::Ref<ui::Image>(AddImage(tile, item->outlineColorNeutral));
  SceneObject* icon = ui::CreateElement("Icon", &tile->GetTransform(), {224, 224});
  item->productImage = engine::Ref<ui::Image>(AddImage(icon, Color::White()));
  // The icon covers most of the tile. With raycasts off it does not take the tap from the tile's
  // image, which shares its object with the button.
  item->productImage->SetRaycastTarget(false);
  SceneObject* mark = ui::CreateElement("QuestionMark", &icon->GetTransform(), {120, 120});
  Label(&mark->GetTransform(), "Mark", "?", 90, Rgb(0xFFFFFF), {120, 120});
  mark->SetActive(false);
  item->questionMarkObject = engine::Ref<SceneObject>(mark);
  // Wider than the tile, into the gap beside it, so a two-word name stays on one line under it.
  item->productNameText = engine::Ref<ui::Text>(Label(&tile->GetTransform(), "Name", "", 32, Color::White(), {300, 50}, {0, -160}));
  auto* button = tile->AddComponent<ui::Button>();
  // The listener holds a Ref and tests it, so a click that arrives after the item is gone does
  // nothing. The other listeners in this file follow the same pattern.
  button->onClick.AddListener([ref = engine::Ref<Tarnwick::StoreItemUI>(item)] {
    if (ref) ref->OnClick();
  });
  return tile;
}

// Makes an empty page whose grid positions the tiles put under it. Three columns take 3 * 260 + 2
// * 50 = 880 of the 1000 units of width, and two rows take 2 * 260 + 70 = 590 of the 600 units of
// height. Changing the cell size, spacing or column count means redoing these sums and checking
// the tile's size and name box.
SceneObject* BuildPage() {
  SceneObject* page = ui::CreateElement("StorePage", nullptr, {1000, 600});
  auto* grid = page->AddComponent<ui::GridLayoutGroup>();
  grid->SetCellSize({260, 260});
  grid->SetSpacing({50, 70});
  grid->SetColumnCount(3);
  grid->SetAlignment(ui::ChildAlignment::UpperCenter);
  grid->SetPadding({0, 0, 10, 0});
  page->AddComponent<Tarnwick::StorePage>()->gridLayourGroup = engine::Ref<ui::GridLayoutGroup>(grid);
  return page;
}

SceneObject* BuildDot() {
  SceneObject* dot = ui::CreateElement("PageDot", nullptr, {28, 28});
  AddImage(dot, Color::White())->SetRaycastTarget(false);
  return dot;
}

// Hangs a tab from the middle of the parent's top edge, `x` units to the side. Its centre is 70
// above that edge and it is 110 high, so it stands clear of the panel, from 15 to 125 units above
// it.
Tarnwick::StoreTab* BuildTab(Transform* parent, const char* name, const char* caption, Tarnwick::StoreProductType type,
                             float x) {
  ui::Button* button = AddButton(parent, name, {0.5f, 1}, {x, 70}, {420, 110}, Color::White());
  auto* tab = button->GetObject().AddComponent<Tarnwick::StoreTab>();
  tab->type = type;
  tab->backPanelImage = engine::Ref<ui::Image>(button->GetObject().GetComponent<ui::Image>());
  tab->frontPanelText = engine::Ref<ui::Text>(Label(&button->GetTransform(), "Caption", caption, 44, Color::White(), {400, 100}));
  // The two colour pairs are opposites: a selected tab has dark letters on white, a neutral one
  // light letters on dark blue. Change them in pairs to keep the caption readable.
  tab->backSelectedColor = Rgb(0xFFFFFF);
  tab->backNeutralColor = Rgb(0x3C4A78);
  tab->frontSelectedColor = Rgb(0x2B3145);
  tab->frontNeutralColor = Rgb(0xC9D2F0);
  button->onClick.AddListener([ref = engine::Ref<Tarnwick::StoreTab>(tab)] {
    if (ref) ref->OnClick();
  });
  return tab;
}

// Loads the animation settings on the first call and shares them afterwards. A failed load is
// remembered too: the result stays null for the rest of the run and the error is logged once, so
// callers must accept null.
std::shared_ptr<const Tarnwick::StoreAnimationConfig> LoadAnimations() {
  static std::shared_ptr<const Tarnwick::StoreAnimationConfig> config = [] {
    std::string error;
    auto c = Tarnwick::StoreAnimationConfig::LoadFile(std::string(LOTWHIRL_ASSETS_DIR) + "/store/store_animation.json", &error);
    if (!c) engine::Log::Error("Store screen: " + error + "; the store opens and closes without animation");
    return std::shared_ptr<const Tarnwick::StoreAnimationConfig>(c);
  }();
  return config;
}

}  // namespace

Tarnwick::StoreUIController* BuildStoreScreen() {
  engine::ConstructionScope scope;  // every reference is wired before the screen wakes up
  SceneObject* canvasObject = ui::CreateCanvas("StoreCanvas", {1080, 1920}, 0.f, kSortOrder);
  Transform* root = &canvasObject->GetTransform();
  auto* store = canvasObject->AddComponent<Tarnwick::StoreUIController>();
  // Shown over the puzzle: the puzzle's button sound, safe area and rewarded videos.
  store->services = {.playButtonSound = &Tarnwick::GameAudioController::PlayButtonAudio,
                     .safeAreaTopOffset = &Tarnwick::UIController::SafeAreaTopOffset,
                     .askCoinsVideo = [] {
                       if (Tarnwick::GameUIController* game = Tarnwick::UIController::GameUI())
                         game->GamePlayMenuReward(Tarnwick::GameUIController::kRewardStoreCoins);
                     }};
  store->animationConfig = LoadAnimations();
  store->storeCanvas = engine::Ref<ui::Canvas>(canvasObject->GetComponent<ui::Canvas>());
  // Only the canvas component is disabled. The object itself stays active, so the screen starts
  // closed but is fully built.
  store->storeCanvas->SetEnabled(false);
  store->storeCanvasRect = engine::Ref<ui::RectTransform>(ui::RectOf(*canvasObject));
  // These pass the builder functions themselves, without calling them, so no tile, page or dot
  // exists yet.
  store->storeItemTemplate = {"store/StoreItem", BuildTile};
  store->pageTemplate = {"store/StorePage", BuildPage};
  store->pageDotTemplate = {"store/PageDot", BuildDot};

  // Background: hides the game (its buttons would look tappable through a dim) and closes the store
  // when tapped, below the banner advert (a tap there is the advert's).
  AdvertFrame* underBanner = AdvertFrame::Create("BackgroundFrame", root, false);
  underBanner->margin = 0;
  ui::Button* backgroundClose = AddButton(&underBanner->GetTransform(), "StoreBackgroundCloseButton", {0.5f, 0.5f}, {},
                                          {1080, 1920}, {0.08f, 0.1f, 0.18f, 1});
  ui::RectTransform* bg = ui::RectOf(backgroundClose->GetObject());
  // Replaces the fixed 1080 by 1920 placement from AddButton. With the anchors at opposite corners
  // and a zero size delta the button fills its frame, whatever the screen's shape.
  bg->SetAnchors({0, 0}, {1, 1});
  bg->SetSizeDelta({0, 0});
  backgroundClose->onClick.AddListener([store = engine::Ref<Tarnwick::StoreUIController>(store)] {
    if (store) store->CloseStoreButton();
  });
  store->backgroundCloseButton = engine::Ref<ui::Button>(backgroundClose);

  // The circle and the preview over it.
  SceneObject* circle = ui::CreateElement("StoreBackground", root, {620, 620});
  Place(circle, {0.5f, 1}, {0, -430}, {620, 620});
  store->storeBackground = engine::Ref<ui::Image>(AddImage(circle, Color::White()));
  store->storeBackground->SetSprite("ui/glow");
  // The circle and the preview both ignore raycasts, so a tap on the picture can reach the
  // background button behind them.
  store->storeBackground->SetRaycastTarget(false);
  SceneObject* shine = ui::CreateElement("Shine", root, {560, 560});
  // Centred on the same point as the circle. The preview is a child of this object, so moving,
  // turning or scaling the shine carries the picture along.
  store->shineTransform = engine::Ref<ui::RectTransform>(Place(shine, {0.5f, 1}, {0, -430}, {560, 560}));
  store->shineCanvasGroup = engine::Ref<ui::CanvasGroup>(shine->AddComponent<ui::CanvasGroup>());
  SceneObject* preview = ui::CreateElement("Preview", &shine->GetTransform(), {460, 460});
  store->previewImage = engine::Ref<ui::Image>(AddImage(preview, Color::White()));
  store->previewImage->SetRaycastTarget(false);

  // Top bar inside the safe area, below the banner advert's strip: the coin counter and the close
  // button.
  SceneObject* safe = ui::CreateElement("SafeArea", root, {0, 0});
  ui::RectTransform* safeRect = ui::RectOf(*safe);
  safeRect->SetAnchors({0, 0}, {1, 1});
  safeRect->SetSizeDelta({0, 0});
  store->safeArea = engine::Ref<ui::RectTransform>(safeRect);
  // Left of the preview picture, which starts 310 units from the left edge.
  SceneObject* coins = ui::CreateElement("CoinsPanel", &safe->GetTransform(), {260, 100});
  // Spans 170 - 130 = 40 to 170 + 130 = 300 units from the left edge, which leaves 10 units before
  // the preview. A wider counter would run into the picture.
  Place(coins, {0, 1}, {170, -230}, {260, 100});
  AddImage(coins, {0, 0, 0, 0.35f})->SetRaycastTarget(false);
  store->coinsPanelTransform = engine::Ref<ui::RectTransform>(ui::RectOf(*coins));
  SceneObject* coinIcon = ui::CreateElement("Icon", &coins->GetTransform(), {76, 76});
  // Covers 18 to 94 units from the panel's left edge. The amount's box starts at 130 + 48 - 80 =
  // 98, just right of it.
  Place(coinIcon, {0, 0.5f}, {56, 0}, {76, 76});
  AddImage(coinIcon, Color::White())->SetSprite("icon/coin");
  ui::RectOf(*coinIcon)->GetObject().GetComponent<ui::Image>()->SetRaycastTarget(false);
  store->coinsAmountText = engine::Ref<ui::Text>(Label(&coins->GetTransform(), "CoinsAmount", "0", 45, Rgb(0xFFD23F), {160, 90}, {48, 0}));
  ui::Button* close = AddButton(&safe->GetTransform(), "CloseStoreButton", {1, 1}, {-100, -230}, {110, 110}, Rgb(0xF25F5C));
  Outlined(Label(&close->GetTransform(), "X", "X", 60, Color::White(), {100, 100}));
  close->onClick.AddListener([store = engine::Ref<Tarnwick::StoreUIController>(store)] {
    if (store) store->CloseStoreButton();
  });
  store->closeButton = engine::Ref<ui::Button>(close);
  store->closeButtonTransform = engine::Ref<ui::RectTransform>(ui::RectOf(close->GetObject()));

  // The panel: tabs, pages, dots and the two buttons.
  SceneObject* panel = ui::CreateElement("StorePanel", root, {1080, 1150});
  ui::RectTransform* panelRect = ui::RectOf(*panel);
  // Anchor and pivot are both at the bottom middle, so position 0 rests the panel on the lower
  // edge and its 1150 units grow upwards.
  panelRect->SetAnchors({0.5f, 0}, {0.5f, 0});
  panelRect->SetPivot({0.5f, 0});
  panelRect->SetAnchoredPosition({0, 0});
  AddImage(panel, Rgb(0x27305A));
  store->storePanel = engine::Ref<ui::RectTransform>(panelRect);
  store->storePanelCanvasGroup = engine::Ref<ui::CanvasGroup>(panel->AddComponent<ui::CanvasGroup>());
  Transform* p = &panel->GetTransform();
  // The tabs are 420 wide and centred 220 to either side, which leaves a gap of 20 between them.
  store->tabsList.emplace_back(BuildTab(p, "CharacterSkinTab", "CARS", Tarnwick::StoreProductType::CharacterSkin, -220));
  store->tabsList.emplace_back(BuildTab(p, "EnvironmentSkinTab", "WORLDS", Tarnwick::StoreProductType::EnvironmentSkin, 220));

  SceneObject* viewport = ui::CreateElement("PagesViewport", p, {1080, 660});
  // Fills the top 660 units of the panel across its full width. The dots' box starts at 680 and
  // the two buttons at 775, so a taller viewport would reach into them.
  Place(viewport, {0.5f, 1}, {0, -330}, {1080, 660});
  AddImage(viewport, {1, 1, 1, 0});  // takes the drags between the tiles
  auto* drag = viewport->AddComponent<Tarnwick::StoreDragPanel>();
  drag->storeController = engine::Ref<Tarnwick::StoreUIController>(store);
  SceneObject* holder = ui::CreateElement("PagesHolder", &viewport->GetTransform(), {1000, 600});
  // The strip hangs from the panel's top edge; the screen places it 320 units below it.
  ui::RectTransform* holderRect = ui::RectOf(*holder);
  holderRect->SetAnchors({0.5f, 1}, {0.5f, 1});
  holderRect->SetAnchoredPosition({0, -320});
  store->pagesHolderTransform = engine::Ref<ui::RectTransform>(holderRect);
  SceneObject* dots = ui::CreateElement("PageDots", p, {400, 40});
  Place(dots, {0.5f, 1}, {0, -700}, {400, 40});
  store->pageDotsHolderTransform = engine::Ref<ui::RectTransform>(ui::RectOf(*dots));

  // This button and the coins button are 440 wide and centred 240 to either side, so 40 units
  // separate them.
  ui::Button* unlock = AddButton(p, "UnlockRandomButton", {0.5f, 1}, {-240, -850}, {440, 150}, Rgb(0x47C26B));
  Outlined(Label(&unlock->GetTransform(), "Caption", "UNLOCK RANDOM", 36, Color::White(), {420, 60}, {0, 30}));
  // The caption and the amount each have a box 60 high, shifted 30 up and 30 down, so they meet at
  // the button's middle without overlapping. The "0" is just a starting text.
  store->unlockRandomPriceText =
      engine::Ref<ui::Text>(Outlined(Label(&unlock->GetTransform(), "Price", "0", 48, Rgb(0xFFE07A), {420, 60}, {0, -30})));
  unlock->onClick.AddListener([store = engine::Ref<Tarnwick::StoreUIController>(store)] {
    if (store) store->UnlockRandomButton();
  });
  store->unlockRandomButtonObject = engine::Ref<SceneObject>(&unlock->GetObject());
  ui::Button* getCoins = AddButton(p, "GetCoinsForAds", {0.5f, 1}, {240, -850}, {440, 150}, Rgb(0x4F8DF5));
  Outlined(Label(&getCoins->GetTransform(), "Caption", "GET COINS", 36, Color::White(), {420, 60}, {0, 30}));
  store->coinsForAdsText =
      engine::Ref<ui::Text>(Outlined(Label(&getCoins->GetTransform(), "Amount", "0", 48, Rgb(0xFFE07A), {420, 60}, {0, -30})));
  getCoins->onClick.AddListener([store = engine::Ref<Tarnwick::StoreUIController>(store)] {
    if (store) store->GetCoinsForAds();
  });
  store->getCoinsButtonObject = engine::Ref<SceneObject>(&getCoins->GetObject());

  // Why a tap did nothing: in the panel, between the tiles' names and the page dots, so it stands
  // clear of both whatever the screen's shape.
  const shellui::Notice notice = shellui::MakeNotice("StoreNotice", p, "", {}, 820);
  shellui::Place(notice.plate.Get(), {0.5f, 1}, {820, 110}, {0, -520});
  store->noticePlate = notice.plate;
  store->noticeText = notice.text;
  return store;
}

}  // namespace content
