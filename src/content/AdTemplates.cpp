// The ad manager the first scene creates and keeps, with the cards the local platform shows.
#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "game/ads/AdManager.h"
#include "game/ads/HouseAds.h"

namespace velmora {
namespace {

GameObject* BuildAdManager() {
  GameObject* g = GameObject::Create("AdManager");
  g->AddComponent<HouseAds>();
  g->AddComponent<AdManager>();
  return g;
}

const bool registered = [] {
  Assets::RegisterTemplate("Ads/AdManager", BuildAdManager);
  return true;
}();

}  // namespace
}  // namespace velmora
