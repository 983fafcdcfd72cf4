/*
 * Keeps build functions under string keys and turns them into object trees. Instantiate runs the
 * function inside a ConstructionScope, so the tree gets its parent and pose before its objects can
 * become active.
 */
#include "engine/Template.h"

#include <map>
#include <memory>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/SceneObject.h"
#include "internal/EngineAccess.h"

namespace engine {

ConstructionScope::ConstructionScope() { internal::EngineAccess::BeginConstruction(); }
ConstructionScope::~ConstructionScope() { internal::EngineAccess::EndConstruction(); }

SceneObject* Instantiate(const Template& tpl, Transform* parent) {
  if (!tpl.build) {
    Log::Error("Template '" + tpl.key + "' has nothing to build");
    return nullptr;
  }
  SceneObject* root = nullptr;
  {
    ConstructionScope scope;
    root = tpl.build();
    // Parented inside the scope, so creation callbacks already see the final parent.
    if (root && parent) root->GetTransform().SetParent(parent, false);
  }
  return root;
}

SceneObject* Instantiate(const Template& tpl, Vec3 position, Quat rotation, Transform* parent) {
  SceneObject* root = nullptr;
  {
    // This outer scope is still open when the inner Instantiate closes its own, which holds
    // activation back until the pose is set.
    ConstructionScope scope;
    root = Instantiate(tpl, parent);
    if (root) root->GetTransform().SetPositionAndRotation(position, rotation);
  }
  return root;
}

namespace {
std::map<std::string, std::unique_ptr<Template>, std::less<>>& Table() {
  static std::map<std::string, std::unique_ptr<Template>, std::less<>> t;
  return t;
}
}  // namespace

const Template& Templates::Register(std::string key, std::function<SceneObject*()> build) {
  auto& slot = Table()[key];
  // Registering a key again changes the existing Template in place, so references handed out
  // earlier stay valid and use the new function.
  if (!slot) slot = std::make_unique<Template>();
  slot->key = std::move(key);
  slot->build = std::move(build);
  return *slot;
}

const Template* Templates::Find(std::string_view key) {
  auto it = Table().find(key);
  return it == Table().end() ? nullptr : it->second.get();
}

std::vector<std::string> Templates::Keys() {
  std::vector<std::string> keys;
  keys.reserve(Table().size());
  for (const auto& [key, tpl] : Table()) keys.push_back(key);
  return keys;
}

// Frees the templates, so pointers and references from Find and Register must not be used
// afterwards.
void Templates::Clear() { Table().clear(); }

}  // namespace engine
