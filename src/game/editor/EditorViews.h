#pragma once
// Two pieces of the editor's screen that lay themselves out: a column of rows whose heights
// change (the side panel's sections), and the field drawn as a grid of cells, each showing
// the tile placed there, its marks and the spawn number the first fill gives it.
#include <functional>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"

namespace velmora {

class GameObject;
class LevelEditor;
class UIRect;

// Stacks the active children from the top down, each as tall as its own sizeDelta.y, and
// makes itself as tall as they are.
class VerticalStack : public Component {
 public:
  float gap = 8;
  float padding = 8;
  void Layout();
  void Update() override { Layout(); }
};

// A scroll view inside a panel that ends its view under the last row shown whole, so that no
// row is drawn cut in half at the bottom (rows are the stack's children, and theirs when a row
// is a stack itself).
class WholeRows : public Component {
 public:
  Ref<UIRect> viewport;  // stretched in this panel, carrying the ScrollView
  Ref<UIRect> content;   // the stack of rows
  void Update() override;
};

// Two panes side by side in a wide window, one over the other in a tall one.
class SplitPanes : public Component {
 public:
  Ref<UIRect> first, second;
  float gap = 8;
  void Update() override;
};

class FieldGrid : public Component {
 public:
  Ref<LevelEditor> editor;
  // A click (or Enter) on the cell of column c, row r from the bottom.
  std::function<void(int c, int r)> onCell;

  // Shows the level as it is now (cells made again when the field's size changed).
  void Redraw();
  void Update() override;
  // The cell's control (tests, automatic input), or null.
  GameObject* Cell(int c, int r) const;

 private:
  void Place();
  int columns_ = 0, rows_ = 0;
  Rect placedIn_{};
  std::vector<Ref<GameObject>> cells_;
};

}  // namespace velmora
