/*
 * Keeps one line of UTF-8 text and mirrors it into a Text component, with a caret drawn while the
 * field has the focus. Typed input passes through Insert and Backspace, which edit whole
 * characters at the end of the text and hand the result to SetText, where it is stored, shown and
 * announced. Focus itself lives in UI, so Refresh asks for it each time instead of keeping a flag.
 */
#include "engine/ui/InputField.h"

#include <cctype>

#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/ui/Text.h"
#include "engine/ui/UI.h"

namespace velmora {

VELMORA_REGISTER_COMPONENT(InputField);

namespace {
// Counts every byte that is not a continuation byte (10xxxxxx), so "é", two bytes long, counts as
// one character.
size_t Utf8Length(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}
}  // namespace

bool InputField::isFocused() const { return UI::focused() == this; }

void InputField::Start() { Refresh(); }

void InputField::SetText(const std::string& t) {
  // Setting the same text raises no event.
  if (t == text_) return;
  text_ = t;
  Refresh();
  onValueChanged.Raise(text_);
}

void InputField::Insert(const std::string& utf8) {
  std::string add;
  for (size_t i = 0; i < utf8.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x20 || c == 0x7F) continue;  // control characters never enter a one-line field
    if (contentType == ContentType::IntegerNumber) {
      // A minus sign is accepted only as the very first character: "-5" typed into an empty field
      // stays whole, while "5-" loses its sign.
      bool sign = c == '-' && text_.empty() && add.empty();
      if (!std::isdigit(c) && !sign) continue;
    }
    add.push_back(static_cast<char>(c));
  }
  if (add.empty()) return;
  std::string next = text_ + add;
  if (characterLimit > 0) {
    // Trim whole characters from the end until the limit holds.
    while (Utf8Length(next) > static_cast<size_t>(characterLimit)) {
      // Steps back over continuation bytes to the lead byte, so a multi-byte character is never
      // cut in half.
      size_t i = next.size() - 1;
      while (i > 0 && (static_cast<unsigned char>(next[i]) & 0xC0) == 0x80) --i;
      next.erase(i);
    }
  }
  SetText(next);
}

void InputField::Backspace() {
  if (text_.empty()) return;
  size_t i = text_.size() - 1;
  while (i > 0 && (static_cast<unsigned char>(text_[i]) & 0xC0) == 0x80) --i;
  SetText(text_.substr(0, i));
}

void InputField::EndEdit() {
  // Dropping the focus calls back here once the field is no longer focused.
  if (UI::focused() == this) {
    // The callback runs this method again and takes the path below, so onEndEdit is raised there
    // and not here as well.
    UI::Focus(nullptr);
    return;
  }
  Refresh();
  onEndEdit.Raise(text_);
}

void InputField::HandleClick(Vec2) {
  if (IsInteractable()) UI::Focus(this);
  Refresh();
}

bool InputField::Submit() {
  if (!IsInteractable()) return false;
  UI::Focus(this);
  Refresh();
  return true;
}

void InputField::Update() {
  // The caret blinks only while focused; refresh the shown text when that changes.
  if (isFocused()) Refresh();
}

void InputField::Refresh() {
  // On for half a second, off for the next; unscaled time keeps it independent of the game's time
  // scale. The caret is added to the shown string only, never to text_.
  bool caret = isFocused() && static_cast<long>(Time::unscaledTime * 2) % 2 == 0;
  if (Text* t = textComponent.Get()) {
    std::string shown = text_ + (caret ? "|" : "");
    if (t->text != shown) t->text = shown;
  }
  if (Text* p = placeholder.Get()) p->SetEnabled(text_.empty() && !isFocused());
}

}  // namespace velmora
