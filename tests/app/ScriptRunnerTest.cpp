// The script runner: parsing, dotted paths, comparisons, and the lotwhirl binary's exit codes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/Game.h"
#include "app/ScriptRunner.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Prefs.h"
#include "engine/SceneObject.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "kit/ads/Advertising.h"
#include "kit/ads/TestAdProvider.h"
#include "tests/app/RunLotwhirl.h"
#include "tests/support/TempFolder.h"

#include <sys/stat.h>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

// Checks a line-based command language from its text to its effect on a running game. Early tests
// call the parser, path lookup and comparison directly. Later ones hand parsed lines to a
// ScriptRunner and search the error text it writes to a stream. Start hooks build small scenes for
// it to drive, observed through a component or a click counter. The last tests launch the built
// program as a separate process and judge it by exit code, output and the files in its data
// folder. Engine state is shared within the test process, so tests that inspect it reset the
// engine first.
TEST(ScriptParse, WordsCommentsAndQuotes) {
  auto lines = app::ParseScript("# header\n\nwait 1.5  # trailing\npref k text \"two words\"\n  tap 3 4\r\n");
  ASSERT_EQ(lines.size(), 3u);
  // Numbers count the lines of the source text, skipped ones included, so the first command is
  // number 3 after the header and the blank line. Error messages name these numbers.
  EXPECT_EQ(lines[0].number, 3);
  EXPECT_EQ(lines[0].words, (std::vector<std::string>{"wait", "1.5"}));
  EXPECT_EQ(lines[1].words, (std::vector<std::string>{"pref", "k", "text", "two words"}));
  EXPECT_EQ(lines[2].words, (std::vector<std::string>{"tap", "3", "4"}));
}

// What a script cannot mean is an error naming its line, not a command run some other way; a
// byte-order mark some editors put first is no such thing.
TEST(ScriptParse, LinesThatCannotMeanAnythingAreErrorsNamingTheLine) {
  {
    std::ostringstream o, e;
    app::ScriptRunner r({}, o, e);
    EXPECT_EQ(r.Run(app::ParseScript("\xEF\xBB\xBFseed 3\nframes 1\n")), app::ScriptRunner::kOk) << e.str();
  }
  struct Case {
    std::string script;
    const char* says;
  } errors[] = {
      {"frames 1\npref name text \"open\n", "line 2: a double quote is not closed"},
      {"frames 1\nframes 1\noption adz fill\n", "line 3: unknown option 'adz' (ads, adLatency)"},
      {"key escap tap\n", "line 1: unknown key 'escap'"},
      {"key f13 tap\n", "line 1: unknown key 'f13'"},
      {"key \"\" tap\n", "line 1: unknown key ''"},
      {"screen 99999999x1\n", "line 1: screen takes WxH from 1 to 16384"},
      {"screen 0x10\n", "line 1: screen takes WxH"},
      {std::string("frames 1\npref name text ab\0cd\n", 30), "line 2: a NUL byte at column 18"},
      {std::string("\0\n", 2), "line 1: a NUL byte"},
  };
  for (auto& c : errors) {
    // New streams for each case keep one case's message from satisfying the search of the next.
    std::ostringstream o, e;
    app::ScriptRunner r({}, o, e);
    EXPECT_EQ(r.Run(app::ParseScript(c.script)), app::ScriptRunner::kScriptError) << c.script;
    EXPECT_NE(e.str().find(c.says), std::string::npos) << e.str();
  }
  // The refusals above mean little unless real names pass: f12 is accepted where f13 is refused,
  // and a name may contain a space.
  for (const char* key : {"escape", "left shift", "a", "7", "f1", "f12", "space", "return"})
    EXPECT_TRUE(engine::Input::IsKeyName(key)) << key;
}

TEST(ScriptPaths, LookUpAndCompare) {
  auto dump = nlohmann::json::parse(R"({"a":{"b":[{"c":3},{"c":4.5}]},"s":"x","t":true})");
  // Each part between dots is an object key or, in an array, a position counted from zero: a.b.1.c
  // goes to the second element of b and finds 4.5.
  EXPECT_EQ(app::LookUp(dump, "a.b.1.c"), nlohmann::json(4.5));
  // Absence gives an empty result, not an exception: a position past the end of an array, an
  // unknown key, and a step below a plain string.
  EXPECT_FALSE(app::LookUp(dump, "a.b.2.c"));
  EXPECT_FALSE(app::LookUp(dump, "a.zz"));
  EXPECT_FALSE(app::LookUp(dump, "s.deeper"));
  // The left side is JSON as a dump holds it, the right side is text as a script writes it.
  // Numbers compare by value, so 3 equals 3.0, and equality has a tolerance that lets 0.1 match
  // 0.1000000001. Text has an order, while asking whether an array is less than a number is simply
  // false.
  struct Case { const char* found; const char* op; const char* expected; bool holds; } cases[] = {
      {"3", "==", "3", true},    {"3", "==", "3.0", true},  {"3", "!=", "4", true},   {"3", "<", "3", false},
      {"3", "<=", "3", true},    {"4.5", ">", "4", true},   {"4.5", ">=", "5", false}, {"\"x\"", "==", "x", true},
      {"\"x\"", "==", "\"y\"", false}, {"true", "==", "true", true}, {"0.1", "==", "0.1000000001", true},
      {"\"a\"", "<", "\"b\"", true}, {"null", "==", "null", true}, {"[1]", "<", "2", false},
  };
  for (auto& c : cases)
    EXPECT_EQ(app::Compare(nlohmann::json::parse(c.found), c.op, app::ParseValue(c.expected)), c.holds)
        << c.found << " " << c.op << " " << c.expected;
}

TEST(ScriptPaths, QuotedValuesAreTextAndBareNumbersAreNumbers) {
  auto line = app::ParseScript("expect prefs.name == \"42\" 42 .5 -1e3 +2 \"\"\n")[0];
  ASSERT_EQ(line.words.size(), 9u);
  // Words are counted from one here, hence the minus one below. Words 4 and 5 both read 42 and
  // differ only in their quotes. Word 9 is the empty quoted text, which has to survive parsing as
  // a word of its own.
  struct Case { size_t word; nlohmann::json value; } cases[] = {
      {4, "42"}, {5, 42}, {6, 0.5}, {7, -1000.0}, {8, 2.0}, {9, ""},
  };
  for (auto& c : cases) {
    ASSERT_LT(c.word - 1, line.words.size());
    // The two lists run in parallel, and the flag is what still tells quoted from bare once the
    // quotes are stripped. This JSON type treats integers and floating values of equal size as
    // equal, so 2 matches 2.0.
    EXPECT_EQ(app::ParseValue(line.words[c.word - 1], line.quoted[c.word - 1]), c.value) << line.words[c.word - 1];
  }
  EXPECT_EQ(app::ParseValue("Startup"), "Startup");
  // A word is a number only if all of it reads as one; this one merely starts like a number and
  // stays text.
  EXPECT_EQ(app::ParseValue("1e3x"), "1e3x");
}

TEST(ScriptRunner, PrefsAndWaitsTakeExactlyTheNumbersWritten) {
  engine::Engine::Reset();
  std::ostringstream out, err;
  app::ScriptRunner runner({}, out, err);
  // 123456789 needs more digits than a 32-bit float holds (the nearest is 123456792), so a detour
  // through float would show. -2147483648 is the lowest 32-bit int. The name is stored as text, so
  // it equals the quoted 42 and differs from the bare number.
  const char* script =
      "pref coins int 123456789\n"
      "pref debt int -2147483648\n"
      "pref name text 42\n"
      "expect prefs.coins == 123456789\n"
      "expect prefs.debt == -2147483648\n"
      "expect prefs.name == \"42\"\n"
      "expect prefs.name != 42\n";
  EXPECT_EQ(runner.Run(app::ParseScript(script)), app::ScriptRunner::kOk) << err.str();
  EXPECT_EQ(engine::Prefs::GetInt("coins"), 123456789);
  // 3000000000 is past the 32-bit limit of 2147483647 and must be refused, not wrapped, and 1.5
  // must not be cut to 1. The last case shows why text with a space needs quotes: main and menu
  // arrive as two words, one more than the command takes.
  struct Case { const char* script; const char* says; } errors[] = {
      {"pref coins int 3000000000\n", "not a whole number"},
      {"pref coins int 1.5\n", "not a whole number"},
      {"frames 1e12\n", "frames needs a whole number"},
      {"wait 1e12\n", "wait needs a time"},
      {"expect scene == main menu\n", "'expect' takes PATH OP VALUE"},
  };
  for (auto& c : errors) {
    std::ostringstream o, e;
    app::ScriptRunner r({}, o, e);
    EXPECT_EQ(r.Run(app::ParseScript(c.script)), app::ScriptRunner::kScriptError) << c.script;
    EXPECT_NE(e.str().find(c.says), std::string::npos) << e.str();
  }
}

TEST(ScriptRunner, SwipeDeliversDownMovesAndUpOverItsDuration) {
  engine::Engine::Reset();
  std::ostringstream out, err;
  int downs = 0, ups = 0, moveFrames = 0;
  engine::Vec2 last;
  // A local struct cannot use the test's local variables directly, so it gets pointers to them.
  // They are unset until the start hook fills them right after AddComponent, before a frame can
  // run.
  struct Watch : engine::Component {
    int *downs, *ups, *moves;
    engine::Vec2* last;
    void OnUpdate() override {
      if (engine::Input::GetMouseButtonDown(0)) ++*downs;
      if (engine::Input::GetMouseButtonUp(0)) ++*ups;
      // The frame of the press is left out, so this counts only later frames in which the held
      // pointer moved.
      if (engine::Input::GetMouseButton(0) && !engine::Input::GetMouseButtonDown(0) &&
          engine::Input::MouseDelta().SqrLength() > 0)
        ++*moves;
      *last = engine::Input::MousePosition();
    }
  };
  app::ScriptRunner::Hooks hooks;
  hooks.startGame = [&] {
    auto* w = engine::SceneObject::Create("watch")->AddComponent<Watch>();
    w->downs = &downs;
    w->ups = &ups;
    w->moves = &moveFrames;
    w->last = &last;
  };
  app::ScriptRunner runner(hooks, out, err);
  EXPECT_EQ(runner.Run(app::ParseScript("swipe 10 20 70 20 0.1\n")), app::ScriptRunner::kOk);
  EXPECT_EQ(downs, 1);
  EXPECT_EQ(ups, 1);
  // At 60 frames a second 0.1 s is six frames, so the 60 pixels from x 10 to 70 are covered in six
  // moves, ten pixels each on average.
  EXPECT_EQ(moveFrames, 6);
  EXPECT_FLOAT_EQ(last.x, 70.f);
  EXPECT_FLOAT_EQ(last.y, 20.f);
}

// A button of the test canvas: `size` pixels at `at` (its centre), with an image so a finger can
// meet it.
engine::ui::Button* TouchButton(engine::Transform* canvas, const char* name, engine::Vec2 at, engine::Vec2 size,
                                int& clicks, int worth) {
  engine::SceneObject* o = engine::ui::CreateElement(name, canvas, size);
  auto* rt = engine::ui::RectOf(*o);
  // Both anchors sit in the canvas's lower-left corner, so the position below is measured from
  // there.
  rt->SetAnchors({0, 0}, {0, 0});
  rt->SetAnchoredPosition(at);
  o->AddComponent<engine::ui::Image>();
  auto* b = o->AddComponent<engine::ui::Button>();
  // Each button adds its own worth to one shared counter, so the total tells which buttons were
  // hit. The counter is captured by reference and has to outlive the button.
  b->onClick.AddListener([&clicks, worth] { clicks += worth; });
  return b;
}

TEST(ScriptRunner, PressTouchesTheNamedButtonAsAFingerWould) {
  using Tarnwick::Ads::AdPosition;
  using Tarnwick::Ads::AdSize;
  using Tarnwick::Ads::BannerView;
  engine::Engine::Reset();
  // The screen has the size of the canvas built below, so canvas positions can be read as screen
  // pixels.
  engine::Screen::SetSize(720, 1280);
  Tarnwick::Ads::ProviderSettings fill;
  // No loading delay: the advert has to be up within the two frames the script waits before its
  // first press.
  fill.latencySeconds = 0;
  Tarnwick::Ads::TestAdProvider::Configure(fill);
  std::ostringstream out, err;
  int clicks = 0;
  // Held outside the hook, so the advert outlives the building of the scene and can be queried
  // after the run.
  std::shared_ptr<BannerView> rectangle;
  app::ScriptRunner::Hooks hooks;
  hooks.press = &app::PressLikeAFinger;
  hooks.startGame = [&] {
    engine::Transform* canvas = &engine::ui::CreateCanvas("Canvas", {720, 1280})->GetTransform();
    // Buttons that may be pressed are worth 1 or 10 and those that must not be are worth 100, so a
    // wrong hit cannot hide in the sum.
    TouchButton(canvas, "next", {600, 700}, {100, 80}, clicks, 1);
    TouchButton(canvas, "buy", {600, 900}, {100, 80}, clicks, 100)->SetInteractable(false);
    // A centre at x -300 with a width of 100 spans -350 to -250, entirely left of the screen.
    TouchButton(canvas, "away", {-300, 700}, {100, 80}, clicks, 100);
    // Half under the card: a finger still reaches its free half.
    TouchButton(canvas, "edge", {360, 1000}, {200, 80}, clicks, 10);
    TouchButton(canvas, "hidden", {360, 1100}, {100, 60}, clicks, 100);
    // The card spans x 100 to 500 and y 980 to 1180. That swallows "hidden" (y 1070 to 1130) whole
    // and covers the centre of "edge" (y 960 to 1040) but not its lowest 20 pixels, so a press
    // that tried only the centre would fail. Being created after both puts it in front of them.
    engine::SceneObject* card = engine::ui::CreateElement("Card", canvas, {400, 200});
    engine::ui::RectOf(*card)->SetAnchors({0, 0}, {0, 0});
    engine::ui::RectOf(*card)->SetAnchoredPosition({300, 1080});
    card->AddComponent<engine::ui::Image>();
    // Spans x 40 to 160 and y 60 to 140, in the corner where the advert is placed.
    TouchButton(canvas, "underAdvert", {100, 100}, {120, 80}, clicks, 100);
    rectangle = std::make_shared<BannerView>("unit", AdSize::MediumRectangle(), AdPosition::BottomLeft);
    rectangle->LoadAd(Tarnwick::Ads::AdRequest::Default());
  };
  app::ScriptRunner runner(hooks, out, err);
  ASSERT_EQ(runner.Run(app::ParseScript("frames 2\npress next\npress next\npress edge\n")), app::ScriptRunner::kOk)
      << err.str();
  // Without the advert on screen, the refusal of "underAdvert" below would prove nothing.
  ASSERT_TRUE(rectangle->IsShown());
  // Two presses of "next" and one of "edge": 1 + 1 + 10.
  EXPECT_EQ(clicks, 12);

  // These run on the same runner as before. A button that exists but is not interactable gets the
  // same message as a name that no button has.
  const std::pair<const char*, const char*> refused[] = {
      {"press buy\n", "no active, interactable button named 'buy'"},
      {"press away\n", "button 'away' is off the screen"},
      {"press hidden\n", "button 'hidden' is covered by 'Card'"},
      {"press underAdvert\n", "button 'underAdvert' is under the rectangle advert"},
  };
  for (auto& [script, says] : refused) {
    // The stream is shared by these runs, so it is emptied to keep an earlier message from
    // matching.
    err.str("");
    EXPECT_EQ(runner.Run(app::ParseScript(script)), app::ScriptRunner::kScriptError) << script;
    EXPECT_NE(err.str().find(says), std::string::npos) << err.str();
  }
  EXPECT_EQ(clicks, 12);
}

// Runs the built game on a script; returns its exit code and what it printed.
int RunGame(const std::string& script, std::string& output) {
  return apptest::RunLotwhirl("--headless", script, output);
}

// The codes are 0 when the script runs through, 1 when an expectation does not hold and 2 when a
// command cannot be carried out.
TEST(LotwhirlBinary, ScriptExitCodes) {
  std::ifstream smoke(std::string(LOTWHIRL_TEST_DATA_DIR) + "/smoke.txt");
  std::stringstream text;
  text << smoke.rdbuf();
  std::string out;
  EXPECT_EQ(RunGame(text.str(), out), 0) << out;
  EXPECT_NE(out.find("\"scene\":\"Startup\""), std::string::npos) << out;

  EXPECT_EQ(RunGame("wait 0.1\nexpect frame == 6\nexpect frame == 7\n", out), 1);
  EXPECT_NE(out.find("line 3: frame is 6, expected == 7"), std::string::npos) << out;

  struct Case { const char* script; const char* says; } errors[] = {
      {"wait soon\n", "line 1: 'soon' is not a number"},
      {"\n\njump 3\n", "line 3: unknown command 'jump'"},
      {"press NoSuchButton\n", "no active, interactable button named 'NoSuchButton'"},
      {"expect frame ~ 3\n", "unknown comparison '~'"},
      {"pref k bool 1\n", "pref type must be int, float or text"},
      {"tap 10\n", "'tap' needs 2 argument(s)"},
  };
  for (auto& c : errors) {
    EXPECT_EQ(RunGame(c.script, out), 2) << c.script;
    EXPECT_NE(out.find(c.says), std::string::npos) << out;
  }
}

TEST(LotwhirlBinary, PreferencesWrittenByAScriptSurviveTheRun) {
  const testsupport::TempFolder dir("prefs-test");
  std::string base = std::string(LOTWHIRL_BINARY_DIR) + "/app/lotwhirl --headless --data-dir " + dir.Path().string();
  // The unnamed stream is destroyed at the end of the statement, which closes the file before the
  // game opens it.
  std::ofstream(dir / "a.txt") << "pref coins int 42\nwait 0.1\n";
  std::ofstream(dir / "b.txt") << "expect prefs.coins == 42\n";
  // std::system returns a wait status, from which WEXITSTATUS takes the exit code.
  EXPECT_EQ(WEXITSTATUS(std::system((base + " --script " + (dir / "a.txt").string()).c_str())), 0);
  // A second process reads the value back from the same data folder. Had it not been stored there,
  // the expectation would fail and the code would be 1.
  EXPECT_EQ(WEXITSTATUS(std::system((base + " --script " + (dir / "b.txt").string() + " 2>/dev/null").c_str())), 0);
}

// Preference files that once stopped the game at every start: the game starts, names the file,
// keeps it aside and goes on from defaults; its dump stays valid JSON.
TEST(LotwhirlBinary, StartsWhateverThePreferenceFileHolds) {
  // The files are bad in different ways: a number beyond the range of a double, extreme nesting,
  // bytes that are not UTF-8, a device that never ends, and a pipe, whose opening for reading
  // normally waits for a writer. The last two cannot be judged by first reading them to the end.
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> plant;
  } cases[] = {
      {"1e400", [](const fs::path& f) { std::ofstream(f) << R"({"version":1,"entries":{"float":{"float":1e400}}})"; }},
      {"deep", [](const fs::path& f) {
         // The brackets balance, so the trouble is only the depth of 100000, which can exhaust the
         // stack of a parser that calls itself for each level.
         std::ofstream(f) << R"({"version":1,"entries":{"x":)" << std::string(100000, '[') << std::string(100000, ']')
                          << "}}";
       }},
      {"raw bytes", [](const fs::path& f) { std::ofstream(f) << "{\"version\":1,\"entries\":{\"\xff\xfe\":{\"int\":1}}}"; }},
      {"/dev/zero", [](const fs::path& f) { fs::create_symlink("/dev/zero", f); }},
      {"pipe", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0644), 0); }},
  };
  for (const auto& c : cases) {
    const testsupport::TempFolder dir("hostile-prefs");
    fs::create_directories(dir / "data");
    c.plant(dir / "data" / "prefs.json");
    // The dump comes before the script sets a preference, so it shows the state the game started
    // from; the later command gives the game something to store despite the bad file.
    std::ofstream(dir / "script.txt") << "wait 0.1\ndump\npref coins int 3\nwait 0.1\n";
    // Both output streams go to one file, because the complaint and the dump are both searched for
    // in it.
    const std::string cmd = std::string(LOTWHIRL_BINARY_DIR) + "/app/lotwhirl --headless --script " +
                            (dir / "script.txt").string() + " --data-dir " + (dir / "data").string() + " > " +
                            (dir / "out.txt").string() + " 2>&1";
    const int status = std::system(cmd.c_str());
    std::ifstream in(dir / "out.txt");
    std::stringstream text;
    text << in.rdbuf();
    const std::string out = text.str();
    // WEXITSTATUS means something only if the process ended by itself, so WIFEXITED is asked
    // first.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.what << "\n" << out;
    EXPECT_NE(out.find((dir / "data" / "prefs.json").string() + "\" is damaged"), std::string::npos) << c.what << out;
    bool aside = false, dumped = false;
    // Only the start of the name is compared, which is what rfind with position 0 does; whatever
    // follows the dash is left open.
    for (const auto& e : fs::directory_iterator(dir / "data"))
      aside = aside || e.path().filename().string().rfind("prefs.json.damaged-", 0) == 0;
    EXPECT_TRUE(aside) << c.what;
    std::istringstream lines(out);
    // A dump is recognised among the other messages by a line starting with a brace and a quote.
    // The false argument makes the parser return a discarded value instead of throwing, so bad
    // JSON ends in a failed check that shows the output.
    for (std::string line; std::getline(lines, line);)
      if (line.rfind("{\"", 0) == 0) dumped = !nlohmann::json::parse(line, nullptr, false).is_discarded();
    EXPECT_TRUE(dumped) << c.what << "\n" << out;
  }
}

}  // namespace
