// The store screen of the puzzle scene: its canvas, panels, tabs, buttons and the templates of
// its pages, tiles and page dots, wired to a StoreUIController.
#pragma once

namespace engine {
class SceneObject;
}

namespace Tarnwick {
class StoreUIController;
}

namespace content {

// Builds the (closed) store screen; its buttons are named after their handlers:
// "CloseStoreButton", "StoreBackgroundCloseButton", "UnlockRandomButton", "GetCoinsForAds",
// "CharacterSkinTab", "EnvironmentSkinTab", and the tiles "StoreItem_<product id>".
Tarnwick::StoreUIController* BuildStoreScreen();

}  // namespace content
