#pragma once
// Base of the two requirement counters. `remaining` reads and writes like a field
// (`counter->remaining > 0`, `counter->remaining = 5`) or is called (`counter->remaining()`);
// both go through the kind's overridable GetRemaining / SetRemaining.
#include <string>

#include "engine/Assets.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "game/goals/IRequirement.h"

namespace velmora {

class RequirementCounter : public Component, public IRequirement {
 public:
  class Remaining {
   public:
    explicit Remaining(RequirementCounter* owner) : owner_(owner) {}
    Remaining(const Remaining&) = delete;
    operator int() const { return owner_->GetRemaining(); }
    int operator()() const { return owner_->GetRemaining(); }
    Remaining& operator=(int v) {
      owner_->SetRemaining(v);
      return *this;
    }
    Remaining& operator-=(int v) { return *this = owner_->GetRemaining() - v; }

   private:
    RequirementCounter* owner_;
  };

  int coinAdditionalMultiplier = 2;
  // Template path of one flying coin.
  std::string coinTemplate = "Coin";
  Remaining remaining{this};

  int GetRemaining() const override { return count_; }
  void SetRemaining(int value) override { count_ = value; }
  void TilesCollected(const std::string& /*collectedTypeName*/, int /*amount*/) override {}
  void SetSprite(const Sprite* /*sprite*/) override {}
  virtual const Sprite* GetSprite() const { return nullptr; }

 protected:
  // Coins paid for a collection of `amount` while `remaining` tiles were still required.
  int CoinsFor(int amount, int remainingBefore) const;
  // Flying coins around the counter; answers the count made. With arrivalPays each one
  // raises ReceivedCoins with 1 when it reaches the coin display.
  int SpawnCoins(int count, bool arrivalPays);

 private:
  int count_ = 0;
};

}  // namespace velmora
