// An obstacle kind of the puzzle catalogue.
#pragma once
#include <functional>

#include "engine/Template.h"
#include "src/puzzle/core/CatalogueKind.h"

class Obstacle : public Tarnwick::CatalogueKind {
 public:
  using CatalogueKind::CatalogueKind;

  // Gives the template at shopIndex of the selected environment skin, or null. The skin store
  // fills it; until then no kind has a template.
  using TemplateLookup = std::function<const engine::Template*(int shopIndex)>;
  static void SetTemplateLookup(TemplateLookup lookup);

  // Resolved at every call, so a skin change reaches the next pool rebuild.
  const engine::Template* Template() const;
};
