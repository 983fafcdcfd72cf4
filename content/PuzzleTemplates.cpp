#include "content/PuzzleTemplates.h"

#include "content/TemplateRegistry.h"

namespace content {

std::string CarTemplateKey(std::string_view skin, std::string_view kind) {
  return "cars/" + std::string(skin) + "/" + std::string(kind);
}

std::string ObstacleTemplateKey(std::string_view skin, std::string_view kind) {
  return "env/" + std::string(skin) + "/" + std::string(kind);
}

std::string EnvironmentTemplateKey(std::string_view skin) { return "env/" + std::string(skin) + "/environment"; }

// Registering again puts the same factories under the same keys, so a second call (or a call
// after the table was cleared) leaves every key registered exactly once.
void RegisterPuzzleTemplates() {
  RegisterCarTemplates();
  RegisterObstacleTemplates();
  RegisterEnvironmentTemplates();
  RegisterOverlayTemplates();
}

}  // namespace content
