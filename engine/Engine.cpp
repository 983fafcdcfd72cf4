/*
 * Owns the scene objects and drives them through a frame: clock, input, pending starts, fixed
 * steps, updates, routines, tweens, late updates, cleanup and rendering. Live components sit in a
 * list that keeps a null where one left, so a pass can run while callbacks add or remove entries;
 * the holes close at the end of the frame. Queued destruction is carried out there too, before due
 * scene loads. Objects made between BeginConstruction and EndConstruction wait for activation
 * until the outermost build ends.
 */
#include "engine/Engine.h"

#include <algorithm>

#include "engine/Application.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "engine/internal/InputFrame.h"
#include "engine/internal/Routines.h"
#include "engine/internal/SceneLoading.h"
#include "engine/internal/Tweens.h"

namespace engine {

namespace {
std::vector<std::function<void()>>& ResetHooks() {
  static std::vector<std::function<void()>> hooks;
  return hooks;
}
}  // namespace

Engine::Engine() {
  live_.reserve(1024);
}

Engine& Engine::Get() {
  static Engine* engine = new Engine();  // never freed: objects may outlive static destructors
  return *engine;
}

void Engine::OnReset(std::function<void()> hook) { ResetHooks().push_back(std::move(hook)); }

void Engine::Reset() { Get().ResetState(); }

void Engine::ResetState() {
  // Destroy everything, persistent objects included, with their callbacks.
  while (!objects_.empty()) {
    // The search starts afresh after each destruction because FreeObject reorders objects_. Roots
    // go first; if only parented objects are found, the first one is taken so the loop still moves
    // on.
    SceneObject* root = nullptr;
    for (auto& o : objects_)
      if (!o->GetTransform().Parent()) {
        root = o.get();
        break;
      }
    if (!root) root = objects_.front().get();
    root->DestroyNow();
  }
  internal::Routines::Reset();
  live_.clear();
  startQueue_.clear();
  destroyQueue_.clear();
  componentDestroyQueue_.clear();
  constructed_.clear();
  constructionDepth_ = 0;
  internal::Tweens::Clear();
  Time::c() = Time::Clock{};
  fixedAccumulator_ = 0;
  focus_ = true;
  internal::SceneLoading::Reset();
  internal::InputFrame::Reset();
  Prefs::Reset();
  Application::Reset();
  for (auto* s : systems_) s->OnReset();
  for (auto& hook : ResetHooks()) hook();
  Log::Clear();
}

void Engine::AddSystem(EngineSystem* system) {
  if (std::find(systems_.begin(), systems_.end(), system) == systems_.end()) systems_.push_back(system);
}

void Engine::RemoveSystem(EngineSystem* system) { std::erase(systems_, system); }

int Engine::RunningRoutineCount() const { return internal::Routines::RunningCount(); }

// ---- objects and components ------------------------------------------------------------------

SceneObject* Engine::NewObject(std::string name, Scene* scene) {
  objects_.push_back(std::unique_ptr<SceneObject>(new SceneObject(std::move(name), scene)));
  SceneObject* o = objects_.back().get();
  o->engineSlot_ = objects_.size() - 1;
  if (constructionDepth_ > 0) {
    o->constructing_ = true;
    constructed_.push_back(o);
  }
  return o;
}

void Engine::FreeObject(SceneObject* object) {
  size_t slot = object->engineSlot_;
  if (slot >= objects_.size() || objects_[slot].get() != object) return;
  // Destroyed while still being built (a builder loaded another scene at once).
  if (object->constructing_) std::erase(constructed_, object);
  // Held in a local so the destructor runs only on return, when the slots are consistent again.
  // The last object fills the gap: freeing slot 1 of 5 moves slot 4 into slot 1 and leaves 4
  // objects.
  std::unique_ptr<SceneObject> doomed = std::move(objects_[slot]);
  // Skipped for the last slot, where the moved-from pointer would be null and the slot update
  // would dereference it.
  if (slot + 1 < objects_.size()) {
    objects_[slot] = std::move(objects_.back());
    objects_[slot]->engineSlot_ = slot;
  }
  objects_.pop_back();
}

void Engine::NotifyDestroyed(SceneObject& object) {
  for (auto* s : systems_) s->OnObjectDestroyed(object);
}

void Engine::QueueDestroy(SceneObject* object) { destroyQueue_.emplace_back(object); }
void Engine::QueueDestroy(Component* component) { componentDestroyQueue_.emplace_back(component); }

void Engine::RegisterLive(Component* c) {
  c->liveIndex_ = static_cast<int>(live_.size());
  live_.push_back(c);
}

void Engine::UnregisterLive(Component* c) {
  if (c->liveIndex_ >= 0 && c->liveIndex_ < static_cast<int>(live_.size()) && live_[c->liveIndex_] == c) {
    live_[c->liveIndex_] = nullptr;
    liveHoles_ = true;
  }
  c->liveIndex_ = -1;
}

size_t Engine::LiveComponentCount() const {
  return static_cast<size_t>(std::count_if(live_.begin(), live_.end(), [](Component* c) { return c != nullptr; }));
}

// Keeps the order of the survivors: A, null, B becomes A, B, with B's index going from 2 to 1.
// Must not run inside ForEachLive, whose loop would then skip components or read past the end.
void Engine::CompactLive() {
  if (!liveHoles_) return;
  size_t w = 0;
  for (size_t r = 0; r < live_.size(); ++r)
    if (Component* c = live_[r]) {
      c->liveIndex_ = static_cast<int>(w);
      live_[w++] = c;
    }
  live_.resize(w);
  liveHoles_ = false;
}

template <class F>
void Engine::ForEachLive(F&& f) {
  // Components enabled during the pass get their first call on the next pass.
  size_t n = live_.size();
  for (size_t i = 0; i < n; ++i)
    if (Component* c = live_[i]) f(*c);
}

void Engine::QueueStart(Component* c) { startQueue_.emplace_back(c); }

void Engine::RunPendingStarts() {
  // Starts may enable further components; those start in the same pass.
  for (size_t i = 0; i < startQueue_.size(); ++i) {
    Component* c = startQueue_[i].Get();
    if (c) c->RunStart();
  }
  startQueue_.clear();
}

void Engine::BeginConstruction() { ++constructionDepth_; }

void Engine::EndConstruction() {
  if (--constructionDepth_ > 0) return;
  constructionDepth_ = 0;
  std::vector<SceneObject*> built;
  built.swap(constructed_);
  // Callbacks may destroy built objects, so each is reached through a Ref; the raw pointers in
  // built then serve only for address comparison.
  std::vector<Ref<SceneObject>> refs(built.begin(), built.end());
  for (SceneObject* o : built) o->constructing_ = false;
  // Activate from the roots of what was built, so parents get their callbacks before children.
  for (auto& r : refs) {
    SceneObject* o = r.Get();
    if (!o) continue;
    Transform* p = o->GetTransform().Parent();
    // An object whose parent was built here too is skipped. With A placed under an older P and B
    // under A, only A is refreshed.
    bool rootOfBuild = !p || std::find(built.begin(), built.end(), &p->Object()) == built.end();
    if (rootOfBuild) o->RefreshActivation();
  }
}

// ---- the frame -------------------------------------------------------------------------------

void Engine::FixedStep() {
  Time::Clock& c = Time::c();
  c.fixedSteps++;
  c.fixedTime += Time::kFixedDelta;
  c.inFixed = true;
  ForEachLive([](Component& comp) {
    if (comp.Started()) comp.OnFixedStep();
  });
  internal::Tweens::RunFixedStepCalls();
  for (auto* s : systems_) s->OnPhysicsStep(Time::kFixedDelta);
  internal::Routines::Run(true);
  c.inFixed = false;
}

void Engine::Frame(float realDelta) {
  Time::Clock& c = Time::c();
  if (realDelta < 0) realDelta = 0;
  c.frame++;
  c.realDelta = realDelta;
  c.realTime += realDelta;
  // Only delta is capped and scaled; realTime takes the full step. At scale 0 delta is 0, so no
  // fixed steps build up while real time goes on.
  c.delta = std::min(realDelta, Time::kMaxFrameDelta) * c.scale;
  c.time += c.delta;

  internal::InputFrame::Begin();
  for (auto* s : systems_) s->OnInputPhase();

  RunPendingStarts();
  // Fixed steps catch scaled time up, at most one third of a second per frame.
  fixedAccumulator_ += c.delta;
  // The tolerance keeps float rounding from putting a step off to the next frame. Were the step
  // 0.02, 0.0199995 would still run one and leave -0.0000005 to carry over.
  while (fixedAccumulator_ >= Time::kFixedDelta - 1e-6f) {
    fixedAccumulator_ -= Time::kFixedDelta;
    FixedStep();
    RunPendingStarts();
  }

  RunPendingStarts();
  ForEachLive([](Component& comp) {
    if (comp.Started()) comp.OnUpdate();
  });
  internal::Routines::Run(false);
  internal::Routines::RunInvokes();
  internal::Tweens::Update(c.delta, realDelta);
  // Components enabled by routines, delayed calls or tweens start next frame, so they get no
  // late update before their start.
  ForEachLive([](Component& comp) {
    if (comp.Started()) comp.OnLateUpdate();
  });
  EndOfFrame();
  for (auto* s : systems_) s->OnRender();
}

void Engine::EndOfFrame() {
  // The size is read anew each turn, so removals queued by a callback are handled in the same
  // loop. A component queued during the object loop below waits for the next call.
  for (size_t i = 0; i < componentDestroyQueue_.size(); ++i)
    if (Component* c = componentDestroyQueue_[i].Get()) c->GetObject().RemoveComponent(c);
  componentDestroyQueue_.clear();
  for (size_t i = 0; i < destroyQueue_.size(); ++i)
    if (SceneObject* o = destroyQueue_[i].Get()) o->DestroyNow();
  destroyQueue_.clear();

  internal::SceneLoading::RunDue();
  CompactLive();
  for (auto* s : systems_) s->OnEndOfFrame();
  Prefs::SaveIfDirty();
}

void Engine::RunFrames(int count, float realDelta) {
  for (int i = 0; i < count; ++i) Frame(realDelta);
}

void Engine::RunSeconds(float seconds, float realDelta) {
  // Rounds up to whole frames: 1 second at 0.3 gives 4. The small subtraction stops a quotient
  // such as 10.00005 from becoming 11. realDelta must be above zero.
  int frames = static_cast<int>(std::ceil(seconds / realDelta - 1e-4f));
  RunFrames(frames, realDelta);
}

void Engine::SetFocus(bool hasFocus) {
  if (focus_ == hasFocus) return;
  focus_ = hasFocus;
  // Reaches live components that have not started yet, unlike the per-frame callbacks.
  ForEachLive([hasFocus](Component& comp) { comp.OnFocusChange(hasFocus); });
}

}  // namespace engine

bool engine::Application::HasFocus() { return engine::Engine::Get().HasFocus(); }
