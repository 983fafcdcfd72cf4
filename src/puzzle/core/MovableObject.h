// A car kind of the puzzle catalogue.
#pragma once
#include "engine/Template.h"
#include "src/puzzle/core/CatalogueKind.h"

class MovableObject : public Tarnwick::CatalogueKind {
 public:
  using CatalogueKind::CatalogueKind;

  // The template at shopIndex of the store's selected car skin; null when there is no such
  // template (or no store yet). Resolved at every call, so a skin change reaches the next pool
  // rebuild.
  const engine::Template* Template() const;
};
