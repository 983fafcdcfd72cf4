// The guided tutorials of the puzzle: per level, the cars the player must swipe, in order, and the
// way the finger must move for each.
//
// Asset: {"tutorials": [{"level": 0, "steps": [{"carId": 1, "direction": "Right"}, ...]}, ...]}
//   "level" is the level's index in the level database (the persisted actual level number);
//   "carId" indexes the level's car list; "direction" is "Left", "Top", "Right" or "Down".
#pragma once
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "src/puzzle/core/LevelDatabase.h"

class TutorialInfo {
 public:
  // The way the finger moves on the screen.
  enum class SwipeDirection { Left = 0, Top = 1, Right = 2, Down = 3 };

  class TutorialStep {
   public:
    TutorialStep(int carId, SwipeDirection direction) : carId_(carId), direction_(direction) {}
    int CarId() const { return carId_; }
    SwipeDirection Direction() const { return direction_; }

   private:
    int carId_;
    SwipeDirection direction_;
  };

  TutorialInfo(const Tarnwick::Level* level, std::vector<TutorialStep> steps) : level_(level), steps_(std::move(steps)) {}

  const Tarnwick::Level* Level() const { return level_; }
  int StepsCount() const { return static_cast<int>(steps_.size()); }
  // index must lie in 0..StepsCount()-1.
  const TutorialStep& GetStep(int index) const { return steps_[static_cast<size_t>(index)]; }

 private:
  const Tarnwick::Level* level_;
  std::vector<TutorialStep> steps_;
};

const char* SwipeDirectionName(TutorialInfo::SwipeDirection direction);
std::optional<TutorialInfo::SwipeDirection> ParseSwipeDirection(std::string_view name);

class TutorialDatabase {
 public:
  explicit TutorialDatabase(std::vector<TutorialInfo> tutorials) : tutorials_(std::move(tutorials)) {}

  const std::vector<TutorialInfo>& Tutorials() const { return tutorials_; }
  // The tutorial of this very level asset, or null.
  const TutorialInfo* GetTutorial(const Tarnwick::Level* level) const;

 private:
  std::vector<TutorialInfo> tutorials_;
};

// Reads the asset against the levels it names. Throws DataFileError naming the file and the entry
// for a damaged file, an unknown level, a tutorial without steps, a car the level does not have,
// an unknown direction, or a second tutorial for one level.
std::unique_ptr<TutorialDatabase> LoadTutorialDatabase(const std::filesystem::path& file, const Tarnwick::LevelDatabase& levels);
std::unique_ptr<TutorialDatabase> ParseTutorialDatabase(const nlohmann::json& document, std::string_view source,
                                                        const Tarnwick::LevelDatabase& levels);
