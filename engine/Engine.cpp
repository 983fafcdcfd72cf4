#include "engine/Engine.h"

#include <algorithm>

#include "engine/Application.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "engine/Tween.h"

namespace engine {

bool BuildRegisteredScene(Scene& scene);  // Scene.cpp

namespace {
std::vector<std::function<void()>>& ResetHooks() {
  static std::vector<std::function<void()>> hooks;
  return hooks;
}
}  // namespace

Engine::Engine() {
  active_ = std::make_unique<Scene>();
  active_->name = "";
  persistent_.name = "KeepAcrossLoads";
  persistent_.persistent = true;
  live_.reserve(1024);
  routines_.reserve(256);
  invokes_.reserve(64);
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
    SceneObject* root = nullptr;
    for (auto& o : objects_)
      if (!o->GetTransform().Parent()) {
        root = o.get();
        break;
      }
    if (!root) root = objects_.front().get();
    root->DestroyNow();
  }
  for (auto& t : routines_)
    if (t && t->root) t->root.destroy();
  routines_.clear();
  freeRoutines_.clear();
  invokes_.clear();
  live_.clear();
  startQueue_.clear();
  destroyQueue_.clear();
  componentDestroyQueue_.clear();
  constructed_.clear();
  constructionDepth_ = 0;
  loads_.clear();
  Tween::Clear();
  Time::c() = Time::Clock{};
  fixedAccumulator_ = 0;
  focus_ = true;
  active_ = std::make_unique<Scene>();
  sceneSerial_ = 0;
  Input::Reset();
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
  std::unique_ptr<SceneObject> doomed = std::move(objects_[slot]);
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
  std::vector<Ref<SceneObject>> refs(built.begin(), built.end());
  for (SceneObject* o : built) o->constructing_ = false;
  // Activate from the roots of what was built, so parents get their callbacks before children.
  for (auto& r : refs) {
    SceneObject* o = r.Get();
    if (!o) continue;
    Transform* p = o->GetTransform().Parent();
    bool rootOfBuild = !p || std::find(built.begin(), built.end(), &p->Object()) == built.end();
    if (rootOfBuild) o->RefreshActivation();
  }
}

// ---- routines and delayed calls --------------------------------------------------------------

RoutineHandle Engine::StartRoutine(Component& owner, Routine routine) {
  if (!routine) return {};
  std::unique_ptr<RoutineTask> task;
  if (!freeRoutines_.empty()) {
    task = std::move(freeRoutines_.back());
    freeRoutines_.pop_back();
    *task = RoutineTask{};
  } else {
    task = std::make_unique<RoutineTask>();
  }
  task->id = nextRoutineId_++;
  if (nextRoutineId_ == 0) nextRoutineId_ = 1;
  task->owner = &owner;
  task->ownerRef = Ref<Component>(&owner);
  task->root = task->top = routine.Release();
  task->root.promise().task = task.get();
  RoutineTask* t = task.get();
  routines_.push_back(std::move(task));
  RoutineHandle h{t->id};
  // Its first step runs at once.
  t->running = true;
  t->top.resume();
  t->running = false;
  return h;
}

void Engine::StopRoutine(RoutineHandle h) {
  for (auto& t : routines_)
    if (t && t->id == h.id) t->stopped = true;
}

void Engine::StopRoutines(Component& owner) {
  for (auto& t : routines_)
    if (t && t->owner == &owner) t->stopped = true;
}

bool Engine::RoutineRunning(RoutineHandle h) const {
  for (auto& t : routines_)
    if (t && t->id == h.id) return !t->finished && !t->stopped;
  return false;
}

int Engine::RunningRoutineCount() const {
  int n = 0;
  for (auto& t : routines_)
    if (t && !t->finished && !t->stopped) ++n;
  return n;
}

void Engine::RunRoutines(bool fixedStep) {
  size_t n = routines_.size();
  for (size_t i = 0; i < n; ++i) {
    RoutineTask* t = routines_[i].get();
    if (!t || t->finished || t->stopped) continue;
    if (!t->ownerRef) {
      t->stopped = true;
      continue;
    }
    bool ready = false;
    switch (t->wait) {
      case WaitKind::FixedStep: ready = fixedStep; break;
      case WaitKind::Seconds: ready = !fixedStep && Time::Now() >= t->until; break;
      case WaitKind::RealSeconds: ready = !fixedStep && Time::RealNow() >= t->until; break;
      case WaitKind::Frame: ready = !fixedStep && Time::FrameCount() > t->frame; break;
      case WaitKind::Routine: ready = !fixedStep && !RoutineRunning(t->other); break;
      case WaitKind::None: ready = !fixedStep; break;
    }
    if (!ready) continue;
    t->wait = WaitKind::None;
    t->running = true;
    t->top.resume();
    t->running = false;
  }
  // Free what ended; a routine that is executing right now (it stopped itself) is freed later.
  for (auto& t : routines_) {
    if (!t || t->running || !(t->finished || t->stopped)) continue;
    t->root.destroy();
    t->root = t->top = {};
    freeRoutines_.push_back(std::move(t));
  }
  std::erase_if(routines_, [](const std::unique_ptr<RoutineTask>& t) { return !t; });
}

void Engine::AddInvoke(Component& owner, const InvokeEntry* entry, float delay) {
  invokes_.push_back({Ref<Component>(&owner), &owner, entry, Time::Now() + delay, false});
}

void Engine::CancelInvokes(const Component& owner, std::string_view name, bool all) {
  for (auto& i : invokes_)
    if (i.ownerRaw == &owner && (all || i.entry->name == name)) i.cancelled = true;
}

bool Engine::IsInvoking(const Component& owner, std::string_view name) const {
  for (auto& i : invokes_)
    if (!i.cancelled && i.ownerRaw == &owner && i.entry->name == name) return true;
  return false;
}

void Engine::RunInvokes() {
  float now = Time::Now();
  size_t n = invokes_.size();
  for (size_t i = 0; i < n; ++i) {
    if (invokes_[i].cancelled || invokes_[i].due > now) continue;
    invokes_[i].cancelled = true;
    Component* c = invokes_[i].owner.Get();
    const InvokeEntry* entry = invokes_[i].entry;
    if (c) entry->call(*c);  // may add invokes: index again after
  }
  std::erase_if(invokes_, [](const InvokeTask& i) { return i.cancelled; });
}

// ---- scenes ----------------------------------------------------------------------------------

void Engine::RequestLoad(std::string name, std::shared_ptr<AsyncLoadState> async, bool nextFrame) {
  loads_.push_back({std::move(name), std::move(async), nextFrame ? 1 : 0});
}

void Engine::LoadSceneNow(const std::string& name) {
  // Everything of the outgoing scene goes, except what is kept across loads. Destruction
  // callbacks may make new objects in the outgoing scene: they go too, in a further pass.
  std::vector<Ref<SceneObject>> doomed;
  constexpr int kMaxPasses = 16;
  for (int pass = 0; pass < kMaxPasses; ++pass) {
    doomed.clear();
    for (auto& o : objects_)
      if (o->GetScene() != &persistent_ && !o->GetTransform().Parent()) doomed.emplace_back(o.get());
    if (doomed.empty()) break;
    for (auto& r : doomed)
      if (SceneObject* o = r.Get()) o->DestroyNow();
  }
  auto outgoing = std::move(active_);
  active_ = std::make_unique<Scene>();
  // Only an endless chain of objects made on destruction gets here; they must not keep
  // pointing at the outgoing scene.
  bool moved = false;
  for (auto& o : objects_)
    if (o->GetScene() == outgoing.get()) {
      o->scene_ = active_.get();
      moved = true;
    }
  if (moved) Log::Error("Objects made while the scene " + outgoing->name + " unloaded were moved into " + name);
  active_->name = name;
  active_->buildIndex = Scenes::IndexOf(name);
  active_->serial = ++sceneSerial_;
  {
    BeginConstruction();
    BuildRegisteredScene(*active_);
    EndConstruction();
  }
  Log::Info("Loaded scene " + name);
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
  Tween::RunFixedStepCalls();
  for (auto* s : systems_) s->OnPhysicsStep(Time::kFixedDelta);
  RunRoutines(true);
  c.inFixed = false;
}

void Engine::Frame(float realDelta) {
  Time::Clock& c = Time::c();
  if (realDelta < 0) realDelta = 0;
  c.frame++;
  c.realDelta = realDelta;
  c.realTime += realDelta;
  c.delta = std::min(realDelta, Time::kMaxFrameDelta) * c.scale;
  c.time += c.delta;

  Input::BeginFrame();
  for (auto* s : systems_) s->OnInputPhase();

  RunPendingStarts();
  // Fixed steps catch scaled time up, at most one third of a second per frame.
  fixedAccumulator_ += c.delta;
  while (fixedAccumulator_ >= Time::kFixedDelta - 1e-6f) {
    fixedAccumulator_ -= Time::kFixedDelta;
    FixedStep();
    RunPendingStarts();
  }

  RunPendingStarts();
  ForEachLive([](Component& comp) {
    if (comp.Started()) comp.OnUpdate();
  });
  RunRoutines(false);
  RunInvokes();
  Tween::Update(c.delta, realDelta);
  // Components enabled by routines, delayed calls or tweens start next frame, so they get no
  // late update before their start.
  ForEachLive([](Component& comp) {
    if (comp.Started()) comp.OnLateUpdate();
  });
  EndOfFrame();
  for (auto* s : systems_) s->OnRender();
}

void Engine::EndOfFrame() {
  for (size_t i = 0; i < componentDestroyQueue_.size(); ++i)
    if (Component* c = componentDestroyQueue_[i].Get()) c->GetObject().RemoveComponent(c);
  componentDestroyQueue_.clear();
  for (size_t i = 0; i < destroyQueue_.size(); ++i)
    if (SceneObject* o = destroyQueue_[i].Get()) o->DestroyNow();
  destroyQueue_.clear();

  // Due loads run in the order they were asked for; async ones wait for one more frame end.
  std::vector<PendingLoad> due;
  for (auto& load : loads_) {
    if (load.frameEndsToSkip-- > 0) {
      if (load.async) load.async->progress = 0.9f;
    } else {
      due.push_back(std::move(load));
    }
  }
  std::erase_if(loads_, [](const PendingLoad& l) { return l.name.empty(); });
  for (auto& load : due) {
    LoadSceneNow(load.name);
    if (load.async) {
      load.async->progress = 1.f;
      load.async->done = true;
    }
  }
  CompactLive();
  for (auto* s : systems_) s->OnEndOfFrame();
  Prefs::SaveIfDirty();
}

void Engine::RunFrames(int count, float realDelta) {
  for (int i = 0; i < count; ++i) Frame(realDelta);
}

void Engine::RunSeconds(float seconds, float realDelta) {
  int frames = static_cast<int>(std::ceil(seconds / realDelta - 1e-4f));
  RunFrames(frames, realDelta);
}

void Engine::SetFocus(bool hasFocus) {
  if (focus_ == hasFocus) return;
  focus_ = hasFocus;
  ForEachLive([hasFocus](Component& comp) { comp.OnFocusChange(hasFocus); });
}

}  // namespace engine

bool engine::Application::HasFocus() { return engine::Engine::Get().HasFocus(); }
