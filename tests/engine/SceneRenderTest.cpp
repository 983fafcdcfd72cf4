// Materials, property blocks and renderer bounds.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/Engine.h"
#include "engine/Render.h"
#include "engine/SceneObject.h"

using namespace engine;

namespace {

// Checks which material values a renderer ends up with, its world bounds, the shadow distance
// settings and the winding of the built-in meshes. Renderers made by the fixture can share one
// material; a property block overrides single values for one renderer, while an instance material
// gives it a copy of its own. The shadow distance belongs to the pipeline in use, and an engine
// reset restores its default.
class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override { Engine::Reset(); }

  MeshRenderer* MakeRenderer(std::shared_ptr<Material> m) {
    auto* r = SceneObject::Create("car")->AddComponent<MeshRenderer>();
    r->SetMesh(Meshes::Box({1, 1, 2}, Color::White()));
    r->SetSharedMaterial(std::move(m));
    return r;
  }
};

TEST_F(RenderTest, PropertyBlockOverridesOnePropertyWithoutTouchingTheSharedMaterial) {
  const int gray = Material::PropertyId("_GrayscaleIntensity");
  const int albedo = Material::PropertyId("_Albedo");
  auto shared = std::make_shared<Material>("CarBody");
  shared->SetFloat(gray, 0.f);
  shared->SetVector(albedo, {0.1f, 0.2f, 0.3f, 0.f});
  MeshRenderer* a = MakeRenderer(shared);
  MeshRenderer* b = MakeRenderer(shared);

  MaterialPropertyBlock block;
  // Reads the current block first, because setting a block hands over the edited whole; starting
  // from the renderer's own keeps whatever it already overrides.
  a->GetPropertyBlock(block);
  block.SetFloat(gray, 0.75f);
  a->SetPropertyBlock(block);
  EXPECT_FLOAT_EQ(a->EffectiveFloat(gray), 0.75f);
  EXPECT_EQ(a->EffectiveVector(albedo), (Vec4{0.1f, 0.2f, 0.3f, 0.f}));  // not overridden
  EXPECT_FLOAT_EQ(b->EffectiveFloat(gray), 0.f);
  EXPECT_FLOAT_EQ(shared->GetFloat(gray), 0.f);

  // The renderer holds a copy: editing the block again counts only once it is set again.
  block.SetFloat(gray, 1.f);
  EXPECT_FLOAT_EQ(a->EffectiveFloat(gray), 0.75f);
  a->SetPropertyBlock(block);
  EXPECT_FLOAT_EQ(a->EffectiveFloat(gray), 1.f);
}

TEST_F(RenderTest, InstanceMaterialIsPrivateToItsRendererWhileSharedEditsReachEveryone) {
  auto round = std::make_shared<Material>("round");
  round->SetMainColor(Color::White());
  MeshRenderer* a = MakeRenderer(round);
  MeshRenderer* b = MakeRenderer(round);
  // The first call copies the material and puts the copy in this renderer's slot, so
  // SharedMaterial on a returns the red copy from now on, while b still points at round.
  a->InstanceMaterial()->SetMainColor({1, 0, 0, 1});
  EXPECT_EQ(a->SharedMaterial()->GetMainColor(), (Color{1, 0, 0, 1}));
  EXPECT_EQ(b->SharedMaterial()->GetMainColor(), Color::White());
  EXPECT_EQ(a->InstanceMaterial(), a->InstanceMaterial());  // copied once
  round->SetMainColor({0, 0, 1, 1});
  EXPECT_EQ(b->SharedMaterial()->GetMainColor(), (Color{0, 0, 1, 1}));
  EXPECT_EQ(a->SharedMaterial()->GetMainColor(), (Color{1, 0, 0, 1}));
}

TEST_F(RenderTest, PropertyIdsAreStableAndWrongKindsReadAsDefaults) {
  int id = Material::PropertyId("_BlendCoef");
  Engine::Reset();
  // Ids outlive a reset, so code may keep them in static variables.
  EXPECT_EQ(Material::PropertyId("_BlendCoef"), id);
  EXPECT_NE(Material::PropertyId("_Tiling"), id);
  EXPECT_EQ(Material::PropertyName(id), "_BlendCoef");
  Material m;
  m.SetVector("_Tiling", {2, 1, 0, 0});
  // The property exists but holds a vector, so reading it as a float gives the default 0, not its
  // x of 2.
  EXPECT_FLOAT_EQ(m.GetFloat("_Tiling"), 0.f);
  EXPECT_FALSE(m.HasProperty("_BlendCoef"));
}

TEST_F(RenderTest, WorldBoundsFollowTheTransform) {
  MeshRenderer* r = MakeRenderer(nullptr);
  r->GetTransform().SetPosition({3, 0.5f, 4});
  r->GetTransform().SetEulerAngles({0, 90, 0});
  r->GetTransform().SetLocalScale({2, 1, 1});
  // Extents are half sizes: the 1 x 1 x 2 box has (0.5, 0.5, 1), the scale makes that (1, 0.5, 1),
  // and the quarter turn about y swaps x and z.
  Bounds b = r->WorldBounds();
  EXPECT_NEAR(b.center.x, 3.f, 1e-5f);
  EXPECT_NEAR(b.center.z, 4.f, 1e-5f);
  // The 2-unit length now lies along x, the doubled width along z.
  EXPECT_NEAR(b.extents.x, 1.f, 1e-5f);
  EXPECT_NEAR(b.extents.y, 0.5f, 1e-5f);
  EXPECT_NEAR(b.extents.z, 1.f, 1e-5f);
}

TEST_F(RenderTest, ShadowDistanceIsClampedAndResets) {
  RenderSettings::SetShadowDistance(-5);
  EXPECT_FLOAT_EQ(RenderSettings::ShadowDistance(), 0.f);
  RenderSettings::SetShadowDistance(120);
  EXPECT_FLOAT_EQ(RenderSettings::ShadowDistance(), 120.f);
  Engine::Reset();
  EXPECT_FLOAT_EQ(RenderSettings::ShadowDistance(), 50.f);
}

TEST_F(RenderTest, ThePipelineInUseGivesTheShadowDistance) {
  auto puzzle = std::make_shared<RenderPipelineAsset>("PuzzlePipeline", 25.f);
  RenderSettings::SetShadowDistance(80);  // the default pipeline's own
  RenderSettings::SetPipeline(puzzle);
  EXPECT_EQ(RenderSettings::Pipeline()->Name(), "PuzzlePipeline");
  EXPECT_FLOAT_EQ(RenderSettings::ShadowDistance(), 25.f);
  // Settings go to the asset in use, and stay with it when another is chosen.
  RenderSettings::SetShadowDistance(10);
  // Not a number is ignored, so the asset keeps the 10 set just before.
  RenderSettings::SetShadowDistance(std::nanf(""));
  EXPECT_FLOAT_EQ(puzzle->ShadowDistance(), 10.f);
  // With no asset chosen the default pipeline is back in use, still holding the 80 set before the
  // switch.
  RenderSettings::SetPipeline(nullptr);
  EXPECT_FLOAT_EQ(RenderSettings::ShadowDistance(), 80.f);
  RenderSettings::SetPipeline(puzzle);
  EXPECT_FLOAT_EQ(RenderSettings::ShadowDistance(), 10.f);
  // Drops the chosen asset and also the 80 stored on the default pipeline.
  Engine::Reset();
  EXPECT_EQ(RenderSettings::Pipeline(), nullptr);
  EXPECT_FLOAT_EQ(RenderSettings::ShadowDistance(), 50.f);
}

// Back-face culling drops every triangle that is not clockwise seen from outside, so a primitive
// wound the other way shows its inside. Normals point away from the centre of these convex shapes.
TEST_F(RenderTest, PrimitivesWindClockwiseSeenFromOutside) {
  std::shared_ptr<Mesh> meshes[] = {Meshes::Box({1, 2, 3}, Color::White()), Meshes::Plane(2, 1, Color::White()),
                                    Meshes::Cylinder(0.5f, 1.f, 12, Color::White())};
  for (const auto& m : meshes) {
    int faces = 0;
    for (size_t t = 0; t + 2 < m->indices.size(); t += 3) {
      Vec3 a = m->vertices[m->indices[t]], b = m->vertices[m->indices[t + 1]], c = m->vertices[m->indices[t + 2]];
      Vec3 n = m->normals[m->indices[t]];
      // With x right, y up and z forward, corners that run clockwise give a cross product facing
      // the viewer. Seen from -z, (0,0,0), (0,1,0), (1,0,0) run clockwise and give (0,0,-1).
      Vec3 cross = Cross(b - a, c - a);
      // A triangle without area has no direction to compare, and its product of about 0 would fail
      // the test below.
      if (cross.Length() < 1e-6f) continue;  // the degenerate halves of cap fans
      ++faces;
      EXPECT_GT(Dot(cross, n), 0.f) << m->name << " triangle " << t / 3;
      // The sum of the corners points from the shape's centre to the face, so it must agree with
      // the normal. A flat plane encloses nothing, so this test does not apply to it.
      if (m->name != "Plane") {
        EXPECT_GT(Dot((a + b + c) / 3.f, n), 0.f) << m->name << " triangle " << t / 3;
      }
    }
    // Without this, a mesh that is empty or wholly degenerate would pass with nothing checked.
    EXPECT_GT(faces, 0) << m->name;
  }
}

}  // namespace
