// Plain named-value records of the designers' tables. Nothing fills or reads them.
#pragma once
#include <string>

struct StringValues {
  std::string Name;
  std::string value;
  std::string defaultValue;
};

struct FloatValues {
  std::string Name;
  float value = 0;
  float defaultValue = 0;
};

struct BoleanValues {
  std::string Name;
  bool value = false;
  bool defaultValue = false;
};
