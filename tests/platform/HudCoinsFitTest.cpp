// The coin balance at the top of the puzzle, measured with the glyphs the renderer draws it with:
// a five-digit balance fits its counter on one line, beside the coin icon rather than over it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/platform/GlFont.h"
#include "engine/platform/Window.h"
#include "tests/presentation/PuzzleSceneFixture.h"

namespace {

// Checks the coin counter in two ways: the width of the digits, summed from glyph advances,
// against the size of the text box, and the screen rectangles of amount, icon and counter against
// each other. The fixture adds an offscreen window to the puzzle scene, opened before the test
// body builds its font atlas, and skips the test where no GL context can be had.
class HudCoins : public PuzzleScene {
 protected:
  void SetUp() override {
    // The last argument of 0 leaves a driver already chosen in the environment alone.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    PuzzleScene::SetUp();
    std::string error;
    if (!window_.Open(width_, height_, "coins", error, true)) GTEST_SKIP() << "no offscreen GL ES context: " << error;
  }
  engine::platform::Window window_;
};

engine::Rect ScreenRect(engine::SceneObject& o) { return o.GetComponent<engine::ui::RectTransform>()->ScreenRect(); }

TEST_F(HudCoins, AFiveDigitBalanceFitsBesideTheCoinIcon) {
  Open();
  engine::SceneObject* counter = engine::SceneObject::Find("CoinsCounter");
  ASSERT_NE(counter, nullptr);
  engine::Transform* amount = counter->GetTransform().Find("CoinsAmount");
  engine::Transform* icon = counter->GetTransform().Find("Icon");
  ASSERT_NE(amount, nullptr);
  ASSERT_NE(icon, nullptr);
  auto* text = amount->Object().GetComponent<engine::ui::Text>();

  engine::platform::FontLibrary fonts;
  const auto* atlas = fonts.Atlas(text->Font(), text->Bold(), engine::platform::FontLibrary::BucketFor(text->FontSize()));
  ASSERT_NE(atlas, nullptr);
  float advance = 0;
  for (char digit : std::string("99999")) advance += atlas->Advance(static_cast<uint32_t>(digit));
  // Advances are measured at the atlas's pixel size, so they are scaled to the font size: 200 at
  // an atlas size of 64 becomes 100 at font size 32.
  const float width = advance * static_cast<float>(text->FontSize()) / atlas->PixelSize();
  EXPECT_LE(width, amount->Object().GetComponent<engine::ui::RectTransform>()->Size().x);

  const engine::Rect box = ScreenRect(amount->Object()), coin = ScreenRect(icon->Object()), whole = ScreenRect(*counter);
  EXPECT_GE(box.x, coin.x + coin.width) << "the amount starts right of the coin icon";
  EXPECT_LE(box.x + box.width, whole.x + whole.width) << "and ends inside the counter";
}

}  // namespace
