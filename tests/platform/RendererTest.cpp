// What the GL renderer shows, read back from an offscreen frame: the material effects the game
// drives (highlight, grey blend, the parking pattern and its clear state), shadows inside the
// selected pipeline's shadow distance only (and a turned caster's as a standing one's), world-space canvases drawn in perspective and hidden
// behind what stands in front of them, named sprites on images, and copies of one mesh drawn
// together, each in its own place, colour and winding, with their stand-ins when small, and a
// per-copy paint that leaves the vertices marked to keep their colour alone.
#include <gtest/gtest.h>

#include <GLES3/gl3.h>

#include <cstdlib>
#include <memory>

#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Render.h"
#include "engine/SceneObject.h"
#include "engine/platform/GlRenderer.h"
#include "engine/platform/Window.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Sprite.h"

using namespace engine;
using engine::platform::GlRenderer;
using engine::platform::Window;

namespace {

struct Px {
  int r, g, b;
  int Max() const { return std::max({r, g, b}); }
  int Min() const { return std::min({r, g, b}); }
};

class RendererTest : public ::testing::Test {
 protected:
  static constexpr int kSize = 200;
  void SetUp() override {
    Engine::Reset();
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    Screen::SetSize(kSize, kSize);
    window = std::make_unique<Window>();
    std::string error;
    if (!window->Open(kSize, kSize, "test", error, true)) GTEST_SKIP() << "no offscreen GL ES context: " << error;
    renderer = std::make_unique<GlRenderer>();
    ASSERT_TRUE(renderer->Ready()) << renderer->Error();
    SceneObject* camObj = SceneObject::Create("cam");
    camObj->SetTag("MainCamera");
    cam = camObj->AddComponent<Camera>();
    cam->SetBackgroundColor({0.2f, 0.4f, 0.8f, 1});
    camObj->GetTransform().SetPosition({0, 6, -6});
    camObj->GetTransform().SetEulerAngles({45, 0, 0});
  }
  void TearDown() override {
    renderer.reset();
    window.reset();
    RenderSettings::SetPipeline(nullptr);
    Engine::Reset();
  }
  MeshRenderer* Add(const char* name, std::shared_ptr<Mesh> mesh, Vec3 at, std::shared_ptr<Material> m = nullptr) {
    SceneObject* o = SceneObject::Create(name);
    o->GetTransform().SetPosition(at);
    auto* r = o->AddComponent<MeshRenderer>();
    r->SetMesh(std::move(mesh));
    r->SetSharedMaterial(m ? m : std::make_shared<Material>());
    return r;
  }
  void Draw() {
    Engine::Get().Frame(1.f / 60);
    pixels.assign(kSize * kSize * 4, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  }
  // Pixel with the origin at the bottom-left, as the screen counts.
  Px At(int x, int y) const {
    const unsigned char* p = &pixels[(static_cast<size_t>(y) * kSize + x) * 4];
    return {p[0], p[1], p[2]};
  }
  template <typename Pred>
  int Count(Pred pred, int y0 = 0, int y1 = kSize, int x0 = 0, int x1 = kSize) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += pred(At(x, y)) ? 1 : 0;
    return n;
  }

  std::unique_ptr<Window> window;
  std::unique_ptr<GlRenderer> renderer;
  Camera* cam = nullptr;
  std::vector<unsigned char> pixels;
};

TEST_F(RendererTest, HighlightAndGreyBlendChangeTheDrawnColour) {
  MeshRenderer* box = Add("box", Meshes::Box({3, 3, 3}, {0.9f, 0.15f, 0.1f, 1}), {0, 0, 0});
  const int albedo = Material::PropertyId("_Albedo"), gray = Material::PropertyId("_GrayscaleIntensity");
  struct Case {
    const char* what;
    float highlight, grey;
  } cases[] = {{"plain", 0, 0}, {"highlighted", 0.4f, 0}, {"grey", 0, 1}};
  Px seen[3];
  for (int i = 0; i < 3; ++i) {
    MaterialPropertyBlock block;
    block.SetColor(albedo, {cases[i].highlight, cases[i].highlight, cases[i].highlight, cases[i].highlight});
    block.SetFloat(gray, cases[i].grey);
    box->SetPropertyBlock(block);
    Draw();
    seen[i] = At(kSize / 2, kSize / 2);
  }
  EXPECT_GT(seen[0].r, seen[0].g + 80) << "the box is red";
  EXPECT_GT(seen[1].g, seen[0].g + 40) << "the highlight adds light";
  EXPECT_LT(seen[2].Max() - seen[2].Min(), 20) << "full grey keeps only the light's warmth";
}

TEST_F(RendererTest, ParkingPatternShowsAtZeroAndClearsAtOne) {
  auto pattern = std::make_shared<Material>("lot", "ParkingPattern");
  pattern->SetMainColor({0.3f, 0.32f, 0.36f, 1});
  pattern->SetColor("_LineColor", {1, 1, 1, 1});
  pattern->SetVector("_Tiling", {2, 1, 0, 0});
  Add("lot", Meshes::Plane(8, 8, Color::White()), {0, 0, 0}, pattern);
  auto bright = [](Px p) { return p.Min() > 200; };
  pattern->SetFloat("_BlendCoef", 0.f);
  Draw();
  int lines = Count(bright);
  pattern->SetFloat("_BlendCoef", 1.f);
  Draw();
  EXPECT_GT(lines, 300) << "the bays are painted";
  EXPECT_EQ(Count(bright), 0) << "the clear lot has no lines";
  pattern->SetFloat("_BlendCoef", 0.5f);
  Draw();
  EXPECT_EQ(Count(bright), 0) << "half way, the lines are half faded";
  EXPECT_GT(Count([](Px p) { return p.Min() > 130; }), 300);
}

TEST_F(RendererTest, ShadowsFallOnlyWithinThePipelineShadowDistance) {
  Add("ground", Meshes::Plane(30, 30, {0.9f, 0.9f, 0.9f, 1}), {0, 0, 0});
  Add("post", Meshes::Box({0.6f, 3, 0.6f}, {0.9f, 0.2f, 0.2f, 1}), {-1.5f, 1.5f, 1.5f});
  // Ground pixels in the shade: grey (no hue) and clearly darker than the lit ground.
  Draw();
  Px lit = At(5, 5);
  auto shaded = [lit](Px p) { return p.Max() - p.Min() < 40 && p.Max() < lit.Max() - 40; };
  int near = Count(shaded);
  RenderSettings::SetPipeline(std::make_shared<RenderPipelineAsset>("short", 2.f));
  Draw();
  int far = Count(shaded);
  RenderSettings::SetPipeline(nullptr);
  RenderSettings::SetShadowDistance(0);
  Draw();
  EXPECT_GT(near, 150) << "the post casts a shadow on the ground";
  EXPECT_EQ(far, 0) << "the post stands beyond a 2 m shadow distance";
  EXPECT_EQ(Count(shaded), 0) << "a shadow distance of 0 draws none";
}

// The shadow pass skips a mesh's flat faces on copies that stand upright; a copy turned over
// keeps them, as they are its sides now. A board standing on its edge casts the same shadow
// whether its mesh is built standing or built lying and turned up.
TEST_F(RendererTest, ABoardTurnedOnItsEdgeCastsTheShadowOfOneBuiltStanding) {
  Add("ground", Meshes::Plane(30, 30, {0.9f, 0.9f, 0.9f, 1}), {0, 0, 0});
  Draw();
  const Px lit = At(5, 5);
  auto shaded = [lit](Px p) { return p.Max() - p.Min() < 40 && p.Max() < lit.Max() - 40; };
  MeshRenderer* standing = Add("standing", Meshes::Box({0.1f, 2, 2}, {0.9f, 0.2f, 0.2f, 1}), {0, 1.05f, 1});
  Draw();
  const int built = Count(shaded);
  standing->GetObject().SetActive(false);
  MeshRenderer* turned = Add("turned", Meshes::Box({2, 0.1f, 2}, {0.9f, 0.2f, 0.2f, 1}), {0, 1.05f, 1});
  turned->GetTransform().SetEulerAngles({0, 0, 90});
  Draw();
  EXPECT_GT(built, 300) << "the board casts a shadow";
  EXPECT_NEAR(Count(shaded), built, built / 20) << "the turned board casts the same shadow";
}

TEST_F(RendererTest, CopiesOfOneMeshKeepTheirOwnPlaceColourAndWindingAndUseTheirStandIns) {
  auto box = Meshes::Box({1.2f, 1.2f, 1.2f}, Color::White());
  const int color = Material::PropertyId("_Color");
  const Color tints[] = {{1, 0.1f, 0.1f, 1}, {0.1f, 1, 0.1f, 1}, {0.1f, 0.1f, 1, 1}};
  MeshRenderer* copies[3];
  for (int i = 0; i < 3; ++i) {
    copies[i] = Add("copy", box, {static_cast<float>(i - 1) * 2.f, 0.6f, 0});
    MaterialPropertyBlock block;
    block.SetColor(color, tints[i]);
    copies[i]->SetPropertyBlock(block);
  }
  // Mirrored, the middle copy turns its winding over: still drawn from outside, not culled.
  copies[1]->GetTransform().SetLocalScale({-1, 1, 1});
  Draw();
  auto hue = [this](int x) {
    Px p = At(x, kSize / 2);
    return p.r > p.g + 60 && p.r > p.b + 60 ? 'r' : p.g > p.r + 60 && p.g > p.b + 60 ? 'g' : p.b > p.r + 60 && p.b > p.g + 60 ? 'b' : '-';
  };
  EXPECT_EQ(hue(kSize / 2 - 55), 'r');
  EXPECT_EQ(hue(kSize / 2), 'g') << "the mirrored copy shows its outside";
  EXPECT_EQ(hue(kSize / 2 + 55), 'b');

  // A stand-in in yellow: drawn far away, where the box is small on the screen, and not near.
  for (MeshRenderer* r : copies) r->GetObject().SetActive(false);
  box->lod = Meshes::Box({1.2f, 1.2f, 1.2f}, {1, 1, 0, 1});
  // Along the camera's view, 3 and 16 units out.
  MeshRenderer* one = Add("one", box, {0, 6 - 3 * 0.7071f, -6 + 3 * 0.7071f});
  auto yellow = [](Px p) { return p.r > 150 && p.g > 150 && p.b < 80; };
  Draw();
  EXPECT_EQ(Count(yellow), 0) << "near, the full mesh";
  one->GetTransform().SetPosition({0, 6 - 16 * 0.7071f, -6 + 16 * 0.7071f});
  Draw();
  EXPECT_GT(Count(yellow), 0) << "far, the stand-in";
}

// A car's body takes each copy's paint while its glass and tyres (vertex alpha 0) keep their colour.
TEST_F(RendererTest, PaintReachesOnlyTheVerticesWhoseAlphaTakesIt) {
  Mesh car;
  car.Append(*Meshes::Box({1.2f, 1.2f, 1.2f}, Color::White()), Mat4::Translation({0, 0, -0.6f}));  // body, far half
  car.Append(*Meshes::Box({1.2f, 1.2f, 1.2f}, {0.95f, 0.85f, 0.1f, 0}), Mat4::Translation({0, 0, 0.6f}));  // trim
  car.RecalculateBounds();
  auto mesh = std::make_shared<Mesh>(car);
  const int color = Material::PropertyId("_Color");
  const Color paints[] = {{1, 0.1f, 0.1f, 1}, {0.1f, 1, 0.1f, 1}};
  for (int i = 0; i < 2; ++i) {
    MaterialPropertyBlock block;
    block.SetColor(color, paints[i]);
    Add("car", mesh, {i == 0 ? -1.5f : 1.5f, 0.6f, 0})->SetPropertyBlock(block);
  }
  Draw();
  auto red = [](Px p) { return p.r > p.g + 60 && p.r > p.b + 60; };
  auto green = [](Px p) { return p.g > p.r + 60 && p.g > p.b + 60; };
  auto yellow = [](Px p) { return p.r > 150 && p.g > 130 && p.b < 80; };
  // The left and right halves of the frame hold one copy each.
  auto left = [this](auto pred) { return Count(pred, 0, kSize, 0, kSize / 2); };
  auto right = [this](auto pred) { return Count(pred, 0, kSize, kSize / 2, kSize); };
  EXPECT_GT(left(red), 200) << "the left body is painted red";
  EXPECT_EQ(left(green), 0);
  EXPECT_GT(right(green), 200) << "the right body is painted green";
  EXPECT_EQ(right(red), 0);
  EXPECT_GT(left(yellow), 200) << "the left trim keeps its yellow";
  EXPECT_GT(right(yellow), 200) << "the right trim keeps its yellow";
}

TEST_F(RendererTest, WorldCanvasFollowsPerspectiveAndHidesBehindWhatIsInFront) {
  Add("ground", Meshes::Plane(30, 30, {0.5f, 0.5f, 0.5f, 1}), {0, 0, 0});
  SceneObject* canvasObj = ui::CreateElement("lotCanvas", nullptr, {400, 400});
  canvasObj->AddComponent<ui::Canvas>()->SetMode(ui::RenderMode::WorldSpace);
  canvasObj->GetTransform().SetPosition({0, 0, 0});  // on the ground, as panels painted on the lot are
  canvasObj->GetTransform().SetEulerAngles({90, 0, 0});
  canvasObj->GetTransform().SetLocalScale({0.01f, 0.01f, 0.01f});
  SceneObject* panel = ui::CreateElement("panel", &canvasObj->GetTransform(), {400, 400});
  auto* image = panel->AddComponent<ui::Image>();
  image->SetColor({1, 0, 0, 1});
  auto red = [](Px p) { return p.r > 200 && p.g < 60 && p.b < 60; };
  Draw();
  ASSERT_TRUE(red(At(kSize / 2, kSize / 2))) << "the panel lies on the ground in the middle of the view";
  // Its far edge is higher on the screen and narrower than its near edge.
  int top = -1, bottom = -1;
  for (int y = 0; y < kSize; ++y)
    if (Count(red, y, y + 1) > 0) {
      if (bottom < 0) bottom = y;
      top = y;
    }
  ASSERT_GT(top, bottom + 20);
  EXPECT_LT(Count(red, top - 2, top - 1), Count(red, bottom + 2, bottom + 3) - 10);

  // A block standing on the panel's middle hides that part of it.
  Add("block", Meshes::Box({1, 1, 1}, {0.1f, 0.8f, 0.2f, 1}), {0, 0.5f, 0});
  Draw();
  EXPECT_FALSE(red(At(kSize / 2, kSize / 2)));
  EXPECT_GT(At(kSize / 2, kSize / 2).g, 120);
}

TEST_F(RendererTest, ImagesShowTheirNamedSpriteTintedByTheirColour) {
  ui::Sprites::Register("test/halves", [] {
    ui::SpritePixels p;
    p.width = 8;
    p.height = 8;
    p.rgba.resize(8 * 8 * 4);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        unsigned char* q = &p.rgba[(y * 8 + x) * 4];
        q[0] = x < 4 ? 255 : 0;  // left red, right white-ish blue
        q[1] = x < 4 ? 0 : 128;
        q[2] = 255 * (x >= 4);
        q[3] = y < 2 ? 0 : 255;  // the top rows are transparent
      }
    return p;
  });
  cam->GetObject().SetActive(false);
  RenderSettings::SetClearColor({0, 0, 0, 1});
  SceneObject* canvas = ui::CreateCanvas("overlay", {200, 200});
  auto add = [&](const char* name, const char* sprite, Vec2 at, Color tint) {
    SceneObject* o = ui::CreateElement(name, &canvas->GetTransform(), {80, 80});
    ui::RectTransform* rt = ui::RectOf(*o);
    rt->SetAnchors({0, 0}, {0, 0});
    rt->SetAnchoredPosition(at);
    auto* img = o->AddComponent<ui::Image>();
    img->SetSprite(sprite);
    img->SetColor(tint);
  };
  add("sprite", "test/halves", {50, 100}, {1, 1, 1, 1});
  add("tinted", "test/halves", {150, 100}, {0, 1, 1, 1});
  add("unknown", "test/never-painted", {100, 30}, {1, 1, 0, 1});
  Draw();
  Px left = At(30, 100), right = At(70, 100), top = At(30, 135);
  EXPECT_GT(left.r, 230);
  EXPECT_LT(left.g, 20);
  EXPECT_GT(right.b, 230);
  EXPECT_NEAR(right.g, 128, 12);
  EXPECT_LT(top.Max(), 20) << "transparent rows show what is behind";
  Px tintedLeft = At(130, 100);
  EXPECT_LT(tintedLeft.Max(), 20) << "red times cyan is black";
  Px plain = At(100, 30);
  EXPECT_GT(plain.r, 230);
  EXPECT_GT(plain.g, 230);
  EXPECT_LT(plain.b, 20) << "no such sprite: the plain shape in the image colour";
}

// A picture mostly clear is drawn over its shown part only: that part stays where it was, whole
// or cut by the fill amount, and the clear rest shows what is behind.
TEST_F(RendererTest, APictureMostlyClearShowsItsShownPartInPlaceWholeOrFilled) {
  ui::Sprites::Register("test/block", [] {
    ui::SpritePixels p;
    p.width = p.height = 16;
    p.rgba.resize(16 * 16 * 4);
    // A green block in columns 10-13 and rows 2-5 from the top.
    for (int y = 2; y < 6; ++y)
      for (int x = 10; x < 14; ++x) {
        unsigned char* q = &p.rgba[(y * 16 + x) * 4];
        q[1] = q[3] = 255;
      }
    return p;
  });
  cam->GetObject().SetActive(false);
  RenderSettings::SetClearColor({0, 0, 0, 1});
  SceneObject* canvas = ui::CreateCanvas("overlay", {200, 200});
  // Ten pixels a texel: the block covers x 120-160 and y 120-160.
  SceneObject* o = ui::CreateElement("block", &canvas->GetTransform(), {160, 160});
  ui::RectTransform* rt = ui::RectOf(*o);
  rt->SetAnchors({0, 0}, {0, 0});
  rt->SetAnchoredPosition({100, 100});
  auto* img = o->AddComponent<ui::Image>();
  img->SetSprite("test/block");
  struct Case {
    float fill;
    int x, y;
    bool green;
  } cases[] = {{1, 140, 140, true}, {1, 128, 128, true}, {1, 152, 152, true}, {1, 100, 140, false}, {1, 140, 100, false},
               {1, 170, 170, false}, {1, 40, 40, false},  {0.7f, 125, 140, true}, {0.7f, 145, 140, false}};
  for (const Case& c : cases) {
    img->SetFillAmount(c.fill);
    Draw();
    const Px p = At(c.x, c.y);
    if (c.green)
      EXPECT_TRUE(p.g > 230 && p.r < 20 && p.b < 20) << "fill " << c.fill << " at " << c.x << "," << c.y;
    else
      EXPECT_LT(p.Max(), 20) << "fill " << c.fill << " at " << c.x << "," << c.y;
  }
}

// A picture drawn at a quarter of its size samples its smaller levels: fine stripes blend to an
// even grey instead of showing one of their colours (or nothing, were a level of the chain
// missing). 96 pixels, as the buttons' sprite, halves down through an odd side to one. Drawn at
// its own size it keeps every stripe: no level smaller than the picture on the screen blurs it.
TEST_F(RendererTest, APictureDrawnSmallBlendsItsDetailEvenlyAndAtItsSizeKeepsIt) {
  ui::Sprites::Register("test/stripes", [] {
    ui::SpritePixels p;
    p.width = p.height = 96;
    p.rgba.resize(96 * 96 * 4);
    for (int y = 0; y < 96; ++y)
      for (int x = 0; x < 96; ++x) {
        unsigned char* q = &p.rgba[(y * 96 + x) * 4];
        q[0] = q[1] = q[2] = x % 2 ? 255 : 0;
        q[3] = 255;
      }
    return p;
  });
  cam->GetObject().SetActive(false);
  RenderSettings::SetClearColor({1, 0, 0, 1});
  SceneObject* canvas = ui::CreateCanvas("overlay", {200, 200});
  SceneObject* o = ui::CreateElement("stripes", &canvas->GetTransform(), {24, 24});
  ui::RectTransform* rt = ui::RectOf(*o);
  rt->SetAnchors({0, 0}, {0, 0});
  rt->SetAnchoredPosition({100, 100});
  o->AddComponent<ui::Image>()->SetSprite("test/stripes");
  Draw();
  for (int y = 92; y < 108; y += 3)
    for (int x = 92; x < 108; x += 3) {
      const Px p = At(x, y);
      EXPECT_NEAR(p.r, 128, 24) << "at " << x << "," << y;
      EXPECT_LT(p.Max() - p.Min(), 8) << "grey, not the red behind, at " << x << "," << y;
    }
  rt->SetSizeDelta({96, 96});
  Draw();
  for (int y = 80; y < 120; y += 7)
    for (int x = 80; x < 120; x += 5)
      EXPECT_GT(std::abs(At(x, y).r - At(x + 1, y).r), 200) << "neighbouring stripes apart at " << x << "," << y;
}

TEST_F(RendererTest, AHeldButtonChangesItsLookAndASwitchedOffOneIsGreyedWithItsCaption) {
  cam->GetObject().SetActive(false);
  RenderSettings::SetClearColor({0, 0, 0, 1});
  SceneObject* canvas = ui::CreateCanvas("overlay", {200, 200});
  SceneObject* o = ui::CreateElement("Play", &canvas->GetTransform(), {160, 120});
  o->AddComponent<ui::Image>()->SetColor({0.2f, 0.8f, 0.3f, 1});
  auto* button = o->AddComponent<ui::Button>();
  SceneObject* mark = ui::CreateElement("Mark", &o->GetTransform(), {40, 40});
  ui::RectOf(*mark)->SetAnchoredPosition({0, 30});
  mark->AddComponent<ui::Image>()->SetColor({1, 0.1f, 0.1f, 1});
  auto look = [&] {
    Draw();
    return std::pair{At(100, 60), At(100, 130)};
  };
  auto [face, caption] = look();
  ASSERT_GT(face.g, 180);
  ASSERT_GT(caption.r, 230);

  ui::PointerEventData press;
  button->OnPointerDown(press);
  auto [heldFace, heldCaption] = look();
  EXPECT_LT(heldFace.g, face.g - 30) << "a held button answers the finger";
  EXPECT_LT(heldCaption.r, caption.r - 30) << "its caption darkens with it";
  button->OnPointerUp(press);
  EXPECT_EQ(look().first.g, face.g) << "released, it looks as before";

  button->SetInteractable(false);
  auto [offFace, offCaption] = look();
  EXPECT_LT(offFace.Max() - offFace.Min(), (face.Max() - face.Min()) / 2) << "an unavailable button loses its colour";
  EXPECT_LT(offCaption.Max() - offCaption.Min(), (caption.Max() - caption.Min()) / 2);

  // Greyed but still taking taps (its handler says why nothing happens): held, it answers too.
  button->SetInteractable(true);
  button->SetDimmed(true);
  const Px dimmed = look().first;
  button->OnPointerDown(press);
  EXPECT_LT(look().first.g, dimmed.g - 30) << "a dimmed button held still answers the finger";
  button->OnPointerUp(press);
  // Darkening a nearly black face would not show: it lightens instead.
  button->SetDimmed(false);
  o->GetComponent<ui::Image>()->SetColor({0.08f, 0.1f, 0.18f, 1});
  const Px dark = look().first;
  button->OnPointerDown(press);
  EXPECT_GT(look().first.Max(), dark.Max() + 30) << "a dark button held answers the finger";
}

TEST_F(RendererTest, AnOutlinedTextShowsItsLettersOverItsOwnColourAndFadesWithIt) {
  cam->GetObject().SetActive(false);
  RenderSettings::SetClearColor({1, 1, 1, 1});
  SceneObject* canvas = ui::CreateCanvas("overlay", {200, 200});
  SceneObject* o = ui::CreateElement("caption", &canvas->GetTransform(), {180, 120});
  auto* text = o->AddComponent<ui::Text>();
  text->SetText("OK");
  text->SetFontSize(60);
  text->SetColor({1, 1, 1, 1});
  auto dark = [&] {
    Draw();
    return Count([](Px p) { return p.Max() < 80; });
  };
  EXPECT_EQ(dark(), 0) << "white on white, nothing shows";
  text->SetOutline({0, 0, 0, 1});
  const int edge = dark();
  EXPECT_GT(edge, 300) << "the outline draws the letters' shapes";
  // The letters stay in their own colour inside the outline.
  EXPECT_GT(Count([](Px p) { return p.Min() > 250; }, 60, 140, 60, 140), Count([](Px p) { return p.Max() < 80; }, 60, 140, 60, 140) / 4);
  text->SetAlpha(0.3f);
  EXPECT_EQ(dark(), 0) << "a fading text takes its outline with it";
}

TEST_F(RendererTest, TextFittedToAShareOfItsBoxIsDrawnSmallerOnOneLine) {
  cam->GetObject().SetActive(false);
  RenderSettings::SetClearColor({0, 0, 0, 1});
  SceneObject* canvas = ui::CreateCanvas("overlay", {200, 200});
  SceneObject* o = ui::CreateElement("caption", &canvas->GetTransform(), {180, 120});
  auto* text = o->AddComponent<ui::Text>();
  text->SetText("TAP TO PLAY");
  text->SetFontSize(40);
  text->SetColor({1, 1, 1, 1});
  struct Ink {
    int left = kSize, right = -1, bottom = kSize, top = -1;
  };
  auto inkOf = [&](float share) {
    text->SetFitWidth(share);
    Draw();
    Ink ink;
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x)
        if (At(x, y).Min() > 128) {
          ink.left = std::min(ink.left, x), ink.right = std::max(ink.right, x);
          ink.bottom = std::min(ink.bottom, y), ink.top = std::max(ink.top, y);
        }
    return ink;
  };
  // At its font size the caption is wider than the box and wraps onto more lines.
  const Ink plain = inkOf(0);
  ASSERT_GE(plain.right, 0) << "nothing drawn";
  EXPECT_GT(plain.top - plain.bottom, 60) << "wrapped";
  for (float share : {0.5f, 0.8f}) {
    const Ink fitted = inkOf(share);
    ASSERT_GE(fitted.right, 0) << share;
    const float room = 180 * share;
    EXPECT_LE(fitted.right - fitted.left + 1, room + 2) << share;
    EXPECT_GE(fitted.right - fitted.left + 1, room * 0.85f) << share << ": fills its share";
    EXPECT_NEAR((fitted.left + fitted.right) * 0.5f, 100, 3) << share << ": centred in the box";
    EXPECT_LT(fitted.top - fitted.bottom, 40) << share << ": one line";
  }
  // A caption already narrower than its share is left at its font size.
  text->SetText("GO");
  const Ink small = inkOf(0);
  const Ink fittedSmall = inkOf(0.8f);
  EXPECT_EQ(fittedSmall.right - fittedSmall.left, small.right - small.left);
}

}  // namespace

// Texts keep their layout between frames: a change of the text, its alignment or its box must
// still show on the next frame.
TEST_F(RendererTest, TextLaidOutOnceFollowsItsChanges) {
  cam->GetObject().SetActive(false);
  RenderSettings::SetClearColor({0, 0, 0, 1});
  SceneObject* canvas = ui::CreateCanvas("overlay", {200, 200});
  SceneObject* o = ui::CreateElement("counter", &canvas->GetTransform(), {180, 60});
  auto* text = o->AddComponent<ui::Text>();
  text->SetFontSize(30);
  text->SetColor({1, 1, 1, 1});
  auto ink = [&] {
    Draw();
    int left = kSize, right = -1;
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x)
        if (At(x, y).Min() > 128) left = std::min(left, x), right = std::max(right, x);
    return std::pair{left, right};
  };
  text->SetText("8");
  const auto one = ink();
  EXPECT_EQ(ink(), one) << "an unchanged text draws the same";
  text->SetText("888");
  const auto three = ink();
  EXPECT_GT(three.second - three.first, (one.second - one.first) * 2) << "the new text shows";
  text->SetAlignment(ui::TextAnchor::MiddleLeft);
  const auto left = ink();
  EXPECT_LT(left.first, three.first - 20) << "the new alignment shows";
  o->GetComponent<ui::RectTransform>()->SetSizeDelta({100, 60});
  EXPECT_GT(ink().first, left.first + 20) << "the narrower box shows";
}
