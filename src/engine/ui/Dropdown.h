#pragma once
// A choice among options. A click opens a list of the options above everything else on
// screen; choosing one sets value and closes it; a click outside closes it unchanged.
#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/ui/Selectable.h"

namespace velmora {

class Text;

class Dropdown : public Selectable {
 public:
  std::vector<std::string> options;
  Ref<Text> captionText;  // shows the chosen option
  float itemHeight = 40;  // canvas units per row of the open list
  Event<int> onValueChanged;

  int value() const { return value_; }
  // Clamped to the options; raises onValueChanged when it changed.
  void SetValue(int v);
  void SetValueWithoutNotify(int v);
  void AddOptions(const std::vector<std::string>& more);
  void ClearOptions();
  void RefreshShownValue();

  void Show();
  void Hide();
  bool IsExpanded() const { return static_cast<bool>(list_); }

  void Start() override;
  void OnDisable() override;
  void OnDestroy() override;
  void HandleClick(Vec2 screen) override;
  bool Submit() override;

 private:
  void Set(int v, bool notify);
  int value_ = 0;
  Ref<GameObject> list_;
};

}  // namespace velmora
