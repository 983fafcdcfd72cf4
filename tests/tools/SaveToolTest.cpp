// lotwhirl-save as a designer runs it: show prints the record, write makes the game's bytes.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// exitCode is the tool's own exit status, or -1 when the pipe could not be opened or the run did
// not end by exiting, so -1 matches neither the 0 nor the 1 the tests expect.
struct ToolRun {
  int exitCode;
  std::string out;  // stdout and stderr together
};

// Runs the tool through the shell, which splits the arguments at spaces, so a path passed in must
// hold no spaces or shell characters. The trailing 2>&1 folds error messages into the one pipe
// that popen reads.
ToolRun RunTool(const std::string& arguments) {
  const std::string command = std::string(LOTWHIRL_BINARY_DIR "/tools/lotwhirl-save ") + arguments + " 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return {-1, "popen failed"};
  std::string out;
  std::array<char, 256> buffer{};
  while (std::fgets(buffer.data(), buffer.size(), pipe)) out += buffer.data();
  // pclose waits for the command and returns a wait status, not an exit code, hence the unpacking
  // below. It comes after the read loop has drained the pipe.
  const int status = ::pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

// Reads in binary so that bytes compare unchanged; a file that cannot be opened gives an empty
// string.
std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const fs::path kFixtures = fs::path(LOTWHIRL_FIXTURES_DIR) / "nrbf";

struct ToolCase {
  const char* file;
  const char* writeArguments;
  const char* json;
};

// Each row states one record twice, as arguments for write and as the JSON that show prints, and
// both must agree with the fixture. The empty row passes no arguments, so it also pins the
// defaults: no ids and both skins 0. Capacity 16 does not appear in the JSON, so only the byte
// comparison checks it.
const std::vector<ToolCase> kCases = {
    {"empty.dat", "", R"({"unlockedProductsIds":[],"selectedCharacterSkinId":0,"selectedEnvironmentSkinId":0})"},
    {"defaults_3_7.dat", "--ids 3,7 --char 3 --env 7",
     R"({"unlockedProductsIds":[3,7],"selectedCharacterSkinId":3,"selectedEnvironmentSkinId":7})"},
    {"five_ids.dat", "--ids 0,1,2,5,9 --char 2 --env 9",
     R"({"unlockedProductsIds":[0,1,2,5,9],"selectedCharacterSkinId":2,"selectedEnvironmentSkinId":9})"},
    {"negative_and_large.dat", "--ids -1,2147483647,-2147483648 --char -1 --env 2147483647",
     R"({"unlockedProductsIds":[-1,2147483647,-2147483648],"selectedCharacterSkinId":-1,"selectedEnvironmentSkinId":2147483647})"},
    {"capacity_16.dat", "--ids 4,8 --char 4 --env 8 --capacity 16",
     R"({"unlockedProductsIds":[4,8],"selectedCharacterSkinId":4,"selectedEnvironmentSkinId":8})"},
};

class SaveTool : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so a missing binary gives this one
  // message.
  void SetUp() override {
    ASSERT_TRUE(fs::exists(LOTWHIRL_BINARY_DIR "/tools/lotwhirl-save")) << "build lotwhirl-save first";
  }
  testsupport::TempFolder folder_{"save-tool"};
};

}  // namespace

TEST_F(SaveTool, ShowPrintsEachFixtureAndWriteReproducesIt) {
  for (const ToolCase& c : kCases) {
    SCOPED_TRACE(c.file);
    const ToolRun show = RunTool("show " + (kFixtures / c.file).string());
    EXPECT_EQ(show.exitCode, 0) << show.out;
    // Because the output includes stderr, equality also demands that show prints no warnings.
    EXPECT_EQ(show.out, std::string(c.json) + "\n");

    const fs::path written = folder_ / c.file;
    const ToolRun writeRun = RunTool("write " + written.string() + " " + c.writeArguments);
    EXPECT_EQ(writeRun.exitCode, 0) << writeRun.out;
    EXPECT_EQ(Contents(written), Contents(kFixtures / c.file));
  }
}

TEST_F(SaveTool, DamagedOrMissingFilesFailWithAMessage) {
  const std::string good = Contents(kFixtures / "defaults_3_7.dat");
  // The temporary stream closes at the end of the statement, so the bytes are on disk before the
  // tool runs.
  std::ofstream(folder_ / "half.dat", std::ios::binary) << good.substr(0, good.size() / 2);
  // Opening for output is enough to create a file of zero bytes.
  std::ofstream(folder_ / "zero.dat", std::ios::binary);

  const ToolRun half = RunTool("show " + (folder_ / "half.dat").string());
  EXPECT_EQ(half.exitCode, 1);
  EXPECT_NE(half.out.find("half.dat: End of Stream encountered before parsing was completed."), std::string::npos)
      << half.out;
  EXPECT_TRUE(fs::exists(folder_ / "half.dat")) << "showing a file never moves it";

  const ToolRun zero = RunTool("show " + (folder_ / "zero.dat").string());
  EXPECT_EQ(zero.exitCode, 1);
  EXPECT_NE(zero.out.find("zero.dat: Attempting to deserialize an empty stream."), std::string::npos) << zero.out;

  const ToolRun missing = RunTool("show " + (folder_ / "none.dat").string());
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_NE(missing.out.find("none.dat: no such file"), std::string::npos) << missing.out;

  const ToolRun twice = RunTool("write " + (folder_ / "twice.dat").string() + " --ids 3,3");
  EXPECT_EQ(twice.exitCode, 1);
  EXPECT_NE(twice.out.find("id 3 is listed twice"), std::string::npos) << twice.out;
  // A refused write must leave no file behind, not even an empty one.
  EXPECT_FALSE(fs::exists(folder_ / "twice.dat"));

  // A list too long for any object file the game reads is refused, not written (or allocated).
  for (const char* capacity : {"5000000", "2147483647"}) {
    const ToolRun big = RunTool("write " + (folder_ / "big.dat").string() + " --capacity " + capacity);
    EXPECT_EQ(big.exitCode, 1) << capacity;
    EXPECT_NE(big.out.find("larger than any object file the game reads"), std::string::npos) << big.out;
    EXPECT_FALSE(fs::exists(folder_ / "big.dat")) << capacity;
  }
}
