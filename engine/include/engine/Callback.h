// A callable kept for later (a tween's steps, a completion): like std::function, but move-only
// and never on the heap. A small callable lives inside the Callback; a larger one in a block
// of the engine's block pool, so callbacks made every frame reuse storage that already exists.
// An empty std::function or null function pointer makes an empty Callback.
#pragma once
#include <cstddef>
#include <functional>
#include <new>
#include <type_traits>
#include <utility>

#include "engine/BlockPool.h"

namespace engine {

template <class Signature>
class Callback;

namespace callback_detail {
template <class D>
struct MayBeEmpty : std::bool_constant<std::is_pointer_v<D> || std::is_member_pointer_v<D>> {};
template <class S>
struct MayBeEmpty<std::function<S>> : std::true_type {};
}  // namespace callback_detail

template <class R, class... Args>
class Callback<R(Args...)> {
 public:
  // Callables up to this size are kept inside.
  static constexpr std::size_t kInline = 48;

  Callback() = default;
  Callback(std::nullptr_t) {}
  template <class F, class D = std::decay_t<F>,
            class = std::enable_if_t<!std::is_same_v<D, Callback> && std::is_invocable_r_v<R, D&, Args...>>>
  Callback(F&& f) {
    if constexpr (callback_detail::MayBeEmpty<D>::value)
      if (!f) return;
    if constexpr (Inside<D>()) {
      ::new (static_cast<void*>(inline_)) D(std::forward<F>(f));
    } else {
      void* block = BlockPool::Take(sizeof(D));
      ::new (block) D(std::forward<F>(f));
      *reinterpret_cast<void**>(inline_) = block;
    }
    ops_ = &kOps<D>;
  }
  Callback(Callback&& o) noexcept { TakeFrom(o); }
  Callback& operator=(Callback&& o) noexcept {
    if (this != &o) {
      Clear();
      TakeFrom(o);
    }
    return *this;
  }
  Callback& operator=(std::nullptr_t) noexcept {
    Clear();
    return *this;
  }
  Callback(const Callback&) = delete;
  Callback& operator=(const Callback&) = delete;
  ~Callback() { Clear(); }

  explicit operator bool() const { return ops_ != nullptr; }
  R operator()(Args... args) { return ops_->call(inline_, std::forward<Args>(args)...); }

 private:
  struct Ops {
    R (*call)(void* storage, Args&&... args);
    void (*move)(void* from, void* to) noexcept;  // moves into empty storage and destroys the source
    void (*destroy)(void* storage) noexcept;
  };

  template <class D>
  static constexpr bool Inside() {
    return sizeof(D) <= kInline && alignof(D) <= alignof(std::max_align_t) &&
           std::is_nothrow_move_constructible_v<D>;
  }
  template <class D>
  static D& Target(void* storage) {
    if constexpr (Inside<D>())
      return *std::launder(static_cast<D*>(storage));
    else
      return **static_cast<D**>(storage);
  }
  template <class D>
  static constexpr Ops kOps = {
      [](void* s, Args&&... args) -> R { return static_cast<R>(Target<D>(s)(std::forward<Args>(args)...)); },
      [](void* from, void* to) noexcept {
        if constexpr (Inside<D>()) {
          ::new (to) D(std::move(Target<D>(from)));
          Target<D>(from).~D();
        } else {
          *static_cast<void**>(to) = *static_cast<void**>(from);
        }
      },
      [](void* s) noexcept {
        if constexpr (Inside<D>()) {
          Target<D>(s).~D();
        } else {
          D* d = &Target<D>(s);
          d->~D();
          BlockPool::Give(d, sizeof(D));
        }
      }};

  void TakeFrom(Callback& o) noexcept {
    if (!o.ops_) return;
    o.ops_->move(o.inline_, inline_);
    ops_ = std::exchange(o.ops_, nullptr);
  }
  void Clear() noexcept {
    if (const Ops* ops = std::exchange(ops_, nullptr)) ops->destroy(inline_);
  }

  alignas(std::max_align_t) unsigned char inline_[kInline];
  const Ops* ops_ = nullptr;
};

}  // namespace engine
