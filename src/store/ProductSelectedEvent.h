// The store's selection event: callbacks taking the newly selected product. Subscribers keep the
// token Add returns to remove themselves; a callback may add or remove subscribers while it runs.
#pragma once
#include <functional>
#include <vector>

namespace Tarnwick {

class StoreProduct;

class ProductSelectedEvent {
 public:
  using Callback = std::function<void(StoreProduct&)>;

  int Add(Callback callback);
  void Remove(int token);
  void Invoke(StoreProduct& product);
  void Clear() { entries_.clear(); }
  std::size_t Count() const { return entries_.size(); }

 private:
  struct Entry {
    int token;
    Callback callback;
  };
  std::vector<Entry> entries_;
  int nextToken_ = 1;
};

}  // namespace Tarnwick
