#include "engine/SceneObject.h"

#include <algorithm>

#include "engine/Contract.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "internal/EngineAccess.h"
#include "internal/SceneLoading.h"

namespace engine {

SceneObject::SceneObject(std::string name, Scene* scene) : name_(std::move(name)), scene_(scene), transform_(*this) {}

SceneObject::~SceneObject() = default;

SceneObject* SceneObject::Create(std::string name, Transform* parent) {
  Scene* scene = parent ? parent->Object().scene_ : internal::SceneLoading::Active();
  SceneObject* o = internal::EngineAccess::NewObject(std::move(name), scene);
  if (parent) {
    o->transform_.SetParent(parent, false);
  } else if (!o->constructing_) {
    o->RefreshActivation();
  }
  return o;
}

void SceneObject::Destroy(SceneObject* object) {
  if (!object || object->dying_) return;
  internal::EngineAccess::QueueDestroy(object);
}

void SceneObject::KeepAcrossLoads(SceneObject* object) {
  if (!object) return;
  if (object->transform_.Parent()) {
    Log::Warning("KeepAcrossLoads only works on root objects: " + object->name_);
    return;
  }
  std::vector<SceneObject*> all;
  object->CollectSubtree(all);
  for (SceneObject* o : all) o->scene_ = internal::SceneLoading::Persistent();
}

void SceneObject::SetLayer(int layer) {
  if (!ENGINE_EXPECT(layer >= 0 && layer <= 31, "SceneObject::SetLayer takes a layer 0..31 (see Layers::)")) return;
  layer_ = layer;
}

const std::vector<std::unique_ptr<SceneObject>>& SceneObject::All() { return internal::EngineAccess::Objects(); }

SceneObject* SceneObject::Find(std::string_view name) {
  for (auto& o : All())
    if (o->activeInHierarchy_ && !o->dying_ && o->name_ == name) return o.get();
  return nullptr;
}

SceneObject* SceneObject::FindWithTag(std::string_view tag) {
  for (auto& o : All())
    if (o->activeInHierarchy_ && !o->dying_ && o->tag_ == tag) return o.get();
  return nullptr;
}

std::vector<SceneObject*> SceneObject::FindAllWithTag(std::string_view tag) {
  std::vector<SceneObject*> out;
  for (auto& o : All())
    if (o->activeInHierarchy_ && !o->dying_ && o->tag_ == tag) out.push_back(o.get());
  return out;
}

void SceneObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  RefreshActivation();
}

void SceneObject::OnParentChanged() {
  Transform* p = transform_.Parent();
  if (p && p->Object().scene_ != scene_) {
    std::vector<SceneObject*> all;
    CollectSubtree(all);
    for (SceneObject* o : all) o->scene_ = p->Object().scene_;
  }
  RefreshActivation();
}

void SceneObject::RefreshActivation() {
  Transform* p = transform_.Parent();
  ApplyActivation(p ? p->Object().activeInHierarchy_ : true);
}

void SceneObject::ApplyActivation(bool parentActive) {
  bool now = parentActive && activeSelf_ && !constructing_ && !dying_;
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  // Callbacks may add components or children: walk by index over what exists now. A callback
  // that turns the object back has brought every component and child to the new state.
  for (size_t i = 0; i < components_.size() && activeInHierarchy_ == now; ++i) {
    Component* c = components_[i].get();
    if (c->destroyed_) continue;
    if (now) {
      if (!c->created_) {
        c->created_ = true;
        c->OnCreate();
      }
      if (c->enabled_ && activeInHierarchy_ && !c->live_) c->SetLive(true);
    } else {
      if (c->live_) c->SetLive(false);
      if (!activeInHierarchy_) c->StopAllRoutines();
    }
  }
  if (activeInHierarchy_ != now) return;
  // A child may leave (or move among) its siblings from its own callbacks; the one now at its
  // place has not been visited yet. Visiting a child twice does nothing.
  const auto& kids = transform_.Children();
  for (size_t i = 0; i < kids.size();) {
    Transform* kid = kids[i];
    kid->Object().ApplyActivation(activeInHierarchy_);
    if (i < kids.size() && kids[i] == kid) ++i;
  }
}

void SceneObject::Attach(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  raw->object_ = this;
  components_.push_back(std::move(c));
  if (!activeInHierarchy_) return;
  raw->created_ = true;
  raw->OnCreate();
  if (raw->enabled_ && activeInHierarchy_ && !raw->live_ && !raw->destroyed_) raw->SetLive(true);
}

void SceneObject::RemoveComponent(Component* c) {
  auto owns = [c](auto& p) { return p.get() == c; };
  if (std::find_if(components_.begin(), components_.end(), owns) == components_.end() || c->destroyed_) return;
  if (c->live_) c->SetLive(false);
  c->StopAllRoutines();
  c->CancelInvoke();
  // Marked first, so that nothing its destruction callback does (activating the object again)
  // can bring it back to life.
  c->destroyed_ = true;
  if (c->created_) c->OnDestroy();
  c->KillHandles();
  // The callbacks may have added components: look for it again.
  components_.erase(std::find_if(components_.begin(), components_.end(), owns));
}

void SceneObject::CollectSubtree(std::vector<SceneObject*>& out) {
  out.push_back(this);
  for (Transform* c : transform_.Children()) c->Object().CollectSubtree(out);
}

void SceneObject::DestroyNow() {
  dying_ = true;
  std::vector<SceneObject*> all;
  CollectSubtree(all);
  for (SceneObject* o : all) o->dying_ = true;
  // Deactivation callbacks first, for the whole tree, then destruction callbacks.
  for (SceneObject* o : all) {
    for (size_t i = 0; i < o->components_.size(); ++i) {
      Component* c = o->components_[i].get();
      if (c->live_) {
        c->SetLive(false);
      }
      c->StopAllRoutines();
      c->CancelInvoke();
    }
    o->activeInHierarchy_ = false;
  }
  for (SceneObject* o : all)
    for (size_t i = 0; i < o->components_.size(); ++i) {
      Component* c = o->components_[i].get();
      if (c->created_ && !c->destroyed_) {
        c->destroyed_ = true;
        c->OnDestroy();
      }
      c->destroyed_ = true;
      c->KillHandles();
    }
  // Objects the callbacks made or moved under the dying tree go with it: freeing their parents
  // under them would leave them pointing at freed memory.
  std::vector<Ref<SceneObject>> newcomers;
  for (SceneObject* o : all)
    for (Transform* kid : o->transform_.Children())
      if (!kid->Object().dying_) newcomers.emplace_back(&kid->Object());
  for (auto& r : newcomers)
    if (SceneObject* n = r.Get()) n->DestroyNow();
  for (SceneObject* o : all) {
    internal::EngineAccess::NotifyDestroyed(*o);
    o->KillHandles();
  }
  transform_.SetParent(nullptr, false);
  // Children are freed before their parents so that no transform points at freed memory.
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    SceneObject* o = *it;
    if (o != this) {
      o->transform_.SetParent(nullptr, false);
    }
    internal::EngineAccess::FreeObject(o);
  }
}

}  // namespace engine
