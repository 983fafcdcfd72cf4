/*
 * Keeps callbacks under increasing tokens and calls them in the order they were added.
 */
#include "src/store/ProductSelectedEvent.h"

#include <algorithm>

namespace Tarnwick {

int ProductSelectedEvent::Add(Callback callback) {
  const int token = nextToken_++;
  entries_.push_back({token, std::move(callback)});
  return token;
}

// An unknown token is ignored.
void ProductSelectedEvent::Remove(int token) {
  std::erase_if(entries_, [token](const Entry& e) { return e.token == token; });
}

void ProductSelectedEvent::Invoke(StoreProduct& product) {
  // Those subscribed when the event fires are called, unless removed before their turn.
  std::vector<int> tokens;
  for (const Entry& e : entries_) tokens.push_back(e.token);
  for (int token : tokens) {
    // Looked up afresh each time, because an earlier callback may have changed entries_.
    auto it = std::find_if(entries_.begin(), entries_.end(), [token](const Entry& e) { return e.token == token; });
    if (it == entries_.end()) continue;
    // The copy keeps the callback alive if it removes itself while running.
    Callback callback = it->callback;
    callback(product);
  }
}

}  // namespace Tarnwick
