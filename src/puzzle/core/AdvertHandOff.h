// The device preference keys through which the puzzle talks to the advert layer outside the
// program. All hold ints; a key never written reads as 0.
#pragma once

namespace AdvertHandOff {

// 1 once two puzzle levels have ended (then every level end asks for an interstitial); the
// interface sets it back to 0 when a watched reward pays for a level skip.
inline constexpr const char* kAdServingStartLotwhirl = "AdServingStartLotwhirl";
// 1: a request for an interstitial (at a level end, or on leaving the puzzle).
inline constexpr const char* kLvlCompleteAdCallDB = "LvlCompleteAdCallDB";
// Written by the layer: 1 when it wants an interstitial on leaving the puzzle.
inline constexpr const char* kAdServingStart = "AdServingStart";
// 1: a request for a rewarded video.
inline constexpr const char* kRewardAdCallDB = "RewardAdCallDB";
// Written by the layer: 1 reward earned, 2 video not available, 3 no network; reset to 0 once
// acted on.
inline constexpr const char* kRewardWacthed = "RewardWacthed";
// Set to 0 when the layer reported no video.
inline constexpr const char* kRewardCompleted = "RewardCompleted";

inline constexpr int kRewardEarned = 1;
inline constexpr int kRewardNotAvailable = 2;
inline constexpr int kRewardNoNetwork = 3;

}  // namespace AdvertHandOff
