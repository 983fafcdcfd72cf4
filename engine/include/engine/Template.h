// Object templates: factories that build a fresh scene object tree with its components and
// wired references. Creation callbacks run once the whole tree is built.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"

namespace engine {

class SceneObject;
class Transform;

struct Template {
  std::string key;
  std::function<SceneObject*()> build;
};

// Builds a template's tree, optionally under a parent, and then activates it.
SceneObject* Instantiate(const Template& tpl, Transform* parent = nullptr);
SceneObject* Instantiate(const Template& tpl, Vec3 position, Quat rotation, Transform* parent = nullptr);

// A process-wide table of templates by key.
class Templates {
 public:
  static const Template& Register(std::string key, std::function<SceneObject*()> build);
  static const Template* Find(std::string_view key);
  // Every registered key, in sorted order.
  static std::vector<std::string> Keys();
  static void Clear();
};

// Defers creation callbacks of everything created inside, until the outermost scope ends.
class ConstructionScope {
 public:
  ConstructionScope();
  ~ConstructionScope();
  ConstructionScope(const ConstructionScope&) = delete;
  ConstructionScope& operator=(const ConstructionScope&) = delete;
};

}  // namespace engine
