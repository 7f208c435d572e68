// The key table. Windows codes are written in hex as its headers name them (VK_...).
#include "engine/platform/os/KeyMap_internal.h"

namespace quarl::os::detail {

namespace {

// Keys whose code does not depend on the layout.
VirtualKey positionalKey(SDL_Scancode scancode, bool numLock) {
  // F1 to F12 and F13 to F24 are contiguous runs of scancodes: F5 gives 0x70 + 4 = 0x74, F13 gives
  // 0x7C, and F24 gives 0x7C + 11 = 0x87.
  if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12)
    return {0x70u + (scancode - SDL_SCANCODE_F1), false};
  if (scancode >= SDL_SCANCODE_F13 && scancode <= SDL_SCANCODE_F24)
    return {0x7Cu + (scancode - SDL_SCANCODE_F13), false};
  // Keypad digits depend on Num Lock: with it, KP_5 gives 0x61 + 4 = 0x65; without it, index 4 of
  // the table gives 0x0C.
  if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9) {
    if (numLock) return {0x61u + (scancode - SDL_SCANCODE_KP_1), false};
    // End, Down, Page Down, Left, Clear, Right, Home, Up, Page Up.
    static constexpr u32 navigation[9] = {0x23, 0x28, 0x22, 0x25, 0x0C, 0x27, 0x24, 0x26, 0x21};
    return {navigation[scancode - SDL_SCANCODE_KP_1], false};
  }
  switch (scancode) {
    // Without Num Lock, keypad 0 and period give the codes that Insert and Delete get below, but
    // with false instead of true.
    case SDL_SCANCODE_KP_0: return {numLock ? 0x60u : 0x2Du, false};
    case SDL_SCANCODE_KP_PERIOD: return {numLock ? 0x6Eu : 0x2Eu, false};
    // The second value tells apart keys that share a code: keypad navigation gives false and the
    // separate block true, Return gives false and keypad Enter true, and left Ctrl and Alt give
    // false while the right ones give true.
    case SDL_SCANCODE_KP_DIVIDE: return {0x6F, true};
    case SDL_SCANCODE_KP_MULTIPLY: return {0x6A, false};
    case SDL_SCANCODE_KP_MINUS: return {0x6D, false};
    case SDL_SCANCODE_KP_PLUS: return {0x6B, false};
    case SDL_SCANCODE_KP_ENTER: return {0x0D, true};
    case SDL_SCANCODE_KP_COMMA: return {0x6C, false};
    case SDL_SCANCODE_RETURN: return {0x0D, false};
    case SDL_SCANCODE_RETURN2: return {0x0D, false};
    case SDL_SCANCODE_ESCAPE: return {0x1B, false};
    case SDL_SCANCODE_BACKSPACE: return {0x08, false};
    case SDL_SCANCODE_TAB: return {0x09, false};
    case SDL_SCANCODE_SPACE: return {0x20, false};
    case SDL_SCANCODE_CAPSLOCK: return {0x14, false};
    case SDL_SCANCODE_PRINTSCREEN: return {0x2C, true};
    case SDL_SCANCODE_SCROLLLOCK: return {0x91, false};
    case SDL_SCANCODE_PAUSE: return {0x13, false};
    case SDL_SCANCODE_INSERT: return {0x2D, true};
    case SDL_SCANCODE_HOME: return {0x24, true};
    case SDL_SCANCODE_PAGEUP: return {0x21, true};
    case SDL_SCANCODE_DELETE: return {0x2E, true};
    case SDL_SCANCODE_END: return {0x23, true};
    case SDL_SCANCODE_PAGEDOWN: return {0x22, true};
    case SDL_SCANCODE_RIGHT: return {0x27, true};
    case SDL_SCANCODE_LEFT: return {0x25, true};
    case SDL_SCANCODE_DOWN: return {0x28, true};
    case SDL_SCANCODE_UP: return {0x26, true};
    case SDL_SCANCODE_NUMLOCKCLEAR: return {0x90, true};
    case SDL_SCANCODE_CLEAR: return {0x0C, false};
    case SDL_SCANCODE_APPLICATION: return {0x5D, true};
    case SDL_SCANCODE_MENU: return {0x5D, true};
    case SDL_SCANCODE_HELP: return {0x2F, false};
    case SDL_SCANCODE_SELECT: return {0x29, false};
    case SDL_SCANCODE_EXECUTE: return {0x2B, false};
    case SDL_SCANCODE_SLEEP: return {0x5F, false};
    // Both Shift keys give the same code and flag, so the result cannot tell them apart.
    case SDL_SCANCODE_LSHIFT: return {0x10, false};
    case SDL_SCANCODE_RSHIFT: return {0x10, false};
    case SDL_SCANCODE_LCTRL: return {0x11, false};
    case SDL_SCANCODE_RCTRL: return {0x11, true};
    case SDL_SCANCODE_LALT: return {0x12, false};
    case SDL_SCANCODE_RALT: return {0x12, true};
    case SDL_SCANCODE_LGUI: return {0x5B, true};
    case SDL_SCANCODE_RGUI: return {0x5C, true};
    case SDL_SCANCODE_NONUSBACKSLASH: return {0xE2, false};
    case SDL_SCANCODE_AC_BACK: return {0xA6, true};
    case SDL_SCANCODE_AC_FORWARD: return {0xA7, true};
    case SDL_SCANCODE_AC_REFRESH: return {0xA8, true};
    case SDL_SCANCODE_AC_STOP: return {0xA9, true};
    case SDL_SCANCODE_AC_SEARCH: return {0xAA, true};
    case SDL_SCANCODE_AC_BOOKMARKS: return {0xAB, true};
    case SDL_SCANCODE_AC_HOME: return {0xAC, true};
    case SDL_SCANCODE_MUTE:
    case SDL_SCANCODE_AUDIOMUTE: return {0xAD, true};
    case SDL_SCANCODE_VOLUMEDOWN: return {0xAE, true};
    case SDL_SCANCODE_VOLUMEUP: return {0xAF, true};
    case SDL_SCANCODE_AUDIONEXT: return {0xB0, true};
    case SDL_SCANCODE_AUDIOPREV: return {0xB1, true};
    case SDL_SCANCODE_AUDIOSTOP: return {0xB2, true};
    case SDL_SCANCODE_AUDIOPLAY: return {0xB3, true};
    case SDL_SCANCODE_MAIL: return {0xB4, true};
    case SDL_SCANCODE_MEDIASELECT: return {0xB5, true};
    case SDL_SCANCODE_COMPUTER: return {0xB6, true};
    case SDL_SCANCODE_CALCULATOR: return {0xB7, true};
    // Code 0 tells virtualKeyOf to go on to the layout.
    default: return {0, false};
  }
}

// The OEM codes of the US layout's punctuation characters.
u32 punctuationKey(u32 c) {
  // Only these eleven characters have codes; every other character gives 0.
  switch (c) {
    case ';': return 0xBA;
    case '=': return 0xBB;
    case ',': return 0xBC;
    case '-': return 0xBD;
    case '.': return 0xBE;
    case '/': return 0xBF;
    case '`': return 0xC0;
    case '[': return 0xDB;
    case '\\': return 0xDC;
    case ']': return 0xDD;
    case '\'': return 0xDE;
    default: return 0;
  }
}

// What the layout's key types when it is a plain ASCII letter, digit or punctuation.
u32 layoutKey(SDL_Keycode sym) {
  // Lower-case letters become capitals ('q' gives 'Q'), digits stay as they are, and other ASCII
  // goes through the punctuation table; symbols of 0x80 and up, such as accented letters, give 0.
  if (sym >= 'a' && sym <= 'z') return static_cast<u32>(sym - 'a' + 'A');
  if (sym >= '0' && sym <= '9') return static_cast<u32>(sym);
  if (sym > 0 && sym < 0x80) return punctuationKey(static_cast<u32>(sym));
  return 0;
}

// A layout whose key types something else (an accented letter, say) falls back to the key
// found at that position on a US keyboard.
u32 usPositionKey(SDL_Scancode scancode) {
  // Letters and 1 to 9 are contiguous runs, while 0 is handled on its own. The punctuation
  // positions give the same codes the punctuation table gives for the US characters on them, and
  // NONUSHASH shares the backslash code.
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) return 'A' + (scancode - SDL_SCANCODE_A);
  if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) return '1' + (scancode - SDL_SCANCODE_1);
  switch (scancode) {
    case SDL_SCANCODE_0: return '0';
    case SDL_SCANCODE_MINUS: return 0xBD;
    case SDL_SCANCODE_EQUALS: return 0xBB;
    case SDL_SCANCODE_LEFTBRACKET: return 0xDB;
    case SDL_SCANCODE_RIGHTBRACKET: return 0xDD;
    case SDL_SCANCODE_BACKSLASH:
    case SDL_SCANCODE_NONUSHASH: return 0xDC;
    case SDL_SCANCODE_SEMICOLON: return 0xBA;
    case SDL_SCANCODE_APOSTROPHE: return 0xDE;
    case SDL_SCANCODE_GRAVE: return 0xC0;
    case SDL_SCANCODE_COMMA: return 0xBC;
    case SDL_SCANCODE_PERIOD: return 0xBE;
    case SDL_SCANCODE_SLASH: return 0xBF;
    default: return 0;
  }
}

}  // namespace

// Layout-independent keys come first, so no layout moves the F-keys or the keypad. Next comes the
// character the layout types, so a layout typing 'z' where a US keyboard has Y gives 'Z'. Last
// comes the US position. Only the first step can give true, and a key that none of them knows
// gives code 0.
VirtualKey virtualKeyOf(const SDL_Keysym& key) {
  const VirtualKey fixed = positionalKey(key.scancode, (key.mod & KMOD_NUM) != 0);
  if (fixed.code != 0) return fixed;
  if (const u32 code = layoutKey(key.sym)) return {code, false};
  return {usPositionKey(key.scancode), false};
}

// Enter keys give 13, or 10 with Ctrl; Backspace gives 8, or 127 with Ctrl; Tab and Escape give 9
// and 27 whatever modifiers are held.
wchar controlCharacterOf(const SDL_Keysym& key) {
  const bool control = (key.mod & KMOD_CTRL) != 0;
  switch (key.scancode) {
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_RETURN2:
    case SDL_SCANCODE_KP_ENTER: return control ? 10 : 13;
    case SDL_SCANCODE_BACKSPACE: return control ? 127 : 8;
    case SDL_SCANCODE_TAB: return 9;
    case SDL_SCANCODE_ESCAPE: return 27;
    default: break;
  }
  // Other keys make a character only with Ctrl held and Alt not held; Shift makes no difference.
  if (!control || (key.mod & KMOD_ALT) != 0) return 0;
  const u32 code = virtualKeyOf(key).code;
  // Letters come from the layout-aware virtual key, so Ctrl+C gives 'C' - 'A' + 1 = 3 on whichever
  // key the layout puts C.
  if (code >= 'A' && code <= 'Z') return static_cast<wchar>(code - 'A' + 1);
  if (code == 0xDB) return 27;  // Ctrl+[
  if (code == 0xDC) return 28;  // Ctrl+backslash
  if (code == 0xDD) return 29;  // Ctrl+]
  // Any other Ctrl combination, digits included, gives 0.
  return 0;
}

}  // namespace quarl::os::detail
