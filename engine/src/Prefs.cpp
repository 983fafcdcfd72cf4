/*
 * Keeps typed key/value preferences in one process-wide state and mirrors them to a JSON file in
 * the data folder. Opening loads the file into memory; getters and setters then touch memory
 * alone, and a change marks the state dirty until a save rewrites the whole file. Entries that
 * cannot be understood are carried along and written back, and a damaged file is moved aside
 * before anything can replace it. Open has to come first: it discards values set earlier, and
 * before it Save returns true without writing.
 */
#include "engine/Prefs.h"
#include "engine/SaveProblems.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <ctime>
#include <fstream>
#include <limits>
#include <map>
#include <optional>
#include <sstream>
#include <variant>

#include "engine/BoundedFile.h"
#include "engine/Log.h"

namespace engine {
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Index: state · float text form · reading the file · writing the file · public operations.

using Value = std::variant<int, float, std::string>;

// Load accepts exactly this number and sets aside a file with any other, so raising it means
// teaching Load to read the old form first.
constexpr int kFormatVersion = 1;
constexpr const char* kFileName = "prefs.json";
// No preference file comes near these; a larger or deeper one is damaged.
constexpr std::size_t kMaxFileBytes = 1u << 20;
constexpr int kMaxDepth = 16;

// A key lives in at most one of the two maps: Load files it under one, and Put removes it from
// foreign before storing it in entries.
struct PrefsState {
  std::map<std::string, Value, std::less<>> entries;
  // Entries of a shape this version does not know, written back as they were.
  std::map<std::string, json, std::less<>> foreign;
  fs::path dir;
  bool open = false;
  // False when an existing file could neither be read nor moved aside: saving would destroy it.
  bool writable = true;
  // Set by a real change, cleared by a successful save; a failed save leaves it set, so
  // SaveIfDirty tries again.
  bool dirty = false;
  // True from the first failed save until one succeeds, so that a run of failures is logged once.
  bool failing = false;
  Prefs::CrashPoint crash = Prefs::CrashPoint::None;
};

PrefsState& State() {
  static PrefsState state;
  return state;
}

std::string Quoted(const fs::path& p) { return std::string(1, '"').append(p.string()).append(1, '"'); }

// ---- float text form ----

// A double converts to float without undefined behaviour only up to where it would round past
// the largest float.
std::optional<float> ToFloat(double d) {
  // Halfway between the largest float, 2^128 - 2^104, and 2^128. A tie rounds to even, here out of
  // range, so this value itself is refused too.
  constexpr double kRoundsToMax = 3.4028235677973366e38;  // 2^128 - 2^103
  if (std::isnan(d)) return std::numeric_limits<float>::quiet_NaN();
  if (std::isinf(d)) return static_cast<float>(d);
  if (std::fabs(d) >= kRoundsToMax) return std::nullopt;
  // Needed for the round trip of the largest float: its shortest text, 3.4028235e+38, parses to a
  // double slightly above it and has to come back as that float, not as "too large".
  if (std::fabs(d) > std::numeric_limits<float>::max()) return std::copysign(std::numeric_limits<float>::max(), static_cast<float>(d));
  return static_cast<float>(d);
}

// The double whose shortest decimal is the float's shortest decimal (0.1f is written as 0.1, not
// 0.10000000149011612), when that reads back as the same float.
double ShortestDouble(float f) {
  // The longest shortest form of a float, such as -1.1754944e-38, is far below 32 characters, so
  // the conversion cannot run out of room.
  char buf[32];
  const auto end = std::to_chars(buf, buf + sizeof buf, f).ptr;
  double d = 0.0;
  std::from_chars(buf, end, d);
  const std::optional<float> back = ToFloat(d);
  return back && *back == f ? d : static_cast<double>(f);
}

// JSON has no literal for NaN or the infinities, and the library would write null for them, so
// they travel as strings that FloatFromJson recognises.
json FloatToJson(float f) {
  if (std::isnan(f)) return "NaN";
  if (std::isinf(f)) return f > 0 ? "Infinity" : "-Infinity";
  return ShortestDouble(f);
}

// Whole numbers are accepted as well, so 3 loads as 3.0f. A finite number too large for a float
// gives no value, which makes Load keep the raw entry.
std::optional<float> FloatFromJson(const json& j) {
  if (j.is_number()) return ToFloat(j.get<double>());
  if (!j.is_string()) return std::nullopt;
  const auto& s = j.get_ref<const std::string&>();
  if (s == "NaN") return std::numeric_limits<float>::quiet_NaN();
  if (s == "Infinity") return std::numeric_limits<float>::infinity();
  if (s == "-Infinity") return -std::numeric_limits<float>::infinity();
  return std::nullopt;
}

// Gives the bare value without its type; Serialize wraps it in a type tag, ToJson uses it as it
// is.
json ValueToJson(const Value& v) {
  if (const int* i = std::get_if<int>(&v)) return *i;
  if (const float* f = std::get_if<float>(&v)) return FloatToJson(*f);
  return std::get<std::string>(v);
}

// ---- reading the file ----

std::optional<Value> EntryFromJson(const json& j) {
  // An entry is an object with exactly one member, whose name is the type, such as {"int": 5}.
  // Anything else yields no value and ends up in foreign.
  if (!j.is_object() || j.size() != 1) return std::nullopt;
  const auto first = j.begin();
  const std::string& type = first.key();
  const json& value = first.value();
  if (type == "int") {
    // A number written with a fraction, even 5.0, is not an integer here and is refused.
    if (!value.is_number_integer()) return std::nullopt;
    // The parser stores non-negative integers as unsigned. They are compared as such because one
    // above the int64_t range would turn negative in a signed read. 3000000000 exceeds 2147483647
    // and is refused rather than wrapped.
    if (value.is_number_unsigned()) {
      if (value.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int>::max())) return std::nullopt;
    } else {
      const int64_t i = value.get<int64_t>();
      if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()) return std::nullopt;
    }
    return Value(value.get<int>());
  }
  if (type == "float") {
    if (const auto f = FloatFromJson(value)) return Value(*f);
    return std::nullopt;
  }
  if (type == "text" && value.is_string()) return Value(value.get<std::string>());
  return std::nullopt;
}

// UTC, so the name does not depend on the time zone. It is only exact to the second, so two calls
// can return the same text.
std::string TimeStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
  return buf;
}

// Moves a damaged file out of the way so that the next save cannot overwrite it.
void SetAside(PrefsState& s, const fs::path& file, const std::string& reason) {
  const std::string base = file.string() + ".damaged-" + TimeStamp();
  fs::path target = base;
  std::error_code ec;
  // A rename silently replaces an existing target, so a free name is searched first: the plain
  // one, then "-2", "-3" and so on. That way an earlier damaged copy survives.
  for (int n = 2; fs::exists(target, ec); ++n) target = base + "-" + std::to_string(n);
  fs::rename(file, target, ec);
  if (ec) {
    s.writable = false;
    Log::Error("Prefs: " + Quoted(file) + " is damaged (" + reason + ") and could not be moved aside (" +
               ec.message() + "); it is left untouched and preferences will not be saved this run");
    return;
  }
  Log::Error("Prefs: " + Quoted(file) + " is damaged (" + reason + "); moved it to " + Quoted(target) +
             " and started with empty preferences");
}

// Temporary files a crash left behind; unlinking never follows a link.
void RemoveLeftovers(const fs::path& dir) {
  std::error_code ec;
  const std::string prefix = std::string(kFileName) + ".tmp-";
  // The error_code forms keep a missing or unreadable folder from throwing; the clean-up just ends
  // there.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // Matches the start of the name only, so prefs.json itself and its ".damaged-" copies stay.
    if (name.rfind(prefix, 0) == 0) ::unlink(it->path().c_str());
  }
}

// Expects a freshly reset state. Each early return leaves both maps empty; a missing file is the
// normal first run, so it logs nothing and saving stays allowed.
void Load(PrefsState& s) {
  const fs::path file = s.dir / kFileName;
  json doc;
  const FileReadResult read = ReadJsonFile(file, {kMaxFileBytes, kMaxDepth}, doc);
  switch (read.status) {
    case FileStatus::Ok: break;
    case FileStatus::Missing: return;
    case FileStatus::Unreadable:
      s.writable = false;
      Log::Error("Prefs: cannot read " + Quoted(file) + " (" + read.error +
                 "); it is left untouched and preferences will not be saved this run");
      return;
    case FileStatus::Rejected:
      // The reason names the file already.
      SetAside(s, file, read.error.substr(std::min(read.error.size(), file.string().size() + 2)));
      return;
  }
  if (!doc.is_object()) return SetAside(s, file, "the top level is not an object");
  const auto version = doc.find("version");
  // The order of the tests matters: the iterator must be valid before it is read, and reading a
  // non-number as int64_t would throw.
  if (version == doc.end() || !version->is_number_integer() || version->get<int64_t>() != kFormatVersion)
    return SetAside(s, file, "missing or unknown \"version\"");
  const auto entries = doc.find("entries");
  if (entries == doc.end() || !entries->is_object()) return SetAside(s, file, "\"entries\" is missing or not an object");

  // Entries are judged one by one, so a single odd one does not cost the rest. For example {"int":
  // 3000000000} goes to foreign: getters return their default for it, yet the next save writes it
  // back.
  for (const auto& [key, raw] : entries->items()) {
    if (auto value = EntryFromJson(raw)) {
      s.entries.emplace(key, std::move(*value));
    } else {
      s.foreign.emplace(key, raw);
      Log::Warning("Prefs: " + Quoted(file) + ": entry \"" + key + "\" has an unknown shape " +
                   raw.dump(-1, ' ', false, json::error_handler_t::replace) + "; skipped, kept in the file");
    }
  }
}

// ---- writing the file ----

std::string Serialize(const PrefsState& s) {
  // Foreign entries go in first, so a typed value would win if a key were ever in both maps.
  json entries = json::object();
  for (const auto& [key, raw] : s.foreign) entries[key] = raw;
  for (const auto& [key, value] : s.entries) {
    const char* type = std::holds_alternative<int>(value) ? "int" : std::holds_alternative<float>(value) ? "float" : "text";
    entries[key] = json{{type, ValueToJson(value)}};
  }
  const json doc = {{"version", kFormatVersion}, {"entries", std::move(entries)}};
  // Strings given to the setters are not checked for valid UTF-8, and the default handler would
  // throw on a bad byte; this one writes the replacement character instead.
  return doc.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

// Reads errno, so it has to run before close or unlink, which may overwrite it. The error paths
// below build their text first for that reason.
std::string ErrnoText(const std::string& what, const fs::path& p) {
  return what + " " + Quoted(p) + ": " + std::strerror(errno);
}

// One write call may take only part of the data or be interrupted by a signal, so the loop resumes
// after the bytes already taken. A return of zero counts as failure, which keeps it from spinning.
bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Writes beside the target, flushes, then renames over it: a reader (or the next run after a
// crash) sees either the old file or the new one, never a mix. Returns the error, empty on success.
std::string WriteAtomically(const fs::path& target, const std::string& content, Prefs::CrashPoint crash) {
  fs::path temp;
  std::string createError;
  const int fd = CreateTemporaryBeside(target, temp, createError);
  if (fd < 0) return createError;

  // The simulated crash stops at half the content: of 101 bytes, 50 are written.
  const size_t length = crash == Prefs::CrashPoint::MidWrite ? content.size() / 2 : content.size();
  SaveStep(fd, content);
  if (!WriteAll(fd, content.data(), length)) {
    std::string error = ErrnoText("cannot write", temp);
    ::close(fd);
    ::unlink(temp.c_str());
    return error;
  }
  // Leaves the temporary file in place, unlike the real error paths, because a process that died
  // could not have removed it either.
  if (crash == Prefs::CrashPoint::MidWrite) {
    ::close(fd);
    return "simulated crash while writing " + Quoted(temp);
  }
  SaveStep();
  // The data must be on disk before the rename. Otherwise a power cut could keep the new name but
  // lose the content, leaving an empty or partial file.
  if (::fsync(fd) != 0) {
    std::string error = ErrnoText("cannot flush", temp);
    ::close(fd);
    ::unlink(temp.c_str());
    return error;
  }
  // Some file systems report a late write error only on close, so it is checked while the old file
  // is still in place.
  if (::close(fd) != 0) {
    std::string error = ErrnoText("cannot close", temp);
    ::unlink(temp.c_str());
    return error;
  }
  if (crash == Prefs::CrashPoint::BeforeRename) return "simulated crash before renaming " + Quoted(temp);
  SaveStep();
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    std::string error = ErrnoText("cannot rename " + Quoted(temp) + " to", target);
    ::unlink(temp.c_str());
    return error;
  }
  // The rename itself is only durable once the folder is flushed.
  SaveStep();
  const fs::path dir = target.parent_path();
  const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // EINVAL means the file system cannot flush a folder, which is no failure. Other errors only
  // warn, since the new file is already in place.
  if (dirFd < 0 || (::fsync(dirFd) != 0 && errno != EINVAL))
    Log::Warning("Prefs: saved " + Quoted(target) + " but could not flush its folder: " + std::strerror(errno));
  if (dirFd >= 0) ::close(dirFd);
  return {};
}

// ---- shared by the setters ----

void Put(std::string_view key, Value value) {
  auto& s = State();
  // A new value replaces an entry of unknown shape. Such a key is not in entries, so it takes the
  // insert branch and the state still becomes dirty.
  s.foreign.erase(std::string(key));
  const auto it = s.entries.find(key);
  if (it == s.entries.end()) {
    s.entries.emplace(std::string(key), std::move(value));
  } else {
    // Bitwise for floats, so that writing NaN twice is no change and 0 over -0 is one.
    const float* oldF = std::get_if<float>(&it->second);
    const float* newF = std::get_if<float>(&value);
    // Values of different types compare unequal, so setting 1.0f over the int 1 is a change and
    // also changes the entry's type.
    const bool same = oldF && newF ? std::memcmp(oldF, newF, sizeof(float)) == 0 : it->second == value;
    if (same) return;
    it->second = std::move(value);
  }
  s.dirty = true;
}

// Null means either no such key or a value of another type. Nothing is converted: GetFloat on a
// stored int returns the default.
template <typename T>
const T* Find(std::string_view key) {
  const auto& entries = State().entries;
  const auto it = entries.find(key);
  return it == entries.end() ? nullptr : std::get_if<T>(&it->second);
}

}  // namespace

// ---- public operations ----

void Prefs::Open(const fs::path& dataDir) {
  auto& s = State();
  // Must precede the reset below, which would drop unsaved changes meant for the previous folder.
  if (s.open && s.dirty) Save();
  const CrashPoint crash = s.crash;
  // Also clears writable and failing, which belong to the old folder. The crash point is carried
  // over so that a test can set it before opening.
  s = PrefsState{};
  s.crash = crash;
  s.dir = dataDir;
  s.open = true;
  std::error_code ec;
  fs::create_directories(dataDir, ec);
  if (ec) Log::Error("Prefs: cannot create the data folder " + Quoted(dataDir) + ": " + ec.message());
  RemoveLeftovers(dataDir);
  Load(s);
}

void Prefs::SetInt(std::string_view key, int value) { Put(key, value); }
void Prefs::SetFloat(std::string_view key, float value) { Put(key, value); }
void Prefs::SetString(std::string_view key, std::string_view value) { Put(key, std::string(value)); }

int Prefs::GetInt(std::string_view key, int def) {
  const int* v = Find<int>(key);
  return v ? *v : def;
}

float Prefs::GetFloat(std::string_view key, float def) {
  const float* v = Find<float>(key);
  return v ? *v : def;
}

std::string Prefs::GetString(std::string_view key, std::string_view def) {
  const std::string* v = Find<std::string>(key);
  return v ? *v : std::string(def);
}

// Looks at typed entries only; a key held in foreign counts as absent here and in TypeOf, though
// DeleteKey does remove it.
bool Prefs::HasKey(std::string_view key) { return State().entries.find(key) != State().entries.end(); }

Prefs::EntryType Prefs::TypeOf(std::string_view key) {
  const auto it = State().entries.find(key);
  if (it == State().entries.end()) return EntryType::None;
  if (std::holds_alternative<int>(it->second)) return EntryType::Int;
  if (std::holds_alternative<float>(it->second)) return EntryType::Float;
  return EntryType::Text;
}

// Removing a key that exists in neither map leaves the state as it was, so it causes no save.
void Prefs::DeleteKey(std::string_view key) {
  auto& s = State();
  const auto it = s.entries.find(key);
  const auto foreign = s.foreign.find(key);
  if (it == s.entries.end() && foreign == s.foreign.end()) return;
  if (it != s.entries.end()) s.entries.erase(it);
  if (foreign != s.foreign.end()) s.foreign.erase(foreign);
  s.dirty = true;
}

void Prefs::DeleteAll() {
  auto& s = State();
  if (s.entries.empty() && s.foreign.empty()) return;
  s.entries.clear();
  s.foreign.clear();
  s.dirty = true;
}

// Writes even when nothing changed; SaveIfDirty is the variant that skips needless writes.
bool Prefs::Save() {
  auto& s = State();
  if (!s.open) return true;
  const fs::path file = s.dir / kFileName;
  std::string error = s.writable ? WriteAtomically(file, Serialize(s), s.crash)
                                 : "the existing file could not be read, so it is not overwritten";
  if (error.empty()) {
    if (s.failing) Log::Info("Prefs: saved " + Quoted(file) + " again");
    s.failing = false;
    s.dirty = false;
    return true;
  }
  // Only the first failure in a row is logged, while SaveProblems hears of each one.
  if (!s.failing) Log::Error("Prefs: could not save " + Quoted(file) + ": " + error + "; the previous file is kept");
  s.failing = true;
  SaveProblems::Report();
  return false;
}

void Prefs::SaveIfDirty() {
  const auto& s = State();
  if (s.open && s.dirty) Save();
}

// Foreign entries and type tags are left out, so this is not the file's format and Load could not
// read it back.
json Prefs::ToJson() {
  json out = json::object();
  for (const auto& [key, value] : State().entries) out[key] = ValueToJson(value);
  return out;
}

// Drops unsaved changes without writing, closes the preferences and clears the crash point; the
// file on disk stays as it is.
void Prefs::Reset() { State() = PrefsState{}; }

fs::path Prefs::FilePath() {
  const auto& s = State();
  return s.open ? s.dir / kFileName : fs::path();
}

// Stays in force for later saves, each of which then fails, until it is set to None or Reset is
// called.
void Prefs::SimulateCrashForTests(CrashPoint point) { State().crash = point; }

}  // namespace engine
