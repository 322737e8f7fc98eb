#pragma once
// Pieces of the level scenes that tests build as well, so that a test field stands exactly
// where the game's does.
namespace velmora {

class GameObject;

namespace LevelScenes {

// The field's floor: its top face at y = 0, where the spawner and the fixed-tile correction
// count rows from, so resting tiles have their centres at 0.5, 1.5, …
GameObject* BuildFloor();

// A picture far behind the field, `depth` in front of the main camera, covering the camera's
// whole view at any window shape (its CameraBackdrop) and drawn in sortingOrder among the
// other skies.
GameObject* BuildSky(const char* name, const char* sprite, float depth, int sortingOrder);

// The storm's night sky, lamps, lightning and thunder, added to a grid level scene
// ("GamePlayStorm").
void BuildStorm();

}  // namespace LevelScenes
}  // namespace velmora
