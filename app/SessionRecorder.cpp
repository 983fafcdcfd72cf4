#include "app/SessionRecorder.h"

#include <charconv>
#include <ostream>
#include <sstream>

#include "engine/Application.h"
#include "engine/Dump.h"
#include "engine/Input.h"
#include "engine/Prefs.h"

namespace app {
namespace {

// The shortest text that reads back as the same float.
std::string Num(float v) {
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return ec == std::errc() ? std::string(buf, end) : "0";
}

// A script word: quoted when it holds spaces or would start a comment.
std::string Word(const std::string& text) {
  bool plain = !text.empty() && text.find_first_of(" \t\"#") == std::string::npos;
  return plain ? text : "\"" + text + "\"";
}

}  // namespace

void SessionRecorder::Begin(uint64_t seed, const std::string& ads) {
  screenW_ = engine::Screen::Width();
  screenH_ = engine::Screen::Height();
  out_ << "# A Lotwhirl session recorded in the window. Replay it headless in an empty data folder:\n"
       << "#   lotwhirl --script THIS_FILE --data-dir EMPTY_FOLDER\n"
       << "seed " << seed << "\n"
       << "screen " << screenW_ << "x" << screenH_ << "\n";
  if (!ads.empty()) out_ << "option ads " << Word(ads) << "\n";
  const nlohmann::json prefs = engine::Prefs::ToJson();
  for (const auto& [key, value] : prefs.items()) {
    // The script has no escapes: an entry whose key or text holds a line break or a double
    // quote cannot be written as a command, and the script says so.
    auto unwritable = [](const std::string& t) { return t.find_first_of("\r\n\"") != std::string::npos; };
    if (unwritable(key) || (value.is_string() && unwritable(value.get_ref<const std::string&>()))) {
      out_ << "# a preference entry holds a line break or a double quote and is not replayed\n";
      continue;
    }
    const char* type = value.is_number_integer() ? "int" : value.is_number() ? "float" : "text";
    std::string text = value.is_string() ? value.get<std::string>() : value.dump();
    out_ << "pref " << Word(key) << " " << type << " " << (value.is_string() ? "\"" + text + "\"" : text) << "\n";
  }
  out_.flush();
}

void SessionRecorder::Pointer(engine::PointerEventKind kind, engine::Vec2 position, int finger) {
  const char* cmd = kind == engine::PointerEventKind::Down ? "down" : kind == engine::PointerEventKind::Up ? "up" : "move";
  std::ostringstream line;
  line << cmd << ' ' << Num(position.x) << ' ' << Num(position.y);
  if (finger != 0) line << ' ' << finger;
  Event(line.str());
}

void SessionRecorder::Key(const std::string& name, bool down) {
  // A replay refuses keys the game has no name for; nothing in the game reads them either.
  if (!engine::Input::IsKeyName(name)) return;
  Event("key " + Word(name) + (down ? " down" : " up"));
}

void SessionRecorder::Event(const std::string& line) {
  // Two commands for one frame cannot be replayed frame for frame; the window paces its input
  // so this never happens, and a second one would shift every later frame by one.
  if (!pending_.empty()) {
    out_ << "# two inputs reached one frame; the replay gives the second its own frame\n";
    FlushIdle();
    out_ << pending_ << "\n";
  }
  pending_ = line;
}

void SessionRecorder::FlushIdle() {
  if (idle_ > 0) out_ << "frames " << idle_ << "\n";
  idle_ = 0;
}

void SessionRecorder::BeforeFrame() {
  int w = engine::Screen::Width(), h = engine::Screen::Height();
  if (w == screenW_ && h == screenH_) return;
  FlushIdle();
  out_ << "screen " << w << "x" << h << "\n";
  screenW_ = w;
  screenH_ = h;
}

void SessionRecorder::AfterFrame() {
  // The runner runs one frame after each input command.
  if (!pending_.empty()) {
    FlushIdle();
    out_ << pending_ << "\n";
    pending_.clear();
  } else {
    ++idle_;
  }
  // What the game itself did to the screen (a turn) replays by itself.
  screenW_ = engine::Screen::Width();
  screenH_ = engine::Screen::Height();
}

void SessionRecorder::Finish() {
  if (finished_) return;
  finished_ = true;
  FlushIdle();
  nlohmann::json state = engine::Dump::Peek();
  state.erase("log");
  out_ << "dump\n# state the window showed at the end: " << state.dump() << "\n";
  out_.flush();
}

}  // namespace app
