// A placeholder tile ("coming soon"): shown in the grid, never owned, never sold.
#pragma once
#include "src/store/StoreProduct.h"

namespace Tarnwick {

class CommingSoonProduct : public StoreProduct {
 public:
  explicit CommingSoonProduct(Fields fields) : StoreProduct(AsDummy(std::move(fields))) {}

 private:
  static Fields AsDummy(Fields fields) {
    fields.behaviourType = BehaviourType::Dummy;
    return fields;
  }
};

}  // namespace Tarnwick
