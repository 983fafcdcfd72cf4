// The front end's speed and size, on the software renderer: a rendered puzzle frame of the
// largest level at 720 x 1280 with two rasteriser threads (aim: 60 frames a second or more),
// the same lot while every car drives out, the main menu and the driving mode while driving (same aim), the worst frame of the first two
// seconds of the menu and of the puzzle (aim: at most twice the steady frame), the windowed game
// from start to its first frame, opened on the puzzle too (aim: under 300 ms), and the resident memory of a windowed session (aim: under
// 150 MB). Rendered frames count the process's heap allocations, the game's own (aim: none) and
// the GL driver's apart. Frame figures stand beside the trivial quad drawn on the same context
// in the same run (aim: within 5 of them); start to first frame beside this program started the
// same way to a trivial quad's first frame. Runs offscreen: SDL_VIDEODRIVER=offscreen.
#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <fstream>
#include <thread>
#include <string>

#include "app/Game.h"
#include "bench/LargestLevel.h"
#include "bench/MeasuringTime.h"
#include "bench/CountingMalloc.h"
#include "bench/DriveOut.h"
#include "bench/TrivialQuad.h"
#include "content/PuzzleScene.h"
#include "content/Scenes.h"
#include "engine/Application.h"
#include "engine/Dump.h"
#include "engine/Engine.h"
#include "engine/Prefs.h"
#include "engine/platform/GlRenderer.h"
#include "engine/Input.h"
#include "engine/Scene.h"
#include "engine/platform/Window.h"
#include "src/driving/GManager.h"
#include "src/puzzle/flow/GameController.h"
#include "src/puzzle/flow/LevelObjectsSpawner.h"
#include "src/shell/MissionSelection_CS.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

namespace {

fs::path FreshDataDir(const char* what) {
  fs::path dir = fs::temp_directory_path() / (std::string("lotwhirl-bench-") + what + "-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// The game at 720 x 1280 drawn offscreen with two rasteriser threads, on a data folder of its
// own, opened on `scene` once `prefs` have been set.
class RenderedSession {
 public:
  RenderedSession(benchmark::State& state, const std::string& scene, const std::function<void()>& prefs = {})
      : dir_(FreshDataDir("frame")) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("LP_NUM_THREADS", "2", 1);
    options_.dataDir = dir_;
    options_.headless = true;
    options_.seed = 7;
    options_.screenWidth = 720;
    options_.screenHeight = 1280;
    options_.startScene = scene;
    app::SetUpGame(options_);
    if (prefs) prefs();
    std::string error;
    if (!window_.Open(720, 1280, "bench", error, true)) {
      state.SkipWithError(("no offscreen GL ES context: " + error).c_str());
      return;
    }
    renderer_ = std::make_unique<engine::platform::GlRenderer>();
    if (!renderer_->Ready()) {
      state.SkipWithError(renderer_->Error().c_str());
      return;
    }
    // As the game does: the scene loaded, then the warm-up while the first picture is up.
    app::StartGame(options_);
    renderer_->WarmUp();
    ok_ = true;
  }
  ~RenderedSession() {
    app::ShutDownGame();
    engine::Engine::Reset();
    renderer_.reset();
    fs::remove_all(dir_);
  }
  bool Ok() const { return ok_; }
  static void Frame() {
    engine::Engine::Get().Frame(1.f / 60);
    glFinish();
  }

 private:
  fs::path dir_;
  app::Options options_;
  engine::platform::Window window_;
  std::unique_ptr<engine::platform::GlRenderer> renderer_;
  bool ok_ = false;
};

// The benchmark's frames measured: the median wall time (and frames a second), the work of every
// thread per frame (the rasteriser's included; steadier than wall time on a busy machine), the
// trivial quad drawn every fourth frame, and the heap allocations of the whole process per
// frame, the GL driver's apart. `between` runs after each frame, untimed and uncounted (a fresh start when one is due).
void MeasureFrames(benchmark::State& state, const std::function<void()>& between = {}) {
  bench::TrivialQuad quad(720, 1280);
  std::vector<double> frameMs;
  frameMs.reserve(1 << 14);
  double cpuMs = 0;
  auto cpuNow = [] {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
  };
  process_allocations::ForgetCallers();
  if (!process_allocations::CountCallersIn("_dri.so")) state.SkipWithError("the GL driver's library is not loaded");
  // llvmpipe compiles its shader variants with LLVM, now and then in the middle of a run.
  process_allocations::CountCallersIn("libLLVM");
  process_allocations::Count allocations;
  for (auto _ : state) {
    const double c0 = cpuNow();
    const auto t0 = std::chrono::steady_clock::now();
    RenderedSession::Frame();
    frameMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    cpuMs += cpuNow() - c0;
    allocations.Stop();
    state.PauseTiming();
    if (frameMs.size() % 4 == 0) quad.Measure();
    if (between) between();
    state.ResumeTiming();
    allocations.Resume();
  }
  allocations.Stop();
  const double n = static_cast<double>(std::max<size_t>(frameMs.size(), 1));
  const double median = bench::TrivialQuad::Median(frameMs), quadMs = quad.MedianMs();
  state.counters["frame_ms"] = median;
  state.counters["fps"] = median > 0 ? 1000.0 / median : 0.0;
  state.counters["cpu_ms"] = cpuMs / n;
  state.counters["quad_ms"] = quadMs;
  state.counters["x_quad"] = quadMs > 0 ? median / quadMs : 0.0;
  // The GL driver's own apart from the game's, and the whole process's. llvmpipe shades vertices
  // on the processor and takes a buffer from the heap for every few hundred vertices of every
  // instance it draws, one for every buffer upload, and blocks for the rasteriser's bins.
  const auto driver = static_cast<double>(allocations.Foreign());
  const auto all = static_cast<double>(allocations.Allocations());
  state.counters["allocs_per_frame"] = (all - driver) / n;
  state.counters["driver_allocs_per_frame"] = driver / n;
  state.counters["process_allocs_per_frame"] = all / n;
}

// The level with the most cars, or -1 with the benchmark skipped when there is none.
int LargestLevelOrSkip(benchmark::State& state) {
  const int level = bench::LargestLevel(content::PuzzleLevels().get());
  if (level < 0) state.SkipWithError("the shipped database has no level");
  return level;
}

// Prefs that open the puzzle on `level`, its tutorial behind the player.
std::function<void()> OnLevel(int level) {
  return [level] {
    engine::Prefs::SetInt("settings_ActualLevelID", level);
    engine::Prefs::SetInt("settings_CurrentLevelID", level);
    engine::Prefs::SetInt("StartTutorial", 1);
  };
}

// Past the opening, play starts (as the first tap starts it) and the cars pop in.
void StartPlay() {
  for (int i = 0; i < 120; ++i) RenderedSession::Frame();
  GameController::StartGame();
  for (int i = 0; i < 300; ++i) RenderedSession::Frame();
}

// The puzzle on the level with the most cars, play started and every car on the lot.
void BM_RenderedPuzzleFrame(benchmark::State& state) {
  const int level = LargestLevelOrSkip(state);
  if (level < 0) return;
  RenderedSession session(state, "Game", OnLevel(level));
  if (!session.Ok()) return;
  StartPlay();
  int carsShown = 0;
  if (auto cars = engine::Dump::Peek()["puzzle"]["cars"]; cars.is_array())
    for (const auto& car : cars) carsShown += car.value("active", false) ? 1 : 0;
  MeasureFrames(state);
  state.counters["level"] = level;
  state.counters["cars"] = carsShown;
}

// The same lot with every car swiped at once, drawn: cars driving out and bumping back, with
// their tilts, highlights, sounds and dust. The lot is laid out again (untimed) whenever the
// drive has settled, after one whole drive that fills the pools.
void BM_RenderedDriveOutFrame(benchmark::State& state) {
  const int level = LargestLevelOrSkip(state);
  if (level < 0) return;
  RenderedSession session(state, "Game", OnLevel(level));
  if (!session.Ok()) return;
  StartPlay();
  bench::StartDrive(level);
  for (int i = 0; i < 600 && !bench::DriveSettled(); ++i) RenderedSession::Frame();
  bench::StartDrive(level);
  int framesThisDrive = 0;
  MeasureFrames(state, [&] {
    if (++framesThisDrive < 600 && !bench::DriveSettled()) return;
    bench::StartDrive(level);
    framesThisDrive = 0;
  });
  state.counters["cars"] = static_cast<double>(LevelObjectsSpawner::MovablesCount());
}

// The main menu, settled.
void BM_RenderedMenuFrame(benchmark::State& state) {
  RenderedSession session(state, content::kMainMenuScene);
  if (!session.Ok()) return;
  for (int i = 0; i < 240; ++i) RenderedSession::Frame();
  MeasureFrames(state);
}

// The driving mode with the car under way: the accelerator held from the start of level 3, and
// a fresh start (untimed) whenever the car reaches the yard's first wall.
void BM_RenderedDrivingFrame(benchmark::State& state) {
  auto open = [] {
    MissionSelection_CS::levelno = 3;
    engine::Scenes::LoadNow(content::kDrivingScene);
    engine::Input::QueueKey("up", true);
    for (int i = 0; i < 30; ++i) RenderedSession::Frame();
  };
  RenderedSession session(state, content::kDrivingScene);
  if (!session.Ok()) return;
  for (int i = 0; i < 60; ++i) RenderedSession::Frame();
  open();
  MeasureFrames(state, [&open] {
    GManager* gm = GManager::gm.Get();
    if (!gm || !gm->PlayerCar() || gm->PlayerCar()->GetTransform().Position().z > -16.f) open();
  });
}

// The first two seconds of a scene, frame by frame, against its steady frame (the median of the
// two seconds after): the worst of them (aim: no more than twice the steady frame). `during`
// runs before each of the first frames with their number.
void MeasureOpening(benchmark::State& state, const std::function<void(int)>& during = {}) {
  std::vector<double> opening, steady;
  auto timed = [] {
    const auto t0 = std::chrono::steady_clock::now();
    RenderedSession::Frame();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  };
  for (auto _ : state) {
    for (int i = 0; i < 120; ++i) {
      if (during) during(i);
      opening.push_back(timed());
    }
    for (int i = 0; i < 120; ++i) steady.push_back(timed());
    state.SetIterationTime(*std::max_element(opening.begin(), opening.end()) / 1000.0);
  }
  const double worst = *std::max_element(opening.begin(), opening.end());
  const double median = bench::TrivialQuad::Median(steady);
  state.counters["worst_ms"] = worst;
  state.counters["worst_frame"] = static_cast<double>(std::max_element(opening.begin(), opening.end()) - opening.begin());
  state.counters["steady_ms"] = median;
  state.counters["x_steady"] = median > 0 ? worst / median : 0.0;
  bench::TrivialQuad quad(720, 1280);
  for (int i = 0; i < 30; ++i) quad.Measure();
  state.counters["quad_ms"] = quad.MedianMs();
}

// The main menu opened straight after the renderer is made (as the game's splash ends).
void BM_MenuOpeningWorstFrame(benchmark::State& state) {
  RenderedSession session(state, content::kMainMenuScene);
  if (!session.Ok()) return;
  MeasureOpening(state);
}

// The puzzle on the largest lot: its opening, play started after one second and the cars
// popping in.
void BM_PuzzleOpeningWorstFrame(benchmark::State& state) {
  const int level = LargestLevelOrSkip(state);
  if (level < 0) return;
  RenderedSession session(state, "Game", OnLevel(level));
  if (!session.Ok()) return;
  MeasureOpening(state, [](int frame) {
    if (frame == 60) GameController::StartGame();
  });
}

// Runs `args` (the program first) offscreen to its end; its wall time and, when asked for,
// its peak resident memory (read every 20 ms, so only a run that is not timed to the
// millisecond asks).
bool RunOffscreen(const std::vector<std::string>& args, double& seconds, long* maxRssKb = nullptr) {
  // Spawned, not forked: a forked copy of this process would count its own pages as the game's.
  std::vector<const char*> argv;
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  argv.push_back(nullptr);
  const char* bin = argv[0];
  std::vector<std::string> env = {"SDL_VIDEODRIVER=offscreen", "ALSOFT_DRIVERS=null", "LP_NUM_THREADS=2"};
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "SDL_VIDEODRIVER=", 16) && std::strncmp(*e, "ALSOFT_DRIVERS=", 15) && std::strncmp(*e, "LP_NUM_THREADS=", 15))
      env.emplace_back(*e);
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  auto start = std::chrono::steady_clock::now();
  pid_t pid = -1;
  int spawned = posix_spawn(&pid, bin, &actions, nullptr, const_cast<char* const*>(argv.data()), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;
  // The peak resident size so far, read while the game runs (the parent's own usage figures
  // would count the pages the spawned child shared with it before it started the game).
  int status = 0;
  if (maxRssKb) {
    *maxRssKb = 0;
    std::string statusFile = "/proc/" + std::to_string(pid) + "/status";
    while (waitpid(pid, &status, WNOHANG) == 0) {
      std::ifstream in(statusFile);
      for (std::string line; std::getline(in, line);)
        if (line.rfind("VmHWM:", 0) == 0) *maxRssKb = std::max(*maxRssKb, std::atol(line.c_str() + 6));
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  } else {
    waitpid(pid, &status, 0);
  }
  seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Runs the windowed game offscreen for `frames` frames; its wall time and, when asked for, its
// peak resident memory.
bool RunWindowed(int frames, double& seconds, long* maxRssKb, const std::vector<std::string>& extra = {}) {
  fs::path dir = FreshDataDir("session");
  std::vector<std::string> args = {std::string(LOTWHIRL_BINARY_DIR) + "/app/lotwhirl", "--frames", std::to_string(frames),
                                   "--data-dir", dir.string()};
  args.insert(args.end(), extra.begin(), extra.end());
  const bool ok = RunOffscreen(args, seconds, maxRssKb);
  fs::remove_all(dir);
  return ok;
}

// Given as this program's only argument, it starts as the windowed game does and shows a
// trivial quad as its first frame: the machine's floor for a start to the first frame.
constexpr const char* kQuadFirstFrame = "--trivial-quad-first-frame";

int ShowTrivialQuadFirstFrame() {
  // The game's window: half the phone's 1080 x 1920.
  engine::platform::Window window;
  std::string error;
  if (!window.Open(540, 960, "bench", error)) return 1;
  bench::TrivialQuad quad(540, 960, 0);
  quad.Measure();
  window.Present();
  return quad.Ok() ? 0 : 1;
}

// Wall time, in milliseconds, of this program started to a trivial quad's first frame; 0 when
// it fails.
double TrivialQuadStartMs() {
  double seconds = 0;
  return RunOffscreen({fs::read_symlink("/proc/self/exe").string(), kQuadFirstFrame}, seconds) ? seconds * 1e3 : 0;
}

// The windowed game from its start to its first frame (and out), `extra` on its command line,
// beside this program started to a trivial quad's first frame the same way, run for run.
void MeasureStartToFirstFrame(benchmark::State& state, const std::vector<std::string>& extra = {}) {
  std::vector<double> game, quad;
  for (auto _ : state) {
    double seconds = 0;
    if (!RunWindowed(1, seconds, nullptr, extra)) {
      state.SkipWithError("the windowed game did not run");
      return;
    }
    state.SetIterationTime(seconds);
    game.push_back(seconds * 1e3);
    quad.push_back(TrivialQuadStartMs());
  }
  const double gameMs = bench::TrivialQuad::Median(game), quadMs = bench::TrivialQuad::Median(quad);
  state.counters["first_frame_ms"] = gameMs;
  state.counters["quad_first_frame_ms"] = quadMs;
  state.counters["x_quad"] = quadMs > 0 ? gameMs / quadMs : 0.0;
}

void BM_WindowedStartToFirstFrame(benchmark::State& state) { MeasureStartToFirstFrame(state); }

// The same opened straight on the puzzle (aim: under 300 ms).
void BM_WindowedGameStartToFirstFrame(benchmark::State& state) { MeasureStartToFirstFrame(state, {"--start-scene", "Game"}); }

void BM_WindowedSessionResidentMemory(benchmark::State& state) {
  long peak = 0;
  for (auto _ : state) {
    double seconds = 0;
    long rss = 0;
    if (!RunWindowed(600, seconds, &rss)) {
      state.SkipWithError("the windowed game did not run");
      return;
    }
    peak = std::max(peak, rss);
  }
  state.counters["peak_resident_MB"] = static_cast<double>(peak) / 1024.0;
}

BENCHMARK(BM_RenderedPuzzleFrame)->Unit(benchmark::kMillisecond)->Apply(bench::MinTimeWhenMeasuring<2>)->UseRealTime();
BENCHMARK(BM_RenderedDriveOutFrame)->Unit(benchmark::kMillisecond)->Apply(bench::MinTimeWhenMeasuring<2>)->UseRealTime();
BENCHMARK(BM_RenderedMenuFrame)->Unit(benchmark::kMillisecond)->Apply(bench::MinTimeWhenMeasuring<2>)->UseRealTime();
BENCHMARK(BM_RenderedDrivingFrame)->Unit(benchmark::kMillisecond)->Apply(bench::MinTimeWhenMeasuring<2>)->UseRealTime();
BENCHMARK(BM_MenuOpeningWorstFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_PuzzleOpeningWorstFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_WindowedStartToFirstFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_WindowedGameStartToFirstFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_WindowedSessionResidentMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], kQuadFirstFrame) == 0) return ShowTrivialQuadFirstFrame();
  return bench::RunBenchmarks(argc, argv);
}
