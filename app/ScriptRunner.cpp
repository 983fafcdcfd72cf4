/*
 * Reads a text script into lines of words and plays them against the engine one by one.
 * ParseScript only records what is wrong with a line; the problem becomes an error when Run
 * reaches that line, so the commands before it still take effect. Commands that need a live game
 * start it on first use, which lets pref, seed, screen and option lines at the top act before the
 * first scene loads. Input commands queue an event and then run a frame to deliver it. Bad
 * commands leave by a thrown ScriptError, while a failed expectation sets a flag that Run checks
 * after each line.
 */
#include "app/ScriptRunner.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <ostream>
#include <sstream>
#include <string_view>

#include "app/Game.h"
#include "engine/Application.h"
#include "engine/Dump.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "src/puzzle/flow/PuzzleProbe.h"

namespace app {

namespace {

// The run options the game reads (the command line sets the same ones).
constexpr std::string_view kOptionNames[] = {"ads", "adLatency"};

}  // namespace

// Walks each line once, character by character, with a quote switching the meaning of spaces and
// '#'. Quotes may open in the middle of a word: ab"c d" is the single word abc d, marked as
// quoted. The state is fresh for each line, so a quote cannot run on to the next one.
std::vector<ScriptLine> ParseScript(const std::string& text) {
  std::vector<ScriptLine> lines;
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  std::istringstream in(text.starts_with(kByteOrderMark) ? text.substr(kByteOrderMark.size()) : text);
  std::string raw;
  int number = 0;
  while (std::getline(in, raw)) {
    // Blank and comment lines are counted too, so that an error names the line as an editor shows
    // it.
    ++number;
    ScriptLine line{number, {}, {}, {}};
    std::string word;
    bool quoted = false, inWord = false, wordQuoted = false;
    auto endWord = [&] {
      if (inWord) {
        line.words.push_back(word);
        line.quoted.push_back(wordQuoted);
      }
      word.clear();
      inWord = wordQuoted = false;
    };
    for (size_t i = 0; i < raw.size(); ++i) {
      char c = raw[i];
      if (c == '\0') {
        line.problem = "a NUL byte at column " + std::to_string(i + 1);
        break;
      }
      // Outside quotes a '#' ends the line even inside a word: foo#bar leaves foo.
      if (!quoted && c == '#') break;
      if (c == '"') {
        quoted = !quoted;
        // Setting inWord at the quote itself makes "" an empty word instead of nothing.
        inWord = wordQuoted = true;
        continue;
      }
      // The carriage return counts as a space, so files with Windows line ends read the same.
      if (!quoted && (c == ' ' || c == '\t' || c == '\r')) {
        endWord();
        continue;
      }
      word += c;
      inWord = true;
    }
    if (quoted && line.problem.empty()) line.problem = "a double quote is not closed";
    endWord();
    // A line with a problem is kept even without words, or its error would be lost.
    if (!line.words.empty() || !line.problem.empty()) lines.push_back(std::move(line));
  }
  return lines;
}

// Follows the path with a pointer into the dump and copies only the value it ends on. The type of
// the current value decides how a key is read: "0" is a name in an object and an index in an
// array. A key that itself contains a dot cannot be reached.
std::optional<nlohmann::json> LookUp(const nlohmann::json& dump, const std::string& path) {
  const nlohmann::json* at = &dump;
  size_t start = 0;
  while (start <= path.size()) {
    size_t dot = path.find('.', start);
    std::string key = path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    if (at->is_object()) {
      auto it = at->find(key);
      if (it == at->end()) return std::nullopt;
      at = &*it;
    } else if (at->is_array()) {
      char* endp = nullptr;
      long index = std::strtol(key.c_str(), &endp, 10);
      // The whole key must be a number inside the array; an index equal to the size is already
      // absent.
      if (key.empty() || *endp != '\0' || index < 0 || static_cast<size_t>(index) >= at->size()) return std::nullopt;
      at = &(*at)[static_cast<size_t>(index)];
    } else {
      return std::nullopt;
    }
    if (dot == std::string::npos) return *at;
    start = dot + 1;
  }
  return *at;
}

nlohmann::json ParseValue(const std::string& word, bool quoted) {
  if (quoted) return word;
  // With exceptions turned off, a word that is not JSON gives a discarded value, and the number
  // and text readings below get their turn.
  nlohmann::json v = nlohmann::json::parse(word, nullptr, false);
  if (!v.is_discarded()) return v;
  // Numbers JSON does not spell ("+2", ".5", "5."); hexadecimal stays text.
  char* end = nullptr;
  double d = std::strtod(word.c_str(), &end);
  // strtod also accepts "nan", "inf" and hexadecimal, so these are turned away here and stay text.
  if (!word.empty() && *end == '\0' && std::isfinite(d) && word.find_first_of("xX") == std::string::npos) return d;
  return word;
}

// Numbers compare with a tolerance, text by byte order, and other types only for equality. Number
// 42 and text "42" are therefore unequal, and ordering them is false either way.
bool Compare(const nlohmann::json& found, const std::string& op, const nlohmann::json& expected) {
  if (found.is_number() && expected.is_number()) {
    double a = found.get<double>(), b = expected.get<double>();
    bool exact = found.is_number_integer() && expected.is_number_integer();
    // The tolerance grows with the expected value: 1e-6 up to 1, and 0.001 for 1000. A found
    // 999.9995 then equals 1000 and is not less than it. Two integers must match exactly.
    double tol = exact ? 0.0 : 1e-6 * std::max(1.0, std::fabs(b));
    if (op == "==") return std::fabs(a - b) <= tol;
    if (op == "!=") return std::fabs(a - b) > tol;
    if (op == "<") return a < b - tol;
    if (op == "<=") return a <= b + tol;
    if (op == ">") return a > b + tol;
    if (op == ">=") return a >= b - tol;
    return false;
  }
  if (op == "==") return found == expected;
  if (op == "!=") return found != expected;
  if (found.is_string() && expected.is_string()) {
    const auto &a = found.get_ref<const std::string&>(), &b = expected.get_ref<const std::string&>();
    if (op == "<") return a < b;
    if (op == "<=") return a <= b;
    if (op == ">") return a > b;
    if (op == ">=") return a >= b;
  }
  return false;
}

ScriptRunner::ScriptRunner(Hooks hooks, std::ostream& out, std::ostream& err)
    : hooks_(std::move(hooks)), out_(out), err_(err) {}

// Leaves Execute by a throw that Run catches, so code after a failed check can rely on the check
// having held.
void ScriptRunner::Fail(const ScriptLine& line, const std::string& message) const {
  throw ScriptError{line.number, message};
}

float ScriptRunner::Number(const ScriptLine& line, size_t index) const {
  double v = Exact(line, index);
  // Exact lets through values that only a double can hold; converting those to float would be
  // undefined.
  if (std::fabs(v) > std::numeric_limits<float>::max()) Fail(line, "'" + line.words[index] + "' is not a number");
  return static_cast<float>(v);
}

// In double precision, so that whole numbers up to the int range are read exactly.
double ScriptRunner::Exact(const ScriptLine& line, size_t index) const {
  if (index >= line.words.size()) Fail(line, "'" + line.words[0] + "' needs more arguments");
  const std::string& w = line.words[index];
  char* end = nullptr;
  double v = std::strtod(w.c_str(), &end);
  if (w.empty() || *end != '\0' || !std::isfinite(v)) Fail(line, "'" + w + "' is not a number");
  return v;
}

void ScriptRunner::Swipe(engine::Vec2 a, engine::Vec2 b, float seconds) {
  using engine::Input;
  using engine::PointerEventKind;
  // The small subtraction stops a rounding error just above a whole number from adding a frame. A
  // time of zero still gets one move, which goes straight to the end.
  int steps = std::max(1, static_cast<int>(std::ceil(seconds * 60.f - 1e-3f)));
  Input::QueuePointer(PointerEventKind::Down, a);
  Frames(1);
  for (int i = 1; i <= steps; ++i) {
    Input::QueuePointer(PointerEventKind::Move, a + (b - a) * (static_cast<float>(i) / static_cast<float>(steps)));
    Frames(1);
  }
  Input::QueuePointer(PointerEventKind::Up, b);
  Frames(1);
}

void ScriptRunner::StartIfNeeded() {
  if (started_) return;
  // Set before the hook runs, so a call that came back here from the hook would not start the game
  // twice.
  started_ = true;
  if (hooks_.startGame) hooks_.startGame();
}

void ScriptRunner::Frames(int n) {
  // Comes before the loop, so even "frames 0" starts the game.
  StartIfNeeded();
  for (int i = 0; i < n; ++i) engine::Engine::Get().Frame(kFrame);
}

ScriptRunner::Result ScriptRunner::Run(const std::vector<ScriptLine>& lines) {
  try {
    for (const ScriptLine& line : lines) {
      Execute(line);
      if (expectFailed_) return kExpectFailed;
    }
    // A script holding nothing but setup commands still starts the game before it ends.
    StartIfNeeded();
  } catch (const ScriptError& e) {
    err_ << "script error at line " << e.line << ": " << e.message << "\n";
    return kScriptError;
  }
  return kOk;
}

void ScriptRunner::Execute(const ScriptLine& line) {
  using engine::Input;
  using engine::PointerEventKind;
  // Must come before words[0] is read, because a line with a problem may have no words.
  if (!line.problem.empty()) Fail(line, line.problem);
  const std::string& cmd = line.words[0];
  auto argc = line.words.size() - 1;
  // Checks only for too few words. Extra ones are ignored, except by expect, which refuses them
  // itself.
  auto need = [&](size_t n) {
    if (argc < n) Fail(line, "'" + cmd + "' needs " + std::to_string(n) + " argument(s)");
  };
  auto pointer = [&](PointerEventKind kind) {
    need(2);
    int finger = 0;
    if (argc >= 3) {
      double f = Exact(line, 3);
      if (f < 0 || f > 9 || f != std::floor(f)) Fail(line, "a finger is a whole number from 0 to 9");
      finger = static_cast<int>(f);
    }
    Input::QueuePointer(kind, {Number(line, 1), Number(line, 2)}, finger);
    Frames(1);
  };

  constexpr double kMaxFrames = std::numeric_limits<int>::max();
  if (cmd == "wait") {
    need(1);
    // Rounds up to whole frames: 0.5 seconds is 30 and 0.51 is 31. The upper limit keeps the cast
    // to int in range, about 414 days of game time.
    double frames = std::ceil(Exact(line, 1) * 60.0 - 1e-3);
    if (frames < 0 || frames > kMaxFrames) Fail(line, "wait needs a time of 0 or more, up to a year or so");
    Frames(static_cast<int>(frames));
  } else if (cmd == "frames") {
    need(1);
    double n = Exact(line, 1);
    if (n < 0 || n != std::floor(n) || n > kMaxFrames) Fail(line, "frames needs a whole number of 0 or more");
    Frames(static_cast<int>(n));
  } else if (cmd == "down") {
    pointer(PointerEventKind::Down);
  } else if (cmd == "move") {
    pointer(PointerEventKind::Move);
  } else if (cmd == "up") {
    pointer(PointerEventKind::Up);
  } else if (cmd == "tap") {
    need(2);
    engine::Vec2 p{Number(line, 1), Number(line, 2)};
    Input::QueuePointer(PointerEventKind::Down, p);
    Frames(1);
    Input::QueuePointer(PointerEventKind::Up, p);
    Frames(1);
  } else if (cmd == "swipe") {
    need(4);
    engine::Vec2 a{Number(line, 1), Number(line, 2)}, b{Number(line, 3), Number(line, 4)};
    Swipe(a, b, argc >= 5 ? Number(line, 5) : 0.2f);
  } else if (cmd == "car") {
    need(2);
    const double index = Exact(line, 1);
    if (index < 0 || index != std::floor(index) || index > std::numeric_limits<int>::max())
      Fail(line, "car needs the entry of a car in the level's list, a whole number of 0 or more");
    const std::string& dir = line.words[2];
    // Up is positive y because the origin is at the bottom. An unknown word gives the zero vector,
    // which the next test reports.
    const engine::Vec2 step = dir == "left" ? engine::Vec2{-1, 0}
                              : dir == "right" ? engine::Vec2{1, 0}
                              : dir == "up"    ? engine::Vec2{0, 1}
                              : dir == "down"  ? engine::Vec2{0, -1}
                                               : engine::Vec2{0, 0};
    if (step.x == 0 && step.y == 0) Fail(line, "car takes left, right, up or down, not '" + dir + "'");
    // The car has a screen position only once the game runs, so the start comes before the lookup.
    StartIfNeeded();
    const auto from = PuzzleProbe::CarScreenPoint(static_cast<int>(index));
    if (!from) Fail(line, "car " + line.words[1] + " is not on the lot");
    // Only the point where the finger lands is tested, not the rest of the swipe.
    if (std::string advert = AdvertAt(from->x, from->y); !advert.empty())
      Fail(line, "car " + line.words[1] + " is under the " + advert + " advert");
    Swipe(*from, *from + step * kCarSwipePixels, 0.2f);
  } else if (cmd == "press") {
    need(1);
    StartIfNeeded();
    if (!hooks_.press) Fail(line, "no active, interactable button named '" + line.words[1] + "'");
    // The hook's text explains why the press failed and becomes the error message. After a
    // successful press, one frame lets the game respond.
    if (std::string why = hooks_.press(line.words[1]); !why.empty()) Fail(line, why);
    Frames(1);
  } else if (cmd == "key") {
    need(2);
    const std::string& key = line.words[1];
    const std::string& how = line.words[2];
    if (!Input::IsKeyName(key)) Fail(line, "unknown key '" + key + "' (" + std::string(Input::kKeyNamesHelp) + ")");
    if (how == "down" || how == "up") {
      Input::QueueKey(key, how == "down");
      Frames(1);
    } else if (how == "tap") {
      Input::QueueKey(key, true);
      Frames(1);
      Input::QueueKey(key, false);
      Frames(1);
    } else {
      Fail(line, "key takes down, up or tap, not '" + how + "'");
    }
  } else if (cmd == "dump") {
    StartIfNeeded();
    // Writes the state on one line. Bytes that are not valid UTF-8 are replaced, as the default
    // handler would throw on them.
    out_ << engine::Dump::Take().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
    out_.flush();
  } else if (cmd == "expect") {
    need(3);
    if (argc > 3) Fail(line, "'expect' takes PATH OP VALUE; put a value with spaces in double quotes");
    const std::string& op = line.words[2];
    // Compare answers false to an operator it does not know, which would pass for a failed
    // expectation, so a mistyped one is caught here.
    if (op != "==" && op != "!=" && op != "<" && op != "<=" && op != ">" && op != ">=")
      Fail(line, "unknown comparison '" + op + "'");
    StartIfNeeded();
    nlohmann::json expected = ParseValue(line.words[3], line.quoted[3]);
    auto found = LookUp(engine::Dump::Peek(), line.words[1]);
    // A missing path fails with every operator, "!=" included.
    if (!found || !Compare(*found, op, expected)) {
      err_ << "expectation failed at line " << line.number << ": " << line.words[1] << " is "
           << (found ? found->dump() : std::string("missing")) << ", expected " << op << " " << expected.dump() << "\n";
      expectFailed_ = true;
    }
  } else if (cmd == "screenshot") {
    need(1);
    StartIfNeeded();
    // A picture that cannot be made only leaves a note; the script goes on and its result is
    // unchanged.
    if (!hooks_.screenshot || !hooks_.screenshot(line.words[1]))
      err_ << "screenshot " << line.words[1] << " skipped: no renderer in this run\n";
  } else if (cmd == "pref") {
    need(3);
    const std::string &key = line.words[1], &type = line.words[2], &value = line.words[3];
    if (type == "int") {
      double v = Exact(line, 3);
      // The range is checked while the value is still a double: 2147483648 is refused here and
      // never reaches the cast.
      if (v != std::floor(v) || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        Fail(line, "'" + value + "' is not a whole number in the int range");
      engine::Prefs::SetInt(key, static_cast<int>(v));
    } else if (type == "float") {
      engine::Prefs::SetFloat(key, Number(line, 3));
    } else if (type == "text") {
      engine::Prefs::SetString(key, value);
    } else {
      Fail(line, "pref type must be int, float or text, not '" + type + "'");
    }
  } else if (cmd == "seed") {
    need(1);
    char* end = nullptr;
    // strtoull reports overflow through errno and does not clear an older error, so it is reset
    // first.
    errno = 0;
    unsigned long long seed = std::strtoull(line.words[1].c_str(), &end, 10);
    // strtoull would accept "-1" and wrap it to the largest value, hence the separate test for the
    // sign.
    if (line.words[1].empty() || line.words[1][0] == '-' || *end != '\0' || errno == ERANGE)
      Fail(line, "seed needs a whole number of 0 or more");
    engine::Random::Seed(seed);
  } else if (cmd == "screen") {
    need(1);
    int w = 0, h = 0;
    if (!ParseScreen(line.words[1], w, h))
      Fail(line, "screen takes WxH from 1 to " + std::to_string(kMaxScreenSide) + " pixels a side, for example 540x960");
    engine::Screen::SetSize(w, h);
    // Before the first frame the size also chooses the orientation, as --screen does.
    if (!started_)
      engine::Screen::SetOrientation(w > h ? engine::ScreenOrientation::LandscapeLeft : engine::ScreenOrientation::Portrait);
  } else if (cmd == "option") {
    need(2);
    const std::string& name = line.words[1];
    // A mistyped name stops the script with the list of known ones, where SetOption would be given
    // a name outside that list.
    if (std::find(std::begin(kOptionNames), std::end(kOptionNames), name) == std::end(kOptionNames)) {
      std::string known;
      for (std::string_view n : kOptionNames) known += (known.empty() ? "" : ", ") + std::string(n);
      Fail(line, "unknown option '" + name + "' (" + known + ")");
    }
    engine::Application::SetOption(name, line.words[2]);
  } else {
    Fail(line, "unknown command '" + cmd + "'");
  }
}

}  // namespace app
