/*
 * Keeps named pools in a registry that owns each PoolState, while handles hold only weak pointers,
 * so removing a pool from the registry is what empties its handles. Handle operations go through
 * Lock(), which first drops pools of unloaded scenes, and ForgetDead() then clears vanished
 * objects before the list is read. Taking an object reuses an inactive one or builds another.
 * Where activation callbacks could reach back into pools, the code works on copies or finishes its
 * bookkeeping first.
 */
#include "kit/Pool.h"

#include <algorithm>

#include "engine/Contract.h"
#include "engine/Log.h"
#include "engine/Reset.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"

namespace Tarnwick {

using engine::Ref;
using engine::SceneObject;
using engine::Transform;

struct PoolState {
  std::string name;
  engine::Template objectTemplate;
  int size = 0;
  bool autoExtend = true;
  Ref<SceneObject> container;
  // Compared with the active scene's serial to tell whether the pool has outlived its scene.
  uint32_t sceneSerial = 0;  // the scene the pool belongs to
  std::vector<Ref<SceneObject>> objects;
};

namespace {

std::vector<std::shared_ptr<PoolState>>& Registry() {
  static std::vector<std::shared_ptr<PoolState>> pools;
  return pools;
}

// Objects are gone by then: Engine::Reset destroys every object before it runs the hooks.
const engine::ResetHook kResetHook{[] { Registry().clear(); }};

uint32_t ActiveSerial() { return engine::Scenes::Active().serial; }

Transform* ContainerOf(const PoolState& s) {
  SceneObject* c = s.container.Get();
  return c ? &c->GetTransform() : nullptr;
}

// Callers rely on this before dereferencing entries: afterwards each remaining Ref points at an
// object that is not being destroyed.
void ForgetDead(PoolState& s) {
  std::erase_if(s.objects, [](const Ref<SceneObject>& r) { return !r || r->IsBeingDestroyed(); });
}

void DestroyObjects(PoolState& s) {
  // A copy: deactivation callbacks may reach back into pools.
  auto objects = s.objects;
  s.objects.clear();
  for (auto& r : objects)
    if (SceneObject* o = r.Get()) {
      // Destruction waits for the end of the frame, so switching the object off first takes it out
      // of play now.
      o->SetActive(false);
      SceneObject::Destroy(o);
    }
}

// Drops the pools of scenes that have been unloaded since they were added; a pool whose
// container was kept across loads moves on with it.
void DropUnloaded() {
  uint32_t serial = ActiveSerial();
  auto& pools = Registry();
  std::vector<std::shared_ptr<PoolState>> dropped;
  // The predicate only collects the pools to drop. Destroying their objects here could run
  // callbacks that change the registry while it is being erased from.
  std::erase_if(pools, [&](const std::shared_ptr<PoolState>& s) {
    if (s->sceneSerial == serial) return false;
    SceneObject* c = s->container.Get();
    if (c && c->GetScene() && c->GetScene()->persistent) {
      // Adopting the new serial makes the pool match at once on the next check, and a later load
      // tests its container again.
      s->sceneSerial = serial;
      return false;
    }
    dropped.push_back(s);
    return true;
  });
  // Whatever survived the load (placed under a kept parent) goes with its pool.
  for (auto& s : dropped) DestroyObjects(*s);
}

// Builds one inactive object, under the container when there is one, without running any of
// its callbacks: they run when it is first taken.
SceneObject* Build(PoolState& s) {
  SceneObject* o = nullptr;
  {
    // The object is switched off before this scope ends, so its callbacks are still held back when
    // it becomes inactive.
    engine::ConstructionScope scope;
    o = engine::Instantiate(s.objectTemplate, ContainerOf(s));
    if (o) o->SetActive(false);
  }
  if (!o) {
    engine::Log::Error("Pool '" + s.name + "': template '" + s.objectTemplate.key + "' built no object");
    return nullptr;
  }
  s.objects.emplace_back(o);
  return o;
}

}  // namespace

// ---- Pool ------------------------------------------------------------------------------------

std::shared_ptr<PoolState> Pool::Lock() const {
  DropUnloaded();
  return state_.lock();
}

bool Pool::IsValid() const { return Lock() != nullptr; }

// Two handles whose pools are gone both lock to null and so compare equal, as do default handles.
bool Pool::operator==(const Pool& other) const { return Lock() == other.Lock(); }

std::string Pool::Name() const {
  auto s = Lock();
  return s ? s->name : std::string();
}

int Pool::Count() const {
  auto s = Lock();
  if (!s) return 0;
  ForgetDead(*s);
  return static_cast<int>(s->objects.size());
}

int Pool::ActiveCount() const {
  auto s = Lock();
  if (!s) return 0;
  ForgetDead(*s);
  return static_cast<int>(
      std::count_if(s->objects.begin(), s->objects.end(), [](const Ref<SceneObject>& r) { return r->ActiveSelf(); }));
}

std::vector<SceneObject*> Pool::Objects() const {
  std::vector<SceneObject*> out;
  if (auto s = Lock()) {
    ForgetDead(*s);
    for (auto& r : s->objects) out.push_back(r.Get());
  }
  return out;
}

// ---- PoolManager -----------------------------------------------------------------------------

Pool PoolManager::AddPool(const PoolSettings& settings) {
  DropUnloaded();
  if (settings.name.empty()) {
    engine::Log::Error("Pool without a name refused");
    return Pool();
  }
  if (Pool existing = GetPool(settings.name)) {
    ENGINE_EXPECT(false, "Pool '" + settings.name +
                             "' already exists; the existing pool is used (give each pool its own name, or look "
                             "it up with PoolManager::GetPool)");
    return existing;
  }
  // Tested after the name, so a taken name gives the existing pool even when this template is
  // empty.
  if (!settings.objectTemplate.build) {
    engine::Log::Error("Pool '" + settings.name + "' refused: template '" + settings.objectTemplate.key +
                       "' has nothing to build");
    return Pool();
  }
  auto s = std::make_shared<PoolState>();
  s->name = settings.name;
  s->objectTemplate = settings.objectTemplate;
  // A negative size counts as 0. Such a pool starts empty, and if it may not grow either, each
  // take fails because 0 >= 0.
  s->size = std::max(settings.size, 0);
  s->autoExtend = settings.autoExtend;
  if (settings.container) s->container = Ref<SceneObject>(&settings.container->Object());
  s->sceneSerial = ActiveSerial();
  Registry().push_back(s);
  s->objects.reserve(static_cast<size_t>(s->size));
  for (int i = 0; i < s->size; ++i)
    if (!Build(*s)) {
      // One failed build abandons the whole pool: its name is freed first, then the objects
      // already built are destroyed.
      std::erase(Registry(), s);
      DestroyObjects(*s);
      return Pool();
    }
  return Pool(s);
}

Pool PoolManager::GetPool(std::string_view name) {
  DropUnloaded();
  for (auto& s : Registry())
    if (s->name == name) return Pool(s);
  return Pool();
}

SceneObject* PoolManager::TakeObject(const Pool& pool, Transform* parent) {
  auto s = pool.Lock();
  if (!s) {
    engine::Log::Error("Object taken from a pool that no longer exists");
    return nullptr;
  }
  ForgetDead(*s);
  SceneObject* o = nullptr;
  for (auto& r : s->objects)
    if (!r->ActiveSelf()) {
      o = r.Get();
      break;
    }
  if (!o) {
    // The initial size is a floor to refill to. With size 5 and no growth, five active objects
    // refuse a sixth, but if two were destroyed, 3 >= 5 is false and a replacement is built.
    if (!s->autoExtend && static_cast<int>(s->objects.size()) >= s->size) {
      engine::Log::Warning("Pool '" + s->name + "' has no free object and may not grow");
      return nullptr;
    }
    o = Build(*s);
    if (!o) return nullptr;
  }
  // Placed before activation, so enable callbacks already see the new parent. Without a parent the
  // object stays wherever it was last placed.
  if (parent) o->GetTransform().SetParent(parent, false);
  o->SetActive(true);
  return o;
}

void PoolManager::ReturnAllObjects(const Pool& pool, bool resetParent) {
  auto s = pool.Lock();
  if (!s) return;
  ForgetDead(*s);
  // A copy: deactivation callbacks may take objects from this pool again.
  auto objects = s->objects;
  for (auto& r : objects) {
    SceneObject* o = r.Get();
    // A callback run for an earlier object may have destroyed this one since the copy was made.
    if (!o) continue;
    o->SetActive(false);
    if (resetParent) o->GetTransform().SetParent(ContainerOf(*s), false);
  }
}

void PoolManager::DestroyPool(const Pool& pool) {
  auto s = pool.Lock();
  if (!s) return;
  // Unregistered first, so callbacks run during destruction no longer find the pool by name. The
  // local pointer keeps the state alive until the objects are dealt with.
  std::erase(Registry(), s);
  DestroyObjects(*s);
}

int PoolManager::PoolCount() {
  DropUnloaded();
  return static_cast<int>(Registry().size());
}

}  // namespace Tarnwick
