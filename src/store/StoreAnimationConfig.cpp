/*
 * Turns a JSON object into a StoreAnimationConfig and refuses it as a whole at the first bad
 * entry. LoadFile reads the file and hands the parsed object to FromJson, which has a Reader fill
 * the twelve lists and then derives the closing time. Reader reports faults by throwing
 * DataFileError with the source and the path of the entry; FromJson lets that pass to its caller,
 * while LoadFile turns it into a null pointer and a message.
 */
#include "src/store/StoreAnimationConfig.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/BoundedFile.h"

namespace Tarnwick {
namespace {

using nlohmann::json;

// Keeps a reference to the caller's string, so a Reader must not outlive it.
struct Reader {
  const std::string& source;

  // Gives messages such as "store_animation.json: panelFade[2].delay: expected a number".
  [[noreturn]] void Fail(const std::string& path, const std::string& what) const {
    throw DataFileError(source + ": " + path + ": " + what);
  }

  float Number(const json& v, const std::string& path) const {
    if (!v.is_number()) Fail(path, "expected a number");
    const double d = v.get<double>();
    if (!std::isfinite(d)) Fail(path, "expected a finite number");
    return static_cast<float>(d);
  }

  // An absent key means 0 seconds; a present one must be a number from 0 to 600, both ends
  // allowed.
  float Seconds(const json& stage, const std::string& path, const char* key) const {
    auto it = stage.find(key);
    if (it == stage.end()) return 0;
    const float s = Number(*it, path + "." + key);
    if (s < 0 || s > 600) Fail(path + "." + key, "seconds must lie in 0..600");
    return s;
  }

  std::vector<float> Numbers(const json& v, const std::string& path, size_t min, size_t max) const {
    if (!v.is_array() || v.size() < min || v.size() > max)
      Fail(path, "expected an array of " + std::to_string(min) + (min == max ? "" : " to " + std::to_string(max)) +
                     " numbers");
    std::vector<float> out;
    for (size_t i = 0; i < v.size(); ++i) out.push_back(Number(v[i], path + "[" + std::to_string(i) + "]"));
    return out;
  }

  void Value(const json& v, const std::string& path, Vec3& out) const {
    auto n = Numbers(v, path, 3, 3);
    out = {n[0], n[1], n[2]};
  }
  void Value(const json& v, const std::string& path, Vec2& out) const {
    auto n = Numbers(v, path, 2, 2);
    out = {n[0], n[1]};
  }
  void Value(const json& v, const std::string& path, Color& out) const {
    auto n = Numbers(v, path, 3, 4);
    out = {n[0], n[1], n[2], n.size() == 4 ? n[3] : 1.f};
  }
  void Value(const json& v, const std::string& path, float& out) const { out = Number(v, path); }

  template <class T>
  void List(const json& asset, const char* name, std::vector<AnimationStageOf<T>>& out) const {
    out.clear();
    auto it = asset.find(name);
    if (it == asset.end()) return;
    if (!it->is_array()) Fail(name, "expected an array of stages");
    for (size_t i = 0; i < it->size(); ++i) {
      const std::string path = std::string(name) + "[" + std::to_string(i) + "]";
      const json& s = (*it)[i];
      if (!s.is_object()) Fail(path, "expected an object");
      AnimationStageOf<T> stage;
      stage.delay = Seconds(s, path, "delay");
      stage.duration = Seconds(s, path, "duration");
      if (auto e = s.find("ease"); e != s.end()) {
        // A whole number written as 2.0 is a float to the JSON library and is refused here.
        if (!e->is_number_integer()) Fail(path + ".ease", "expected an easing id");
        // Taken as 64 bits so that a large id is compared with the table's range before it is
        // narrowed; 4294967297 becomes Linear rather than 1.
        const auto id = e->get<int64_t>();
        // An id outside the table eases linearly.
        stage.ease = id >= 0 && id <= 30 ? static_cast<Ease::Type>(id) : Ease::Type::Linear;
      }
      for (const char* key : {"minValue", "maxValue"}) {
        auto v = s.find(key);
        if (v == s.end()) Fail(path, std::string(key) + ": missing");
        // The second letter tells the keys apart: 'i' in minValue, 'a' in maxValue. The type of
        // the stage member picks the Value overload, and with it the number of values demanded.
        Value(*v, path + "." + key, key[1] == 'i' ? stage.minValue : stage.maxValue);
      }
      out.push_back(stage);
    }
  }
};

}  // namespace

void StoreAnimationConfig::OnValuesChanged() {
  backDuration = std::max({GetListDuration(circleScaleBack), GetListDuration(circleColorBack),
                           GetListDuration(panelPositionBack), GetListDuration(panelFadeBack),
                           GetListDuration(previewPositionBack), GetListDuration(previewFadeBack)});
}

std::shared_ptr<StoreAnimationConfig> StoreAnimationConfig::FromJson(const json& asset, const std::string& source) {
  Reader r{source};
  if (!asset.is_object()) r.Fail("top level", "expected an object");
  auto c = std::make_shared<StoreAnimationConfig>();
  r.List(asset, "circleScale", c->circleScale);
  r.List(asset, "circleColor", c->circleColor);
  r.List(asset, "circleScaleBack", c->circleScaleBack);
  r.List(asset, "circleColorBack", c->circleColorBack);
  r.List(asset, "panelPosition", c->panelPosition);
  r.List(asset, "panelFade", c->panelFade);
  r.List(asset, "panelPositionBack", c->panelPositionBack);
  r.List(asset, "panelFadeBack", c->panelFadeBack);
  r.List(asset, "previewPosition", c->previewPosition);
  r.List(asset, "previewFade", c->previewFade);
  r.List(asset, "previewPositionBack", c->previewPositionBack);
  r.List(asset, "previewFadeBack", c->previewFadeBack);
  c->OnValuesChanged();
  return c;
}

std::shared_ptr<StoreAnimationConfig> StoreAnimationConfig::LoadFile(const std::filesystem::path& path,
                                                                     std::string* error) {
  json asset;
  const engine::FileReadResult read = engine::ReadJsonFile(path, {256u << 10, 16}, asset);
  try {
    // Thrown only to be caught below, so read failures and format errors leave by the same path.
    if (!read.ok())
      throw DataFileError(read.status == engine::FileStatus::Missing ? path.filename().string() + ": missing" : read.error);
    return FromJson(asset, path.filename().string());
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    return nullptr;
  }
}

}  // namespace Tarnwick
