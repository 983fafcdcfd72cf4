// The one notice a player gets when the game cannot save (a full disk, a read-only data folder):
// "Progress cannot be saved" across the top of the screen for a few seconds, over every scene
// (adverts and the consent panel too), the first time a save fails in a run. The savers keep trying; the notice does not come back.
#pragma once

namespace content {

inline constexpr const char* kSaveNoticeText = "Progress cannot be saved";
inline constexpr float kSaveNoticeSeconds = 4.f;

// Once per run, beside the back action; the notice lives across scene loads.
void InstallSaveNotice();

}  // namespace content
