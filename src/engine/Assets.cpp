#include "engine/Assets.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <initializer_list>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "engine/Files.h"
#include "engine/JsonText.h"
#include "engine/GameObject.h"
#include "engine/Log.h"

namespace velmora {
namespace fs = std::filesystem;
namespace {
// Sprites or clips by name. Objects are never freed: components, materials and levels keep
// pointers to them for the whole run, and a file's object is handed out again after a reset
// so those pointers still compare equal.
template <class T>
struct Table {
  std::vector<std::unique_ptr<T>> store;
  std::map<std::string, T*, std::less<>> byName;
  std::map<std::string, T*> fileByPath;
  std::set<std::string, std::less<>> registered;  // names given in code, not found as files
  bool scanned = false;

  T* Make(std::string name, std::string path) {
    store.push_back(std::make_unique<T>(T{std::move(name), std::move(path)}));
    return store.back().get();
  }
  void Scan(const std::string& dir, std::initializer_list<const char*> extensions) {
    if (scanned) return;
    scanned = true;
    std::error_code ec;
    for (auto& e : fs::directory_iterator(dir, ec)) {
      bool wanted = false;
      for (const char* x : extensions) wanted |= e.path().extension() == x;
      std::string name = e.path().stem().string();
      if (!wanted || byName.count(name)) continue;
      T*& file = fileByPath[e.path().string()];
      if (!file) file = Make(name, e.path().string());
      byName[name] = file;
    }
  }
  T* Register(std::string_view name, std::string path) {
    if (auto it = byName.find(name); it != byName.end()) return it->second;
    registered.insert(std::string(name));
    return byName[std::string(name)] = Make(std::string(name), std::move(path));
  }
  // Files are read again on next use; with forgetRegistered, names given in code go too.
  void Rescan(bool forgetRegistered) {
    if (forgetRegistered) registered.clear();
    std::erase_if(byName, [this](const auto& kv) { return !registered.count(kv.first); });
    scanned = false;
  }
};

struct AssetState {
  std::string root;
  unsigned revision = 0;
  std::map<std::string, Assets::TemplateBuilder, std::less<>> templates;
  // The templates registered before the first reset: the game's own.
  std::optional<std::map<std::string, Assets::TemplateBuilder, std::less<>>> gameTemplates;
  Table<Sprite> sprites;
  Table<AudioClip> clips;
  // The objects of the builds under way, on one stack that nested builds grow and trim, so
  // instantiating a template does not allocate a list each time.
  std::vector<Ref<GameObject>> built;
};
AssetState& S() {
  static AssetState s;
  return s;
}
// Every sprite look-up comes here first: the folder's path is built only for a scan.
void ScanImages() {
  if (!S().sprites.scanned) S().sprites.Scan(Assets::Root() + "/images", {".png"});
}
void ScanSounds() {
  if (!S().clips.scanned) S().clips.Scan(Assets::Root() + "/sounds", {".wav", ".ogg"});
}
}  // namespace

namespace {
std::string FindRoot() {
  if (const char* e = std::getenv("VELMORA_ASSETS"); e && *e) return e;
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) {
    Log::Warning("Cannot tell where the game is installed (" + ec.message() + "); set VELMORA_ASSETS");
    return "assets";
  }
  const fs::path bin = exe.parent_path();
  // The installed layout first (prefix/bin and prefix/share/velmora), then a build folder.
  for (const fs::path& dir : {bin / VELMORA_DATA_FROM_BIN, bin / "assets"})
    if (fs::is_directory(dir / "images", ec)) {
      fs::path found = fs::weakly_canonical(dir, ec);
      return (ec ? dir : found).string();
    }
  Log::Warning("No assets next to " + exe.string() + "; set VELMORA_ASSETS to the assets folder");
  return (bin / "assets").string();
}
}  // namespace

const std::string& Assets::Root() {
  auto& s = S();
  if (s.root.empty()) s.root = FindRoot();
  return s.root;
}

unsigned Assets::Revision() { return S().revision; }

void Assets::SetRoot(const std::string& dir) {
  ++S().revision;
  S().root = dir;
  S().sprites.Rescan(false);
  S().clips.Rescan(false);
}

void Assets::Reset() {
  auto& s = S();
  ++s.revision;
  if (!s.gameTemplates)
    s.gameTemplates = s.templates;
  else
    s.templates = *s.gameTemplates;
  s.root.clear();
  s.sprites.Rescan(true);
  s.clips.Rescan(true);
}

void Assets::RegisterTemplate(std::string path, TemplateBuilder builder) { S().templates[std::move(path)] = std::move(builder); }
bool Assets::HasTemplate(std::string_view path) { return S().templates.count(path) > 0; }
void Assets::ClearTemplates() { S().templates.clear(); }

// Builds a template under an inactive holder, so no component wakes (Awake, OnEnable) on a
// half-built object, nor on one the builder hides at the end. place() puts the result where it
// belongs while it is still asleep; then whatever is left in the holder moves to the scene and
// wakes. A template built by another template's builder waits in the outer build's holder.
GameObject* Assets::Build(std::string_view path, const std::function<void(GameObject*)>& place) {
  auto it = S().templates.find(path);
  if (it == S().templates.end()) {
    Log::Warning("No object template " + std::string(path));
    return nullptr;
  }
  // A copy: the builder may register templates while it runs.
  auto builder = it->second;
  if (GameObject::templateHolder_) {
    GameObject* root = builder();
    if (root && !root->Destroyed()) place(root);
    return root;
  }
  GameObject* holder = GameObject::Create("Template holder");
  holder->SetActive(false);
  GameObject::templateHolder_ = holder;
  GameObject* root = builder();
  GameObject::templateHolder_ = nullptr;
  if (root && !root->Destroyed()) place(root);
  // By index: the moves below may run code that builds templates too.
  auto& built = S().built;
  const size_t base = built.size();
  for (Transform* t : holder->transform().Children()) built.emplace_back(t->gameObject());
  const size_t end = built.size();
  for (size_t i = base; i < end; ++i)
    if (GameObject* g = built[i].Get()) g->transform().SetParent(nullptr, true);
  built.resize(base);
  Destroy(holder);
  return root;
}

GameObject* Assets::Instantiate(std::string_view path) {
  return Build(path, [](GameObject*) {});
}

GameObject* Assets::Instantiate(std::string_view path, Vec3 position, Quat rotation, GameObject* parent) {
  return Build(path, [&](GameObject* root) {
    root->transform().SetPositionAndRotation(position, rotation);
    if (parent) root->transform().SetParent(&parent->transform(), true);
  });
}

GameObject* Assets::InstantiateUnder(std::string_view path, GameObject* parent) {
  return Build(path, [&](GameObject* root) {
    if (parent) root->transform().SetParent(&parent->transform(), false);
  });
}

std::vector<std::string> Assets::TemplatesUnder(std::string_view folder) {
  std::vector<std::string> out;
  std::string prefix = std::string(folder) + "/";
  for (auto& [k, v] : S().templates)
    if (k.starts_with(prefix)) out.push_back(k);
  return out;
}

std::optional<nlohmann::json> Assets::LoadJson(std::string_view path) {
  std::string file = Root() + "/" + std::string(path) + ".json";
  if (!Files::Exists(file)) {
    Log::Warning("No data asset " + std::string(path));
    return std::nullopt;
  }
  std::string reason;
  auto text = Files::ReadAll(file, maxDataAssetBytes, &reason);
  std::optional<nlohmann::json> j;
  if (text) j = JsonText::Parse(*text, &reason);
  if (!j) Log::Warning("Data asset " + std::string(path) + " " + reason);
  return j;
}

std::vector<std::pair<std::string, nlohmann::json>> Assets::LoadAllJson(std::string_view folder) {
  std::vector<std::pair<std::string, nlohmann::json>> out;
  std::string dir = Root() + "/" + std::string(folder);
  std::vector<std::string> names;
  std::error_code ec;
  for (auto& e : fs::directory_iterator(dir, ec))
    if (e.path().extension() == ".json") names.push_back(e.path().stem().string());
  std::sort(names.begin(), names.end());
  for (auto& n : names) {
    std::string path = std::string(folder) + "/" + n;
    if (auto j = LoadJson(path)) out.emplace_back(path, std::move(*j));
  }
  return out;
}

const Sprite* Assets::GetSprite(std::string_view name) {
  ScanImages();
  auto it = S().sprites.byName.find(name);
  return it == S().sprites.byName.end() ? nullptr : it->second;
}

const Sprite* Assets::RegisterSprite(std::string_view name, std::string path) {
  ScanImages();
  return S().sprites.Register(name, std::move(path));
}

std::vector<const Sprite*> Assets::AllSprites() {
  ScanImages();
  std::vector<const Sprite*> out;
  for (auto& [k, v] : S().sprites.byName) out.push_back(v);
  return out;
}

const AudioClip* Assets::GetClip(std::string_view name) {
  ScanSounds();
  auto it = S().clips.byName.find(name);
  return it == S().clips.byName.end() ? nullptr : it->second;
}

const AudioClip* Assets::RegisterClip(std::string_view name, std::string path) {
  ScanSounds();
  return S().clips.Register(name, std::move(path));
}

}  // namespace velmora
