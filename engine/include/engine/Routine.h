// Timed routines on C++20 coroutines. A routine is started by a component; its first step runs
// at once, up to its first wait:
//
//   engine::Routine Blink() {
//     co_await engine::WaitSeconds(0.5f);     // scaled time: stops while the time scale is 0
//     co_await engine::WaitRealSeconds(1.f);  // real time: goes on while paused
//     co_await engine::NextFrame();
//     co_await engine::NextFixedStep();
//     co_await OtherRoutine();                // runs the other routine to its end, then goes on
//   }
#pragma once
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <utility>

namespace engine {

class Component;
struct RoutineTask;

enum class WaitKind : uint8_t { None, Seconds, RealSeconds, Frame, FixedStep, Routine };

struct RoutineHandle {
  uint32_t id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const RoutineHandle&) const = default;
  // True while the routine has not finished or been stopped.
  bool Running() const;
};

class Routine {
 public:
  struct promise_type {
    std::coroutine_handle<promise_type> parent;  // the routine that awaits this one, if any
    RoutineTask* task = nullptr;

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
    // Frames come from the engine's pool of reused blocks: routines started every frame (a bump,
    // a car leaving) do not go to the heap.
    static void* operator new(std::size_t bytes);
    static void operator delete(void* frame, std::size_t bytes) noexcept;
  };

  Routine() = default;
  explicit Routine(std::coroutine_handle<promise_type> h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  ~Routine() {
    if (h_) h_.destroy();
  }
  std::coroutine_handle<promise_type> Release() { return std::exchange(h_, {}); }
  explicit operator bool() const { return static_cast<bool>(h_); }

  // Awaiting a routine runs it inside the current one.
  bool await_ready() const noexcept { return !h_ || h_.done(); }
  std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> awaiting) noexcept;
  void await_resume() const noexcept {}

 private:
  std::coroutine_handle<promise_type> h_;
};

// Waits; each records what it waits for in the running routine's task.
struct Wait {
  WaitKind kind;
  float seconds = 0;
  RoutineHandle other{};
  bool await_ready() const noexcept;
  void await_suspend(std::coroutine_handle<Routine::promise_type> h) noexcept;
  void await_resume() const noexcept {}
};

inline Wait WaitSeconds(float s) { return {WaitKind::Seconds, s}; }
inline Wait WaitRealSeconds(float s) { return {WaitKind::RealSeconds, s}; }
inline Wait NextFrame() { return {WaitKind::Frame}; }
inline Wait NextFixedStep() { return {WaitKind::FixedStep}; }
inline Wait WaitFor(RoutineHandle other) { return {WaitKind::Routine, 0, other}; }

// Scaled time counted frame by frame, for a routine that animates a value over a duration:
//
//   for (engine::Timed run(0.3f); co_await run.Frame();) SetAlpha(from + (to - from) * run.Progress());
//   SetAlpha(to);
//
// `Frame()` waits for the next frame and adds its scaled time. After the frame that reached the
// duration it answers false at once, without waiting. So the loop's body runs on every frame from
// the next one on, at least once, the last time with the elapsed time at or just past the
// duration (it is not clamped). A loop that must end on the exact value sets it after; one that
// sets only that value on the last frame stops with `co_await run.Frame() && !run.Done()`.
class Timed {
 public:
  explicit Timed(float duration) : duration_(duration) {}

  struct Step {
    Timed& timed;
    bool await_ready() const noexcept { return timed.Done(); }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const noexcept { NextFrame().await_suspend(h); }
    bool await_resume() const noexcept;
  };
  Step Frame() { return {*this}; }

  float Elapsed() const { return elapsed_; }
  // Elapsed over duration, not clamped; 1 for a duration of 0.
  float Progress() const { return duration_ > 0 ? elapsed_ / duration_ : 1.f; }
  // True once a frame has been counted and the duration is reached.
  bool Done() const { return stepped_ && elapsed_ >= duration_; }

 private:
  float duration_;
  float elapsed_ = 0;
  bool stepped_ = false;
};

}  // namespace engine
