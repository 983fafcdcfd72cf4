/*
 * Runs the skin store screen: opening and closing, tabs, paging, the paid random unlock and the
 * preview. Most layout state is static, and OnCreate registers the component as the instance that
 * static calls reach. InitStoreUI rebuilds the pages and dots for one product type, then
 * UpdateCurrentPage derives the list of locked skins that UnlockRandomButton and RandomUnlock draw
 * from. OnStart loads the page counts that a layout depends on. Timed work runs in routines and
 * tweens, so it tests flags and references again as the screen changes between frames.
 */
#include "src/store/StoreUIController.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Reset.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"
#include "engine/ui/UiTween.h"
#include "src/common/Purse.h"
#include "src/store/StoreController.h"
#include "src/store/StoreItemUI.h"
#include "src/store/StorePage.h"
#include "src/store/StoreTab.h"

namespace Tarnwick {

engine::Ref<StoreUIController> StoreUIController::instance;
Pool StoreUIController::storeItemPool, StoreUIController::pagesPool, StoreUIController::pageDotsPool;
std::map<StorePageName, std::vector<StoreProduct*>> StoreUIController::productsByGroupDictionary;
std::vector<engine::Ref<engine::ui::Image>> StoreUIController::pageDotsImagesList;
std::vector<engine::Ref<StorePage>> StoreUIController::pagesList;
std::vector<StoreProduct*> StoreUIController::skinsOnCurrentPageList;
std::vector<int> StoreUIController::closedSkinsOnCurrentPageIndexes;
std::vector<int> StoreUIController::pagesAmountForEachProductType;
engine::Ref<engine::ui::CanvasScaler> StoreUIController::canvasScaler;
Vec3 StoreUIController::pagesHolderLocalPosition;
StoreProductType StoreUIController::currentProductType = StoreProductType::CharacterSkin;
bool StoreUIController::isAnimationRunning = false;
float StoreUIController::canvasWidth = 0;
int StoreUIController::currentPageIndex = 0;
int StoreUIController::pagesAmount = 0;
bool StoreUIController::previewAnimationPlaying = false;
bool StoreUIController::shouldKillPreviewAnimation = false;

namespace {

const engine::ResetHook kResetHook{[] { StoreUIController::ResetClassState(); }};

constexpr float kDotAlphaOn = 1.f, kDotAlphaOff = 0.4f;
constexpr float kPageStripY = -320.f;

int CoinsCount() { return Purse::Coins(); }
void SpendCoins(int amount) { Purse::Spend(amount); }

// Every type other than CharacterSkin is charged the environment price, so a further type would
// need its own case here.
int Price(StoreProductType type) {
  return type == StoreProductType::CharacterSkin ? StoreController::CharacterSkinPrice()
                                                  : StoreController::EnvironmentSkinPrice();
}

// Runs one list of stages, each after the one before: the start value, the delay, then an
// animation towards the end value for the stage's duration.
// A stage's animation that is still finishing its last frame when the stage's time is up is
// completed, so it cannot overwrite the next stage's start value.
template <class Stage, class Start, class Animate>
engine::Routine RunStages(std::vector<Stage> stages, Start start, Animate animate) {
  // The stages and both callables are taken by value because the routine outlives the call that
  // started it; references to the caller's lists would dangle after the first wait. An empty list
  // ends at once.
  for (const Stage& stage : stages) {
    start(stage);
    if (stage.delay != 0) co_await engine::WaitSeconds(stage.delay);
    engine::TweenHandle running = animate(stage);
    co_await engine::WaitSeconds(stage.duration);
    if (running.IsActive()) running.Kill(true);
  }
}

}  // namespace

// Static members outlive the screen object, so each one has to be put back here by hand. A new
// static member needs a line here too, or it keeps its value across a reset.
void StoreUIController::ResetClassState() {
  instance = {};
  storeItemPool = pagesPool = pageDotsPool = Pool();
  productsByGroupDictionary.clear();
  pageDotsImagesList.clear();
  pagesList.clear();
  skinsOnCurrentPageList.clear();
  closedSkinsOnCurrentPageIndexes.clear();
  pagesAmountForEachProductType.clear();
  canvasScaler = {};
  pagesHolderLocalPosition = {};
  currentProductType = StoreProductType::CharacterSkin;
  isAnimationRunning = false;
  canvasWidth = 0;
  currentPageIndex = 0;
  pagesAmount = 0;
  previewAnimationPlaying = false;
  shouldKillPreviewAnimation = false;
}

// Stays true while a close is still animating, because the canvas is switched off only when the
// closing delay has run out.
bool StoreUIController::IsOpen() {
  StoreUIController* c = Instance();
  return c && c->storeCanvas && c->storeCanvas->Enabled();
}

const std::vector<StorePage*> StoreUIController::PagesList() {
  std::vector<StorePage*> out;
  for (auto& p : pagesList) out.push_back(p.Get());
  return out;
}

// On a screen wider than the reference shape the canvas matches the height and is wider than its
// reference width: a page as wide as the canvas keeps its neighbours off the screen there too.
float StoreUIController::PageWidth() {
  const StoreUIController* c = Instance();
  const float shown = c && c->storeCanvasRect ? c->storeCanvasRect->Size().x : 0.f;
  // The widest of the three wins: with a screen of 1200, a reference width of 1080 and a shown
  // canvas of 1440, pages stand 1440 apart.
  return std::max({static_cast<float>(engine::Screen::Width()), canvasWidth, shown});
}

// ---- creation ----

void StoreUIController::OnCreate() {
  // Registered before anything else, since static helpers such as PageWidth find the screen
  // through it.
  instance = engine::Ref<StoreUIController>(this);
  // A screen of a new visit starts from its own objects; only the open tab carries over.
  productsByGroupDictionary.clear();
  pageDotsImagesList.clear();
  pagesList.clear();
  skinsOnCurrentPageList.clear();
  closedSkinsOnCurrentPageIndexes.clear();
  isAnimationRunning = previewAnimationPlaying = shouldKillPreviewAnimation = false;

  canvasScaler = engine::Ref<engine::ui::CanvasScaler>(
      storeCanvasRect ? storeCanvasRect->GetObject().GetComponent<engine::ui::CanvasScaler>() : nullptr);
  if (canvasScaler) {
    // Example: a reference of 1080 by 1920 has a ratio of 0.5625, so a 1200 by 1600 screen with
    // 0.75 counts as wider and matches by height. The max of 1 keeps a zero screen height from
    // dividing by zero, and a zero reference height skips the comparison.
    const Vec2 ref = canvasScaler->ReferenceResolution();
    const float screenRatio = static_cast<float>(engine::Screen::Width()) / static_cast<float>(std::max(1, engine::Screen::Height()));
    if (ref.y > 0 && screenRatio > ref.x / ref.y) canvasScaler->SetMatchWidthOrHeight(1);
    canvasWidth = ref.x;
  }

  storeItemPool = PoolManager::AddPool({STORE_ITEM_POOL_NAME, storeItemTemplate, 10, true, nullptr});
  pagesPool = PoolManager::AddPool(
      {PAGES_POOL_NAME, pageTemplate, 3, true, pagesHolderTransform ? &pagesHolderTransform->GetTransform() : nullptr});
  pageDotsPool = PoolManager::AddPool(
      {PAGE_DOT_POOL_NAME, pageDotTemplate, 3, true, pageDotsHolderTransform ? &pageDotsHolderTransform->GetTransform() : nullptr});

  // The close button starts disabled and at scale zero; OpenStore grows it and enables it once it
  // has reached full size.
  SetCloseButtonsEnabled(false);
  if (closeButtonTransform) closeButtonTransform->GetTransform().SetLocalScale({0, 0, 0});
}

void StoreUIController::OnStart() {
  // InitStoreUI takes its page counts from this list, and a type with no entry in it is laid out
  // with no pages. Without a database the list keeps what it held.
  if (StoreDatabase* db = StoreController::Database()) pagesAmountForEachProductType = db->GetPagesAmountPerProducts();
  // The subscription ends with this screen, so a later visit's selection reaches only its own.
  selectionToken_ = StoreController::OnProductSelected.Add([this](StoreProduct& p) { OnNewSkinSelected(p); });
  if (safeArea) safeArea->SetAnchoredPosition({0, -services.safeAreaTopOffset()});
}

void StoreUIController::OnDestroy() {
  if (selectionToken_) StoreController::OnProductSelected.Remove(selectionToken_);
  selectionToken_ = 0;
  // Cleared only if it still names this object; a newer screen may have registered itself already
  // and must stay reachable.
  if (instance.Get() == this) instance = {};
}

void StoreUIController::SetCloseButtonsEnabled(bool enabled) {
  if (closeButton) closeButton->SetEnabled(enabled);
  if (backgroundCloseButton) backgroundCloseButton->SetEnabled(enabled);
}

// Call after every change of the coin balance: it updates the number and also the look of the
// unlock button, which depends on the same balance.
void StoreUIController::SetCoinsText() {
  if (coinsAmountText) coinsAmountText->SetText(std::to_string(CoinsCount()));
  UpdateUnlockRandomLook();
}

// Uses the same comparison as UnlockRandomButton, so the button is dimmed exactly when a press
// would be answered with the notice about coins. With a price of 500, 499 coins dim it and 500 do
// not.
void StoreUIController::UpdateUnlockRandomLook() {
  if (!unlockRandomButtonObject) return;
  if (auto* button = unlockRandomButtonObject->GetComponent<engine::ui::Button>())
    button->SetDimmed(CoinsCount() < Price(currentProductType));
}

void StoreUIController::ShowNotice(const std::string& message) {
  if (!noticePlate) return;
  if (noticeText) noticeText->SetText(message);
  noticePlate->SetActive(false);  // shown again, it starts its time anew
  noticePlate->SetActive(true);
}

// ---- opening and closing ----

void StoreUIController::PopIn(engine::Transform& t, std::function<void()> done) {
  // Grows in two chained steps, 0 to 0.5 in 0.2 seconds and then to 1 in 0.3 with an overshoot.
  // done runs after the second step, half a second in all. The transform is captured by reference,
  // so it has to outlive both tweens.
  t.SetLocalScale({0, 0, 0});
  engine::Tween::Scale(t, 0.5f, 0.2f, Ease::Type::Linear).OnComplete([&t, done = std::move(done)] {
    auto h = engine::Tween::Scale(t, 1.f, 0.3f, Ease::Type::BackOut);
    if (done) h.OnComplete(done);
  });
}

// The reverse of PopIn: 0.3 seconds down to half size, then 0.2 down to nothing, with the second
// tween started only when the first completes.
void StoreUIController::PopOut(engine::Transform& t) {
  engine::Tween::Scale(t, 0.5f, 0.3f, Ease::Type::BackIn).OnComplete([&t] {
    engine::Tween::Scale(t, 0.f, 0.2f, Ease::Type::Linear);
  });
}

void StoreUIController::OpenStore() {
  // A close still fading out must not switch off the store that opens again.
  closing_.Kill();
  // The balance can change while the store is closed, so the text is refreshed on each opening.
  SetCoinsText();
  if (storeCanvas) storeCanvas->SetEnabled(true);
  StoreProduct* selected = StoreController::GetSelectedProduct(currentProductType);
  if (previewImage && selected) previewImage->SetSprite(selected->PreviewSprite());
  StartOpeningLists();
  InitStoreUI(currentProductType);
  if (coinsPanelTransform) PopIn(coinsPanelTransform->GetTransform(), nullptr);
  // Closing stays blocked until the button's PopIn has finished, so a close cannot start while the
  // button is still growing.
  SetCloseButtonsEnabled(false);
  if (closeButtonTransform) PopIn(closeButtonTransform->GetTransform(), [this] { SetCloseButtonsEnabled(true); });
}

void StoreUIController::CloseStoreButton() {
  if (!CanInteract()) return;
  services.playButtonSound();
  StartClosingLists();
  if (coinsPanelTransform) PopOut(coinsPanelTransform->GetTransform());
  const float back = animationConfig ? animationConfig->backDuration : 0.f;
  // The canvas has to stay enabled while the closing stages play, or they would not be seen. The
  // handle is kept so that OpenStore can cancel the switch-off. Without a config the delay is 0.
  closing_ = engine::Tween::DelayedCall(back, [this] {
    if (storeCanvas) storeCanvas->SetEnabled(false);
  }, this);
  SetCloseButtonsEnabled(false);
  if (closeButtonTransform) PopOut(closeButtonTransform->GetTransform());
}

void StoreUIController::StartOpeningLists() {
  if (!animationConfig) return;
  const StoreAnimationConfig& c = *animationConfig;
  StartStageLists({c.circleScale, c.circleColor, c.panelPosition, c.panelFade, c.previewPosition, c.previewFade});
}

void StoreUIController::StartClosingLists() {
  if (!animationConfig) return;
  const StoreAnimationConfig& c = *animationConfig;
  StartStageLists({c.circleScaleBack, c.circleColorBack, c.panelPositionBack, c.panelFadeBack, c.previewPositionBack,
                   c.previewFadeBack});
}

// Starts one routine per list, and they run side by side: a delay in the circle's stages does not
// hold back the panel or the preview. Opening and closing share this code and differ only in the
// lists passed in.
void StoreUIController::StartStageLists(const StageLists& lists) {
  StoreProduct* selected = StoreController::GetSelectedProduct(currentProductType);
  // Read once and captured by value, so a selection made while the stages run does not change the
  // tint halfway.
  const Color productColor = selected ? selected->StoreBackgroundColor() : Color::White();

  if (storeBackground) {
    engine::ui::Image& circle = *storeBackground;
    engine::Transform& t = circle.GetTransform();
    StartRoutine(RunStages(lists.circleScale, [&t](const AnimationStageScale& s) { t.SetLocalScale(s.minValue); },
                           [&t](const AnimationStageScale& s) { return engine::Tween::Scale(t, s.maxValue, s.duration, s.ease); }));
    // The start step is empty because the colour is set in the animate step, after the stage's
    // delay. Only the stage's minValue, duration, delay and ease matter here; the target is the
    // product's colour or white.
    StartRoutine(RunStages(
        lists.circleColor, [](const AnimationStageColor&) {},
        [&circle, productColor](const AnimationStageColor& s) {
          // A stage from white tints towards the product; any other goes back to white.
          const bool fromWhite = s.minValue == Color::White();
          if (fromWhite) circle.SetColor(Color::White());
          return engine::ui::TweenColor(circle, fromWhite ? productColor : Color::White(), s.duration, s.ease);
        }));
  }
  // The reference is captured by value and tested at each stage, since a later stage runs long
  // after this call and the panel may be gone by then. An empty handle then stands for no
  // animation, and RunStages finds it inactive. The lists below do the same.
  if (storePanel)
    StartRoutine(RunStages(
        lists.panelPosition, [p = storePanel](const AnimationStageAnchoredPosition& s) { if (p) p->SetAnchoredPosition(s.minValue); },
        [p = storePanel](const AnimationStageAnchoredPosition& s) { return p ? engine::ui::TweenAnchoredPosition(*p, s.maxValue, s.duration, s.ease) : engine::TweenHandle(); }));
  if (storePanelCanvasGroup)
    StartRoutine(RunStages(
        lists.panelFade, [g = storePanelCanvasGroup](const AnimationStageFade& s) { if (g) g->SetAlpha(s.minValue); },
        [g = storePanelCanvasGroup](const AnimationStageFade& s) { return g ? engine::ui::TweenAlpha(*g, s.maxValue, s.duration, s.ease) : engine::TweenHandle(); }));
  if (shineTransform)
    StartRoutine(RunStages(
        lists.previewPosition, [p = shineTransform](const AnimationStageAnchoredPosition& s) { if (p) p->SetAnchoredPosition(s.minValue); },
        [p = shineTransform](const AnimationStageAnchoredPosition& s) { return p ? engine::ui::TweenAnchoredPosition(*p, s.maxValue, s.duration, s.ease) : engine::TweenHandle(); }));
  // No start value is applied, so the fade begins at whatever alpha the image has at that moment.
  if (previewImage)
    StartRoutine(RunStages(
        lists.previewFade, [](const AnimationStageFade&) {},
        [i = previewImage](const AnimationStageFade& s) { return i ? engine::ui::TweenAlpha(*i, s.maxValue, s.duration, s.ease) : engine::TweenHandle(); }));
}

// ---- layout ----

void StoreUIController::InitStoreUI(StoreProductType type) {
  // Set first, because UpdateCurrentPage, UpdateTabsState and the button's look further down read
  // the type from this member.
  currentProductType = type;
  // The old tiles, pages and dots go back to their pools before new ones are taken, so a tab
  // change reuses them. The two lists are cleared along with them, as their entries would
  // otherwise name objects that are back in a pool.
  PoolManager::ReturnAllObjects(storeItemPool, true);
  PoolManager::ReturnAllObjects(pagesPool, false);
  PoolManager::ReturnAllObjects(pageDotsPool, false);
  pagesList.clear();
  pageDotsImagesList.clear();
  isAnimationRunning = false;

  const auto typeIndex = static_cast<size_t>(type);
  // A type without a page count gets 0, which leaves the strip empty and skips the loop below.
  pagesAmount = typeIndex < pagesAmountForEachProductType.size() ? pagesAmountForEachProductType[typeIndex] : 0;
  if (unlockRandomPriceText) unlockRandomPriceText->SetText(std::to_string(Price(type)));
  StoreDatabase* db = StoreController::Database();
  if (coinsForAdsText) coinsForAdsText->SetText(std::to_string(db ? db->CoinsForAdsAmount() : 0));

  productsByGroupDictionary = db ? db->GetProductsByPageDictionary(type) : decltype(productsByGroupDictionary){};
  StoreProduct* selected = StoreController::GetSelectedProduct(type);
  // Opens on the selected product's page: Page2 gives 1, which the clamp turns into 0 on a tab
  // with a single page. The inner max keeps the upper bound at 0 when there are no pages, since
  // clamp needs its low bound not to exceed the high one.
  currentPageIndex = selected ? static_cast<int>(selected->Page()) : 0;
  // A selected product on a page the tab does not lay out opens the tab's last page.
  currentPageIndex = std::clamp(currentPageIndex, 0, std::max(0, pagesAmount - 1));

  const float width = PageWidth();
  // The strip moves and the pages stand still on it. With a width of 1080 and page 1 open, the
  // strip sits at -1080 and page 1 at +1080 within it, so that page lands at 0. This is also the
  // resting position that drags are measured from.
  pagesHolderLocalPosition = {-width * static_cast<float>(currentPageIndex), kPageStripY, 0};
  if (pagesHolderTransform) pagesHolderTransform->SetAnchoredPosition({pagesHolderLocalPosition.x, pagesHolderLocalPosition.y});

  for (int i = 0; i < pagesAmount; ++i) {
    engine::SceneObject* pageObject = PoolManager::TakeObject(pagesPool);
    StorePage* page = pageObject ? pageObject->GetComponent<StorePage>() : nullptr;
    if (!page) continue;
    if (auto* rect = engine::ui::RectOf(*pageObject)) {
      rect->SetAnchoredPosition({width * static_cast<float>(i), rect->AnchoredPosition().y});
    } else {
      Vec3 local = pageObject->GetTransform().LocalPosition();
      local.x = width * static_cast<float>(i);
      pageObject->GetTransform().SetLocalPosition(local);
    }
    pagesList.emplace_back(page);
    // A single page needs no dots, so they are created from two pages up.
    if (pagesAmount >= 2) {
      if (engine::SceneObject* dot = PoolManager::TakeObject(pageDotsPool)) {
        auto* image = dot->GetComponent<engine::ui::Image>();
        // Stored even when the image is null, so the dots after it keep the index of their page;
        // LayOutDots and UpdatePagePoints skip the null entry.
        pageDotsImagesList.emplace_back(image);
        if (image) image->SetAlpha(i == currentPageIndex ? kDotAlphaOn : kDotAlphaOff);
      }
    }
    page->storeItemsPool = storeItemPool;
    // The page number doubles as the StorePageName key. A page with no products in the dictionary
    // is still initialised, with an empty list, because a pooled page may have shown others
    // before.
    auto products = productsByGroupDictionary.find(static_cast<StorePageName>(i));
    page->Init(products != productsByGroupDictionary.end() ? products->second : std::vector<StoreProduct*>{});
  }
  LayOutDots();
  // No redraw is asked for, as Init has just filled each page.
  UpdateCurrentPage(false);
  UpdateTabsState();
}

void StoreUIController::LayOutDots() {
  constexpr float kDotSpacing = 50.f;
  // Centres the row around 0: three dots start at -0.5 * 50 * 2 = -50 and stand at -50, 0 and 50;
  // two stand at -25 and 25.
  const float first = -0.5f * kDotSpacing * static_cast<float>(pageDotsImagesList.size() - 1);
  for (size_t i = 0; i < pageDotsImagesList.size(); ++i)
    if (auto& dot = pageDotsImagesList[i])
      if (auto* rect = dot->Rect()) rect->SetAnchoredPosition({first + kDotSpacing * static_cast<float>(i), 0});
}

void StoreUIController::UpdatePagePoints() {
  for (size_t i = 0; i < pageDotsImagesList.size(); ++i)
    if (auto& dot = pageDotsImagesList[i])
      dot->SetAlpha(static_cast<int>(i) == currentPageIndex ? kDotAlphaOn : kDotAlphaOff);
}

// Brings everything that depends on the open page in line with currentPageIndex: dots, product
// list, locked indexes and the unlock button. Call it after each change of page and after an
// unlock; redraw is for when the tiles themselves have to change.
void StoreUIController::UpdateCurrentPage(bool redraw) {
  UpdatePagePoints();
  auto products = productsByGroupDictionary.find(static_cast<StorePageName>(currentPageIndex));
  skinsOnCurrentPageList = products != productsByGroupDictionary.end() ? products->second : std::vector<StoreProduct*>{};
  // These are positions in skinsOnCurrentPageList, not product ids, so both lists have to be
  // rebuilt together. For an owned, a locked, a dummy and another locked product the result is 1
  // and 3. Null entries are left out, which lets UnlockRandomButton use the listed products
  // without a test.
  closedSkinsOnCurrentPageIndexes.clear();
  for (size_t i = 0; i < skinsOnCurrentPageList.size(); ++i) {
    const StoreProduct* p = skinsOnCurrentPageList[i];
    if (p && !p->IsUnlocked() && p->Behaviour() != BehaviourType::Dummy)
      closedSkinsOnCurrentPageIndexes.push_back(static_cast<int>(i));
  }
  if (unlockRandomButtonObject) unlockRandomButtonObject->SetActive(!closedSkinsOnCurrentPageIndexes.empty());
  UpdateUnlockRandomLook();
  if (redraw && currentPageIndex >= 0 && currentPageIndex < static_cast<int>(pagesList.size()))
    if (StorePage* page = pagesList[static_cast<size_t>(currentPageIndex)].Get()) page->UpdatePage();
}

void StoreUIController::UpdateTabsState() {
  for (auto& tab : tabsList)
    if (tab) tab->SetActiveState(tab->type == currentProductType);
}

void StoreUIController::OnTabPressed(StoreProductType type) {
  // Pressing the open tab again would rebuild the layout and jump back to the selected product's
  // page, so it is ignored.
  if (type == currentProductType) return;
  InitStoreUI(type);
  // With nothing selected for this type the product is null and the old preview stays.
  ChangePreview(StoreController::GetSelectedProduct(type));
}

void StoreUIController::OnNewSkinSelected(StoreProduct&) {
  // All pages are refreshed and not just the open one, because the skin that lost its selection
  // may be on another page.
  for (auto& page : pagesList)
    if (page) page->UpdatePage();
}

// ---- paging ----

void StoreUIController::OnDrag(const engine::ui::PointerEventData& e) {
  if (!pagesHolderTransform) return;
  pageSlide_.Kill();
  // Measured from the resting position and the press point, not from where the strip is now, so
  // repeated drag events do not add up. A pointer 100 to the left of the press point shifts the
  // strip left by 100 times kDragFollow.
  const float x = pagesHolderLocalPosition.x - kDragFollow * (e.pressPosition.x - e.position.x);
  pagesHolderTransform->SetAnchoredPosition({x, pagesHolderTransform->AnchoredPosition().y});
}

void StoreUIController::OnEndDrag(const engine::ui::PointerEventData& e) {
  if (!pagesHolderTransform) return;
  // The drag as a share of the canvas width, positive when the finger moved left. From 700 to 400
  // on a width of 1000 gives 0.3 and step 1, the next page; the opposite way gives -0.3 and the
  // previous one. A canvas width of 0 gives no distance instead of a division by zero.
  const float d = canvasWidth > 0 ? (e.pressPosition.x - e.position.x) / canvasWidth : 0.f;
  const int step = d >= 0 ? 1 : -1;
  const bool exists = step > 0 ? currentPageIndex < pagesAmount - 1 : currentPageIndex > 0;
  engine::ui::RectTransform& strip = *pagesHolderTransform;
  if (std::fabs(d) >= swipeThereshold && exists) {
    // The page counts as changed at once, so dots and unlock button follow the swipe before the
    // slide has ended.
    currentPageIndex += step;
    UpdateCurrentPage(false);
    const Vec2 to{pagesHolderLocalPosition.x - static_cast<float>(step) * PageWidth(), pagesHolderLocalPosition.y};
    // The resting position is moved when the slide completes, by exactly one page width. In the
    // other branch it stays as it was and the strip slides back to it.
    pageSlide_ = engine::ui::TweenAnchoredPosition(strip, to, kPageSlideSeconds, Ease::Type::Linear).OnComplete([to] {
      pagesHolderLocalPosition = {to.x, to.y, pagesHolderLocalPosition.z};
    });
  } else {
    pageSlide_ = engine::ui::TweenAnchoredPosition(strip, {pagesHolderLocalPosition.x, pagesHolderLocalPosition.y},
                                                   kPageSlideSeconds, Ease::Type::Linear);
  }
}

// ---- random unlock ----

void StoreUIController::UnlockRandomButton() {
  services.playButtonSound();
  const int price = Price(currentProductType);
  // The notice appears only if the press would otherwise have worked; with nothing left to unlock
  // or a roulette running, the press ends silently at the next test.
  if (!closedSkinsOnCurrentPageIndexes.empty() && !isAnimationRunning && CoinsCount() < price) {
    ShowNotice("Not enough coins: " + std::to_string(price) + " needed");
    return;
  }
  if (closedSkinsOnCurrentPageIndexes.empty() || isAnimationRunning) return;
  if (!StoreController::CanSell()) return;
  // The note gets product ids, because page positions lose their meaning once the layout changes.
  std::vector<int> prizes;
  for (int index : closedSkinsOnCurrentPageIndexes)
    if (index >= 0 && index < static_cast<int>(skinsOnCurrentPageList.size()))
      prizes.push_back(skinsOnCurrentPageList[static_cast<size_t>(index)]->ID());
  // The note and the coins reach the preference file in one write at the end of this frame.
  StoreController::StartPaidUnlock(price, prizes);
  // Taken after the note is made, so at no point are coins gone without a note of what they were
  // for. RandomUnlock either delivers a product or pays them back.
  SpendCoins(price);
  SetCoinsText();
  StartRoutine(RandomUnlock());
}

engine::Routine StoreUIController::RandomUnlock() {
  isAnimationRunning = true;
  float delay = 0.05f;
  // The roulette works on what the page held when it started: a tab or page change while it
  // spins changes what is shown, not what is won.
  std::vector<int> candidates = closedSkinsOnCurrentPageIndexes;
  const std::vector<StoreProduct*> products = skinsOnCurrentPageList;
  // Tile i is matched with product i, so the page's items have to be in the same order as its
  // products. They are held as references and tested before each use, since the tiles can go away
  // during the spin.
  std::vector<engine::Ref<StoreItemUI>> tiles;
  if (currentPageIndex >= 0 && currentPageIndex < static_cast<int>(pagesList.size()))
    if (StorePage* page = pagesList[static_cast<size_t>(currentPageIndex)].Get())
      for (StoreItemUI* item : page->Items()) tiles.emplace_back(item);
  // Kept from the start, so a refund equals the price of this type even if another tab is open by
  // then.
  const int price = Price(currentProductType);

  // Needs a list with at least one entry; UnlockRandomButton refuses to start the routine on an
  // empty one.
  auto pick = [](const std::vector<int>& list) { return list[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(list.size())))]; };
  int itemToUnlockIndex = pick(candidates);

  // With a single candidate there is nothing to choose between, so the spin is skipped and that
  // skin is bought straight away.
  if (candidates.size() >= 2) {
    for (auto& tile : tiles)
      if (tile) tile->SetHighlightState(false);
    const float duration = 3, min = 0.05f, max = 0.5f;
    float time = 0;
    while (delay < 0.5f) {
      services.playButtonSound();
      time += delay;
      // Each step waits a little longer: time 0.05 gives 0.05 + 0.45 * 0.05 / 3 = 0.0575, the next
      // time 0.1075 gives about 0.066. The delay reaches 0.5, and so ends the loop, once time has
      // grown to 3.
      delay = min + (max - min) * time / duration;
      // The current tile is taken out for the draw so that the highlight moves on every step, then
      // put back so that it can come up again. With two or more candidates, at least one is left
      // to pick.
      std::erase(candidates, itemToUnlockIndex);
      const int next = pick(candidates);
      candidates.push_back(itemToUnlockIndex);
      itemToUnlockIndex = next;
      for (size_t i = 0; i < tiles.size(); ++i)
        if (tiles[i]) tiles[i]->SetHighlightState(static_cast<int>(i) == itemToUnlockIndex);
      co_await engine::WaitSeconds(delay);
    }
    co_await engine::WaitSeconds(delay * 0.5f);
  }

  // What the roulette last highlighted is what is bought, looked up in the list copied at the
  // start and not in the page open now.
  StoreProduct* product = itemToUnlockIndex < static_cast<int>(products.size()) ? products[static_cast<size_t>(itemToUnlockIndex)] : nullptr;
  if (product && StoreController::TryToBuyProduct(*product)) {
    // A record that could not be written keeps the note: the next start gives the coins back
    // unless a later save of this run lands the product.
    if (StoreController::IsSaved()) StoreController::FinishPaidUnlock();
    ChangePreview(product);
    // The won skin is no longer locked, so the index list is rebuilt, and the redraw shows its
    // tile as owned.
    UpdateCurrentPage(true);
  } else {
    // Nothing was bought: the coins taken for it go back.
    Purse::Collect(price);
    // The coins are already back, so the note has to be closed as well, or the next start would
    // pay them a second time.
    StoreController::FinishPaidUnlock();
    SetCoinsText();
  }
  isAnimationRunning = false;
}

void StoreUIController::GetCoinsForAds() {
  services.playButtonSound();
  services.askCoinsVideo();
}

// Pays into the Purse whether or not a store screen exists, since the screen may be gone when the
// video ends; only the text update needs one. Without a database the amount is unknown and nothing
// is paid.
void StoreUIController::CollectCoinsForAds() {
  const StoreDatabase* db = StoreController::Database();
  if (!db) return;
  Purse::Collect(db->CoinsForAdsAmount());
  if (StoreUIController* store = Instance()) store->SetCoinsText();
}

// ---- preview ----

void StoreUIController::ChangePreview(StoreProduct* product) {
  if (!product) return;
  // Two previews would fight over the same image, so the running one is told to stop first. The
  // flag stays up until the next frame, when it is lowered and the new change starts; lowering it
  // here would leave the old routine no chance to see it.
  if (previewAnimationPlaying) {
    shouldKillPreviewAnimation = true;
    engine::Tween::NextFrame([this, product] {
      shouldKillPreviewAnimation = false;
      StartRoutine(PreviewChange(product));
    }, this);
    return;
  }
  StartRoutine(PreviewChange(product));
}

// Moves the alpha in a straight line: from 1 to 0, half the step time gives 0.5. A raised stop
// flag ends the loop early.
engine::Routine StoreUIController::Fade(engine::ui::Image& image, float from, float to) {
  for (engine::Timed run(kPreviewStepSeconds); co_await run.Frame() && !run.Done() && !shouldKillPreviewAnimation;)
    image.SetAlpha(from + (to - from) * run.Elapsed() / kPreviewStepSeconds);
  // Set outside the loop, so the exact end value is reached both when time runs out between two
  // frames and when the fade is cut short.
  image.SetAlpha(to);
}

// Works like Fade, but blends the whole colour, and also lands on the end colour when stopped.
engine::Routine StoreUIController::Tint(engine::ui::Image& image, Color from, Color to) {
  for (engine::Timed run(kPreviewStepSeconds); co_await run.Frame() && !run.Done() && !shouldKillPreviewAnimation;)
    image.SetColor(Lerp(from, to, run.Progress()));
  image.SetColor(to);
}

// Plays three steps in order: the old picture fades out, the background takes the product's
// colour, the new picture fades in. The product pointer is used after several waits, so the
// product has to live through the whole change.
engine::Routine StoreUIController::PreviewChange(StoreProduct* product) {
  previewAnimationPlaying = true;
  engine::ui::Image* preview = previewImage.Get();
  engine::ui::Image* circle = storeBackground.Get();
  if (preview) co_await Fade(*preview, preview->Alpha(), 0.f);
  // Stopping leaves previewAnimationPlaying true on purpose of the handover: ChangePreview has
  // already scheduled the replacement, and that one clears it when it finishes.
  if (shouldKillPreviewAnimation) co_return;
  if (circle) co_await Tint(*circle, circle->GetColor(), product->StoreBackgroundColor());
  if (shouldKillPreviewAnimation) co_return;
  if (preview) {
    // The sprite is swapped while the image is fully transparent, so the change itself is not
    // seen.
    preview->SetSprite(product->PreviewSprite());
    co_await Fade(*preview, 0.f, 1.f);
  }
  if (shouldKillPreviewAnimation) co_return;
  previewAnimationPlaying = false;
}

// ---- report ----

nlohmann::json StoreUIController::DumpState() {
  // Made as an array explicitly, since a default json value would be reported as null when nothing
  // is owned.
  nlohmann::json owned = nlohmann::json::array();
  for (int id : StoreController::SaveData().unlockedProductsIds) owned.push_back(id);
  return {{"open", IsOpen()},
          {"tab", currentProductType == StoreProductType::CharacterSkin ? "CharacterSkin" : "EnvironmentSkin"},
          {"page", currentPageIndex},
          {"pages", pagesAmount},
          {"unlockRandomShown", [] {
             StoreUIController* c = Instance();
             // IsOpen() is false without an instance, so testing it first is what makes the uses
             // of c after it valid; the notice below relies on the same order.
             return IsOpen() && c->unlockRandomButtonObject && c->unlockRandomButtonObject->ActiveSelf();
           }()},
          {"rouletteRunning", isAnimationRunning},
          {"notice", [] {
             StoreUIController* c = Instance();
             const bool shown = IsOpen() && c->noticePlate && c->noticePlate->ActiveSelf() && c->noticeText;
             return shown ? c->noticeText->GetText() : std::string();
           }()},
          {"owned", owned},
          {"selectedCharacterSkinId", StoreController::SelectedCharacterSkinId()},
          {"selectedEnvironmentSkinId", StoreController::SelectedEnvironmentSkinId()}};
}

}  // namespace Tarnwick
