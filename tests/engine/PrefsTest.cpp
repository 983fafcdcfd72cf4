/*
 * Exercises the Prefs store, which lives in memory and, once Open has given it a folder, is saved
 * to prefs.json there. The usual path is to set values, save, restart on the same folder and read
 * them back, so that what is read must have come from disk. Other tests plant bad files, links or
 * simulated failures first, then check that the old data survives and that the log names the
 * problem. Prefs and Log are both shared state, so each test starts by clearing them.
 */
#include "engine/Prefs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>

#include "engine/BoundedFile.h"
#include "engine/Log.h"
#include "tests/support/FileLimits.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using engine::Log;
using engine::Prefs;
using nlohmann::json;

class PrefsTest : public testing::Test {
 protected:
  void SetUp() override {
    Prefs::Reset();
    Log::Clear();
  }
  void TearDown() override { Prefs::Reset(); }

  fs::path File() const { return dir_ / "prefs.json"; }

  // Reads in binary so that comparisons are byte for byte. A missing file gives the same empty
  // result as an empty one, so tests check existence separately where it matters.
  static std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The folder does not exist at first, so it is made here. The temporary stream closes at the end
  // of its statement, which puts the text on disk before Prefs opens the file.
  static void Write(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
  }
  // A new run of the game on the same folder.
  void Restart() {
    // Reset drops the entries in memory without saving them, so a change that never reached the
    // disk is lost here, as it would be in a real restart.
    Prefs::Reset();
    Prefs::Open(dir_);
  }
  // Lists the entries whose file name starts with the prefix, whatever follows it. The folder must
  // exist, since the iterator throws otherwise.
  std::vector<fs::path> Named(const std::string& prefix) const {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir_))
      if (e.path().filename().string().rfind(prefix, 0) == 0) out.push_back(e.path());
    return out;
  }
  std::vector<fs::path> DamagedCopies() const { return Named("prefs.json.damaged-"); }
  std::vector<fs::path> Temporaries() const { return Named("prefs.json.tmp"); }
  // Log messages put paths in double quotes; building the same form here makes the checks match
  // the whole path.
  static std::string Quoted(const fs::path& p) { return std::string(1, '"').append(p.string()).append(1, '"'); }
  static std::string Key(size_t i) { return std::string("f").append(std::to_string(i)); }
  // Compares bits because == calls NaN unequal to itself and cannot tell -0 from 0.
  static bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

  testsupport::TempFolder scratch_{"prefs"};
  // Declared after scratch_ because it is computed from it, and members are initialised in order
  // of declaration.
  const fs::path dir_ = scratch_ / "data";  // absent until a test or a save makes it
};

TEST_F(PrefsTest, EveryTypeSurvivesARestart) {
  // Covers the awkward floats: negative zero, the smallest subnormal, both ends of the finite
  // range, and infinity and NaN, for which JSON has no number.
  const float floats[] = {0.1f, -0.f, 1e-45f, FLT_MAX, -FLT_MAX, 3.f, INFINITY, NAN};
  Prefs::Open(dir_);
  Prefs::SetInt("coins", 25);
  Prefs::SetInt("min", INT_MIN);
  Prefs::SetInt("max", INT_MAX);
  for (size_t i = 0; i < std::size(floats); ++i) Prefs::SetFloat(Key(i), floats[i]);
  Prefs::SetString("name", "Blue \xE2\x9C\x93 \"quoted\"\n");
  Prefs::SetString("empty", "");
  ASSERT_TRUE(Prefs::Save());

  // The check between Reset and Open proves that memory is empty, so the values read afterwards
  // come from the file.
  Prefs::Reset();
  EXPECT_FALSE(Prefs::HasKey("coins"));
  Prefs::Open(dir_);
  EXPECT_EQ(Prefs::GetInt("coins"), 25);
  EXPECT_EQ(Prefs::GetInt("min"), INT_MIN);
  EXPECT_EQ(Prefs::GetInt("max"), INT_MAX);
  for (size_t i = 0; i < std::size(floats); ++i)
    EXPECT_TRUE(SameBits(Prefs::GetFloat(Key(i), 42.f), floats[i])) << floats[i];
  EXPECT_EQ(Prefs::GetString("name"), "Blue \xE2\x9C\x93 \"quoted\"\n");
  EXPECT_TRUE(Prefs::HasKey("empty"));
  EXPECT_EQ(Prefs::GetString("empty", "x"), "");
  EXPECT_FALSE(Log::Contains("Prefs"));

  // The file keeps each entry's type, and floats in their short form.
  const json doc = json::parse(Read(File()));
  EXPECT_EQ(doc["version"], 1);
  EXPECT_EQ(doc["entries"]["coins"], json({{"int", 25}}));
  EXPECT_EQ(doc["entries"]["name"].begin().key(), "text");
  // The line break right after 0.1 matters: widened to double, 0.1f would print as
  // 0.10000000149011612.
  EXPECT_NE(Read(File()).find("\"float\": 0.1\n"), std::string::npos) << Read(File());
}

TEST_F(PrefsTest, TypesShareOneKeySpaceAndWrongReadsGiveTheDefault) {
  // No folder: the store still works, in memory only.
  Prefs::SetInt("k", 3);
  // A stored 3 is not converted to 3.0; a read of another type acts as if the key were missing.
  EXPECT_EQ(Prefs::GetFloat("k", 7.5f), 7.5f);
  EXPECT_EQ(Prefs::GetString("k", "d"), "d");
  EXPECT_EQ(Prefs::GetInt("k", -1), 3);

  // Setting a key with another type replaces the entry, so the old int is gone rather than kept
  // beside the text.
  Prefs::SetString("k", "text");
  EXPECT_EQ(Prefs::GetInt("k", -1), -1);
  EXPECT_EQ(Prefs::GetString("k"), "text");
  Prefs::SetFloat("k", 2.5f);
  EXPECT_EQ(Prefs::GetString("k", "d"), "d");
  EXPECT_EQ(Prefs::GetFloat("k"), 2.5f);

  EXPECT_EQ(Prefs::GetInt("missing"), 0);
  EXPECT_EQ(Prefs::GetFloat("missing"), 0.f);
  EXPECT_EQ(Prefs::GetString("missing"), "");
  EXPECT_EQ(Prefs::GetInt("missing", 9), 9);

  Prefs::SetInt("other", 1);
  Prefs::DeleteKey("k");
  EXPECT_FALSE(Prefs::HasKey("k"));
  EXPECT_TRUE(Prefs::HasKey("other"));
  Prefs::DeleteAll();
  EXPECT_FALSE(Prefs::HasKey("other"));

  Prefs::SetInt("n", 1);
  // With no folder open, saving has nothing to do and still counts as success.
  EXPECT_TRUE(Prefs::Save());
  EXPECT_TRUE(Prefs::FilePath().empty());
}

TEST_F(PrefsTest, DumpGivesEachEntryInItsJsonType) {
  Prefs::SetInt("i", 3);
  Prefs::SetFloat("f", 0.1f);
  Prefs::SetString("s", "x");
  const json dump = Prefs::ToJson();
  // The parsed 0.1 is a double, so equality holds only if the dump turns 0.1f into the double
  // nearest to its short decimal form. A plain widening would differ. Unlike the file, the dump
  // has no type names around the values.
  EXPECT_EQ(dump, json::parse(R"({"i": 3, "f": 0.1, "s": "x"})"));
  EXPECT_TRUE(dump["i"].is_number_integer());
  EXPECT_TRUE(dump["f"].is_number_float());
}

TEST_F(PrefsTest, EndOfFrameSaveWritesOnlyChanges) {
  Prefs::Open(dir_);
  Prefs::SaveIfDirty();
  EXPECT_FALSE(fs::exists(File())) << "nothing changed, nothing written";

  Prefs::SetInt("a", 1);
  Prefs::SaveIfDirty();
  ASSERT_TRUE(fs::exists(File()));

  // Removing the file behind the store's back makes a write visible: if the file comes back,
  // something was saved.
  fs::remove(File());
  Prefs::SetInt("a", 1);  // same value: no change
  Prefs::SaveIfDirty();
  EXPECT_FALSE(fs::exists(File()));

  // Deleting counts as a change too; without that the key would return at the next start.
  Prefs::DeleteKey("a");
  Prefs::SaveIfDirty();
  ASSERT_TRUE(fs::exists(File()));
  Restart();
  EXPECT_FALSE(Prefs::HasKey("a"));
}

TEST_F(PrefsTest, ACrashDuringASaveLeavesThePreviousFile) {
  // Both points lie before the new file takes the place of the old one, so prefs.json must be
  // unchanged in either case.
  for (auto point : {Prefs::CrashPoint::MidWrite, Prefs::CrashPoint::BeforeRename}) {
    fs::remove_all(dir_);
    Prefs::Reset();
    Prefs::Open(dir_);
    Prefs::SetInt("level", 4);
    Prefs::SetString("car", "red");
    ASSERT_TRUE(Prefs::Save());
    const std::string before = Read(File());

    Prefs::SimulateCrashForTests(point);
    Prefs::SetInt("level", 5);
    // Emptying the store makes the crashing save as different as possible from the file on disk,
    // so any trace of it would show.
    Prefs::DeleteAll();
    EXPECT_FALSE(Prefs::Save());
    EXPECT_EQ(Read(File()), before);
    EXPECT_EQ(Temporaries().size(), 1u) << "the crash leaves its half-done file behind";

    Log::Clear();
    // Starting again must find the old values and must not take the leftover temporary file for
    // damage.
    Restart();
    EXPECT_EQ(Prefs::GetInt("level"), 4) << static_cast<int>(point);
    EXPECT_EQ(Prefs::GetString("car"), "red");
    EXPECT_FALSE(Log::Contains("damaged"));

    // The next run clears the leftover away and saves normally.
    EXPECT_TRUE(Temporaries().empty());
    Prefs::SetInt("level", 6);
    ASSERT_TRUE(Prefs::Save());
    EXPECT_TRUE(Temporaries().empty());
    Restart();
    EXPECT_EQ(Prefs::GetInt("level"), 6);
  }
}

TEST_F(PrefsTest, AFailedSaveIsReportedKeptPendingAndRetried) {
  Prefs::Open(dir_);
  Prefs::SetInt("coins", 10);
  ASSERT_TRUE(Prefs::Save());
  const std::string before = Read(File());

  {
    // A full disk makes every write fail, even for root.
    testsupport::ScopedFileSizeLimit full(0);
    Prefs::SetInt("coins", 11);
    EXPECT_FALSE(Prefs::Save());
    EXPECT_TRUE(Log::Contains("could not save " + Quoted(File())));
    EXPECT_EQ(Read(File()), before);
    // An ordinary failure cleans up its temporary file, unlike the simulated crash, which leaves
    // it for the next start.
    EXPECT_TRUE(Temporaries().empty());

    // The frame loop retries without filling the log.
    Log::Clear();
    for (int frame = 0; frame < 5; ++frame) Prefs::SaveIfDirty();
    EXPECT_FALSE(Log::Contains("could not save"));
  }
  // The limit ended with the block above. The change is still pending, so the same call that
  // failed quietly now writes 11 without another Set.
  Prefs::SaveIfDirty();
  EXPECT_TRUE(Log::Contains("saved"));
  Restart();
  EXPECT_EQ(Prefs::GetInt("coins"), 11);
}

TEST_F(PrefsTest, ADamagedFileIsSetAsideAndReported) {
  // The first text lacks its last two braces. The final four are valid JSON with the wrong
  // content: a list at the top, no version, a version other than 1, and entries that are not an
  // object.
  const char* damaged[] = {
      "{\"version\":1,\"entries\":{\"coins\":{\"int\":3}",  // cut short
      "",
      "[1, 2]",
      "{\"entries\":{}}",
      "{\"version\":7,\"entries\":{}}",
      "{\"version\":1,\"entries\":[]}",
  };
  for (const char* text : damaged) {
    fs::remove_all(dir_);
    Write(File(), text);
    Log::Clear();
    Restart();

    EXPECT_TRUE(Prefs::ToJson().empty()) << text;
    EXPECT_TRUE(Log::Contains(Quoted(File()) + " is damaged")) << text;
    const auto copies = DamagedCopies();
    ASSERT_EQ(copies.size(), 1u) << text;
    EXPECT_EQ(Read(copies[0]), text);
    // The damaged file is moved, not copied, which leaves its name free for the next save.
    EXPECT_FALSE(fs::exists(File()));

    // A fresh save does not touch the set-aside copy, and a second damaged file gets its own name.
    Prefs::SetInt("coins", 1);
    ASSERT_TRUE(Prefs::Save());
    EXPECT_EQ(Read(copies[0]), text);
    Write(File(), "garbage");
    Restart();
    // One copy holds the text of this case and the other the garbage; a fixed name for copies
    // would have lost the first.
    EXPECT_EQ(DamagedCopies().size(), 2u);
  }
}

// Files that once stopped every start: each is set aside with a message naming it, and the game
// starts from defaults and saves again.
TEST_F(PrefsTest, HostileFilesAreSetAsideAndTheGameStartsFromDefaults) {
  // Each case puts something unusable at the path of prefs.json and names a piece of the reason
  // that the log must give.
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> plant;
    const char* reason;
  } cases[] = {
      {"a float past the double range",
       [](const fs::path& f) { Write(f, R"({"version":1,"entries":{"Volume":{"float":1e400}}})"); }, "number"},
      {"an entry nested 100000 deep",
       [](const fs::path& f) {
         Write(f, R"({"version":1,"entries":{"deep":)" + std::string(100000, '[') + std::string(100000, ']') + "}}");
       },
       "nested deeper"},
      {"a text entry of 300 MB",
       [](const fs::path& f) {
         // Seeking past the end leaves a hole of 300 * 1048576 = 314572800 bytes, so the file has
         // its full size without being written out.
         std::ofstream out(f, std::ios::binary);
         out << R"({"version":1,"entries":{"name":{"text":")";
         out.seekp(300 << 20, std::ios::cur);  // sparse: no disk is spent
         out << R"("}}})";
       },
       "larger than the limit"},
      {"a link to /dev/zero", [](const fs::path& f) { fs::create_symlink("/dev/zero", f); }, "a device"},
      {"a pipe", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0644), 0); }, "a pipe"},
      {"a folder", [](const fs::path& f) { fs::create_directories(f / "inside"); }, "a folder"},
      {"bytes that are not UTF-8", [](const fs::path& f) { Write(f, "{\"version\":1,\"entries\":{\"\xff\xfe\":1}}"); },
       "not valid JSON"},
  };
  for (const Case& c : cases) {
    fs::remove_all(dir_);
    // The folder is made up front because links, pipes and plain streams, unlike Write, do not
    // create it.
    fs::create_directories(dir_);
    c.plant(File());
    Log::Clear();
    Restart();
    EXPECT_TRUE(Prefs::ToJson().empty()) << c.what;
    EXPECT_TRUE(Log::Contains(Quoted(File()) + " is damaged")) << c.what;
    EXPECT_TRUE(Log::Contains(c.reason)) << c.what;
    EXPECT_EQ(DamagedCopies().size(), 1u) << c.what;
    // Dumping a string that is not valid UTF-8 throws in this JSON library, so bytes copied raw
    // from the file into a log line would fail here.
    for (const auto& line : Log::Lines()) EXPECT_NO_THROW((void)json(line.text).dump()) << c.what;
    // Saving must work again whatever stood at the path, even a folder or a pipe, and the result
    // must be readable at the next start.
    Prefs::SetInt("coins", 5);
    EXPECT_TRUE(Prefs::Save()) << c.what;
    Restart();
    EXPECT_EQ(Prefs::GetInt("coins"), 5) << c.what;
  }
}

TEST_F(PrefsTest, AFileThatCannotBeOpenedNowIsKeptAndNotSavedOver) {
  Prefs::Open(dir_);
  Prefs::SetInt("coins", 40);
  ASSERT_TRUE(Prefs::Save());
  const std::string before = Read(File());
  // The error says nothing about the file's content, so the file must be neither set aside as
  // damaged nor replaced.
  engine::SimulateOpenErrorForTests(EMFILE);  // too many open files
  Restart();
  // Cleared before the save, so the refusal below comes from the failed read at the start and not
  // from a second open error.
  engine::SimulateOpenErrorForTests(0);
  EXPECT_TRUE(Log::Contains("cannot read " + Quoted(File())));
  EXPECT_EQ(Prefs::GetInt("coins", -1), -1);
  Prefs::SetInt("coins", 1);
  // The store never saw the 40 coins, so writing its own entries now would wipe them out.
  EXPECT_FALSE(Prefs::Save());
  EXPECT_EQ(Read(File()), before);
  EXPECT_TRUE(DamagedCopies().empty());
  Restart();
  EXPECT_EQ(Prefs::GetInt("coins"), 40);
}

TEST_F(PrefsTest, PlantedLinksAtTemporaryNamesAreNeverWrittenThrough) {
  // Lies beside the data folder; only a write that follows the link can change it.
  const fs::path outside = scratch_ / "outside";
  Write(outside, "keep");
  fs::create_directories(dir_);
  fs::create_symlink(outside, dir_ / "prefs.json.tmp");
  Prefs::Open(dir_);
  Prefs::SetInt("coins", 2);
  ASSERT_TRUE(Prefs::Save());
  EXPECT_EQ(Read(outside), "keep");
  // Moving the link itself into place would also leave the outside file intact, but prefs.json
  // would then point out of the folder.
  EXPECT_FALSE(fs::is_symlink(File()));
  Restart();
  EXPECT_EQ(Prefs::GetInt("coins"), 2);
}

TEST_F(PrefsTest, EntriesOfUnknownShapeAreSkippedWithAWarningButNotLost) {
  // A whole number is accepted as a float, but 1.5 is not an int, and 1099511627776 is 2 to the
  // power of 40, too large for a 32-bit int. An entry with two types is refused because neither
  // can be preferred.
  Write(File(), R"({"version": 1, "entries": {
      "good": {"int": 3}, "soft": {"float": 2}, "label": {"text": "ok"},
      "notint": {"int": "x"}, "fraction": {"int": 1.5}, "huge": {"int": 1099511627776},
      "list": {"float": [1]}, "bool": {"bool": true}, "bare": 5, "two": {"int": 1, "text": "a"}}})");
  Prefs::Open(dir_);
  EXPECT_EQ(Prefs::GetInt("good"), 3);
  EXPECT_EQ(Prefs::GetFloat("soft"), 2.f);
  EXPECT_EQ(Prefs::GetString("label"), "ok");
  for (const char* key : {"notint", "fraction", "huge", "list", "bool", "bare", "two"}) {
    EXPECT_FALSE(Prefs::HasKey(key)) << key;
    EXPECT_TRUE(Log::Contains(std::string("entry \"") + key + "\" has an unknown shape")) << key;
  }
  // Odd entries do not make the whole file damaged, so the good ones stay usable.
  EXPECT_TRUE(DamagedCopies().empty());

  // Saving keeps what this version could not read, unless the game writes that key itself.
  Prefs::SetInt("bare", 8);
  // HasKey is false for this entry, yet deleting it must still remove the unread original from the
  // next save.
  Prefs::DeleteKey("list");
  ASSERT_TRUE(Prefs::Save());
  const json entries = json::parse(Read(File()))["entries"];
  EXPECT_EQ(entries["bool"], json({{"bool", true}}));
  EXPECT_EQ(entries["huge"], json({{"int", 1099511627776}}));
  EXPECT_EQ(entries["bare"], json({{"int", 8}}));
  EXPECT_FALSE(entries.contains("list"));
}

}  // namespace
