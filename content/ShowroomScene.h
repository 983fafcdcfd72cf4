// "Showroom": a designer's preview of every registered object template, laid out on a floor in
// rows by key group, each labelled with its key, seen from above at an angle. "Sprites": every
// painted interface picture with its name.
#pragma once

namespace content {

constexpr const char* kShowroomScene = "Showroom";
constexpr const char* kSpriteSheetScene = "Sprites";

void RegisterShowroomScene();

}  // namespace content
