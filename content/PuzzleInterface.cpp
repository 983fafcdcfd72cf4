#include "content/PuzzleInterface.h"

#include <filesystem>
#include <functional>
#include <string>

#include "content/GameSounds.h"
#include "content/MeshKit.h"
#include "content/PuzzleScene.h"
#include "content/PuzzleTemplates.h"
#include "content/ShellUi.h"
#include "content/StoreScreen.h"
#include "content/TemplateKit.h"
#include "engine/Log.h"
#include "engine/Reset.h"
#include "engine/SceneObject.h"
#include "engine/Template.h"
#include "engine/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "kit/AudioController.h"
#include "src/common/PrefsSettings.h"
#include "src/puzzle/core/LevelAssets.h"
#include "src/puzzle/flow/GameController.h"
#include "src/puzzle/flow/LevelController.h"
#include "src/puzzle/flow/PuzzleProbe.h"
#include "src/puzzle/play/UITouchHandler.h"
#include "src/puzzle/presentation/EnvironmentController.h"
#include "src/puzzle/presentation/GameAudioController.h"
#include "src/puzzle/presentation/GameUIController.h"
#include "src/puzzle/presentation/HintController.h"
#include "src/puzzle/presentation/TarnwickToggle.h"
#include "src/puzzle/presentation/TutorialController.h"
#include "src/puzzle/presentation/UIController.h"
#include "src/shell/SetMeFalse.h"
#include "src/store/StoreUIController.h"

#ifndef LOTWHIRL_ASSETS_DIR
#define LOTWHIRL_ASSETS_DIR "assets"
#endif

namespace content {
namespace {

using engine::Color;
using engine::Ref;
using engine::SceneObject;
using engine::Transform;
using engine::Vec2;
namespace ui = engine::ui;
using Tarnwick::GameUIController;
using Tarnwick::UIController;

constexpr Vec2 kReference{1080, 1920};
constexpr Color kInk = Rgb(0x2B3145);
constexpr Color kGold = Rgb(0xFFD23F);
// Under white glyphs and captions over the scene: dark enough for the lightest pavement of any skin.
constexpr Color kPlate = {0.04f, 0.07f, 0.16f, 0.6f};
// The top row sits below the banner advert the advert layer keeps at the top of the screen
// (50 dp high: about 131 units of a 1080-wide canvas).
constexpr float kTopRow = 260;
// Rows of the side columns, from the top of the screen on every screen height. On the right the
// replay button takes the row under the coin counter; on the left the shop button takes the row
// under the home button and the skip button the one under that. Any lower on the right, the
// replay button would lie over the far corner of the big lots in the game framing and take the
// swipes meant for the cars there.
constexpr float kSecondRow = kTopRow + 180;
constexpr float kThirdRow = kSecondRow + 180;
// How long a level's hint stays up.
constexpr float kHintSeconds = 5.f;

// Shows the coin balance; the game flow writes it, the counter follows. While the coins of a win
// land it counts them up one by one; the tap that leaves the win pays them into the balance, so
// the counter ends on the balance saved and never shows more (paid early, it shows that at once).
class CoinsCounter final : public engine::Component {
 public:
  const char* TypeName() const override { return "CoinsCounter"; }
  Ref<ui::Text> text;
  void OnUpdate() override {
    if (!text) return;
    int coins = GameController::CoinsCount();
    if (EnvironmentController* environment = GameController::WinStage() ? LevelController::Environment() : nullptr)
      coins += environment->CoinsLandedUnpaid();
    if (coins != shown_) text->SetText(std::to_string(shown_ = coins));
  }

 private:
  int shown_ = -1;
};

ui::RectTransform* Stretch(SceneObject* o) {
  ui::RectTransform* r = ui::RectOf(*o);
  r->SetAnchors({0, 0}, {1, 1});
  r->SetSizeDelta({0, 0});
  r->SetAnchoredPosition({0, 0});
  return r;
}

// The interface's own argument order (pivot before position and size) over the shared helper.
ui::RectTransform* Place(SceneObject* o, Vec2 anchor, Vec2 pivot, Vec2 position, Vec2 size) {
  return shellui::Place(o, anchor, size, position, pivot);
}

ui::Image* AddImage(SceneObject* o, Color color, const char* sprite = "") {
  auto* image = o->AddComponent<ui::Image>();
  image->SetColor(color);
  image->SetSprite(sprite);
  return image;
}

ui::Text* Label(Transform* parent, const char* name, const std::string& text, int size, Color color, Vec2 box,
                Vec2 position = {}) {
  ui::Text* t = AddText(parent, name, text, size, color, true, box);
  ui::RectOf(t->GetObject())->SetAnchoredPosition(position);
  return t;
}

ui::Button* Button(Transform* parent, const char* name, Vec2 anchor, Vec2 pivot, Vec2 position, Vec2 size, Color color,
                   const char* sprite, std::function<void()> onClick) {
  SceneObject* o = ui::CreateElement(name, parent, size);
  Place(o, anchor, pivot, position, size);
  AddImage(o, color, sprite);
  auto* button = o->AddComponent<ui::Button>();
  button->onClick.AddListener(std::move(onClick));
  return button;
}

// An icon over a round button.
ui::Button* IconButton(Transform* parent, const char* name, Vec2 anchor, Vec2 pivot, Vec2 position, Color color,
                       const char* icon, std::function<void()> onClick) {
  ui::Button* b = Button(parent, name, anchor, pivot, position, {170, 170}, color, "ui/button", std::move(onClick));
  SceneObject* glyph = ui::CreateElement("Icon", &b->GetTransform(), {110, 110});
  AddImage(glyph, Color::White(), icon)->SetRaycastTarget(false);
  return b;
}

// A card in the middle of the screen over a dimmed background, hidden until someone shows it.
SceneObject* Panel(Transform* parent, const char* name, const std::string& title, const std::string& message) {
  SceneObject* panel = ui::CreateElement(name, parent);
  Stretch(panel);
  AddImage(panel, {0.05f, 0.07f, 0.14f, 0.7f});
  SceneObject* card = ui::CreateElement("Card", &panel->GetTransform(), {860, 620});
  AddImage(card, Color::White(), "ui/panel");
  Label(&card->GetTransform(), "Title", title, 72, kInk, {800, 100}, {0, 200});
  Label(&card->GetTransform(), "Message", message, 44, Rgb(0x5A6072), {780, 160}, {0, 50});
  panel->SetActive(false);
  return panel;
}

// A panel with one button that closes it.
SceneObject* MessagePanel(Transform* parent, const char* name, const std::string& title, const std::string& message,
                          const char* closeName) {
  SceneObject* panel = Panel(parent, name, title, message);
  Transform* card = panel->GetTransform().Find("Card");
  ui::Button* ok = Button(card, closeName, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -190}, {360, 130}, Rgb(0x47C26B), "ui/button",
                          [ref = Ref<SceneObject>(panel)] {
                            Tarnwick::GameAudioController::PlayButtonAudio();
                            if (ref) ref->SetActive(false);
                          });
  Outlined(Label(&ok->GetTransform(), "Caption", "OK", 56, Color::White(), {340, 110}));
  return panel;
}

// A hint card near the bottom of the screen; with `showSeconds` it hides itself that long after
// it is shown.
SceneObject* Hint(Transform* parent, const char* name, const std::string& text, float y, float showSeconds = 0) {
  SceneObject* hint = ui::CreateElement(name, parent, {960, 150});
  if (showSeconds > 0) hint->AddComponent<SetMeFalse>()->timer = showSeconds;
  Place(hint, {0.5f, 0}, {0.5f, 0.5f}, {0, y}, {960, 150});
  AddImage(hint, {1, 1, 1, 0.92f}, "ui/panel")->SetRaycastTarget(false);
  Label(&hint->GetTransform(), "Text", text, 46, kInk, {900, 130});
  hint->SetActive(false);
  return hint;
}

// A round switch of a setting: shows the setting when created and writes every click back.
void SoundToggle(Transform* parent, const char* name, Vec2 position, const char* onSprite, const char* offSprite,
                 std::function<bool()> read, std::function<void(bool)> write) {
  SceneObject* o = ui::CreateElement(name, parent, {130, 130});
  Place(o, {1, 0}, {0.5f, 0.5f}, position, {130, 130});
  // The dark plate of the level's name: the white glyph reads over the lightest pavement too.
  AddImage(o, kPlate, "ui/button");
  SceneObject* glyph = ui::CreateElement("Icon", &o->GetTransform(), {90, 90});
  AddImage(glyph, Color::White())->SetRaycastTarget(false);
  // The toggle draws on the icon, so it lives there; the round back takes the click.
  auto* toggle = glyph->AddComponent<Tarnwick::TarnwickToggle>();
  toggle->trueSprite = onSprite;
  toggle->falseSprite = offSprite;
  toggle->clickOnly = true;  // only the player's clicks write the setting
  toggle->value = read();
  toggle->onValueChange.AddListener(std::move(write));
  auto* button = o->AddComponent<ui::Button>();
  button->onClick.AddListener([ref = Ref<Tarnwick::TarnwickToggle>(toggle)] {
    if (ref) ref->Click();
  });
}

void BuildFade(UIController& root) {
  SceneObject* canvas = ui::CreateCanvas("BlackFadeCanvas", kReference, 0.f, 100);
  SceneObject* panel = ui::CreateElement("BlackFadePanel", &canvas->GetTransform());
  Stretch(panel);
  root.blackFadePanel = Ref<ui::Image>(AddImage(panel, Color::Black()));
  root.blackFadeCanvas = Ref<ui::Canvas>(canvas->GetComponent<ui::Canvas>());
  root.blackFadeCanvas->SetEnabled(false);
}

// The hint button in the bottom left corner, mirroring the sound switch on the right (clear of
// the lot and of the adverts), with its price on it; and the panel that says there is no way out.
void BuildHint(SceneObject* canvas, Transform* s, Transform* c) {
  auto* hint = canvas->AddComponent<Tarnwick::HintController>();
  Ref<Tarnwick::HintController> h(hint);
  // The size of the sound switch, low enough to stay clear of the message after the last level.
  ui::Button* button = Button(s, "HintButton", {0, 0}, {0.5f, 0.5f}, {110, 100}, {140, 140}, Rgb(0xFFB627), "ui/button",
                              [h] { if (h) h->HintButton(); });
  // Dark on the bright yellow: white stood at 1.75:1 there.
  SceneObject* glyph = ui::CreateElement("Icon", &button->GetTransform(), {96, 96});
  AddImage(glyph, kInk, "icon/hand")->SetRaycastTarget(false);
  hint->hintButton = Ref<ui::Button>(button);
  SceneObject* price = ui::CreateElement("Price", &button->GetTransform(), {150, 54});
  Place(price, {0.5f, 0}, {0.5f, 0.5f}, {0, 0}, {150, 54});
  AddImage(price, {0, 0, 0, 0.55f}, "ui/button")->SetRaycastTarget(false);
  hint->priceText = Ref<ui::Text>(Outlined(Label(&price->GetTransform(), "Amount", "", 36, kGold, {140, 50})));

  SceneObject* panel = Panel(c, "NoWayOutPanel", "NO WAY OUT", "");
  Transform* card = panel->GetTransform().Find("Card");
  hint->noWayOutText = Ref<ui::Text>(card->Find("Message")->Object().GetComponent<ui::Text>());
  ui::Button* replay = Button(card, "NoWayOutReplay", {0.5f, 0.5f}, {0.5f, 0.5f}, {-200, -170}, {340, 140}, Rgb(0xFFA53D),
                              "ui/button", [h] { if (h) h->NoWayOutReplay(); });
  Outlined(Label(&replay->GetTransform(), "Caption", "REPLAY", 52, Color::White(), {320, 120}));
  ui::Button* close = Button(card, "CloseNoWayOutPanel", {0.5f, 0.5f}, {0.5f, 0.5f}, {200, -170}, {340, 140}, Rgb(0x8A93A8),
                             "ui/button", [h] { if (h) Tarnwick::HintController::Clear(); });
  Outlined(Label(&close->GetTransform(), "Caption", "CLOSE", 52, Color::White(), {320, 120}));
  hint->noWayOutPanel = Ref<SceneObject>(panel);
}

GameUIController* BuildGameUI(UIController& root) {
  SceneObject* canvas = ui::CreateCanvas("GameUI", kReference, 0.f, 10);
  Transform* c = &canvas->GetTransform();
  auto* game = canvas->AddComponent<GameUIController>();
  game->mainCanvas = Ref<ui::Canvas>(canvas->GetComponent<ui::Canvas>());
  game->mainCanvasScaler = Ref<ui::CanvasScaler>(canvas->GetComponent<ui::CanvasScaler>());
  game->mainPanel = Ref<ui::RectTransform>(ui::RectOf(*canvas));
  Ref<GameUIController> g(game);

  SceneObject* menu = ui::CreateElement("MainMenuPanel", c);
  Stretch(menu);
  root.mainMenuPanel = Ref<SceneObject>(menu);
  SceneObject* safe = ui::CreateElement("SafeAreaPanel", &menu->GetTransform());
  game->safeAreaPanel = Ref<ui::RectTransform>(Stretch(safe));
  Transform* s = &safe->GetTransform();

  // A dark plate under the level's name keeps it readable over the bright pavement of any skin.
  SceneObject* plate = ui::CreateElement("LevelPlate", s, {396, 104});
  Place(plate, {0.5f, 1}, {0.5f, 0.5f}, {0, -kTopRow}, {396, 104});
  AddImage(plate, kPlate, "ui/button")->SetRaycastTarget(false);
  ui::Text* level = Label(s, "LevelText", "LEVEL 1", 72, Color::White(), {520, 120});
  Place(&level->GetObject(), {0.5f, 1}, {0.5f, 0.5f}, {0, -kTopRow}, {520, 120});
  game->levelText = Ref<ui::Text>(level);

  IconButton(s, "MainMenu", {0, 1}, {0.5f, 0.5f}, {120, -kTopRow}, Rgb(0x3B78E0), "icon/home", [g] { if (g) g->MainMenu(); });

  // Room for a five-digit balance beside the coin icon.
  SceneObject* coins = ui::CreateElement("CoinsCounter", s, {300, 110});
  Place(coins, {1, 1}, {0.5f, 0.5f}, {-180, -kTopRow}, {300, 110});
  AddImage(coins, {0, 0, 0, 0.35f}, "ui/button")->SetRaycastTarget(false);
  SceneObject* coinIcon = ui::CreateElement("Icon", &coins->GetTransform(), {80, 80});
  Place(coinIcon, {0, 0.5f}, {0.5f, 0.5f}, {60, 0}, {80, 80});
  AddImage(coinIcon, Color::White(), "icon/coin")->SetRaycastTarget(false);
  ui::Text* coinsText = Outlined(Label(&coins->GetTransform(), "CoinsAmount", "0", 50, kGold, {180, 100}, {50, 0}));
  game->coinsAmountText = Ref<ui::Text>(coinsText);
  coins->AddComponent<CoinsCounter>()->text = Ref<ui::Text>(coinsText);

  IconButton(s, "ShopButton", {0, 1}, {0.5f, 0.5f}, {120, -kSecondRow}, Rgb(0xD94682), "icon/store", [g] { if (g) g->ShopButton(); });

  // Sound and vibration switches in the bottom right corner, on the persisted settings.
  SoundToggle(s, "SoundToggle", {-110, 110}, "icon/sound_on", "icon/sound_off",
              [] { return Tarnwick::GameAudioController::SoundEnabled(); }, [](bool on) {
                if (!Tarnwick::PrefsSettings::IsLoaded()) return;
                Tarnwick::PrefsSettings::SetFloat(Tarnwick::PrefsSettings::Key::Volume, on ? 1.f : 0.f);
                Tarnwick::AudioController::SetVolume(on ? 1.f : 0.f);
                Tarnwick::GameAudioController::PlayButtonAudio();
              });
  SoundToggle(s, "VibrationToggle", {-270, 110}, "icon/vibration_on", "icon/vibration_off",
              [] {
                return Tarnwick::PrefsSettings::IsLoaded() ? Tarnwick::PrefsSettings::GetBool(Tarnwick::PrefsSettings::Key::Vibration)
                                                           : Tarnwick::AudioController::IsVibrationEnabled();
              }, [](bool on) {
                if (Tarnwick::PrefsSettings::IsLoaded()) Tarnwick::PrefsSettings::SetBool(Tarnwick::PrefsSettings::Key::Vibration, on);
                Tarnwick::AudioController::SetVibrationEnabled(on);
                Tarnwick::GameAudioController::PlayButtonAudio();
              });

  // The top buttons hang from the screen's sides and slide out past them when hidden. Each rides
  // its fixed height above the bottom of a strip hanging from the top, which puts it in its row.
  auto strip = [s](const char* name, float row) {
    SceneObject* o = ui::CreateElement(name, s);
    ui::RectTransform* r = ui::RectOf(*o);
    r->SetAnchors({0, 1}, {1, 1});
    r->SetPivot({0.5f, 1});
    r->SetSizeDelta({0, GameUIController::kButtonHeight + row});
    r->SetAnchoredPosition({0, 0});
    return &o->GetTransform();
  };
  game->replayButton = Ref<ui::Button>(IconButton(strip("ReplayRow", kSecondRow), "ReplayButton", {1, 0}, {1, 0.5f},
                                                  {GameUIController::kButtonHiddenOffset, GameUIController::kButtonHeight},
                                                  Rgb(0xD4600F), "icon/replay", [g] { if (g) g->ReplayButton(); }));
  // Skipping a level is paid for with a rewarded video; the hand-off then skips it.
  game->skipButton = Ref<ui::Button>(IconButton(strip("SkipRow", kThirdRow), "GamePlayMenuReward", {0, 0}, {0, 0.5f},
                                                {-GameUIController::kButtonHiddenOffset, GameUIController::kButtonHeight},
                                                Rgb(0x2A9450), "icon/skip",
                                                [g] { if (g) g->GamePlayMenuReward(GameUIController::kRewardSkipLevel); }));

  SceneObject* moves = ui::CreateElement("MovesLeft", s, {360, 150});
  Place(moves, {0.5f, 1}, {0.5f, 0.5f}, {0, -kTopRow - 150}, {360, 150});
  AddImage(moves, {0, 0, 0, 0.35f}, "ui/panel")->SetRaycastTarget(false);
  Outlined(Label(&moves->GetTransform(), "Caption", "MOVES", 36, Color::White(), {340, 50}, {0, 40}));
  ui::Text* movesText = Outlined(Label(&moves->GetTransform(), "Count", "0", 64, kGold, {340, 80}, {0, -20}));
  // The swipe handler of the scene counts the moves into it. While the scene is being built its
  // objects are not awake yet, so a search for active objects would not find it.
  if (UITouchHandler* handler = engine::FindObjectOfType<UITouchHandler>(true))
    handler->tryMove = Ref<ui::Text>(movesText);
  moves->SetActive(false);
  root.movesLeft = Ref<SceneObject>(moves);

  BuildHint(canvas, s, c);

  // The developer's level navigation, beside the hint button in the bottom left corner. It skips any level and
  // wipes progress, so players never see it: `--dev` or the preference GameUIController::kDeveloperControls shows it.
  SceneObject* dev = ui::CreateElement("DevPanel", s, {440, 100});
  game->devPanel = Ref<ui::RectTransform>(Place(dev, {0, 0}, {0, 0}, {220, 20}, {440, 100}));
  struct DevButton {
    const char* name;
    const char* caption;
    void (GameUIController::*handler)();
  };
  const DevButton devButtons[] = {{"FirstLevelButton", "|<", &GameUIController::FirstLevelButton},
                                  {"PreviousLevel", "<", &GameUIController::PreviousLevel},
                                  {"NextLevelButton", ">", &GameUIController::NextLevelButton},
                                  {"HideButton", "x", &GameUIController::HideButton}};
  float x = 0;
  for (const DevButton& d : devButtons) {
    ui::Button* b = Button(&dev->GetTransform(), d.name, {0, 0.5f}, {0, 0.5f}, {x, 0}, {100, 90}, {0, 0, 0, 0.25f}, "ui/button",
                           [g, h = d.handler] { if (g) (g.Get()->*h)(); });
    Label(&b->GetTransform(), "Caption", d.caption, 40, Color::White(), {90, 80});
    x += 110;
  }
  dev->SetActive(GameUIController::DeveloperControlsShown());

  SceneObject* over = Panel(c, "GameOverPanel", "OUT OF MOVES", "Try the level again, or skip it by watching a video.");
  Transform* card = over->GetTransform().Find("Card");
  ui::Button* again = Button(card, "GameOverReplayButton", {0.5f, 0.5f}, {0.5f, 0.5f}, {-200, -170}, {340, 140},
                             Rgb(0xFFA53D), "ui/button", [g] { if (g) g->GameOverReplayButton(); });
  Outlined(Label(&again->GetTransform(), "Caption", "REPLAY", 52, Color::White(), {320, 120}));
  ui::Button* skip = Button(card, "GameOverSkipButton", {0.5f, 0.5f}, {0.5f, 0.5f}, {200, -170}, {340, 140},
                            Rgb(0x47C26B), "ui/button", [g] { if (g) g->GamePlayMenuReward(GameUIController::kRewardSkipLevel); });
  Outlined(Label(&skip->GetTransform(), "Caption", "SKIP", 52, Color::White(), {320, 120}));
  root.gameOverPanel = Ref<SceneObject>(over);
  root.gameOverTitle = Ref<ui::Text>(card->Find("Title")->Object().GetComponent<ui::Text>());
  root.gameOverMessage = Ref<ui::Text>(card->Find("Message")->Object().GetComponent<ui::Text>());

  root.rewardNotAvailablePanel = Ref<SceneObject>(
      MessagePanel(c, "RewardNotAvailablePanel", "NO VIDEO", GameUIController::kNoVideoMessage,
                   "CloseRewardNotAvailablePanel"));
  root.noInternetPanel = Ref<SceneObject>(
      MessagePanel(c, "NoInternetPanel", "NO INTERNET", GameUIController::kNoNetworkMessage, "CloseNoInternetPanel"));
  SceneObject* loading = Panel(c, "LoadingPanel", "LOADING...", "");
  root.loadingPanel = Ref<SceneObject>(loading);

  if (const engine::Template* tpl = engine::Templates::Find(kModeCompleteTemplate)) {
    SceneObject* done = engine::Instantiate(*tpl);
    done->SetActive(false);
    root.modeComplete = Ref<SceneObject>(done);
  }
  return game;
}

std::shared_ptr<const TutorialDatabase> Tutorials() {
  static std::shared_ptr<const TutorialDatabase> tutorials = []() -> std::shared_ptr<const TutorialDatabase> {
    auto levels = PuzzleLevels();
    if (!levels) return nullptr;
    try {
      return LoadTutorialDatabase(std::filesystem::path(LOTWHIRL_ASSETS_DIR) / "puzzle" / "tutorials.json", *levels);
    } catch (const std::exception& e) {
      engine::Log::Error(std::string("The tutorials cannot be read, levels play without them: ") + e.what());
      return nullptr;
    }
  }();
  return tutorials;
}

void BuildTutorial(Transform* gameCanvas) {
  SceneObject* canvas = ui::CreateCanvas("TutorialCanvas", kReference, 0.f, 20);
  auto* group = canvas->AddComponent<ui::CanvasGroup>();
  group->SetBlocksRaycasts(false);  // the swipe goes through to the cars
  auto* tutorial = canvas->AddComponent<TutorialController>();
  tutorial->database = Tutorials();
  tutorial->tutorialCanvas = Ref<ui::Canvas>(canvas->GetComponent<ui::Canvas>());
  tutorial->tutorialCanvas->SetEnabled(false);
  tutorial->tutorialCanvasRect = Ref<ui::RectTransform>(ui::RectOf(*canvas));
  SceneObject* pointer = ui::CreateElement("Pointer", &canvas->GetTransform(), {150, 150});
  // Anchored at the bottom left, so its anchored position is a canvas position; the fingertip
  // is the top of the hand.
  Place(pointer, {0, 0}, {0.35f, 0.95f}, {0, 0}, {150, 150});
  tutorial->pointerImage = Ref<ui::Image>(AddImage(pointer, {1, 1, 1, 0}, "icon/hand"));
  tutorial->pointerImage->SetRaycastTarget(false);
  // The first step says in words what the hand shows.
  tutorial->firstStepHint = Ref<SceneObject>(Hint(&canvas->GetTransform(), "FirstStepHint", "Swipe the car the way the hand moves", 330));

  // The hints live on the in-game canvas, above the cars and below the panels.
  SceneObject* inGame = ui::CreateElement("InGameTut", gameCanvas);
  Stretch(inGame);
  inGame->SetActive(false);
  Transform* h = &inGame->GetTransform();
  tutorial->inGameTut = Ref<SceneObject>(inGame);
  tutorial->bossLevelTut = Ref<SceneObject>(Hint(h, "BossLevelTut", "BOSS LEVEL! Clear the lot before you run out of moves.", 330, kHintSeconds));
  tutorial->chickTut = Ref<SceneObject>(Hint(h, "ChickTut", "The chicks wander about. Wait for a gap!", 330, kHintSeconds));
  tutorial->policemanTut = Ref<SceneObject>(Hint(h, "PolicemanTut", "The policeman walks his beat. Time your move!", 330, kHintSeconds));
  tutorial->DiscoManTut = Ref<SceneObject>(Hint(h, "DiscoManTut", "The disco dancer won't stop. Dance around him!", 330, kHintSeconds));
  tutorial->PoliceCar = Ref<SceneObject>(Hint(h, "PoliceCar", "Careful: a police car is parked in the lot!", 330, kHintSeconds));
  SceneObject* start = ui::CreateElement("StartTut", h);
  Stretch(start);
  tutorial->startTut = Ref<SceneObject>(start);
  // The first game's hints: the first after the green car model drove, the second after the blue
  // one. They point with the hand instead of naming a colour: a car skin paints the models anew.
  Hint(&start->GetTransform(), "NowTheBlueCar", "Well done! Now swipe the car the hand shows.", 330);
  Hint(&start->GetTransform(), "NowTheGreenCar", "Well done! Now swipe the car the hand shows.", 330);
}

// The sounds since the previous frame that asked; asked twice in one frame (a check, then the
// dump), both answers are the same.
nlohmann::json SoundsSinceLastAsked() {
  struct Cache {
    uint64_t frame = ~0ull;
    nlohmann::json sounds = nlohmann::json::array();
  };
  static Cache cache;
  static const engine::ResetHook resetHook{[] { cache = Cache{}; }};
  if (engine::Time::FrameCount() != cache.frame) {
    cache.frame = engine::Time::FrameCount();
    cache.sounds = nlohmann::json::array();
    for (const Tarnwick::PlayedSound& s : Tarnwick::AudioController::TakePlayedSounds())
      cache.sounds.push_back({{"clip", s.clip}, {"pitch", s.pitch}, {"volume", s.volume}});
  }
  return cache.sounds;
}

}  // namespace

void BuildPuzzleInterface() {
  engine::ConstructionScope scope;  // every reference is wired before the interface wakes up
  CreatePuzzleAudio();
  SceneObject* rootObject = SceneObject::Create("UIController");
  auto* root = rootObject->AddComponent<UIController>();
  BuildFade(*root);
  GameUIController* game = BuildGameUI(*root);
  root->gameUI = Ref<GameUIController>(game);
  BuildTutorial(&game->GetTransform());
  BuildStoreScreen();

  PuzzleProbe::AddKey("hint", [] { return Tarnwick::HintController::DumpState(); });
  PuzzleProbe::AddKey("tutorialActive", [] { return nlohmann::json(TutorialController::Active()); });
  PuzzleProbe::AddKey("tutorialStep", [] { return nlohmann::json(TutorialController::CurrentStepId()); });
  PuzzleProbe::AddKey("panels", [] { return UIController::PanelsState(); });
  PuzzleProbe::AddKey("store", [] {
    return Tarnwick::StoreUIController::Instance() ? Tarnwick::StoreUIController::DumpState() : nlohmann::json();
  });
  PuzzleProbe::AddKey("sounds", [] { return SoundsSinceLastAsked(); });
}

}  // namespace content
