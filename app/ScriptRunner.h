// Drives the game by text commands, one a line, '#' starts a comment:
//   wait SECONDS | frames N | down X Y | move X Y | up X Y | tap X Y
//   swipe X0 Y0 X1 Y1 [SECONDS] | press NAME | key NAME down|up|tap | dump
//   expect PATH OP VALUE | screenshot FILE | pref KEY int|float|text VALUE
//   seed N | screen WxH | option NAME VALUE | car I left|right|up|down
// car swipes the puzzle car placed from entry I of the level's car list 120 pixels from where it
// stands on the screen; a script error when that car is not on the lot or an advert covers it.
// down, move and up take an optional finger (0..9; 0 is the mouse and the first touch).
// Screen pixels have their origin at the bottom-left. Time is simulated in frames of 1/60 s.
// An expected VALUE in double quotes is text ("42" is not the number 42).
#pragma once
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Math.h"

namespace app {

struct ScriptLine {
  int number = 0;
  std::vector<std::string> words;
  std::vector<bool> quoted;  // per word: written in double quotes, so it is text
  std::string problem;       // why the line cannot be read as written; running it is a script error
};

// A script error: a line the runner cannot carry out.
struct ScriptError {
  int line = 0;
  std::string message;
};

// Splits a script into its command lines; a word in double quotes may hold spaces. A UTF-8
// byte-order mark at the start is skipped; a line with a NUL byte or a quote left open keeps its
// problem, which stops the script as an error at that line.
std::vector<ScriptLine> ParseScript(const std::string& text);

// Finds a dotted path ("puzzle.cars.0.x") in a dump; nothing when it is absent.
std::optional<nlohmann::json> LookUp(const nlohmann::json& dump, const std::string& path);
// Compares a found value with an expected one; OP is one of == != < <= > >=.
bool Compare(const nlohmann::json& found, const std::string& op, const nlohmann::json& expected);
// Reads an expected value: a quoted word is text; a bare word is a JSON literal or a number
// (".5", "+2", "1e3"), or else text.
nlohmann::json ParseValue(const std::string& word, bool quoted = false);

class ScriptRunner {
 public:
  struct Hooks {
    std::function<void()> startGame;                       // first frame is about to run
    // Presses a button by object name as a finger would; empty when pressed, else the reason.
    std::function<std::string(const std::string&)> press;
    std::function<bool(const std::string&)> screenshot;    // write a PNG; false when impossible
  };
  enum Result { kOk = 0, kExpectFailed = 1, kScriptError = 2 };

  ScriptRunner(Hooks hooks, std::ostream& out, std::ostream& err);
  Result Run(const std::vector<ScriptLine>& lines);

  static constexpr float kFrame = 1.f / 60.f;
  // How far `car` swipes from the car's screen position.
  static constexpr float kCarSwipePixels = 120.f;

 private:
  void Execute(const ScriptLine& line);
  void Frames(int n);
  void Swipe(engine::Vec2 from, engine::Vec2 to, float seconds);
  void StartIfNeeded();
  float Number(const ScriptLine& line, size_t index) const;
  double Exact(const ScriptLine& line, size_t index) const;
  [[noreturn]] void Fail(const ScriptLine& line, const std::string& message) const;

  Hooks hooks_;
  std::ostream& out_;
  std::ostream& err_;
  bool started_ = false;
  bool expectFailed_ = false;
};

}  // namespace app
