#pragma once

#include "engine/core/runtime.h"

namespace game {

class LeaderBoardsPopup;
class CollectionPage;
class HomeScene;
class HomeView;
class HomeController;

// Builds the home scene "Scenes/Home" into the current scene.
void BuildHomeScene(engine::Runtime& runtime);

// The pieces of the home scene's build, shared by its two builder files.
namespace home_build {

struct Pages {
    HomeScene* scene = nullptr;
    LeaderBoardsPopup* leaderBoard = nullptr;
    CollectionPage* collection = nullptr;
};
// Runs a controller handler; the controller sits on the scene's root, added last.
void Call(engine::GameObject* root, void (HomeController::*handler)());
// The paged screen: leaderboard, home and collection pages and the tab bar.
Pages BuildPages(engine::GameObject* root, engine::GameObject* screen);
// The popups over the screen, wired into the view.
void BuildPopups(engine::GameObject* root, engine::GameObject* parent, HomeView* view);

}  // namespace home_build
}  // namespace game
