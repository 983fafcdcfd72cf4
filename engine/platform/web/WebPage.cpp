#include "engine/platform/web/WebPage.h"

#include <emscripten.h>

namespace engine::platform::web {

// The page's own script (app/web/index.html) installs Module.page; a page without it (a bare
// test page) leaves the canvas as it is.
EM_JS(void, lotwhirl_shape_canvas, (int landscape), {
  if (Module.page && Module.page.shapeCanvas) Module.page.shapeCanvas(!!landscape);
});
EM_JS(void, lotwhirl_first_frame, (), {
  if (Module.page && Module.page.firstFrame) Module.page.firstFrame();
});
EM_JS(void, lotwhirl_closed, (), {
  if (Module.page && Module.page.closed) Module.page.closed();
});

EM_JS(int, lotwhirl_turn_asked, (), {
  return Module.page && Module.page.turnAsked && Module.page.turnAsked() ? 1 : 0;
});

void ShapeCanvas(bool landscape) { lotwhirl_shape_canvas(landscape ? 1 : 0); }
void FirstFrameShown() { lotwhirl_first_frame(); }
void GameClosed() { lotwhirl_closed(); }
bool TurnAsked() { return lotwhirl_turn_asked() != 0; }

}  // namespace engine::platform::web
