// Loading scenes, as the frame runs it: engine internals, not for game code.
#pragma once
#include <memory>
#include <string>

#include "engine/Scene.h"

namespace engine::internal::SceneLoading {

// The scene new objects go to, and the bucket of objects kept across loads.
Scene* Active();
Scene* Persistent();
// Queues a load for the end of this frame (nextFrame: of the next one).
void Request(std::string name, std::shared_ptr<AsyncLoadState> async, bool nextFrame);
// Replaces the active scene now.
void LoadNow(const std::string& name);
// The loads due at this frame end, in the order they were asked for.
void RunDue();
// No scene, nothing queued (every object is already gone).
void Reset();

}  // namespace engine::internal::SceneLoading
