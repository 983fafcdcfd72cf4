/*
 * Builds the interface pieces and sounds that several scenes share. The pieces are layered: a box
 * or label is an element placed by its centre, and buttons, notices and sliders are boxes with
 * more parts added. The safe-area component is the one piece here that keeps working by itself,
 * refitting its element when the screen changes. Mixers, pipeline and clips are function statics:
 * the first call makes them and later calls hand out the same object, so a change made through one
 * scene is seen by the next.
 */
#include "content/ShellUi.h"

#include <cmath>

#include "engine/Application.h"

#include "src/shell/SetMeFalse.h"

namespace content::shellui {

using namespace engine;

// With both anchors on one point the size delta is the element's full size, and the position is
// measured from that point to the pivot.
ui::RectTransform* Place(SceneObject* o, Vec2 anchor, Vec2 size, Vec2 at, Vec2 pivot) {
  ui::RectTransform* rt = ui::RectOf(*o);
  rt->SetAnchors(anchor, anchor);
  rt->SetPivot(pivot);
  rt->SetSizeDelta(size);
  rt->SetAnchoredPosition(at);
  return rt;
}

// The anchors are the parent's corners, so a size delta of zero means exactly the parent's size,
// also after the parent is resized.
void Fill(SceneObject* o) {
  ui::RectTransform* rt = ui::RectOf(*o);
  rt->SetAnchors({0, 0}, {1, 1});
  rt->SetSizeDelta({0, 0});
  rt->SetAnchoredPosition({0, 0});
}

namespace {

// Remembers the safe area, screen size and canvas scale of the last fit, and lays the element out
// again only when one of them differs.
class SafeAreaFit final : public Component {
 public:
  const char* TypeName() const override { return "SafeAreaFit"; }
  void OnCreate() override { Fit(); }
  void OnLateUpdate() override { Fit(); }

 private:
  void Fit() {
    ui::RectTransform* rt = ui::RectOf(GetObject());
    ui::Canvas* canvas = rt ? rt->GetCanvas() : nullptr;
    // Leaves before anything is remembered, so an element without a canvas is tried again on the
    // next frame.
    if (!canvas) return;
    const float scale = canvas->ScaleFactor();
    const Rect safe = Screen::SafeArea();
    // Most frames nothing has turned or resized: the element already fits.
    if (safe == safe_ && Screen::Width() == width_ && Screen::Height() == height_ && scale == scale_) return;
    safe_ = safe, width_ = Screen::Width(), height_ = Screen::Height(), scale_ = scale;
    // Screen values are in pixels, and dividing by the canvas scale turns them into canvas units.
    // On a screen 2400 wide at scale 1, a safe area from x 100 with width 2260 gives left 100 and
    // right 40.
    const float left = safe.x / scale, bottom = safe.y / scale;
    const float right = (static_cast<float>(Screen::Width()) - safe.x - safe.width) / scale;
    const float top = (static_cast<float>(Screen::Height()) - safe.y - safe.height) / scale;
    rt->SetAnchors({0, 0}, {1, 1});
    rt->SetPivot({0.5f, 0.5f});
    // The size shrinks by both strips together, evenly about the centred pivot, and the position
    // then moves by half their difference. With left 100 and right 40 the width drops by 140 and
    // the centre moves 30 to the right, which puts the edges at 100 and 2360 of 2400.
    rt->SetSizeDelta({-(left + right), -(bottom + top)});
    rt->SetAnchoredPosition({0.5f * (left - right), 0.5f * (bottom - top)});
  }

  Rect safe_;
  int width_ = -1, height_ = -1;  // no screen yet: the first call fits
  float scale_ = 0;
};

}  // namespace

void FitToSafeArea(SceneObject* o) { o->AddComponent<SafeAreaFit>(); }

SceneObject* Panel(const std::string& name, Transform* parent, Color color) {
  SceneObject* o = ui::CreateElement(name, parent);
  Fill(o);
  auto* image = o->AddComponent<ui::Image>();
  image->SetColor(color);
  image->SetRaycastTarget(color.a > 0);
  return o;
}

SceneObject* Box(const std::string& name, Transform* parent, Vec2 size, Vec2 at, Color color) {
  SceneObject* o = ui::CreateElement(name, parent, size);
  Place(o, {0.5f, 0.5f}, size, at);
  o->AddComponent<ui::Image>()->SetColor(color);
  return o;
}

ui::Text* Label(const std::string& name, Transform* parent, const std::string& text, int size, Vec2 box, Vec2 at,
                Color color, bool bold) {
  SceneObject* o = ui::CreateElement(name, parent, box);
  Place(o, {0.5f, 0.5f}, box, at);
  auto* t = o->AddComponent<ui::Text>();
  t->SetText(text);
  t->SetFontSize(size);
  t->SetColor(color);
  t->SetBold(bold);
  t->SetAlignment(ui::TextAnchor::MiddleCenter);
  return t;
}

Notice MakeNotice(const std::string& name, Transform* parent, const std::string& message, Vec2 at, float width,
                  float seconds) {
  SceneObject* plate = Box(name, parent, {width, 110}, at, {0.06f, 0.09f, 0.18f, 0.94f});
  plate->GetComponent<ui::Image>()->SetSprite("ui/button");
  // The plate's image and its text are separate graphics; this line clears the flag of the image
  // alone.
  plate->GetComponent<ui::Image>()->SetRaycastTarget(false);
  ui::Text* text = Label("Text", &plate->GetTransform(), message, 44, {width - 40, 90}, {}, palette::kWhite);
  plate->AddComponent<SetMeFalse>()->timer = seconds;
  plate->SetActive(false);
  return {engine::Ref<SceneObject>(plate), engine::Ref<ui::Text>(text)};
}

// Without a plate nothing happens; without a text the plate still shows.
void Notice::Show(const std::string& message) const {
  if (!plate) return;
  if (text) text->SetText(message);
  plate->SetActive(false);  // restarts its time
  plate->SetActive(true);
}

ui::Button* Button(const std::string& name, Transform* parent, const std::string& caption, Vec2 size, Vec2 at,
                   Color color, std::function<void()> onClick) {
  SceneObject* o = Box(name, parent, size, at, color);
  o->GetComponent<ui::Image>()->SetSprite("ui/button");
  auto* b = o->AddComponent<ui::Button>();
  // An empty handler adds no listener, so a caller may pass none and attach its own to the
  // returned button.
  if (onClick) b->onClick.AddListener(std::move(onClick));
  // The caption is 42% of the button's height, capped at 56: a height of 100 gives 42, and 160
  // would give 67 but gets 56.
  if (!caption.empty())
    Label("Caption", &o->GetTransform(), caption, static_cast<int>(std::min(size.y * 0.42f, 56.f)), size, {},
          palette::kInk);
  return b;
}

ui::Slider* VolumeSlider(const std::string& name, Transform* parent, Vec2 at, float value) {
  SceneObject* o = Box(name, parent, {560, 44}, at, {1, 1, 1, 0.25f});
  SceneObject* fill = ui::CreateElement("Fill", &o->GetTransform());
  fill->AddComponent<ui::Image>()->SetColor(palette::kButton);
  // Neither the fill nor the handle is a raycast target, so a pointer over them meets the bar,
  // which carries the slider.
  fill->GetComponent<ui::Image>()->SetRaycastTarget(false);
  ui::RectTransform* fillRect = ui::RectOf(*fill);
  fillRect->SetAnchors({0, 0}, {1, 1});
  fillRect->SetSizeDelta({0, 0});
  SceneObject* handle = ui::CreateElement("Handle", &o->GetTransform(), {54, 64});
  // The slider stretches its handle over the bar's height; the handle's own height is what it
  // adds to that, so that it stands 64 high and clear of a slider below it.
  ui::RectOf(*handle)->SetSizeDelta({54, 64 - 44});
  handle->AddComponent<ui::Image>()->SetColor(palette::kWhite);
  handle->GetComponent<ui::Image>()->SetRaycastTarget(false);
  auto* s = o->AddComponent<ui::Slider>();
  s->SetFillRect(fillRect);
  s->SetHandleRect(ui::RectOf(*handle));
  // On the usual scale of 20 times the base-10 logarithm, 0.0001 is -80 decibels.
  s->SetMinValue(0.0001f);
  s->SetMaxValue(1.f);
  s->SetValueWithoutNotify(value);
  return s;
}

namespace {
std::shared_ptr<AudioMixer> MakeMixer(const char* name, const char* parameter) {
  auto mixer = std::make_shared<AudioMixer>(name);
  // The parameter drives the master group, so one value sets the volume of the whole mixer.
  mixer->ExposeVolume(parameter, mixer->Master());
  return mixer;
}
}  // namespace

std::shared_ptr<AudioMixer> SoundMixer() {
  static std::shared_ptr<AudioMixer> mixer = MakeMixer("SoundMixer", "Sound");
  return mixer;
}

std::shared_ptr<AudioMixer> MusicMixer() {
  static std::shared_ptr<AudioMixer> mixer = MakeMixer("MusicMixer", "Music");
  return mixer;
}

std::shared_ptr<RenderPipelineAsset> PuzzlePipeline() {
  static auto pipeline = std::make_shared<RenderPipelineAsset>("PuzzlePipeline", 60.f);
  return pipeline;
}

std::shared_ptr<AudioClip> ClickClip() {
  static auto clip = AudioClip::Synthesize("menu_click", 0.06f, 44100, [](float t) {
    // The decay leaves about 1.5% of the level at the end of the 0.06 seconds, so the clip does
    // not break off audibly.
    return 0.5f * std::sin(2 * 3.14159265f * 1400 * t) * std::exp(-t * 70);
  });
  return clip;
}

std::shared_ptr<AudioClip> PanelClip() {
  static auto clip = AudioClip::Synthesize("menu_panel", 0.22f, 44100, [](float t) {
    // The pitch heard rises twice as fast as f, because f is multiplied by t again in the sine: it
    // goes from 520 to about 916 Hz over the clip, while f itself ends at 718.
    float f = 520 + 900 * t;
    return 0.4f * std::sin(2 * 3.14159265f * f * t) * std::exp(-t * 14);
  });
  return clip;
}

std::shared_ptr<AudioClip> MenuMusicClip() {
  // Four bars of I-V-vi-IV in C, each chord plucked as a rising arpeggio of eighth notes.
  static auto clip = [] {
    constexpr float kPi = 3.14159265f, kBeat = 0.25f;
    static const float chords[4][3] = {{261.63f, 329.63f, 392.0f},
                                       {196.0f, 246.94f, 293.66f},
                                       {220.0f, 261.63f, 329.63f},
                                       {174.61f, 220.0f, 261.63f}};
    return AudioClip::Synthesize("menu_music", 8.f, 22050, [=](float t) {
      // Each bar lasts two seconds, so the four fill the 8-second clip; the remainder keeps the
      // index inside the table even at t = 8.
      int bar = static_cast<int>(t / 2.f) % 4;
      float inBar = std::fmod(t, 2.f);
      int step = static_cast<int>(inBar / kBeat);
      float since = inBar - step * kBeat;
      // Steps 0 to 7 cycle through the chord's three notes, and the second half of the bar plays
      // an octave higher. At t = 3.3 the bar is 1 and the step 5, so the note is 293.66 doubled,
      // 587.32 Hz.
      float f = chords[bar][step % 3] * (step >= 4 ? 2.f : 1.f);
      // The decay runs on the time since the step began, so every eighth note is struck anew.
      float pluck = std::sin(2 * kPi * f * t) * std::exp(-since * 9.f);
      float pad = 0.35f * std::sin(2 * kPi * chords[bar][0] * 0.5f * t);
      // The two parts peak at 0.18 and 0.021, so their sum stays far below full level.
      return 0.18f * pluck + 0.06f * pad;
    });
  }();
  return clip;
}

}  // namespace content::shellui
