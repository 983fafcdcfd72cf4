// The store's object file: byte equality with the reference runtime's files, strict rejection
// of damaged streams, and the file handling around it (missing, damaged, atomic replace).
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/Log.h"
#include "src/store/Serializer.h"
#include "src/store/StoreSaveData.h"
#include "tests/support/FileLimits.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;
using Tarnwick::IntList;
using Tarnwick::Serializer;
using Tarnwick::StoreSaveData;
using Bytes = std::vector<std::uint8_t>;

namespace {

Bytes ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const fs::path& path, const Bytes& bytes) {
  // Truncating matters when a shorter content replaces a longer one. With no bytes to write this
  // leaves an empty file, which the damaged-file test uses.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes Fixture(const std::string& name) {
  const Bytes bytes = ReadAll(fs::path(LOTWHIRL_FIXTURES_DIR) / "nrbf" / name);
  // Reports a missing fixture by name. Otherwise it would show up later as a confusing decode
  // error.
  EXPECT_FALSE(bytes.empty()) << "missing fixture " << name;
  return bytes;
}

// Lets the FormatError of a bad stream pass through to the caller, which the damage tests rely on.
StoreSaveData Decode(const Bytes& bytes) {
  StoreSaveData data;
  Tarnwick::FromNrbf(bytes, data);
  return data;
}

// A record as the game builds it: a new list (or one with an explicit capacity) and one Add per id.
StoreSaveData Build(const std::vector<std::int32_t>& ids, std::int32_t character, std::int32_t environment,
                    std::int32_t capacity = 0) {
  StoreSaveData data;
  // The capacity has to be set before the first Add, because growth starts from it and the result
  // is written to the file. With the default of 0 the first Add makes room for four.
  data.unlockedProductsIds = IntList(capacity);
  for (std::int32_t id : ids) data.unlockedProductsIds.Add(id);
  data.selectedCharacterSkinId = character;
  data.selectedEnvironmentSkinId = environment;
  return data;
}

struct FixtureCase {
  const char* file;
  std::vector<std::int32_t> ids;
  std::int32_t character;
  std::int32_t environment;
  std::int32_t explicitCapacity;  // 0: the list was made by the default constructor
  std::int32_t capacity;
};

// The last column follows from the growth rule: five ids need 4 and then 8 places, two ids in a
// list made for 16 stay at 16. The smallest 32-bit number is written as a subtraction because
// 2147483648 does not fit an int before the minus is applied.
const std::vector<FixtureCase> kFixtures = {
    {"empty.dat", {}, 0, 0, 0, 0},
    {"defaults_3_7.dat", {3, 7}, 3, 7, 0, 4},
    {"five_ids.dat", {0, 1, 2, 5, 9}, 2, 9, 0, 8},
    {"negative_and_large.dat", {-1, 2147483647, -2147483647 - 1}, -1, 2147483647, 0, 4},
    {"capacity_16.dat", {4, 8}, 4, 8, 16, 16},
};

}  // namespace

TEST(StoreSaveFile, EveryFixtureReadsBackAndIsRewrittenByteForByte) {
  for (const FixtureCase& c : kFixtures) {
    SCOPED_TRACE(c.file);
    const Bytes bytes = Fixture(c.file);
    const StoreSaveData read = Decode(bytes);
    // A view into the list of read, which stays alive for the whole round.
    const auto values = read.unlockedProductsIds.Values();
    EXPECT_EQ(std::vector<std::int32_t>(values.begin(), values.end()), c.ids);
    EXPECT_EQ(read.selectedCharacterSkinId, c.character);
    EXPECT_EQ(read.selectedEnvironmentSkinId, c.environment);
    EXPECT_EQ(read.unlockedProductsIds.Capacity(), c.capacity);
    // The version is the number of Adds that built the list, so it equals the count of ids. A
    // reader that left it at 0 would write different bytes.
    EXPECT_EQ(read.unlockedProductsIds.Version(), static_cast<std::int32_t>(c.ids.size()));

    EXPECT_EQ(Tarnwick::ToNrbf(read), bytes) << "rewriting what was read";
    // The same record is now made without the file. This shows that the game itself produces these
    // bytes, not merely that reading and writing undo each other.
    const StoreSaveData built = Build(c.ids, c.character, c.environment, c.explicitCapacity);
    EXPECT_EQ(built, read);
    EXPECT_EQ(Tarnwick::ToNrbf(built), bytes) << "writing a record built with Add";
  }
}

TEST(StoreSaveFile, ListGrowsLikeTheReferenceList) {
  struct Step {
    int adds;
    std::int32_t capacity;
  };
  // The steps sit at the edges of the growth rule. The fourth Add still fits in 4 places, and the
  // fifth doubles them to 8. The ninth Add gives 16 and the seventeenth 32.
  for (const Step step : {Step{0, 0}, Step{1, 4}, Step{4, 4}, Step{5, 8}, Step{9, 16}, Step{17, 32}}) {
    IntList list;
    for (int i = 0; i < step.adds; ++i) list.Add(100 + i);
    EXPECT_EQ(list.Capacity(), step.capacity) << step.adds << " adds";
    EXPECT_EQ(list.Version(), step.adds);
    EXPECT_EQ(list.Count(), step.adds);
  }
  IntList reserved(3);
  // The fourth Add does not fit in 3 places and doubles them to 6. The minimum of four applies to
  // a list that starts with no places.
  for (int i = 0; i < 4; ++i) reserved.Add(i);
  EXPECT_EQ(reserved.Capacity(), 6) << "an explicit capacity doubles from itself";
  EXPECT_TRUE(reserved.Contains(3));
  EXPECT_FALSE(reserved.Contains(0 + 4));
}

namespace {

// The bytes replace others and none are inserted, so the length and all later offsets stay the
// same. Numbers are stored low byte first: a single 0x05 over the count turns 2 into 5, since the
// upper bytes are already zero.
struct Damage {
  const char* name;
  std::size_t offset;            // where the bytes are replaced
  std::vector<std::uint8_t> with;
  const char* message;           // expected part of the error
};

// Offsets into defaults_3_7.dat (see the fixture's annotation).
const std::vector<Damage> kDamages = {
    {"header record type", 0x000, {0x01}, "expected record 0 (SerializedStreamHeader)"},
    {"format version", 0x009, {0x02}, "format version 2.0"},
    {"header object", 0x005, {0x05, 0, 0, 0}, "header object"},
    {"root id differs from the record", 0x001, {0x05}, "header names root 5"},
    {"library name length claims 2 GB", 0x016, {0xff, 0xff, 0xff, 0xff, 0x07}, "End of Stream"},
    {"library name length is not a 7-bit integer", 0x016, {0xff, 0xff, 0xff, 0xff, 0xff}, "7-bit"},
    {"root written without member types", 0x05d, {0x03}, "found record 3 (ClassWithMembers)"},
    {"wrong class name", 0x077, {'x'}, "\"Tarnwick.StoreSaveDaxa\", expected \"Tarnwick.StoreSaveData\""},
    {"class name length claims more than the file", 0x062, {0x90, 0x4e}, "End of Stream"},
    {"member count claims 2^31-1", 0x079, {0xff, 0xff, 0xff, 0x7f}, "2147483647 members, expected 3"},
    {"member renamed", 0x07e, {'U'}, "a member name"},
    {"list member declared as a game class", 0x0c3, {0x04}, "member unlockedProductsIds has type 4 (Class)"},
    {"wrong list class", 0x0f4, {'6', '4'}, "the class of member unlockedProductsIds"},
    {"library id of the root", 0x147, {0x07}, "refers to library 7"},
    {"list is null", 0x14b, {0x0a}, "found record 10 (ObjectNull)"},
    {"list refers to the root", 0x14c, {0x01}, "which is not a list"},
    {"list record is a game class", 0x158, {0x05}, "found record 5 (ClassWithMembersAndTypes)"},
    {"list record under another id", 0x159, {0x09}, "the list has object id 9"},
    {"items refer to the list", 0x1fd, {0x03}, "already in use"},
    {"count beyond the capacity", 0x201, {0x05}, "_size 5 does not fit its capacity 4"},
    {"negative count", 0x201, {0xff, 0xff, 0xff, 0xff}, "_size -1 does not fit"},
    {"items written as a BinaryArray", 0x209, {0x07}, "found record 7 (BinaryArray)"},
    {"items under another id", 0x20a, {0x05}, "has object id 5, but was referred to as 4"},
    {"items length claims 2^31-1", 0x20e, {0xff, 0xff, 0xff, 0x7f}, "End of Stream"},
    {"items length negative", 0x20e, {0x00, 0x00, 0x00, 0x80}, "negative length"},
    {"items of another primitive", 0x212, {0x09}, "not an array of Int32"},
    {"no MessageEnd", 0x223, {0x0a}, "found record 10 (ObjectNull)"},
};

}  // namespace

TEST(StoreSaveFile, DamagedStreamsAreRejectedWithTheirReason) {
  const Bytes good = Fixture("defaults_3_7.dat");
  for (const Damage& d : kDamages) {
    SCOPED_TRACE(d.name);
    // A fresh copy for each case, so that one damage does not hide the next.
    Bytes bytes = good;
    // Checked before the copy below, which would otherwise write past the end of the vector for a
    // wrong offset.
    ASSERT_LE(d.offset + d.with.size(), bytes.size());
    // If Decode accepts the result, the test records a failure. An exception of another type than
    // FormatError is not caught here and fails the test too.
    std::copy(d.with.begin(), d.with.end(), bytes.begin() + static_cast<std::ptrdiff_t>(d.offset));
    try {
      Decode(bytes);
      ADD_FAILURE() << "accepted";
    } catch (const Tarnwick::Nrbf::FormatError& error) {
      EXPECT_NE(std::string(error.what()).find(d.message), std::string::npos) << error.what();
    }
  }
}

TEST(StoreSaveFile, EmptyTruncatedAndOverlongStreamsAreRejected) {
  const Bytes good = Fixture("defaults_3_7.dat");
  // TryDecode gives the message of a FormatError, or nothing when decoding went through. That case
  // is turned into the word "accepted", so all outcomes can be compared as text.
  auto messageOf = [](const Bytes& bytes) -> std::string {
    auto failure = Tarnwick::Nrbf::TryDecode([&] { Decode(bytes); });
    return failure.value_or("accepted");
  };
  EXPECT_EQ(messageOf({}), "Attempting to deserialize an empty stream.");
  EXPECT_NE(messageOf(Bytes(good.begin(), good.begin() + 274)).find("End of Stream encountered before parsing was completed."),
            std::string::npos);
  // Everything but the final byte is there, so the record itself is whole. It is still refused,
  // because the end marker is part of a valid stream.
  EXPECT_NE(messageOf(Bytes(good.begin(), good.end() - 1)).find("End of Stream"), std::string::npos);
  Bytes longer = good;
  // One byte too many is refused as well, which means the decoder checks that nothing follows the
  // end marker.
  longer.push_back(0x0b);
  EXPECT_NE(messageOf(longer).find("1 bytes follow the end of the stream"), std::string::npos);

  // Every shorter prefix is rejected, whatever record it stops in.
  for (std::size_t length = 0; length < good.size(); ++length) {
    EXPECT_NE(messageOf(Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(length))), "accepted")
        << length << " bytes";
  }
}

TEST(StoreSaveFile, EverySingleBitFlipIsReadOrRejectedWithoutCrashing) {
  // Runs under the sanitizers too: a flip in any length must not read out of bounds or allocate
  // what the flipped field claims. Flips inside the ids and selections are legitimate records.
  const Bytes good = Fixture("five_ids.dat");
  int accepted = 0;
  for (std::size_t i = 0; i < good.size(); ++i) {
    for (int bit = 0; bit < 8; ++bit) {
      // Starts from the good bytes for each bit, so exactly one bit differs from the fixture.
      Bytes bytes = good;
      bytes[i] ^= static_cast<std::uint8_t>(1u << bit);
      StoreSaveData data;
      // An empty result means that the stream was accepted. Other flips give a message and need no
      // further check here.
      if (!Tarnwick::Nrbf::TryDecode([&] { Tarnwick::FromNrbf(bytes, data); })) {
        ++accepted;
        // The numbers have a fixed width in the file, so a flipped value changes the content but
        // must not change the length when it is written again.
        EXPECT_EQ(Tarnwick::ToNrbf(data).size(), bytes.size()) << "byte " << i << " bit " << bit;
      }
    }
  }
  // Guards against a decoder that refuses everything, with which the loop above would pass without
  // checking a single record.
  EXPECT_GT(accepted, 0);
}

// ---- The file in the data folder -----------------------------------------------------------

class StoreSaveFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Application::SetPersistentDataPath(folder_);
    // Log checks such as Lines().empty() must see just what this test wrote.
    engine::Log::Clear();
  }
  void TearDown() override {
    engine::Application::Reset();
  }
  fs::path File() const { return folder_ / "StoreData.dat"; }

  testsupport::TempFolder folder_{"store"};
};

TEST_F(StoreSaveFolder, MissingFileGivesANewRecordAndCreatesNothing) {
  const auto data = Serializer::DeserializeFromPDP<StoreSaveData>("StoreData.dat");
  // A missing file is the normal first start: it gives a new record, writes nothing and stays
  // silent unless the last argument asks for the log line.
  EXPECT_EQ(data, StoreSaveData{});
  EXPECT_FALSE(fs::exists(File()));
  EXPECT_TRUE(engine::Log::Lines().empty());

  Serializer::DeserializeFromPDP<StoreSaveData>("StoreData.dat", Serializer::SerializeType::Binary, "", true);
  EXPECT_TRUE(engine::Log::Contains("File at path : \"" + File().string() + "\" does not exist."));
}

TEST_F(StoreSaveFolder, SecondWriteReplacesTheFirst) {
  // The longer record goes first. If the second write went over the old file without replacing it,
  // the tail of the first would remain and the comparison would fail.
  ASSERT_TRUE(Serializer::SerializeToPDP(Build({0, 1, 2, 5, 9}, 2, 9), "StoreData.dat"));
  ASSERT_TRUE(Serializer::SerializeToPDP(Build({3, 7}, 3, 7), "StoreData.dat"));
  EXPECT_EQ(ReadAll(File()), Fixture("defaults_3_7.dat"));
  EXPECT_EQ(Serializer::DeserializeFromPDP<StoreSaveData>("StoreData.dat"), Build({3, 7}, 3, 7));
  EXPECT_FALSE(fs::exists(folder_ / "StoreData.dat.tmp"));
}

TEST_F(StoreSaveFolder, DamagedFileIsLoggedAndSetAsideNotOverwritten) {
  const Bytes good = Fixture("defaults_3_7.dat");
  // The first 274 bytes, the same cut as in the truncation test, so the message is known.
  const Bytes half(good.begin(), good.begin() + 274);
  WriteAll(File(), half);
  EXPECT_EQ(Serializer::DeserializeFromPDP<StoreSaveData>("StoreData.dat"), StoreSaveData{});
  EXPECT_TRUE(engine::Log::Contains(File().string() + ": End of Stream encountered before parsing was completed."));
  // The file was moved and not copied, so the next save starts from a free name.
  EXPECT_FALSE(fs::exists(File()));
  EXPECT_EQ(ReadAll(folder_ / "StoreData.dat.damaged-1"), half);

  // An empty file is damage, not a missing record. It is therefore logged and set aside too, under
  // the next free number, so the first copy is not lost.
  WriteAll(File(), {});
  Serializer::DeserializeFromPDP<StoreSaveData>("StoreData.dat");
  EXPECT_TRUE(engine::Log::Contains("Attempting to deserialize an empty stream."));
  EXPECT_TRUE(fs::exists(folder_ / "StoreData.dat.damaged-2")) << "an earlier copy is kept";
  EXPECT_EQ(ReadAll(folder_ / "StoreData.dat.damaged-1"), half);
}

TEST_F(StoreSaveFolder, OversizedFileIsRefusedBeforeReading) {
  {
    std::ofstream out(File(), std::ios::binary);
    // Seeks past the end and writes one byte, which gives a file of kMaxFileBytes + 2 bytes
    // without writing all of them.
    out.seekp(static_cast<std::streamoff>(Serializer::kMaxFileBytes) + 1);
    out.put('\0');
  }
  EXPECT_EQ(Serializer::DeserializeFromPDP<StoreSaveData>("StoreData.dat"), StoreSaveData{});
  // The size alone decides, before memory is set aside for the content.
  EXPECT_TRUE(engine::Log::Contains("more than any object file"));
  EXPECT_TRUE(fs::exists(folder_ / "StoreData.dat.damaged-1"));
}

TEST_F(StoreSaveFolder, FailedWriteLeavesTheOldFile) {
  ASSERT_TRUE(Serializer::SerializeToPDP(Build({3, 7}, 3, 7), "StoreData.dat"));
  {
    // Limited to this block, because the checks below have to open files again.
    testsupport::ScopedNoFreeDescriptors noDescriptors;  // the temporary file cannot be created
    EXPECT_FALSE(Serializer::SerializeToPDP(Build({0, 1, 2, 5, 9}, 2, 9), "StoreData.dat"));
  }
  // The message names the temporary file and not the record, since the new content is written
  // beside the old one and takes its place only once it is complete.
  EXPECT_TRUE(engine::Log::Contains(File().string() + ".tmp-"));
  EXPECT_TRUE(engine::Log::Contains("cannot create (Too many open files)"));
  EXPECT_EQ(ReadAll(File()), Fixture("defaults_3_7.dat"));
}

TEST_F(StoreSaveFolder, PlantedLinksAtTemporaryNamesAreNeverWrittenThrough) {
  // The file the links point to. If a write followed one of them, these four letters would be
  // gone.
  const fs::path outside = folder_ / "outside.txt";
  WriteAll(outside, {'k', 'e', 'e', 'p'});
  fs::create_symlink(outside, folder_ / "StoreData.dat.tmp");
  // Links at the names the next temporary files would take, and a link to nowhere.
  for (int n = 0; n < 60; ++n)
    fs::create_symlink(outside, folder_ / ("StoreData.dat.tmp-" + std::to_string(::getpid()) + "-" + std::to_string(n)));
  // A link to a missing target is the harder case: a plain create would follow it and make the
  // target, and a check for existence would report the name as free.
  fs::create_symlink(folder_ / "nowhere", folder_ / ("StoreData.dat.tmp-" + std::to_string(::getpid()) + "-60"));
  // The write has to succeed all the same, by passing over names that are taken until a free one
  // is found.
  ASSERT_TRUE(Serializer::SerializeToPDP(Build({3, 7}, 3, 7), "StoreData.dat"));
  EXPECT_EQ(ReadAll(outside), (Bytes{'k', 'e', 'e', 'p'}));
  EXPECT_FALSE(fs::exists(folder_ / "nowhere"));
  // The record must be a real file. A link here would mean that one of the planted links was
  // renamed into place.
  EXPECT_FALSE(fs::is_symlink(File()));
  EXPECT_EQ(ReadAll(File()), Fixture("defaults_3_7.dat"));
  // Reading the record clears away what earlier runs left at temporary names, links included.
  Serializer::DeserializeFromPDP<StoreSaveData>("StoreData.dat");
  EXPECT_TRUE(fs::is_symlink(folder_ / "StoreData.dat.tmp")) << "not a name this game writes";
  // exists() follows links and outside.txt is still there, so false means that the link itself was
  // removed. The last check of the test shows that its target was left alone.
  EXPECT_FALSE(fs::exists(folder_ / ("StoreData.dat.tmp-" + std::to_string(::getpid()) + "-0")));
  EXPECT_TRUE(Serializer::SerializeToPDP(Build({3, 7}, 3, 7), "StoreData.dat"));
  EXPECT_EQ(ReadAll(File()), Fixture("defaults_3_7.dat"));
  EXPECT_EQ(ReadAll(outside), (Bytes{'k', 'e', 'e', 'p'}));
}

TEST_F(StoreSaveFolder, WhatIsNotARegularFileIsSetAsideWithoutBlocking) {
  ASSERT_EQ(::mkfifo(File().c_str(), 0644), 0);  // a reader of a pipe would wait forever
  // The type of the file has to be settled without waiting: a normal open of a pipe for reading
  // blocks until someone opens it for writing.
  EXPECT_EQ(Serializer::DeserializeFromPDP<StoreSaveData>("StoreData.dat"), StoreSaveData{});
  EXPECT_TRUE(engine::Log::Contains(File().string() + ": not a regular file"));
  EXPECT_TRUE(fs::is_fifo(folder_ / "StoreData.dat.damaged-1"));
  // Reading through this link would never reach an end. The link itself is set aside, which the
  // check for a symlink on the new name confirms.
  fs::create_symlink("/dev/zero", File());
  EXPECT_EQ(Serializer::DeserializeFromPDP<StoreSaveData>("StoreData.dat"), StoreSaveData{});
  EXPECT_TRUE(fs::is_symlink(folder_ / "StoreData.dat.damaged-2"));
  // Both odd entries have been moved out of the way, so the name is free for a normal record.
  EXPECT_TRUE(Serializer::SerializeToPDP(Build({3, 7}, 3, 7), "StoreData.dat"));
}

TEST_F(StoreSaveFolder, WriteCutOffHalfwayLeavesTheOldFile) {
  ASSERT_TRUE(Serializer::SerializeToPDP(Build({3, 7}, 3, 7), "StoreData.dat"));
  // A child process may write only 100 bytes per file, as on a disk that fills up mid-write.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // A separate process keeps the limit away from the other tests. It has to end with _exit, or it
  // would carry on with the rest of the test run as a second copy.
  if (child == 0) {
    // By default the signal for going over the size limit ends the process. Ignored, it lets the
    // write return an error, which is the path under test.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{100, 100};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::string error;
    const bool written = Serializer::WriteFile(File().string(), Build({0, 1, 2, 5, 9}, 2, 9), &error);
    ::_exit(written ? 0 : (error.find("cannot write") != std::string::npos ? 3 : 4));
  }
  int status = 0;
  // Waits for the child before the folder is checked, so the files are in their final state.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  // The exit code carries the result across: 0 for a write that went through, 3 for the expected
  // write error and 4 for a different error.
  EXPECT_EQ(WEXITSTATUS(status), 3) << "the write fails and says so";
  EXPECT_EQ(ReadAll(File()), Fixture("defaults_3_7.dat"));
  EXPECT_FALSE(fs::exists(folder_ / "StoreData.dat.tmp")) << "the partial file is removed";
}

TEST_F(StoreSaveFolder, FileNamesStayInsideTheDataFolder) {
  // The name is refused before anything is written. The parent folder is checked as well, since
  // that is where the path would lead.
  EXPECT_FALSE(Serializer::SerializeToPDP(StoreSaveData{}, "../StoreData.dat"));
  EXPECT_TRUE(engine::Log::Contains("is not a file name inside the data folder"));
  EXPECT_FALSE(fs::exists(folder_.Path().parent_path() / "StoreData.dat"));
}
