// Object pools: named sets of scene objects built from one template, handed out and taken back
// instead of being created and destroyed again.
//
// A pooled object is free while it is inactive (its own active flag is off); taking it
// activates it, so its enable callback runs every time and its creation callback only the
// first time it is taken. Objects are built inactive, under the pool's container when it has
// one, and no callback of theirs runs until they are taken.
//
// Lifetime: a pool belongs to the scene that was active when it was added. Loading another
// scene drops the pool with that scene (its name becomes free for the next visit), unless its
// container was kept across loads, in which case the pool lives on. A living pool whose objects
// were destroyed behind its back (by a scene load, or with a parent they were placed under)
// forgets them and builds replacements when objects are taken again; it refills up to its
// initial size even when it may not grow.
//
// `Pool` is a weak handle: once its pool is destroyed or dropped, the handle reads as empty and
// every operation on it does nothing.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Template.h"

namespace engine {
class SceneObject;
class Transform;
}  // namespace engine

namespace Tarnwick {

struct PoolState;

struct PoolSettings {
  std::string name;
  engine::Template objectTemplate;
  int size = 5;                           // objects built when the pool is added
  bool autoExtend = true;                 // build one more when every object is in use
  engine::Transform* container = nullptr; // parent of the pooled objects; none: scene roots
};

class Pool {
 public:
  Pool() = default;
  explicit Pool(std::weak_ptr<PoolState> state) : state_(std::move(state)) {}

  bool IsValid() const;
  explicit operator bool() const { return IsValid(); }
  bool operator==(const Pool& other) const;

  // "" once the pool is gone.
  std::string Name() const;
  // Objects of the pool that still exist, in use or free.
  int Count() const;
  // Objects of the pool that are in use (active).
  int ActiveCount() const;
  std::vector<engine::SceneObject*> Objects() const;

 private:
  friend class PoolManager;
  std::shared_ptr<PoolState> Lock() const;
  std::weak_ptr<PoolState> state_;
};

class PoolManager {
 public:
  // Adds a pool and builds its initial objects. A name that is taken already logs an error and
  // gives the existing pool, unchanged. A pool without a name or without a template to build
  // is refused (logged, empty handle).
  static Pool AddPool(const PoolSettings& settings);
  // The pool of that name, or an empty handle.
  static Pool GetPool(std::string_view name);
  // A free object of the pool, activated, optionally placed under `parent` (local values
  // kept). Builds one more when none is free and the pool may grow; otherwise null (logged).
  static engine::SceneObject* TakeObject(const Pool& pool, engine::Transform* parent = nullptr);
  // Deactivates every object of the pool; with `resetParent` they go back under the container
  // (or to the scene root), otherwise they stay where they were placed.
  static void ReturnAllObjects(const Pool& pool, bool resetParent);
  // Deactivates and destroys every object of the pool and frees its name. The objects are
  // destroyed at the end of the frame, like every scene object.
  static void DestroyPool(const Pool& pool);
  static int PoolCount();
};

}  // namespace Tarnwick
