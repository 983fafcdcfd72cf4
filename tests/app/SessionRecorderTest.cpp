// A recorded session replays to the same state: a live run fed input frame by frame (as the
// window feeds it) is written by the recorder, and the script it wrote, run by the script
// runner on a fresh engine, ends with the same dump. Also the header (seed, screen, options,
// preferences) and the runner commands it relies on.
#include <gtest/gtest.h>

#include <sstream>

#include "app/ScriptRunner.h"
#include "app/SessionRecorder.h"
#include "engine/Application.h"
#include "engine/Dump.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"

using engine::PointerEventKind;
using engine::Vec2;

namespace {

// A stand-in for game state that depends on when and where input arrived and on the seed.
struct Tally : engine::Component {
  static inline nlohmann::json state;
  void OnUpdate() override {
    using engine::Input;
    if (Input::GetMouseButtonDown(0))
      state["downs"].push_back({engine::Time::FrameCount(), Input::MousePosition().x, Input::MousePosition().y,
                                engine::Random::Range(0, 1000)});
    if (Input::TouchCount() > 1) state["twoFingerFrames"] = state.value("twoFingerFrames", 0) + 1;
    if (Input::GetKeyDown("left ctrl")) state["ctrl"] = engine::Time::FrameCount();
    if (Input::GetMouseButtonUp(0)) state["lastUp"] = {engine::Time::FrameCount(), Input::MousePosition().x};
    state["screen"] = {engine::Screen::Width(), engine::Screen::Height()};
  }
};

void StartTally() {
  Tally::state = nlohmann::json::object();
  engine::SceneObject::Create("tally")->AddComponent<Tally>();
  engine::Dump::AddSection("tally", [] { return Tally::state; });
}

nlohmann::json StateWithoutLog() {
  nlohmann::json d = engine::Dump::Peek();
  d.erase("log");
  return d;
}

TEST(SessionRecorder, ReplayedScriptEndsInTheStateOfTheLiveSession) {
  engine::Engine::Reset();
  engine::Screen::SetSize(540, 960);
  engine::Prefs::SetInt("coins", 120);
  engine::Prefs::SetFloat("volume", 0.5f);
  engine::Prefs::SetString("player name", "Ann # 1");
  engine::Prefs::SetString("note", "two\nlines");
  std::ostringstream script;
  app::SessionRecorder recorder(script);
  engine::Random::Seed(987654321);
  recorder.Begin(987654321, "fail");
  StartTally();

  // Frame by frame, as the window feeds it: idle frames, a press, a drag, a second finger, a
  // key with a space in its name, a window resize, a release at a fractional position.
  struct Step {
    int idle;
    int kind;  // 0 down, 1 move, 2 up, 3 key down, 4 resize
    Vec2 at;
    int finger;
  } steps[] = {{5, 0, {100.25f, 200.5f}, 0}, {0, 1, {150, 210}, 0}, {3, 0, {400, 300}, 1}, {2, 2, {400, 300}, 1},
               {1, 3, {}, 0},                {4, 4, {600, 1000}, 0}, {2, 1, {333.333f, 210}, 0}, {0, 2, {333.333f, 210}, 0}};
  for (const Step& s : steps) {
    for (int i = 0; i < s.idle; ++i) {
      recorder.BeforeFrame();
      engine::Engine::Get().Frame(app::ScriptRunner::kFrame);
      recorder.AfterFrame();
    }
    if (s.kind == 4) {
      engine::Screen::SetSize(static_cast<int>(s.at.x), static_cast<int>(s.at.y));
      continue;
    }
    recorder.BeforeFrame();
    if (s.kind == 3) {
      engine::Input::QueueKey("left ctrl", true);
      recorder.Key("left ctrl", true);
    } else {
      auto kind = s.kind == 0 ? PointerEventKind::Down : s.kind == 1 ? PointerEventKind::Move : PointerEventKind::Up;
      engine::Input::QueuePointer(kind, s.at, s.finger);
      recorder.Pointer(kind, s.at, s.finger);
    }
    engine::Engine::Get().Frame(app::ScriptRunner::kFrame);
    recorder.AfterFrame();
  }
  for (int i = 0; i < 7; ++i) {
    recorder.BeforeFrame();
    engine::Engine::Get().Frame(app::ScriptRunner::kFrame);
    recorder.AfterFrame();
  }
  nlohmann::json live = StateWithoutLog();
  recorder.Finish();
  ASSERT_EQ(live["tally"]["downs"].size(), 1u);
  ASSERT_GT(live["tally"].value("twoFingerFrames", 0), 0);

  const std::string text = script.str();
  for (const char* line : {"seed 987654321\n", "screen 540x960\n", "option ads fail\n", "pref coins int 120\n",
                           "pref volume float 0.5\n", "pref \"player name\" text \"Ann # 1\"\n", "frames 5\n",
                           "down 100.25 200.5\n", "down 400 300 1\n", "key \"left ctrl\" down\n", "screen 600x1000\n",
                           "move 333.333 210\n", "frames 7\ndump\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line << " missing from\n" << text;
  // A text the script cannot spell is left out and said so, not written as a broken line.
  EXPECT_EQ(text.find("pref note"), std::string::npos);
  EXPECT_EQ(text.find("two inputs"), std::string::npos);
  EXPECT_NE(text.find("not replayed"), std::string::npos);

  // The replay: a fresh engine with other preferences and another seed, driven by the script.
  engine::Engine::Reset();
  engine::Screen::SetSize(1080, 1920);
  engine::Random::Seed(1);
  std::ostringstream out, err;
  app::ScriptRunner::Hooks hooks;
  hooks.startGame = StartTally;
  app::ScriptRunner runner(hooks, out, err);
  ASSERT_EQ(runner.Run(app::ParseScript(text)), app::ScriptRunner::kOk) << err.str();
  nlohmann::json replayed = StateWithoutLog();
  live["prefs"].erase("note");  // the entry the script could not carry
  EXPECT_EQ(replayed, live) << "live:   " << live.dump() << "\nreplay: " << replayed.dump();
  EXPECT_EQ(engine::Application::Option("ads"), "fail");
  engine::Dump::RemoveSection("tally");
}

TEST(ScriptRunner, SessionCommandsCheckTheirArguments) {
  struct Case {
    const char* script;
    const char* says;
  } errors[] = {
      {"seed -3\n", "seed needs a whole number"},
      {"seed 99999999999999999999999\n", "seed needs a whole number"},
      {"seed 12x\n", "seed needs a whole number"},
      {"screen 540\n", "screen takes WxH"},
      {"screen 0x960\n", "screen takes WxH"},
      {"down 1 2 10\n", "a finger is a whole number from 0 to 9"},
      {"up 1 2 0.5\n", "a finger is a whole number from 0 to 9"},
      {"option ads\n", "'option' needs 2 argument(s)"},
  };
  for (auto& c : errors) {
    engine::Engine::Reset();
    std::ostringstream o, e;
    app::ScriptRunner r({}, o, e);
    EXPECT_EQ(r.Run(app::ParseScript(c.script)), app::ScriptRunner::kScriptError) << c.script;
    EXPECT_NE(e.str().find(c.says), std::string::npos) << c.script << ": " << e.str();
  }
  // Before the first frame the size chooses the orientation too.
  engine::Engine::Reset();
  std::ostringstream o, e;
  app::ScriptRunner r({}, o, e);
  EXPECT_EQ(r.Run(app::ParseScript("screen 960x540\nexpect frame == 0\n")), app::ScriptRunner::kOk) << e.str();
  EXPECT_EQ(engine::Screen::Orientation(), engine::ScreenOrientation::LandscapeLeft);
  EXPECT_EQ(engine::Screen::Width(), 960);
}

}  // namespace
