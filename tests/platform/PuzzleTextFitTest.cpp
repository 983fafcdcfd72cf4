// Texts of the puzzle's interface measured with the glyphs the renderer draws them with: a
// five-digit coin balance fits its counter beside the coin icon rather than over it, and every
// skin's name fits under its store tile on one line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/platform/GlFont.h"
#include "engine/platform/Window.h"
#include "src/store/StoreController.h"
#include "src/store/StoreDatabase.h"
#include "tests/presentation/GameSceneFixture.h"

namespace {

// Opens the puzzle, and for two of the tests its store, then measures text against the boxes that
// hold it. LineWidth adds up glyph advances for a label's own font, and ScreenRect gives the
// rectangles used to check that neighbours do not overlap. The fixture opens an offscreen window
// after the base set-up, and a machine without a GL context skips the tests.
class PuzzleTextFit : public PuzzleScene {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    PuzzleScene::SetUp();
    std::string error;
    if (!window_.Open(width_, height_, "coins", error, true)) GTEST_SKIP() << "no offscreen GL ES context: " << error;
  }
  engine::platform::Window window_;
};

// Sums the advances of the line's code points and scales them from the atlas's pixel size to the
// label's font size: 240 at an atlas size of 64 gives 120 at font size 32. The text component
// supplies only the font, so any string can be measured as if the label showed it.
float LineWidth(engine::platform::FontLibrary& fonts, const engine::ui::Text& text, const std::string& line) {
  const auto* atlas = fonts.Atlas(text.Font(), text.Bold(), engine::platform::FontLibrary::BucketFor(text.FontSize()));
  // A missing atlas gives a huge width, so the fit check fails instead of passing on a width of 0.
  if (!atlas) return 1e9f;
  float advance = 0;
  // Decoding first makes a character of several bytes count as one glyph.
  for (uint32_t cp : engine::platform::DecodeUtf8(line)) advance += atlas->Advance(cp);
  return advance * static_cast<float>(text.FontSize()) / atlas->PixelSize();
}

engine::Rect ScreenRect(engine::SceneObject& o) { return o.GetComponent<engine::ui::RectTransform>()->ScreenRect(); }

TEST_F(PuzzleTextFit, AFiveDigitBalanceFitsBesideTheCoinIcon) {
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
  // Digits are ASCII, so each char is already its own code point.
  for (char digit : std::string("99999")) advance += atlas->Advance(static_cast<uint32_t>(digit));
  const float width = advance * static_cast<float>(text->FontSize()) / atlas->PixelSize();
  EXPECT_LE(width, amount->Object().GetComponent<engine::ui::RectTransform>()->Size().x);

  const engine::Rect box = ScreenRect(amount->Object()), coin = ScreenRect(icon->Object()), whole = ScreenRect(*counter);
  EXPECT_GE(box.x, coin.x + coin.width) << "the amount starts right of the coin icon";
  EXPECT_LE(box.x + box.width, whole.x + whole.width) << "and ends inside the counter";
}

TEST_F(PuzzleTextFit, EverySkinNameFitsUnderItsStoreTile) {
  Open();
  ASSERT_TRUE(Press("ShopButton"));
  Run(0.5f);
  const engine::ui::Text* label = nullptr;
  // Any store tile's label will do as the model, and the last match is kept. The rfind at position
  // 0 tests for a prefix, so names with something after "StoreItem" match too.
  for (const auto& o : engine::SceneObject::All())
    if (o->Name() == "Name" && o->GetTransform().Parent() &&
        o->GetTransform().Parent()->Object().Name().rfind("StoreItem", 0) == 0)
      label = o->GetComponent<engine::ui::Text>();
  ASSERT_NE(label, nullptr);
  const float room = label->GetObject().GetComponent<engine::ui::RectTransform>()->Size().x;
  ASSERT_NE(Tarnwick::StoreController::Database(), nullptr);
  engine::platform::FontLibrary fonts;
  int names = 0;
  // Goes through the whole database rather than the tiles on show, measuring each name with the
  // one label's font and room.
  for (const auto& product : Tarnwick::StoreController::Database()->Products()) {
    EXPECT_LE(LineWidth(fonts, *label, product->ProductName()), room) << product->ProductName();
    ++names;
  }
  // Without this, an empty product list would pass with nothing measured.
  EXPECT_GT(names, 3);
}

TEST_F(PuzzleTextFit, TheStoresCoinBalanceFitsBesideItsIconAndClearOfThePreview) {
  Open();
  ASSERT_TRUE(Press("ShopButton"));
  Run(0.5f);
  engine::SceneObject* panel = engine::SceneObject::Find("CoinsPanel");
  engine::SceneObject* preview = engine::SceneObject::Find("Preview");
  ASSERT_NE(panel, nullptr);
  ASSERT_NE(preview, nullptr);
  engine::Transform* amount = panel->GetTransform().Find("CoinsAmount");
  engine::Transform* icon = panel->GetTransform().Find("Icon");
  ASSERT_NE(amount, nullptr);
  ASSERT_NE(icon, nullptr);
  engine::platform::FontLibrary fonts;
  const auto& text = *amount->Object().GetComponent<engine::ui::Text>();
  // Measured with a fixed five-digit text, so the result does not depend on the balance the store
  // happens to show.
  EXPECT_LE(LineWidth(fonts, text, "99999"), amount->Object().GetComponent<engine::ui::RectTransform>()->Size().x);
  const engine::Rect box = ScreenRect(amount->Object()), coin = ScreenRect(icon->Object());
  const engine::Rect whole = ScreenRect(*panel), picture = ScreenRect(*preview);
  EXPECT_GE(box.x, coin.x + coin.width) << "the amount starts right of the coin icon";
  EXPECT_LE(box.x + box.width, whole.x + whole.width) << "and ends inside its panel";
  // Together with the check above, this keeps the amount off the preview: its right edge is at
  // most the panel's, which is at most the preview's left edge.
  EXPECT_LE(whole.x + whole.width, picture.x) << "the panel ends left of the preview";
}

}  // namespace
