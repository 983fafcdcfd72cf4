// The notice that progress cannot be saved: shown once in a run, when the first save of either
// store fails, for a few seconds; the savers keep trying and a later save that works is quiet.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "content/SaveNotice.h"
#include "engine/Application.h"
#include "engine/Dump.h"
#include "engine/Engine.h"
#include "engine/Prefs.h"
#include "engine/SaveProblems.h"
#include "engine/SceneObject.h"
#include "engine/ui/Graphic.h"
#include "src/store/Serializer.h"
#include "src/store/StoreSaveData.h"
#include "tests/support/FileLimits.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

class SaveNoticeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Engine::Reset();
    engine::Application::SetPersistentDataPath(folder_);
    engine::Prefs::Open(folder_);
    content::InstallSaveNotice();
    engine::Engine::Get().Frame();
  }
  void TearDown() override {
    engine::Engine::Reset();
    engine::Prefs::Reset();
  }
  static bool Shown() { return engine::Dump::Take()["saves"]["noticeShown"].get<bool>(); }

  testsupport::TempFolder folder_{"save-notice"};
};

TEST_F(SaveNoticeTest, AFailedPreferenceSaveIsToldOnceAndRetriedUntilItLands) {
  EXPECT_FALSE(Shown());
  {
    testsupport::ScopedFileSizeLimit full(0);
    engine::Prefs::SetInt("settings_CoinsCountID", 25);
    engine::Engine::Get().Frame();  // the end-of-frame save fails
    engine::Engine::Get().Frame();
    EXPECT_TRUE(Shown());
    const engine::SceneObject* text = engine::SceneObject::Find("SaveNoticeText");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetComponent<engine::ui::Text>()->GetText(), "Progress cannot be saved");
    engine::Engine::Get().RunSeconds(content::kSaveNoticeSeconds + 0.5f);
    EXPECT_FALSE(Shown()) << "it goes after a few seconds";

    engine::Prefs::SetInt("settings_CoinsCountID", 40);
    engine::Engine::Get().RunSeconds(1);
    EXPECT_FALSE(Shown()) << "told once a run";
  }
  // Room again: the pending change reaches the file without another word.
  engine::Engine::Get().Frame();
  EXPECT_FALSE(Shown());
  engine::Prefs::Open(folder_);
  EXPECT_EQ(engine::Prefs::GetInt("settings_CoinsCountID"), 40);
}

TEST_F(SaveNoticeTest, AFailedStoreRecordSaveIsToldToo) {
  {
    testsupport::ScopedFileSizeLimit full(0);
    EXPECT_FALSE(Tarnwick::Serializer::SerializeToPDP(Tarnwick::StoreSaveData{}, "StoreData.dat"));
  }
  EXPECT_TRUE(engine::SaveProblems::Any());
  engine::Engine::Get().Frame();
  EXPECT_TRUE(Shown());
}

}  // namespace
