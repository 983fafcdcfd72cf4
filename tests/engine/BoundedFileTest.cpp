// Reading outside files within bounds, and text that stays valid UTF-8 whatever a file held.
#include "engine/BoundedFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "engine/Dump.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using namespace engine;

TEST(BoundedFileTest, InvalidUtf8IsReplacedAndValidTextKept) {
  // EF BF BD is U+FFFD, the replacement character. The invalid rows expect one for each bad byte:
  // C0 AF gives two, ED A0 80 three. The nul row passes its length, 3 + 1 + 4 = 8, because a plain
  // literal would end at the nul.
  struct Case { std::string in, out; } cases[] = {
      {"plain", "plain"},
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x9a\x97", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x9a\x97"},
      {"\xff", "\xef\xbf\xbd"},
      {"a\xc3", "a\xef\xbf\xbd"},                       // cut short at the end
      {"\xc0\xaf", "\xef\xbf\xbd\xef\xbf\xbd"},         // overlong
      {"\xed\xa0\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},  // a surrogate
      {"\xf4\x90\x80\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},  // past U+10FFFF
      {std::string("nul\0byte", 8), std::string("nul\0byte", 8)},
  };
  for (const auto& c : cases) EXPECT_EQ(ValidUtf8(c.in), c.out) << c.in;
}

TEST(BoundedFileTest, ALogLineQuotingRawBytesStillDumps) {
  Engine::Reset();
  Log::Error("damaged: \xff\xfe\x80 end");
  EXPECT_EQ(Log::Lines().back().text, "damaged: \xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd end");
  // By default nlohmann's dump() throws on invalid UTF-8, so the bytes have to be replaced by the
  // time the line is stored.
  EXPECT_NO_THROW((void)Dump::Take().dump());
}

TEST(BoundedFileTest, OnlyRegularFilesWithinTheLimitAreRead) {
  const testsupport::TempFolder dir("bounded");
  std::ofstream(dir / "small.json") << R"({"a": [1, 2]})";
  // Nothing writes to this pipe, so an ordinary blocking open for reading would hang the test.
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0644), 0);
  // /dev/zero has no end. The expected error calls it a device, so the type checked is that of the
  // link's target, not of the link.
  fs::create_symlink("/dev/zero", dir / "zero");
  fs::create_symlink(dir / "small.json", dir / "link.json");
  // small.json holds 13 bytes: within 100, beyond 5. The empty name joins to the folder itself.
  struct Case { const char* name; std::size_t limit; FileStatus status; const char* error; } cases[] = {
      {"small.json", 100, FileStatus::Ok, ""},
      {"link.json", 100, FileStatus::Ok, ""},
      {"small.json", 5, FileStatus::Rejected, "larger than the limit of 5 bytes"},
      {"pipe", 100, FileStatus::Rejected, "is a pipe, not a regular file"},
      {"zero", 100, FileStatus::Rejected, "is a device, not a regular file"},
      {"", 100, FileStatus::Rejected, "is a folder, not a file"},
      {"none", 100, FileStatus::Missing, ""},
  };
  for (const auto& c : cases) {
    std::string text;
    const FileReadResult r = ReadRegularFile(dir / c.name, c.limit, text);
    EXPECT_EQ(r.status, c.status) << c.name;
    // An empty expected text is found in any string, so the Ok and Missing rows check the status
    // but not the error.
    EXPECT_NE(r.error.find(c.error), std::string::npos) << c.name << ": " << r.error;
    if (c.status != FileStatus::Ok) {
      EXPECT_TRUE(text.empty()) << c.name;
    }
  }
}

TEST(BoundedFileTest, JsonBeyondTheLimitsIsRejectedWithTheSourceNamed) {
  // The limit is 3 levels, and the object counts as one. In the second row the brackets at bytes 6
  // and 7 reach level 3 and the one at byte 8, counted from 0, goes past it. Brackets inside a
  // string do not count. 1e400 is valid JSON syntax but beyond a double, whose largest value is
  // about 1.8e308.
  struct Case { std::string text; FileStatus status; const char* error; } cases[] = {
      {R"({"a": [[1]]})", FileStatus::Ok, ""},
      {R"({"a": [[[1]]]})", FileStatus::Rejected, "x.json: nested deeper than 3 levels at byte 8"},
      {R"({"a": "[[[[[[ in a string"})", FileStatus::Ok, ""},
      {R"({"f": 1e400})", FileStatus::Rejected, "x.json: "},
      {R"({"f": -1e400})", FileStatus::Rejected, "x.json: "},
      {"{\"a\": \"\xff\"}", FileStatus::Rejected, "x.json: not valid JSON"},
      {"", FileStatus::Rejected, "x.json: not valid JSON"},
  };
  for (const auto& c : cases) {
    nlohmann::json out;
    const FileReadResult r = ParseBoundedJson(c.text, "x.json", 3, out);
    EXPECT_EQ(r.status, c.status) << c.text;
    // rfind from position 0 matches only at the start, so the error has to begin with the source
    // name.
    EXPECT_EQ(r.error.rfind(c.error, 0), 0u) << c.text << ": " << r.error;
    // A parser error may quote the input, such as the FF byte above; text that ValidUtf8 leaves
    // unchanged is valid already.
    EXPECT_EQ(ValidUtf8(r.error), r.error);
  }
}

}  // namespace
