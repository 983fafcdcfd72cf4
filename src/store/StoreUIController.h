// The store screen: a full-screen overlay of the puzzle with one tab per product type, pages of
// tiles swiped sideways, a preview of the tab's selected product over a tinted circle, the
// random unlock with its roulette over the locked tiles of the page, and animated opening and
// closing. One screen per puzzle scene; its state that the scene's next visit keeps (the open
// tab) is class-wide.
#pragma once
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/Template.h"
#include "engine/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "kit/Pool.h"
#include "src/common/Types.h"
#include "src/store/StoreAnimationConfig.h"
#include "src/store/StoreProduct.h"
#include "src/store/StoreServices.h"

namespace Tarnwick {

class StorePage;
class StoreTab;

class StoreUIController : public engine::Component {
 public:
  static constexpr const char* STORE_ITEM_POOL_NAME = "StoreItem";
  static constexpr const char* PAGES_POOL_NAME = "StorePage";
  static constexpr const char* PAGE_DOT_POOL_NAME = "PageDot";
  static constexpr float kPageSlideSeconds = 0.1f;
  static constexpr float kDragFollow = 0.8f;
  static constexpr float kPreviewStepSeconds = 0.15f;

  const char* TypeName() const override { return "StoreUIController"; }

  // Scene fields.
  float swipeThereshold = 0.2f;
  std::shared_ptr<const StoreAnimationConfig> animationConfig;
  StoreServices services;
  engine::Template storeItemTemplate, pageDotTemplate, pageTemplate;
  engine::Ref<engine::ui::Canvas> storeCanvas;
  engine::Ref<engine::ui::Image> storeBackground;
  engine::Ref<engine::ui::RectTransform> shineTransform;
  engine::Ref<engine::ui::CanvasGroup> shineCanvasGroup;
  engine::Ref<engine::ui::RectTransform> storePanel;
  engine::Ref<engine::ui::CanvasGroup> storePanelCanvasGroup;
  engine::Ref<engine::ui::RectTransform> pagesHolderTransform;
  engine::Ref<engine::ui::RectTransform> pageDotsHolderTransform;
  engine::Ref<engine::ui::Image> previewImage;
  engine::Ref<engine::ui::RectTransform> storeCanvasRect;
  engine::Ref<engine::SceneObject> unlockRandomButtonObject;
  engine::Ref<engine::SceneObject> getCoinsButtonObject;
  engine::Ref<engine::ui::Text> unlockRandomPriceText, coinsForAdsText, coinsAmountText;
  engine::Ref<engine::ui::RectTransform> coinsPanelTransform;
  engine::Ref<engine::ui::RectTransform> safeArea;
  engine::Ref<engine::ui::RectTransform> closeButtonTransform;
  engine::Ref<engine::ui::Button> closeButton, backgroundCloseButton;
  std::vector<engine::Ref<StoreTab>> tabsList;
  // A short message over the store (shown by switching it on; it hides itself) and its text.
  engine::Ref<engine::SceneObject> noticePlate;
  engine::Ref<engine::ui::Text> noticeText;

  static StoreUIController* Instance() { return instance.Get(); }
  static StoreProductType CurrentProductType() { return currentProductType; }
  static bool CanInteract() { return !isAnimationRunning && !previewAnimationPlaying; }
  static bool IsOpen();
  static bool IsRouletteRunning() { return isAnimationRunning; }
  static int CurrentPageIndex() { return currentPageIndex; }
  static int PagesAmount() { return pagesAmount; }
  static const std::vector<StorePage*> PagesList();
  static const std::vector<int>& ClosedSkinsOnCurrentPageIndexes() { return closedSkinsOnCurrentPageIndexes; }
  // The page width the strip moves by: the larger of the screen width and the canvas width.
  static float PageWidth();
  // The screen's state for the script runner's dump.
  static nlohmann::json DumpState();

  // Button handlers.
  void OpenStore();
  void CloseStoreButton();
  void OnTabPressed(StoreProductType type);
  void UnlockRandomButton();
  // Asks the game for a rewarded video; a video watched to the end pays through
  // CollectCoinsForAds.
  void GetCoinsForAds();
  // Pays the coins a watched video earns (saved), shown on the open store.
  static void CollectCoinsForAds();
  // Paging, from the drag panel.
  void OnDrag(const engine::ui::PointerEventData& e);
  void OnEndDrag(const engine::ui::PointerEventData& e);
  // The store's selection event.
  void OnNewSkinSelected(StoreProduct& product);

  void InitStoreUI(StoreProductType type);
  void UpdateCurrentPage(bool redraw);
  void UpdatePagePoints();
  void UpdateTabsState();
  void ChangePreview(StoreProduct* product);
  // Says why a tap did nothing (too few coins, a locked tile).
  void ShowNotice(const std::string& message);

  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;

  static void ResetClassState();

 private:
  engine::Routine RandomUnlock();
  engine::Routine PreviewChange(StoreProduct* product);
  engine::Routine Fade(engine::ui::Image& image, float from, float to);
  engine::Routine Tint(engine::ui::Image& image, Color from, Color to);
  // The six lists that open or close the store, by what they drive.
  struct StageLists {
    const std::vector<AnimationStageScale>& circleScale;
    const std::vector<AnimationStageColor>& circleColor;
    const std::vector<AnimationStageAnchoredPosition>& panelPosition;
    const std::vector<AnimationStageFade>& panelFade;
    const std::vector<AnimationStageAnchoredPosition>& previewPosition;
    const std::vector<AnimationStageFade>& previewFade;
  };
  void StartOpeningLists();
  void StartClosingLists();
  void StartStageLists(const StageLists& lists);
  void PopIn(engine::Transform& t, std::function<void()> done);
  void PopOut(engine::Transform& t);
  void SetCloseButtonsEnabled(bool enabled);
  void SetCoinsText();
  // Greys UNLOCK RANDOM while the coins do not reach its price.
  void UpdateUnlockRandomLook();
  void LayOutDots();

  int selectionToken_ = 0;
  engine::TweenHandle closing_;
  engine::TweenHandle pageSlide_;

  static engine::Ref<StoreUIController> instance;
  static Pool storeItemPool, pagesPool, pageDotsPool;
  static std::map<StorePageName, std::vector<StoreProduct*>> productsByGroupDictionary;
  static std::vector<engine::Ref<engine::ui::Image>> pageDotsImagesList;
  static std::vector<engine::Ref<StorePage>> pagesList;
  static std::vector<StoreProduct*> skinsOnCurrentPageList;
  static std::vector<int> closedSkinsOnCurrentPageIndexes;
  static std::vector<int> pagesAmountForEachProductType;
  static engine::Ref<engine::ui::CanvasScaler> canvasScaler;
  static Vec3 pagesHolderLocalPosition;
  static StoreProductType currentProductType;
  static bool isAnimationRunning;
  static float canvasWidth;
  static int currentPageIndex;
  static int pagesAmount;
  static bool previewAnimationPlaying;
  static bool shouldKillPreviewAnimation;
};

}  // namespace Tarnwick
