// The captions of the main menu's buttons, measured with the glyphs the renderer draws them
// with: each one fits its button on a single line, so no word hangs out below the button.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/platform/GlFont.h"
#include "engine/platform/Window.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "tests/shell/ShellScenes.h"

namespace {

using engine::SceneObject;

// The width `text` takes on one line, in the units of its font size.
float LineWidth(const engine::platform::GlyphAtlas& atlas, const std::string& text, int fontSize) {
  float advance = 0;
  for (uint32_t cp : engine::platform::DecodeUtf8(text)) advance += atlas.Advance(cp);
  return advance * static_cast<float>(fontSize) / atlas.PixelSize();
}

TEST(MenuCaptions, EveryButtonCaptionFitsItsButtonOnOneLine) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  shell_test::FreshApp();
  engine::platform::Window window;
  std::string error;
  if (!window.Open(1080, 1920, "captions", error, true)) GTEST_SKIP() << "no offscreen GL ES context: " << error;
  shell_test::LaunchToMenu();
  ASSERT_EQ(shell_test::Scene(), "mainmenu");

  engine::platform::FontLibrary fonts;
  int checked = 0;
  for (const auto& o : SceneObject::All()) {
    const auto* text = o->GetComponent<engine::ui::Text>();
    engine::Transform* parent = o->GetTransform().Parent();
    if (!text || text->GetText().empty() || !parent || !parent->Object().GetComponent<engine::ui::Button>()) continue;
    const engine::platform::GlyphAtlas* atlas =
        fonts.Atlas(text->Font(), text->Bold(), engine::platform::FontLibrary::BucketFor(text->FontSize()));
    ASSERT_NE(atlas, nullptr);
    const float room = o->GetComponent<engine::ui::RectTransform>()->Size().x;
    const float button = parent->Object().GetComponent<engine::ui::RectTransform>()->Size().x;
    const float width = LineWidth(*atlas, text->GetText(), text->FontSize());
    EXPECT_LE(width, std::min(room, button)) << '"' << text->GetText() << "\" on " << parent->Object().Name();
    ++checked;
  }
  EXPECT_GT(checked, 20);
  engine::Engine::Reset();
}

}  // namespace
