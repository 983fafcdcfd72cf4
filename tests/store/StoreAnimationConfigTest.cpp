// The store's animation asset: the shipped file, the closing time, and damaged entries named.
#include "src/store/StoreAnimationConfig.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#ifndef LOTWHIRL_ASSETS_DIR
// Used when the build does not define the assets folder. The two parts join as adjacent string
// literals, so LOTWHIRL_TEST_DATA_DIR has to be a literal too, not a variable.
#define LOTWHIRL_ASSETS_DIR LOTWHIRL_TEST_DATA_DIR "/../../../assets"
#endif

using Tarnwick::StoreAnimationConfig;
using nlohmann::json;

TEST(StoreAnimationConfig, BackDurationIsTheLongestClosingList) {
  const json asset = {
      {"circleScaleBack", {{{"delay", 0.1}, {"duration", 0.3}, {"minValue", {1, 1, 1}}, {"maxValue", {0, 0, 0}}},
                           {{"delay", 0.0}, {"duration", 0.4}, {"minValue", {0, 0, 0}}, {"maxValue", {0, 0, 0}}}}},
      {"panelFadeBack", {{{"delay", 0.5}, {"duration", 0.2}, {"minValue", 1}, {"maxValue", 0}}}},
      // Opening lists do not count.
      {"panelFade", {{{"delay", 3}, {"duration", 3}, {"minValue", 0}, {"maxValue", 1}}}},
  };
  // A list lasts as long as the sum of delay and duration over its stages: circleScaleBack gives
  // (0.1 + 0.3) + (0.0 + 0.4) = 0.8, which beats panelFadeBack with 0.5 + 0.2 = 0.7. Taking the
  // longest single stage would give 0.7 instead.
  auto config = StoreAnimationConfig::FromJson(asset, "anim.json");
  EXPECT_FLOAT_EQ(config->backDuration, 0.8f);
  EXPECT_FLOAT_EQ(StoreAnimationConfig::GetListDuration(config->panelFade), 6.f);
  EXPECT_FLOAT_EQ(StoreAnimationConfig::GetListDuration(config->previewFade), 0.f);
  // backDuration is a stored result, so editing a list leaves it stale until OnValuesChanged
  // recomputes it. The new stage sets just a delay of 2, which is longer than the 0.8 from before.
  config->previewFadeBack.push_back({});
  config->previewFadeBack.back().delay = 2;
  config->OnValuesChanged();
  EXPECT_FLOAT_EQ(config->backDuration, 2.f);

  std::string error;
  auto shipped = StoreAnimationConfig::LoadFile(std::string(LOTWHIRL_ASSETS_DIR) + "/store/store_animation.json", &error);
  ASSERT_TRUE(shipped) << error;
  EXPECT_EQ(shipped->circleScale.size(), 1u);
  EXPECT_GT(shipped->backDuration, 0.f);
}

TEST(StoreAnimationConfig, DamagedStagesAreNamed) {
  struct Case {
    const char* asset;
    const char* says;
  };
  // Each message names the list, the stage index and, where it applies, the field. Scalar lists
  // take plain numbers, while scale, colour and position lists take arrays with their own lengths.
  const Case cases[] = {
      {R"([])", "anim.json: top level: expected an object"},
      {R"({"panelFade": 3})", "panelFade: expected an array of stages"},
      {R"({"panelFade": [{"duration": 1, "minValue": 0}]})", "panelFade[0]: maxValue: missing"},
      {R"({"panelFade": [{"duration": -1, "minValue": 0, "maxValue": 1}]})", "panelFade[0].duration: seconds must lie in 0..600"},
      {R"({"circleScale": [{"minValue": [1, 1], "maxValue": [1, 1, 1]}]})", "circleScale[0].minValue: expected an array of 3 numbers"},
      {R"({"circleColor": [{"minValue": [1, 1, 1, 1, 1], "maxValue": [1, 1, 1]}]})", "circleColor[0].minValue: expected an array of 3 to 4 numbers"},
      {R"({"previewPosition": [{"ease": "fast", "minValue": [0, 0], "maxValue": [0, 1]}]})", "previewPosition[0].ease: expected an easing id"},
  };
  for (const Case& c : cases) {
    try {
      StoreAnimationConfig::FromJson(json::parse(c.asset), "anim.json");
      ADD_FAILURE() << c.asset << " was accepted";
    } catch (const DataFileError& e) {
      // The expected text is searched for inside the message, so a case may leave out the file
      // name prefix.
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
  // An easing id outside the table eases linearly rather than failing.
  auto config = StoreAnimationConfig::FromJson(json::parse(R"({"panelFade": [{"ease": 99, "minValue": 0, "maxValue": 1}]})"), "a");
  EXPECT_EQ(config->panelFade[0].ease, Ease::Type::Linear);
  std::string error;
  // LoadFile reports failure through an empty result and the error string, whereas FromJson
  // throws.
  EXPECT_FALSE(StoreAnimationConfig::LoadFile("/nonexistent/anim.json", &error));
  EXPECT_NE(error.find("anim.json"), std::string::npos);
}
