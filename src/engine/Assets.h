#pragma once
// Shared content by path: object templates (builder code), data assets (JSON under assets/),
// sprites (named images) and sound clips. None of it is owned by the objects that use it.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Math.h"

namespace velmora {

class GameObject;

// A named image. Pixels are loaded by the renderer when first drawn; headless runs never do.
struct Sprite {
  std::string name;
  std::string path;
  void* texture = nullptr;  // renderer-owned
  // Pixels, once the renderer has loaded them (0 before).
  mutable int width = 0, height = 0;
};

struct AudioClip {
  std::string name;
  std::string path;
  void* chunk = nullptr;  // audio-backend-owned
  float length = 0;       // seconds, when known
};

class Assets {
 public:
  using TemplateBuilder = std::function<GameObject*()>;

  // The assets folder: VELMORA_ASSETS from the environment, else found from the running
  // binary's own place: an installed tree's share/velmora, or the assets folder next to it
  // (a build folder links the source tree's there).
  static const std::string& Root();
  static void SetRoot(const std::string& dir);
  // Changes whenever the folder is set again (SetRoot, Reset): a reader of data assets can keep
  // what it read until then.
  static unsigned Revision();

  // Object templates. Instantiate builds a new object from the template at a placement.
  static void RegisterTemplate(std::string path, TemplateBuilder builder);
  static bool HasTemplate(std::string_view path);
  static GameObject* Instantiate(std::string_view path);
  static GameObject* Instantiate(std::string_view path, Vec3 position, Quat rotation, GameObject* parent = nullptr);
  static GameObject* InstantiateUnder(std::string_view path, GameObject* parent);
  // Every template path under a folder ("Meteors" gives "Meteors/…"), in name order.
  static std::vector<std::string> TemplatesUnder(std::string_view folder);

  // Data assets: "Powerups/Luck" reads assets/Powerups/Luck.json. A file above this size or
  // nested too deeply is refused with a warning.
  static constexpr size_t maxDataAssetBytes = 1 << 20;
  static std::optional<nlohmann::json> LoadJson(std::string_view path);
  // Every data asset under a folder, as (path, json), in name order.
  static std::vector<std::pair<std::string, nlohmann::json>> LoadAllJson(std::string_view folder);

  // Sprites by name, from assets/images/<name>.png; names can also be registered in code.
  static const Sprite* GetSprite(std::string_view name);
  static const Sprite* RegisterSprite(std::string_view name, std::string path = "");
  static std::vector<const Sprite*> AllSprites();

  static const AudioClip* GetClip(std::string_view name);
  static const AudioClip* RegisterClip(std::string_view name, std::string path = "");

  // Forgets registered templates (tests).
  static void ClearTemplates();
  // A fresh engine (tests): the game's own templates only, the default assets folder, and no
  // sprite or clip registered in code. Sprites and clips stay valid where they are held, and
  // a file's sprite or clip is the same object again.
  static void Reset();

 private:
  static GameObject* Build(std::string_view path, const std::function<void(GameObject*)>& place);
};

}  // namespace velmora
