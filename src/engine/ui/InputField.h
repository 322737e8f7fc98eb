#pragma once
// A one-line text entry. A click focuses it; typed text goes to the focused field (the window
// delivers keyboard text through UI::TextInput, UI::Backspace and UI::Submit).
#include <string>

#include "engine/Event.h"
#include "engine/Ref.h"
#include "engine/ui/Selectable.h"

namespace velmora {

class Text;

class InputField : public Selectable {
 public:
  enum class ContentType { Standard, IntegerNumber };
  Ref<Text> textComponent;
  Ref<Text> placeholder;  // shown while the text is empty
  ContentType contentType = ContentType::Standard;
  int characterLimit = 0;  // 0: no limit, else characters (not bytes)
  Event<std::string> onValueChanged;
  Event<std::string> onEndEdit;

  const std::string& text() const { return text_; }
  // Raises onValueChanged when the text changed.
  void SetText(const std::string& t);
  bool isFocused() const;

  void Start() override;
  void Update() override;
  void HandleClick(Vec2 screen) override;
  bool Submit() override;

  // From UI while focused.
  void Insert(const std::string& utf8);
  void Backspace();
  void EndEdit();

 private:
  void Refresh();
  std::string text_;
};

}  // namespace velmora
