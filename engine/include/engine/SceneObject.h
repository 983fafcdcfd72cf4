// Scene objects: a named node with a transform, tag, layer, active state and components.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Transform.h"

namespace engine {

struct Scene;
namespace internal {
struct EngineAccess;
}

class SceneObject final : public Object {
 public:
  // Creates an object in the active scene (or under `parent`, in the parent's scene).
  static SceneObject* Create(std::string name, Transform* parent = nullptr);
  // Destroys at the end of the frame: deactivation callbacks, then destruction callbacks.
  static void Destroy(SceneObject* object);
  // Keeps a root object (and its subtree) alive through scene loads.
  static void KeepAcrossLoads(SceneObject* object);
  // First active object with this name / tag in any loaded scene, or null.
  static SceneObject* Find(std::string_view name);
  static SceneObject* FindWithTag(std::string_view tag);
  static std::vector<SceneObject*> FindAllWithTag(std::string_view tag);
  // A live component of type T in any loaded scene (on an active object, enabled, unless
  // `includeInactive`), or null. Which one, when there are several, is not defined.
  template <class T>
  static T* FindObjectOfType(bool includeInactive = false);
  // Every object in every loaded scene, including the inactive ones.
  static const std::vector<std::unique_ptr<SceneObject>>& All();

  ~SceneObject() override;

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& Tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }
  int Layer() const { return layer_; }
  // Layers are 0..31; another number is a contract breach and leaves the layer as it was.
  void SetLayer(int layer);

  Transform& GetTransform() { return transform_; }
  const Transform& GetTransform() const { return transform_; }

  bool ActiveSelf() const { return activeSelf_; }
  bool ActiveInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);
  bool IsBeingDestroyed() const { return dying_; }
  Scene* GetScene() const { return scene_; }

  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    Attach(std::move(c));
    return raw;
  }
  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) return t;
    return nullptr;
  }
  template <class T>
  void GetComponents(std::vector<T*>& out) const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) out.push_back(t);
  }
  // Depth first, this object first; inactive objects only when asked for.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (Transform* c : transform_.Children())
      if (T* t = c->Object().template GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return;
    GetComponents<T>(out);
    for (Transform* c : transform_.Children()) c->Object().template GetComponentsInChildren<T>(out, includeInactive);
  }
  template <class T>
  T* GetComponentInParent() const {
    for (const Transform* t = &transform_; t; t = t->Parent())
      if (T* c = t->Object().template GetComponent<T>()) return c;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }


 private:
  friend class Engine;
  friend class Component;
  friend class Transform;
  friend struct internal::EngineAccess;
  void OnParentChanged();
  void RefreshActivation();
  void DestroyNow();
  void RemoveComponent(Component* c);
  SceneObject(std::string name, Scene* scene);
  void Attach(std::unique_ptr<Component> c);
  void ApplyActivation(bool parentActive);
  void CollectSubtree(std::vector<SceneObject*>& out);

  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool constructing_ = false;
  bool dying_ = false;
  Scene* scene_ = nullptr;
  size_t engineSlot_ = 0;  // index in the engine's object list
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T* SceneObject::FindObjectOfType(bool includeInactive) {
  for (auto& o : All()) {
    if (o->dying_ || (!includeInactive && !o->activeInHierarchy_)) continue;
    for (auto& c : o->components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_ && (includeInactive || c->Enabled())) return t;
  }
  return nullptr;
}

// The same as SceneObject::FindObjectOfType<T>().
template <class T>
T* FindObjectOfType(bool includeInactive = false) {
  return SceneObject::FindObjectOfType<T>(includeInactive);
}

}  // namespace engine
