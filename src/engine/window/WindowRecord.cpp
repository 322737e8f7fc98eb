/*
 * Translates SDL events into the flat records a replay stores, and back again. ToRecord copies out
 * the fields worth keeping and answers nullopt for an event that is not recorded; FromRecord
 * starts from a zeroed event and fills those fields in. Neither keeps state, so the two switches
 * are tied only by what each kind puts into sub, a, b, c, x, y and text. A change to one side
 * needs its counterpart on the other.
 */
#include "engine/window/WindowRecord.h"

#include <SDL.h>

#include <cmath>
#include <cstring>

namespace velmora {

using replay::Event;
using K = Event::Kind;

std::optional<Event> ToRecord(const SDL_Event& e) {
  Event r;
  switch (e.type) {
    case SDL_QUIT: r.kind = K::Quit; return r;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
          r.kind = K::Window;
          r.sub = e.window.event;
          r.a = e.window.data1;
          r.b = e.window.data2;
          return r;
        default: return std::nullopt;
      }
    case SDL_MOUSEMOTION:
      // SDL can make a mouse event out of a touch. The touch is recorded as a Finger, so keeping
      // this one too would replay one tap as two inputs.
      if (e.motion.which == SDL_TOUCH_MOUSEID) return std::nullopt;
      r.kind = K::MouseMove;
      r.x = static_cast<float>(e.motion.x);
      r.y = static_cast<float>(e.motion.y);
      return r;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID) return std::nullopt;
      r.kind = K::MouseButton;
      r.sub = e.type == SDL_MOUSEBUTTONDOWN ? 1 : 0;
      r.a = e.button.button;
      r.x = static_cast<float>(e.button.x);
      r.y = static_cast<float>(e.button.y);
      return r;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return std::nullopt;
      r.kind = K::Finger;
      // 0 is down, 1 is moved, 2 is up; FromRecord reads anything but 0 and 1 as up.
      r.sub = e.type == SDL_FINGERDOWN ? 0 : e.type == SDL_FINGERMOTION ? 1 : 2;
      // The input code tells fingers apart only from one another.
      r.a = static_cast<std::int32_t>(e.tfinger.fingerId);
      // SDL gives finger positions as fractions of the window, not in points like the mouse's.
      r.x = e.tfinger.x;
      r.y = e.tfinger.y;
      return r;
    case SDL_MOUSEWHEEL:
      if (e.wheel.which == SDL_TOUCH_MOUSEID) return std::nullopt;
      r.kind = K::Wheel;
      // The flip is folded into the sign, so the record needs no direction: a flipped 1.5 is kept
      // as -1.5 and comes back as -1.5 with the normal direction.
      r.y = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.preciseY : e.wheel.preciseY;
      // FromRecord casts this value to an integer, which is undefined for NaN and infinity.
      if (!std::isfinite(r.y)) return std::nullopt;
      return r;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      r.kind = K::Key;
      r.sub = e.type == SDL_KEYDOWN ? 1 : 0;
      r.a = e.key.keysym.sym;
      r.b = e.key.keysym.mod;
      r.c = e.key.repeat ? 1 : 0;
      return r;
    case SDL_TEXTINPUT:
      r.kind = K::Text;
      // The length is bounded by the array, so text without a terminator is not read past its end.
      r.text.assign(e.text.text, strnlen(e.text.text, sizeof e.text.text));
      return r;
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
      r.kind = K::PadDevice;
      r.sub = e.type == SDL_CONTROLLERDEVICEADDED ? 1 : 0;
      // For an added pad SDL puts the device index here, for a removed one the instance id.
      r.a = e.cdevice.which;
      return r;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      r.kind = K::PadButton;
      r.sub = e.type == SDL_CONTROLLERBUTTONDOWN ? 1 : 0;
      r.a = e.cbutton.button;
      return r;
    case SDL_CONTROLLERAXISMOTION:
      r.kind = K::PadAxis;
      r.a = e.caxis.axis;
      r.b = e.caxis.value;
      return r;
    default: return std::nullopt;
  }
}

bool FromRecord(const Event& r, SDL_Event& e) {
  // Fields the record lacks, such as timestamps and window ids, read as zero. The Text case also
  // relies on this for its terminator.
  std::memset(&e, 0, sizeof e);
  switch (r.kind) {
    case K::Quit: e.type = SDL_QUIT; return true;
    case K::Window:
      e.type = SDL_WINDOWEVENT;
      e.window.event = r.sub;
      e.window.data1 = r.a;
      e.window.data2 = r.b;
      return true;
    case K::MouseMove:
      e.type = SDL_MOUSEMOTION;
      e.motion.x = static_cast<Sint32>(r.x);
      e.motion.y = static_cast<Sint32>(r.y);
      return true;
    case K::MouseButton:
      e.type = r.sub ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
      e.button.button = static_cast<Uint8>(r.a);
      e.button.state = r.sub ? SDL_PRESSED : SDL_RELEASED;
      e.button.x = static_cast<Sint32>(r.x);
      e.button.y = static_cast<Sint32>(r.y);
      return true;
    case K::Finger:
      e.type = r.sub == 0 ? SDL_FINGERDOWN : r.sub == 1 ? SDL_FINGERMOTION : SDL_FINGERUP;
      // Any id but SDL_MOUSE_TOUCHID will do: with that one the finger would pass for a touch made
      // from the mouse.
      e.tfinger.touchId = 1;
      e.tfinger.fingerId = r.a;
      e.tfinger.x = r.x;
      e.tfinger.y = r.y;
      return true;
    case K::Wheel:
      e.type = SDL_MOUSEWHEEL;
      e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
      e.wheel.preciseY = r.y;
      // The whole steps are cut towards zero: -1.5 gives -1, and 0.5 gives 0, leaving the movement
      // in preciseY alone.
      e.wheel.y = static_cast<Sint32>(r.y);
      return true;
    case K::Key:
      e.type = r.sub ? SDL_KEYDOWN : SDL_KEYUP;
      e.key.state = r.sub ? SDL_PRESSED : SDL_RELEASED;
      e.key.keysym.sym = r.a;
      e.key.keysym.mod = static_cast<Uint16>(r.b);
      e.key.repeat = static_cast<Uint8>(r.c);
      return true;
    case K::Text:
      e.type = SDL_TEXTINPUT;
      // Longer text is cut to leave the array's last byte zero, so the string stays terminated.
      std::memcpy(e.text.text, r.text.data(), std::min(r.text.size(), sizeof e.text.text - 1));
      return true;
    case K::PadDevice:
      e.type = r.sub ? SDL_CONTROLLERDEVICEADDED : SDL_CONTROLLERDEVICEREMOVED;
      e.cdevice.which = r.a;
      return true;
    case K::PadButton:
      e.type = r.sub ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
      e.cbutton.button = static_cast<Uint8>(r.a);
      e.cbutton.state = r.sub ? SDL_PRESSED : SDL_RELEASED;
      return true;
    case K::PadAxis:
      e.type = SDL_CONTROLLERAXISMOTION;
      e.caxis.axis = static_cast<Uint8>(r.a);
      e.caxis.value = static_cast<Sint16>(r.b);
      return true;
    case K::Size: return false;
  }
  return false;
}

}  // namespace velmora
