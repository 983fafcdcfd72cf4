/*
 * Owns the scene objects and drives each frame through a fixed order: clock, input, pending
 * starts, fixed steps, updates, routines and tweens, late updates, then EndOfFrame and rendering.
 * Components and objects reach its lists through EngineAccess, which registers live components and
 * queues starts and destruction. Queued entries are resolved with Get when their turn comes, and
 * those that yield null are skipped. Callbacks can add to these lists while they are walked, so
 * the loops use indexes instead of iterators.
 */
#include "engine/Engine.h"

#include <algorithm>

#include "engine/Application.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Reset.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "internal/EngineAccess.h"
#include "internal/InputFrame.h"
#include "internal/Routines.h"
#include "internal/SceneLoading.h"
#include "internal/Tweens.h"

namespace engine {

namespace {
// Created on first use, because ResetHook objects may be constructed during static initialization,
// before this file's own statics.
std::vector<std::function<void()>>& ResetHooks() {
  static std::vector<std::function<void()>> hooks;
  return hooks;
}
}  // namespace

Engine::Engine() : s_(std::make_unique<internal::EngineState>()) { s_->live.reserve(1024); }
Engine::~Engine() = default;

bool Engine::HasFocus() const { return s_->focus; }
size_t Engine::ObjectCount() const { return s_->objects.size(); }

Engine& Engine::Get() {
  static Engine* engine = new Engine();  // never freed: objects may outlive static destructors
  return *engine;
}

ResetHook::ResetHook(std::function<void()> hook) { ResetHooks().push_back(std::move(hook)); }

void Engine::Reset() { Get().ResetState(); }

void Engine::ResetState() {
  // Destroy everything, persistent objects included, with their callbacks.
  while (!s_->objects.empty()) {
    // The search starts afresh for each root, since DestroyNow can change the list. If every
    // object has a parent, the first one is taken so that the loop still advances.
    SceneObject* root = nullptr;
    for (auto& o : s_->objects)
      if (!o->GetTransform().Parent()) {
        root = o.get();
        break;
      }
    if (!root) root = s_->objects.front().get();
    root->DestroyNow();
  }
  // The lists are emptied only after the objects are gone, because destruction callbacks may still
  // have queued work.
  internal::Routines::Reset();
  s_->live.clear();
  s_->startQueue.clear();
  s_->destroyQueue.clear();
  s_->componentDestroyQueue.clear();
  s_->constructed.clear();
  s_->constructionDepth = 0;
  internal::Tweens::Clear();
  Time::c() = Time::Clock{};
  s_->fixedAccumulator = 0;
  s_->focus = true;
  internal::SceneLoading::Reset();
  internal::InputFrame::Reset();
  Prefs::Reset();
  Application::Reset();
  // Systems and hooks run once the engine's own state is back to its defaults. The log is cleared
  // last, which also drops messages written during the reset.
  for (auto* s : s_->systems) s->OnReset();
  for (auto& hook : ResetHooks()) hook();
  Log::Clear();
}

// Adding a system twice has no effect. Systems are called in the order they were added.
void Engine::AddSystem(EngineSystem* system) {
  if (std::find(s_->systems.begin(), s_->systems.end(), system) == s_->systems.end()) s_->systems.push_back(system);
}

void Engine::RemoveSystem(EngineSystem* system) { std::erase(s_->systems, system); }

int Engine::RunningRoutineCount() const { return internal::Routines::RunningCount(); }

// ---- objects and components ------------------------------------------------------------------

SceneObject* internal::EngineAccess::NewObject(std::string name, Scene* scene) {
  EngineState& st = State();
  st.objects.push_back(std::unique_ptr<SceneObject>(new SceneObject(std::move(name), scene)));
  SceneObject* o = st.objects.back().get();
  // The object remembers its index so that FreeObject can find it without a search.
  o->engineSlot_ = st.objects.size() - 1;
  // Objects made between BeginConstruction and EndConstruction are collected here and activated
  // together at the end.
  if (st.constructionDepth > 0) {
    o->constructing_ = true;
    st.constructed.push_back(o);
  }
  return o;
}

void internal::EngineAccess::FreeObject(SceneObject* object) {
  EngineState& st = State();
  size_t slot = object->engineSlot_;
  // The slot must still hold this very object; otherwise the call does nothing.
  if (slot >= st.objects.size() || st.objects[slot].get() != object) return;
  // Destroyed while still being built (a builder loaded another scene at once).
  if (object->constructing_) std::erase(st.constructed, object);
  // Taking ownership first delays the destructor until the function returns, when the list is
  // consistent again. The last object fills the gap: freeing slot 1 of 4 moves the object from
  // slot 3 to slot 1, so list order is not stable.
  std::unique_ptr<SceneObject> doomed = std::move(st.objects[slot]);
  if (slot + 1 < st.objects.size()) {
    st.objects[slot] = std::move(st.objects.back());
    st.objects[slot]->engineSlot_ = slot;
  }
  st.objects.pop_back();
}

void internal::EngineAccess::NotifyDestroyed(SceneObject& object) {
  EngineState& st = State();
  for (auto* s : st.systems) s->OnObjectDestroyed(object);
}

void internal::EngineAccess::QueueDestroy(SceneObject* object) { State().destroyQueue.emplace_back(object); }
void internal::EngineAccess::QueueDestroy(Component* component) { State().componentDestroyQueue.emplace_back(component); }

void internal::EngineAccess::RegisterLive(Component* c) {
  EngineState& st = State();
  c->liveIndex_ = static_cast<int>(st.live.size());
  st.live.push_back(c);
}

void internal::EngineAccess::UnregisterLive(Component* c) {
  EngineState& st = State();
  if (c->liveIndex_ >= 0 && c->liveIndex_ < static_cast<int>(st.live.size()) && st.live[c->liveIndex_] == c) {
    // Leaves a hole instead of erasing, so a ForEachLive pass in progress neither skips nor
    // repeats a neighbour. CompactLive closes the holes at the end of the frame.
    st.live[c->liveIndex_] = nullptr;
    st.liveHoles = true;
  }
  c->liveIndex_ = -1;
}

size_t Engine::LiveComponentCount() const {
  return static_cast<size_t>(std::count_if(s_->live.begin(), s_->live.end(), [](Component* c) { return c != nullptr; }));
}

// Closes holes while keeping the order: A, null, B becomes A, B, and the index of B changes from 2
// to 1. It must not run during a ForEachLive pass, because it moves entries.
void Engine::CompactLive() {
  if (!s_->liveHoles) return;
  size_t w = 0;
  for (size_t r = 0; r < s_->live.size(); ++r)
    if (Component* c = s_->live[r]) {
      c->liveIndex_ = static_cast<int>(w);
      s_->live[w++] = c;
    }
  s_->live.resize(w);
  s_->liveHoles = false;
}

// The entry is read from the list again at each step, as a callback may reallocate it by enabling
// a component. One disabled earlier in the pass is found as null and left out.
template <class F>
void Engine::ForEachLive(F&& f) {
  // Components enabled during the pass get their first call on the next pass.
  size_t n = s_->live.size();
  for (size_t i = 0; i < n; ++i)
    if (Component* c = s_->live[i]) f(*c);
}

void internal::EngineAccess::QueueStart(Component* c) { State().startQueue.emplace_back(c); }

void Engine::RunPendingStarts() {
  // Starts may enable further components; those start in the same pass.
  for (size_t i = 0; i < s_->startQueue.size(); ++i) {
    Component* c = s_->startQueue[i].Get();
    if (c) c->RunStart();
  }
  s_->startQueue.clear();
}

void internal::EngineAccess::BeginConstruction() { ++State().constructionDepth; }

void internal::EngineAccess::EndConstruction() {
  EngineState& st = State();
  // Only the outermost call activates anything; nested builds add to the same list.
  if (--st.constructionDepth > 0) return;
  st.constructionDepth = 0;
  std::vector<SceneObject*> built;
  // Emptied before any callback runs, so a build started by one of them collects into a fresh
  // list.
  built.swap(st.constructed);
  // An activation callback may destroy objects built here. The references reveal that, and from
  // then on the raw pointers are only compared.
  std::vector<Ref<SceneObject>> refs(built.begin(), built.end());
  for (SceneObject* o : built) o->constructing_ = false;
  // Activate from the roots of what was built, so parents get their callbacks before children.
  for (auto& r : refs) {
    SceneObject* o = r.Get();
    if (!o) continue;
    Transform* p = o->GetTransform().Parent();
    // An object whose parent existed before the build counts as a root too.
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
    // A component can be live while its start is still queued; it gets no steps until then.
    if (comp.Started()) comp.OnFixedStep();
  });
  internal::Tweens::RunFixedStepCalls();
  for (auto* s : s_->systems) s->OnPhysicsStep(Time::kFixedDelta);
  internal::Routines::Run(true);
  c.inFixed = false;
}

void Engine::Frame(float realDelta) {
  Time::Clock& c = Time::c();
  if (realDelta < 0) realDelta = 0;
  c.frame++;
  c.realDelta = realDelta;
  c.realTime += realDelta;
  // The cap applies before the scale and only to scaled time; realTime takes the full delta. At
  // scale 0.5, a delta of 0.1 below the cap advances time by 0.05.
  c.delta = std::min(realDelta, Time::kMaxFrameDelta) * c.scale;
  c.time += c.delta;

  internal::InputFrame::Begin();
  for (auto* s : s_->systems) s->OnInputPhase();

  RunPendingStarts();
  // Fixed steps catch scaled time up, at most one third of a second per frame.
  s_->fixedAccumulator += c.delta;
  // The small tolerance keeps float rounding from pushing a due step into the next frame. What
  // remains in the accumulator is carried over.
  while (s_->fixedAccumulator >= Time::kFixedDelta - 1e-6f) {
    s_->fixedAccumulator -= Time::kFixedDelta;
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
  for (auto* s : s_->systems) s->OnRender();
}

void Engine::EndOfFrame() {
  // Components go before whole objects, and the growing queue is read to its end. A component
  // queued while the objects below are destroyed waits for the next frame.
  for (size_t i = 0; i < s_->componentDestroyQueue.size(); ++i)
    if (Component* c = s_->componentDestroyQueue[i].Get()) c->GetObject().RemoveComponent(c);
  s_->componentDestroyQueue.clear();
  for (size_t i = 0; i < s_->destroyQueue.size(); ++i)
    if (SceneObject* o = s_->destroyQueue[i].Get()) o->DestroyNow();
  s_->destroyQueue.clear();

  // Runs before CompactLive, so holes left by a scene change are closed in the same frame.
  internal::SceneLoading::RunDue();
  CompactLive();
  for (auto* s : s_->systems) s->OnEndOfFrame();
  Prefs::SaveIfDirty();
}

void Engine::RunFrames(int count, float realDelta) {
  for (int i = 0; i < count; ++i) Frame(realDelta);
}

void Engine::RunSeconds(float seconds, float realDelta) {
  // Rounds up to whole frames; the subtraction stops a quotient such as 10.00001 from costing an
  // eleventh frame. realDelta must be greater than zero.
  int frames = static_cast<int>(std::ceil(seconds / realDelta - 1e-4f));
  RunFrames(frames, realDelta);
}

void Engine::SetFocus(bool hasFocus) {
  if (s_->focus == hasFocus) return;
  // Set before the callbacks so that HasFocus already agrees with them. Live components are told
  // even if they have not started.
  s_->focus = hasFocus;
  ForEachLive([hasFocus](Component& comp) { comp.OnFocusChange(hasFocus); });
}

}  // namespace engine

bool engine::Application::HasFocus() { return engine::Engine::Get().HasFocus(); }
