// The first-session tour (tests/platform/data/tour.txt) played in this process with a real
// renderer, stopping at each of its pictures to look at the screen as a player would:
// - every button a finger can reach, held down (and let go away from it, so nothing fires),
//   changes the pixels of its box;
// - every text drawn stands out from what borders its letters by a contrast ratio of 4.5:1 or
//   more, measured on the rendered pixels.
// Time stands still while a screen is looked at: its frames run with no time passing, so only
// the finger, or the text being measured, changes the picture.
#include <gtest/gtest.h>

#include <GLES3/gl3.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/Game.h"
#include "app/ScriptRunner.h"
#include "engine/Dump.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/SceneObject.h"
#include "engine/platform/GlRenderer.h"
#include "engine/platform/Window.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "src/puzzle/flow/GameController.h"
#include "tests/support/FileLimits.h"

namespace fs = std::filesystem;

namespace {

struct Picture {
  int w = 0, h = 0;
  std::vector<unsigned char> rgba;
  const unsigned char* At(int x, int y) const { return &rgba[(static_cast<size_t>(y) * w + x) * 4]; }
};

int Difference(const unsigned char* a, const unsigned char* b) {
  return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}

// Relative luminance of an sRGB pixel, as the contrast ratio defines it.
double Luminance(const unsigned char* p) {
  auto channel = [](unsigned char v) {
    const double c = v / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(p[0]) + 0.7152 * channel(p[1]) + 0.0722 * channel(p[2]);
}

double ContrastRatio(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

// The game of the tour, set up as the headless runner sets it up, drawing into a hidden window.
class TourFeel : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Engine::Reset();
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    folder_ = fs::temp_directory_path() / ("lotwhirl-tour-feel-" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    options_.headless = true;
    options_.dataDir = folder_;
    options_.seed = 5;
    options_.screenWidth = width_;
    options_.screenHeight = height_;
    app::SetUpGame(options_);
    std::string error;
    if (!window_.Open(options_.screenWidth, options_.screenHeight, "test", error, true))
      GTEST_SKIP() << "no offscreen GL ES context: " << error;
    renderer_ = std::make_unique<engine::platform::GlRenderer>();
    ASSERT_TRUE(renderer_->Ready()) << renderer_->Error();
    renderer_->SetDrawEachFrame(false);
  }
  void TearDown() override {
    renderer_.reset();
    engine::Engine::Reset();
    fs::remove_all(folder_);
  }

  static std::string Tour() {
    std::ifstream in(std::string(LOTWHIRL_TEST_DATA_DIR) + "/tour.txt");
    std::stringstream script;
    script << in.rdbuf();
    return script.str();
  }

  // Plays the tour (or another script), calling `look` with the name of each picture where it
  // takes one.
  void Walk(const std::function<void(const std::string&)>& look, const std::string& script = Tour()) {
    app::ScriptRunner::Hooks hooks;
    hooks.startGame = [this] { app::StartGame(options_); };
    hooks.press = &app::PressLikeAFinger;
    hooks.screenshot = [&look](const std::string& file) {
      look(fs::path(file).stem().string());
      return true;
    };
    std::stringstream out, err;
    app::ScriptRunner runner(hooks, out, err);
    ASSERT_EQ(runner.Run(app::ParseScript(script)), app::ScriptRunner::kOk) << err.str();
  }

  Picture Draw() {
    window_.Follow();
    renderer_->Draw();
    Picture p;
    p.w = window_.DrawableWidth();
    p.h = window_.DrawableHeight();
    p.rgba.resize(static_cast<size_t>(p.w) * p.h * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, p.w, p.h, GL_RGBA, GL_UNSIGNED_BYTE, p.rgba.data());
    return p;
  }

  // A frame in which no time passes: input is taken, nothing moves on.
  static void StillFrame() { engine::Engine::Get().Frame(0.f); }

  void HoldEveryButton(const std::string& screen, std::vector<std::string>& unchanged, std::vector<std::string>& fired,
                       int& held);

  int width_ = 540, height_ = 960;
  app::Options options_;
  fs::path folder_;
  engine::platform::Window window_;
  std::unique_ptr<engine::platform::GlRenderer> renderer_;
};

// The dump without what passes with frames, to tell whether a press changed the game.
nlohmann::json GameState() {
  nlohmann::json d = engine::Dump::Peek();
  for (const char* volatileKey : {"frame", "time", "realTime", "log"}) d.erase(volatileKey);
  if (d.contains("ads")) d["ads"].erase("events");
  if (d.contains("puzzle")) d["puzzle"].erase("sounds");  // what is still playing
  return d;
}

// Where a finger goes once it lets go of a button without tapping it: just outside its box.
engine::Vec2 AwayFrom(const engine::Rect& r, int w, int h) {
  const float gap = 16;
  if (r.y + r.height + gap < h) return {r.x + r.width / 2, r.y + r.height + gap};
  if (r.y - gap > 0) return {r.x + r.width / 2, r.y - gap};
  if (r.x - gap > 0) return {r.x - gap, r.y + r.height / 2};
  return {std::min(r.x + r.width + gap, static_cast<float>(w - 1)), r.y + r.height / 2};
}

// Presses and holds every button a finger can reach on the screen in front, draws, moves away and
// lets go; names in `unchanged` those whose box the press hardly changed and in `fired` those
// whose letting go away changed the game anyway. Counts them into `held`.
void TourFeel::HoldEveryButton(const std::string& screen, std::vector<std::string>& unchanged,
                               std::vector<std::string>& fired, int& held) {
  const Picture before = Draw();
  const nlohmann::json state = GameState();
  for (const engine::ui::ButtonOnScreen& b : engine::ui::ButtonsOnScreen()) {
    if (!b.reachable) continue;
    const std::string name = screen + "/" + b.button->GetObject().Name();
    engine::Input::QueuePointer(engine::PointerEventKind::Down, b.touchPoint);
    StillFrame();
    const Picture pressed = Draw();
    const engine::Vec2 away = AwayFrom(b.rect, before.w, before.h);
    engine::Input::QueuePointer(engine::PointerEventKind::Move, away);
    StillFrame();
    engine::Input::QueuePointer(engine::PointerEventKind::Up, away);
    StillFrame();
    ++held;
    if (const nlohmann::json now = GameState(); now != state) {
      fired.push_back(name);
      std::cout << name << " changed " << nlohmann::json::diff(state, now).dump() << "\n";
    }
    // The share of its box (on the screen) that the press changed clearly.
    const int x0 = std::max(0, static_cast<int>(b.rect.x)), y0 = std::max(0, static_cast<int>(b.rect.y));
    const int x1 = std::min(before.w, static_cast<int>(b.rect.x + b.rect.width));
    const int y1 = std::min(before.h, static_cast<int>(b.rect.y + b.rect.height));
    int changed = 0, all = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x, ++all) changed += Difference(before.At(x, y), pressed.At(x, y)) > 30 ? 1 : 0;
    if (changed < std::max(20, all / 20)) unchanged.push_back(name + " (" + std::to_string(changed) + " of " + std::to_string(all) + ")");
  }
}

TEST_F(TourFeel, EveryButtonAFingerHoldsChangesItsPixels) {
  std::vector<std::string> unchanged, fired;
  int held = 0;
  Walk([&](const std::string& screen) {
    StillFrame();
    HoldEveryButton(screen, unchanged, fired, held);
  });
  EXPECT_GT(held, 20) << "the tour's screens have more buttons than that";
  EXPECT_TRUE(unchanged.empty()) << "held without a pressed look: " << ::testing::PrintToString(unchanged);
  EXPECT_TRUE(fired.empty()) << "let go away from the button, yet the game changed: " << ::testing::PrintToString(fired);
}

// The contrast of one text as drawn: its letters' colour against the pixels that border them
// (what lies behind them, or the outline or plate drawn around them). Its letters are where the
// text drawn black and drawn white differ: their colour is taken from the fully covered pixels,
// their border is every pixel the letters leave untouched next to one they touch. The measure
// is the ratio that nine in ten of the border pixels reach, so that a stray pixel of a busy
// scene does not decide it.
// An icon is measured the same way, its shape standing for the letters.
struct TextContrast {
  bool drawn = false;
  double ratio = 0;
  engine::Vec2 centre;  // of its letters, on the screen
};

TextContrast MeasureText(engine::ui::Graphic& text, const Picture& shown, const std::function<Picture()>& draw) {
  const engine::Color colour = text.GetColor();
  text.SetColor({0, 0, 0, colour.a});
  const Picture black = draw();
  text.SetColor({1, 1, 1, colour.a});
  const Picture white = draw();
  text.SetColor(colour);
  const int w = shown.w, h = shown.h;
  std::vector<int> cover(static_cast<size_t>(w) * h);
  int most = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      most = std::max(most, cover[static_cast<size_t>(y) * w + x] = Difference(black.At(x, y), white.At(x, y)));
  TextContrast result;
  if (most < 60) return result;  // not drawn, or nearly see-through
  result.drawn = true;
  std::vector<double> letters;
  std::vector<double> border;
  for (int y = 1; y + 1 < h; ++y)
    for (int x = 1; x + 1 < w; ++x) {
      const int c = cover[static_cast<size_t>(y) * w + x];
      if (c * 10 >= most * 9) {
        letters.push_back(Luminance(shown.At(x, y)));
        result.centre = result.centre + engine::Vec2{static_cast<float>(x), static_cast<float>(y)};
      }
      if (c * 10 >= most) continue;
      bool touches = false;
      for (int dy = -1; dy <= 1 && !touches; ++dy)
        for (int dx = -1; dx <= 1 && !touches; ++dx) touches = cover[static_cast<size_t>(y + dy) * w + x + dx] * 10 >= most;
      if (touches) border.push_back(Luminance(shown.At(x, y)));
    }
  if (letters.empty() || border.empty()) return result;
  result.centre = result.centre * (1.f / static_cast<float>(letters.size()));
  std::nth_element(letters.begin(), letters.begin() + letters.size() / 2, letters.end());
  const double ink = letters[letters.size() / 2];
  std::vector<double> ratios;
  for (double l : border) ratios.push_back(ContrastRatio(ink, l));
  std::nth_element(ratios.begin(), ratios.begin() + ratios.size() / 10, ratios.end());
  result.ratio = ratios[ratios.size() / 10];
  return result;
}

// The order in which interface elements are drawn: canvases in their drawing order, each one's
// tree depth first.
std::unordered_map<const engine::SceneObject*, int> DrawOrder() {
  std::vector<engine::ui::Canvas*> roots;
  for (const auto& o : engine::SceneObject::All())
    if (auto* c = o->GetComponent<engine::ui::Canvas>(); c && c->IsActiveAndEnabled() && c->IsRoot()) roots.push_back(c);
  engine::ui::SortInDrawOrder(roots);
  std::unordered_map<const engine::SceneObject*, int> order;
  std::function<void(engine::SceneObject&)> walk = [&](engine::SceneObject& o) {
    order.emplace(&o, static_cast<int>(order.size()));
    for (engine::Transform* child : o.GetTransform().Children()) walk(child->Object());
  };
  for (engine::ui::Canvas* c : roots) walk(c->GetObject());
  return order;
}

// Whether what takes a touch on the text's letters is a shade drawn over it: the text is behind a
// panel that holds the screen (the consent, a pause), dimmed on purpose and not to be read now.
bool UnderAShade(engine::ui::Graphic& text, engine::Vec2 at, const std::unordered_map<const engine::SceneObject*, int>& order) {
  engine::ui::EventSystem& events = engine::ui::EventSystem::Current();
  events.Refresh();
  engine::SceneObject* top = events.RaycastTop(at);
  if (!top) return false;
  for (engine::Transform* t = &text.GetTransform(); t; t = t->Parent())
    if (&t->Object() == top) return false;  // the button or plate the text is on
  auto* shade = top->GetComponent<engine::ui::Graphic>();
  if (!shade || shade->EffectiveColor().a < 0.05f) return false;
  const auto above = order.find(top), below = order.find(&text.GetObject());
  return above != order.end() && below != order.end() && above->second > below->second;
}

constexpr double kLeastContrast = 4.5;
// An icon is a figure, not letters: it is made out at 3:1.
constexpr double kLeastIconContrast = 3.0;

// The glyph of an icon button or switch: the white figure drawn on it.
engine::ui::Image* IconGlyph(engine::SceneObject& o) {
  auto* image = o.GetComponent<engine::ui::Image>();
  const engine::Transform* parent = o.GetTransform().Parent();
  if (!image || o.Name() != "Icon" || !image->Sprite().starts_with("icon/") || !parent ||
      !parent->Object().GetComponent<engine::ui::Button>())
    return nullptr;
  return image;
}

// Measures every text and icon glyph drawn on the screen in front; counts them into `measured`
// and names those below their least contrast in `faint`.
void LookAtTexts(const std::string& screen, const std::function<Picture()>& draw, std::vector<std::string>& faint,
                 int& measured) {
  const auto order = DrawOrder();
  const Picture shown = draw();
  double lowest = 100;
  std::string lowestText;
  for (const auto& o : engine::SceneObject::All()) {
    engine::ui::Graphic* graphic = nullptr;
    std::string what;
    double least = kLeastContrast;
    if (auto* text = o->GetComponent<engine::ui::Text>();
        text && text->GetText().find_first_not_of(' ') != std::string::npos) {
      graphic = text;
      what = "\"" + text->GetText() + "\"";
    } else if (engine::ui::Image* icon = IconGlyph(*o)) {
      graphic = icon;
      what = icon->Sprite();
      least = kLeastIconContrast;
    }
    if (!graphic || !graphic->IsActiveAndEnabled()) continue;
    const TextContrast c = MeasureText(*graphic, shown, draw);
    if (!c.drawn || UnderAShade(*graphic, c.centre, order)) continue;
    ++measured;
    const std::string name = screen + "/" + o->Name() + " " + what;
    if (c.ratio < lowest) lowest = c.ratio, lowestText = name;
    if (c.ratio < least) faint.push_back(name + " " + std::to_string(c.ratio));
  }
  std::cout << screen << ": lowest contrast " << lowest << " (" << lowestText << ")\n";
}

TEST_F(TourFeel, EveryTextStandsOutFromWhatIsBehindIt) {
  std::vector<std::string> faint;
  int measured = 0;
  Walk([&](const std::string& screen) {
    StillFrame();
    LookAtTexts(screen, [this] { return Draw(); }, faint, measured);
  });
  EXPECT_GT(measured, 30) << "the tour's screens show more texts than that";
  EXPECT_TRUE(faint.empty()) << "below " << kLeastContrast << ":1 (icons " << kLeastIconContrast
                             << ":1): " << ::testing::PrintToString(faint);
}

// The first move-limited level played until its moves run out, swiping the first car to and fro:
// the OUT OF MOVES panel, its texts and its two buttons.
TEST_F(TourFeel, TheOutOfMovesPanelAnswersEveryTouchAndReads) {
  constexpr int kBoss = 10;
  const int budget = GameController::MoveBudget(kBoss);
  ASSERT_GT(budget, 0) << "level " << kBoss << " has a move budget";
  std::string outOfMoves = "pref PrivicyPanel int 1\n"
                           "pref StartTutorial int 3\n"
                           "pref settings_ActualLevelID int " + std::to_string(kBoss) + "\n"
                           "pref settings_CurrentLevelID int " + std::to_string(kBoss) + "\n"
                           "wait 4\n"
                           "press Lotwhirl\n"
                           "wait 3\n"
                           "tap 270 480\n"
                           "wait 2.5\n";  // input is back once the lot's cars have all popped in
  for (int i = 0; i < budget; ++i) outOfMoves += i % 2 ? "car 0 down\nwait 0.5\n" : "car 0 up\nwait 0.5\n";
  outOfMoves += "wait 2\n"
                "expect puzzle.panels.gameOver == true\n"
                "screenshot out-of-moves.png\n";
  std::vector<std::string> unchanged, fired, faint;
  int held = 0, measured = 0;
  Walk([&](const std::string& screen) {
    StillFrame();
    HoldEveryButton(screen, unchanged, fired, held);
    LookAtTexts(screen, [this] { return Draw(); }, faint, measured);
  }, outOfMoves);
  EXPECT_GE(held, 2) << "REPLAY and SKIP at least";
  EXPECT_GE(measured, 4) << "the title, the message and the two captions at least";
  EXPECT_TRUE(unchanged.empty()) << "held without a pressed look: " << ::testing::PrintToString(unchanged);
  EXPECT_TRUE(fired.empty()) << "let go away from the button, yet the game changed: " << ::testing::PrintToString(fired);
  EXPECT_TRUE(faint.empty()) << "below " << kLeastContrast << ":1 (icons " << kLeastIconContrast
                             << ":1): " << ::testing::PrintToString(faint);
}

// A phone as tall as 19.5:9 shows more of the scenery above and below the lot, light pavements
// under the bottom corner's switches included.
class TallTourFeel : public TourFeel {
 protected:
  TallTourFeel() { height_ = 1170; }
};

// A level past the tutorials, where a swipe brings in the replay button beside the others.
TEST_F(TallTourFeel, ThePuzzlesTextsAndIconsStandOutOnATallPhone) {
  const std::string puzzle =
      "pref PrivicyPanel int 1\n"
      "pref StartTutorial int 3\n"
      "pref settings_ActualLevelID int 3\n"
      "pref settings_CurrentLevelID int 3\n"
      "wait 4\n"
      "press Lotwhirl\n"
      "wait 3\n"
      "screenshot tall-puzzle-start.png\n"
      "tap 270 585\n"
      "wait 1\n"
      "car 0 right\n"
      "wait 0.4\n"
      "screenshot tall-swipe.png\n"
      "wait 1.5\n"
      "screenshot tall-replay-shown.png\n";
  std::vector<std::string> faint;
  int measured = 0;
  Walk([&](const std::string& screen) {
    StillFrame();
    LookAtTexts(screen, [this] { return Draw(); }, faint, measured);
  }, puzzle);
  EXPECT_GE(measured, 8) << "the level, the coins and the four icons of the puzzle's screen, twice";
  EXPECT_TRUE(faint.empty()) << "below " << kLeastContrast << ":1 (icons " << kLeastIconContrast
                             << ":1): " << ::testing::PrintToString(faint);
}

// The message once play has gone past the last level lies over the scenery under the lot, light
// pavements included.
TEST_F(TourFeel, TheAllLevelsDoneMessageStandsOutFromTheSceneryBehindIt) {
  const std::string pastTheLastLevel =
      "pref PrivicyPanel int 1\n"
      "pref StartTutorial int 3\n"
      "pref settings_ActualLevelID int 0\n"
      "pref settings_CurrentLevelID int 62\n"
      "wait 4\n"
      "press Lotwhirl\n"
      "wait 3\n"
      "tap 270 480\n"
      "wait 1\n"
      "car 0 right\n"
      "wait 2\n"
      "car 1 up\n"
      "wait 7\n"
      "tap 270 480\n"
      "wait 3\n"
      "expect puzzle.panels.modeComplete == true\n"
      "screenshot all-levels-done.png\n";
  std::vector<std::string> faint;
  int measured = 0;
  Walk([&](const std::string& screen) {
    StillFrame();
    LookAtTexts(screen, [this] { return Draw(); }, faint, measured);
  }, pastTheLastLevel);
  EXPECT_GE(measured, 3) << "the level, the coins and the message at least";
  EXPECT_TRUE(faint.empty()) << "below " << kLeastContrast << ":1: " << ::testing::PrintToString(faint);
}

// A first launch whose saves fail (a full disk): the notice that progress cannot be saved comes
// up together with the consent panel, and reads over the panel's shade rather than dimmed under it.
TEST_F(TourFeel, TheSaveNoticeReadsOverTheConsentPanel) {
  const testsupport::ScopedFileSizeLimit full(0);
  int looked = 0;
  Walk([&](const std::string&) {
    StillFrame();
    ++looked;
    engine::SceneObject* notice = engine::SceneObject::Find("SaveNoticeText");
    ASSERT_TRUE(notice && notice->ActiveInHierarchy()) << "no notice on the screen";
    auto& text = *notice->GetComponent<engine::ui::Text>();
    const TextContrast c = MeasureText(text, Draw(), [this] { return Draw(); });
    ASSERT_TRUE(c.drawn);
    EXPECT_FALSE(UnderAShade(text, c.centre, DrawOrder())) << "dimmed under the consent panel's shade";
    EXPECT_GE(c.ratio, kLeastContrast);
  }, "wait 1\n"
     "expect saves.noticeShown == true\n"
     "expect scene == \"Startup\"\n"
     "screenshot consent-save-notice.png\n");
  EXPECT_EQ(looked, 1);
}

}  // namespace
