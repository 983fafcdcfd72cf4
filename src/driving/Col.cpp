/*
 * Turns touches into level outcomes: solid contacts and triggers both end in Judge, which branches
 * on the tag and starts GManager's Complete or FailCall routine. The blinking runs beside that in
 * routines on this component, which share the round material and parkk. With no level manager the
 * car still blinks and freezes, but no outcome is reported.
 */
#include "src/driving/Col.h"

#include "engine/Animator.h"
#include "engine/Collider.h"
#include "engine/Log.h"
#include "engine/Physics.h"
#include "engine/RigidBody.h"
#include "src/driving/GManager.h"

using engine::Color;
using engine::Material;
using engine::MeshRenderer;
using engine::Ref;
using engine::SceneObject;
using engine::WaitSeconds;

namespace {

constexpr float kBlinkStep = 0.25f;  // half a blink
constexpr float kFreezeDelay = 0.05f;

MeshRenderer* RendererOf(SceneObject* o) { return o ? o->GetComponent<MeshRenderer>() : nullptr; }

std::shared_ptr<Material> MaterialOf(SceneObject& o) {
  MeshRenderer* r = RendererOf(&o);
  return r ? r->SharedMaterial(0) : nullptr;
}

// A null material leaves the renderer as it is, so a missing redmat or an object without a
// material of its own does no harm.
void SetMaterial(const Ref<SceneObject>& o, const std::shared_ptr<Material>& m) {
  if (MeshRenderer* r = RendererOf(o.Get()); r && m) r->SetSharedMaterial(m, 0);
}

// A round marker's own second material; it carries at least two.
void SetSecondColor(const Ref<SceneObject>& o, Color c) {
  MeshRenderer* r = RendererOf(o.Get());
  if (!r || r->SharedMaterials().size() < 2) return;
  if (auto m = r->InstanceMaterial(1)) m->SetMainColor(c);
}

const Color kRed{1, 0, 0, 1};
const Color kWhite{1, 1, 1, 1};

}  // namespace

const engine::InvokeTable* Col::Invokables() const {
  // Invoke("stop", ...) in Judge goes by this name, so the two strings must stay equal.
  static const engine::InvokeTable table = engine::MakeInvokeTable<Col>({{"stop", &Col::stop}});
  return &table;
}

std::string Col::CounterText() const { return std::to_string(Colll) + "/" + std::to_string(kHitLimit); }

void Col::WriteCounter() const {
  GManager* gm = GManager::gm.Get();
  if (gm && gm->ColText) gm->ColText->SetText(CounterText());
}

// Without a level manager (a car on show) there is no counter to write.
void Col::OnStart() { WriteCounter(); }

void Col::OnContactEnter(const engine::Contact& contact) {
  if (contact.object) Judge(*contact.object);
}

void Col::OnTriggerEnter(engine::Collider& other) { Judge(other.GetObject()); }

void Col::Freeze() const {
  if (auto* body = GetObject().GetComponent<engine::RigidBody>()) body->SetKinematic(true);
}

void Col::stop() { Freeze(); }

void Col::Judge(SceneObject& touched) {
  GManager* gm = GManager::gm.Get();
  // The player has chosen to leave the level: what the car meets now changes nothing.
  if (gm && gm->Leaving()) return;
  if (touched.CompareTag("hurdl")) {
    StartRoutine(red(&touched, MaterialOf(touched)));
    // Hits 1 and 2 only raise the counter; the third finds Colll at 2, makes it 3, writes "3/3"
    // and so enters the block below in the same touch.
    if (Colll <= kHitLimit - 1) {
      ++Colll;
      WriteCounter();
    }
    // Every hit from the third on starts the fail sequence again; the counter stays at 3.
    if (Colll == kHitLimit) {
      Invoke("stop", kFreezeDelay);
      if (gm) {
        gm->NoteFailCause(GManager::FailCause::ThirdBump);
        gm->StartRoutine(gm->FailCall());
      }
    }
  }
  if (touched.CompareTag("finish")) {
    Freeze();
    if (gm) gm->StartRoutine(gm->Complete());
  }
  if (touched.CompareTag("round")) {
    engine::Log::Info("hello1");
    // The Animator is looked for on the marker's parent, not on the touched object; a marker
    // without a parent skips this.
    if (engine::Transform* parent = touched.GetTransform().Parent())
      if (auto* animation = parent->Object().GetComponent<engine::Animator>()) animation->SetEnabled(false);
    StartRoutine(redd(&touched, MaterialOf(touched)));
    // Set before redds starts, because that routine reads parkk afresh at each step; touching
    // another marker moves its blink there.
    parkk = &touched;
    SetSecondColor(parkk, kRed);
    if (round) round->SetMainColor(kRed);
    Invoke("stop", kFreezeDelay);
    if (gm) {
      gm->NoteFailCause(GManager::FailCause::RedPost);
      gm->StartRoutine(gm->FailCall());
    }
    StartRoutine(redds());
  }
}

// One cycle lasts 0.5 s. The Ref is tested at the top of each cycle, so the loop ends once the
// object is gone; a loss during a wait is caught by SetMaterial.
engine::Routine Col::red(Ref<SceneObject> obj, std::shared_ptr<Material> objmat) {
  while (obj) {
    SetMaterial(obj, redmat);
    co_await WaitSeconds(kBlinkStep);
    SetMaterial(obj, objmat);
    co_await WaitSeconds(kBlinkStep);
  }
}

// Like red, but also swings the shared round material between red and white in step with the
// object.
engine::Routine Col::redd(Ref<SceneObject> obj, std::shared_ptr<Material> objmat) {
  while (obj) {
    SetMaterial(obj, redmat);
    if (round) round->SetMainColor(kRed);
    co_await WaitSeconds(kBlinkStep);
    if (round) round->SetMainColor(kWhite);
    SetMaterial(obj, objmat);
    co_await WaitSeconds(kBlinkStep);
  }
}

engine::Routine Col::redds() {
  while (true) {
    if (round) round->SetMainColor(kRed);
    // The colour is read back from round so that the second material matches it; the constant
    // serves when no round material is set.
    SetSecondColor(parkk, round ? round->GetMainColor() : kRed);
    co_await WaitSeconds(kBlinkStep);
    if (round) round->SetMainColor(kWhite);
    SetSecondColor(parkk, round ? round->GetMainColor() : kWhite);
    co_await WaitSeconds(kBlinkStep);
  }
}

void Destruct::DestroyCurrentPanel() { SceneObject::Destroy(&GetObject()); }
