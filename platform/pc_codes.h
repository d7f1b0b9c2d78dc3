// The PC keyboard's numbers, in one place: the set-1 make codes that the keys send, and the key
// codes that the keyboard services report for extended keys (the second byte of a key text
// that starts with 0).
#pragma once

#include <array>
#include <cstdint>

namespace vl {

// Make codes (without the release bit). Keys marked E0 send that prefix for the grey key of the
// same code.
namespace scan {
inline constexpr std::uint8_t Esc = 0x01;
inline constexpr std::uint8_t Key1 = 0x02;
inline constexpr std::uint8_t Key2 = 0x03;
inline constexpr std::uint8_t Key6 = 0x07;
inline constexpr std::uint8_t Key0 = 0x0B;  // after Key9: the digits run 1 to 9, then 0
inline constexpr std::uint8_t Minus = 0x0C;
inline constexpr std::uint8_t Equals = 0x0D;
inline constexpr std::uint8_t Backspace = 0x0E;
inline constexpr std::uint8_t Tab = 0x0F;
inline constexpr std::uint8_t LeftBracket = 0x1A;
inline constexpr std::uint8_t RightBracket = 0x1B;
inline constexpr std::uint8_t Enter = 0x1C;  // E0: keypad Enter
inline constexpr std::uint8_t Ctrl = 0x1D;   // E0: right Ctrl
inline constexpr std::uint8_t Semicolon = 0x27;
inline constexpr std::uint8_t Apostrophe = 0x28;
inline constexpr std::uint8_t Grave = 0x29;
inline constexpr std::uint8_t LeftShift = 0x2A;
inline constexpr std::uint8_t Backslash = 0x2B;
inline constexpr std::uint8_t Comma = 0x33;
inline constexpr std::uint8_t Period = 0x34;
inline constexpr std::uint8_t Slash = 0x35;  // E0: keypad slash
inline constexpr std::uint8_t RightShift = 0x36;
inline constexpr std::uint8_t PadStar = 0x37;  // E0: Print Screen
inline constexpr std::uint8_t Alt = 0x38;      // E0: right Alt
inline constexpr std::uint8_t Space = 0x39;
inline constexpr std::uint8_t CapsLock = 0x3A;
inline constexpr std::uint8_t F1 = 0x3B;
inline constexpr std::uint8_t F10 = 0x44;
inline constexpr std::uint8_t NumLock = 0x45;
inline constexpr std::uint8_t ScrollLock = 0x46;  // E0: Break
// The keypad, whose cursor keys are also the grey keys with E0.
inline constexpr std::uint8_t PadHome = 0x47;
inline constexpr std::uint8_t PadUp = 0x48;
inline constexpr std::uint8_t PadPgUp = 0x49;
inline constexpr std::uint8_t PadMinus = 0x4A;
inline constexpr std::uint8_t PadLeft = 0x4B;
inline constexpr std::uint8_t PadFive = 0x4C;
inline constexpr std::uint8_t PadRight = 0x4D;
inline constexpr std::uint8_t PadPlus = 0x4E;
inline constexpr std::uint8_t PadEnd = 0x4F;
inline constexpr std::uint8_t PadDown = 0x50;
inline constexpr std::uint8_t PadPgDn = 0x51;
inline constexpr std::uint8_t PadIns = 0x52;
inline constexpr std::uint8_t PadDel = 0x53;
inline constexpr std::uint8_t Extra102 = 0x56;  // the extra key of 102-key keyboards
inline constexpr std::uint8_t F11 = 0x57;
inline constexpr std::uint8_t F12 = 0x58;
inline constexpr std::uint8_t LeftGui = 0x5B;   // E0
inline constexpr std::uint8_t RightGui = 0x5C;  // E0
inline constexpr std::uint8_t Menu = 0x5D;      // E0
// The letter keys, A to Z.
inline constexpr std::array<std::uint8_t, 26> Letters = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
}  // namespace scan

// Key codes of extended keys, as (0, code) or, for the grey keys, (0xE0, code).
namespace bios {
inline constexpr std::uint8_t CtrlTwo = 3;  // the null character
inline constexpr std::uint8_t ShiftTab = 15;
inline constexpr std::uint8_t F1 = 59;
inline constexpr std::uint8_t F10 = 68;
inline constexpr std::uint8_t Home = 71;
inline constexpr std::uint8_t Up = 72;
inline constexpr std::uint8_t PgUp = 73;
inline constexpr std::uint8_t Left = 75;
inline constexpr std::uint8_t Right = 77;
inline constexpr std::uint8_t End = 79;
inline constexpr std::uint8_t Down = 80;
inline constexpr std::uint8_t PgDn = 81;
inline constexpr std::uint8_t Ins = 82;
inline constexpr std::uint8_t Del = 83;
inline constexpr std::uint8_t ShiftF1 = 84;
inline constexpr std::uint8_t CtrlF1 = 94;
inline constexpr std::uint8_t AltF1 = 104;
inline constexpr std::uint8_t CtrlPrtSc = 114;
inline constexpr std::uint8_t CtrlLeft = 115;
inline constexpr std::uint8_t CtrlRight = 116;
inline constexpr std::uint8_t CtrlEnd = 117;
inline constexpr std::uint8_t CtrlPgDn = 118;
inline constexpr std::uint8_t CtrlHome = 119;
inline constexpr std::uint8_t AltKey1 = 120;  // Alt with 1 .. 0, minus, equals: 120 .. 131
inline constexpr std::uint8_t CtrlPgUp = 132;
inline constexpr std::uint8_t F11 = 133;
inline constexpr std::uint8_t F12 = 134;
inline constexpr std::uint8_t ShiftF11 = 135;
inline constexpr std::uint8_t CtrlF11 = 137;
inline constexpr std::uint8_t AltF11 = 139;
inline constexpr std::uint8_t AltF12 = 140;
inline constexpr std::uint8_t CtrlUp = 141;
inline constexpr std::uint8_t CtrlPadMinus = 142;
inline constexpr std::uint8_t CtrlPadFive = 143;
inline constexpr std::uint8_t CtrlPadPlus = 144;
inline constexpr std::uint8_t CtrlDown = 145;
inline constexpr std::uint8_t CtrlIns = 146;
inline constexpr std::uint8_t CtrlDel = 147;
inline constexpr std::uint8_t CtrlTab = 148;
inline constexpr std::uint8_t CtrlPadSlash = 149;
inline constexpr std::uint8_t CtrlPadStar = 150;
inline constexpr std::uint8_t AltGreyHome = 151;  // Alt with a grey cursor key: its code + 80
inline constexpr std::uint8_t AltPadSlash = 164;
inline constexpr std::uint8_t AltTab = 165;
inline constexpr std::uint8_t AltPadEnter = 166;
}  // namespace bios

}  // namespace vl
