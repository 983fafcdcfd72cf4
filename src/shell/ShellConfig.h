// Configured values of the shell and the adverts, read from a data asset
// (assets/shell/config.json):
//   {"links":   {"privacy": URL, "rate": URL, "moreGames": URL, "developer": URL,
//                "promoted": [URL, URL, URL], "link1": URL, "link2": URL},
//    "adverts": {"appId": ID, "banner": ID, "rectangle": ID, "interstitial": ID, "rewarded": ID,
//                "showTestAds": bool, "showDebugLogs": bool}}
// Every field is optional. A link must be an http or https address without spaces or control
// characters; any other value is reported and left empty, so it is never opened.
#pragma once
#include <array>
#include <filesystem>
#include <string>

struct ShellConfig {
  std::string privacyUrl, rateUrl, moreGamesUrl, developerUrl;
  std::array<std::string, 3> promotedUrls;  // first, second and third promoted products
  std::string link1, link2;

  std::string appId, bannerId, rectangleId, interstitialId, rewardedId;
  bool showTestAds = false;
  bool showDebugLogs = false;

  // The values in use (empty until loaded).
  static const ShellConfig& Get();
  static void Set(ShellConfig config);
  // Whether Load or Set has supplied the values.
  static bool Loaded();
  // Reads the asset into Get(). False, with the reason in `error` (naming the file and the
  // field), when the file cannot be read or is not the shape above; the values then stay as
  // they were. Refused links are logged and left empty without failing the load.
  static bool Load(const std::filesystem::path& file, std::string& error);
  // A link the game may hand to the system browser.
  static bool IsSafeLink(const std::string& url);
};
