// Interface pieces the shell's scenes share: panels, buttons named after what they send, labels,
// sliders, and the two audio mixers of the menus.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/Audio.h"
#include "engine/Math.h"
#include "engine/Render.h"
#include "engine/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"

namespace content::shellui {

namespace palette {
inline constexpr engine::Color kInk{0.1f, 0.14f, 0.24f, 1};
inline constexpr engine::Color kWhite{1, 1, 1, 1};
inline constexpr engine::Color kSky{0.36f, 0.72f, 0.95f, 1};
inline constexpr engine::Color kPanel{0.12f, 0.2f, 0.36f, 0.92f};
inline constexpr engine::Color kButton{0.99f, 0.75f, 0.18f, 1};
inline constexpr engine::Color kGreen{0.3f, 0.8f, 0.42f, 1};
inline constexpr engine::Color kRed{0.93f, 0.35f, 0.36f, 1};
inline constexpr engine::Color kGrey{0.55f, 0.58f, 0.64f, 1};
inline constexpr engine::Color kShade{0.02f, 0.04f, 0.1f, 0.7f};
}  // namespace palette

// Anchors, pivot, size and position of an element in one call.
engine::ui::RectTransform* Place(engine::SceneObject* o, engine::Vec2 anchor, engine::Vec2 size,
                                 engine::Vec2 at = {}, engine::Vec2 pivot = {0.5f, 0.5f});
// Stretches an element over its parent.
void Fill(engine::SceneObject* o);

// Keeps an element stretched over the screen's safe area (its parent covering the screen), frame
// after frame: held sideways, a phone's notch or rounded corners take a strip off the left or the
// right side, where buttons and counters would sit.
void FitToSafeArea(engine::SceneObject* o);

// A panel covering its parent, with an image of `color` (clear panels take no pointer).
engine::SceneObject* Panel(const std::string& name, engine::Transform* parent, engine::Color color);
// A box of `size` at `at` from the parent's centre, with an image of `color`.
engine::SceneObject* Box(const std::string& name, engine::Transform* parent, engine::Vec2 size, engine::Vec2 at,
                         engine::Color color);
engine::ui::Text* Label(const std::string& name, engine::Transform* parent, const std::string& text, int size,
                        engine::Vec2 box, engine::Vec2 at, engine::Color color = palette::kWhite, bool bold = true);
// A button whose object is named `name` (the handler it calls or the name it sends).
engine::ui::Button* Button(const std::string& name, engine::Transform* parent, const std::string& caption,
                           engine::Vec2 size, engine::Vec2 at, engine::Color color, std::function<void()> onClick);
// A short message on a dark plate, readable over anything (a menu, the 3D scene): hidden until
// shown, gone again after `seconds` of scaled time, and it takes no touch. Shown again it starts
// its time anew with the new text.
struct Notice {
  engine::Ref<engine::SceneObject> plate;
  engine::Ref<engine::ui::Text> text;
  void Show(const std::string& message) const;
};
Notice MakeNotice(const std::string& name, engine::Transform* parent, const std::string& message, engine::Vec2 at,
                  float width = 760, float seconds = 2.f);

// A horizontal slider from 0.0001 to 1 (a volume never reaches minus infinity decibels).
engine::ui::Slider* VolumeSlider(const std::string& name, engine::Transform* parent, engine::Vec2 at, float value);

// The menus' mixers with their exposed parameters "Sound" and "Music"; shared by every scene
// so their values carry across scene loads.
std::shared_ptr<engine::AudioMixer> SoundMixer();
std::shared_ptr<engine::AudioMixer> MusicMixer();
// The render pipeline the puzzle is drawn with: shadows reach across the largest lot.
std::shared_ptr<engine::RenderPipelineAsset> PuzzlePipeline();
// Short synthesised clicks for buttons and panels.
std::shared_ptr<engine::AudioClip> ClickClip();
std::shared_ptr<engine::AudioClip> PanelClip();
// The menu's music: a light loop of plucked chords.
std::shared_ptr<engine::AudioClip> MenuMusicClip();

}  // namespace content::shellui
