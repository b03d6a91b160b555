// The standard window messages the program's window procedure answers, with Win32's numbers, and
// the packing of a control's notification into WM_COMMAND's word parameter.
#pragma once

#include "platform/ui/window_layer.h"

#include <cstdint>

namespace ui {

inline constexpr MessageId WM_CREATE = 0x0001;
inline constexpr MessageId WM_DESTROY = 0x0002;
inline constexpr MessageId WM_PAINT = 0x000F;
inline constexpr MessageId WM_CLOSE = 0x0010;
inline constexpr MessageId WM_ERASEBKGND = 0x0014;
inline constexpr MessageId WM_CHAR = 0x0102;
inline constexpr MessageId WM_COMMAND = 0x0111;
// Asked for when an edit field or a check box is drawn; the word parameter points to the
// ControlColours the procedure fills, a non-zero result says it did.
inline constexpr MessageId WM_CTLCOLOREDIT = 0x0133;
inline constexpr MessageId WM_CTLCOLORSTATIC = 0x0138;

// Notifications in the high word of WM_COMMAND's word parameter.
inline constexpr std::uint16_t BN_CLICKED = 0;
inline constexpr std::uint16_t CBN_SELCHANGE = 1;

inline constexpr std::uintptr_t gf_commandWParam(ControlId id, std::uint16_t notification) {
    return (static_cast<std::uintptr_t>(notification) << 16) | (static_cast<std::uintptr_t>(id) & 0xFFFFu);
}
inline constexpr std::uint16_t gf_lowWord(std::uintptr_t w) { return static_cast<std::uint16_t>(w & 0xFFFFu); }
inline constexpr std::uint16_t gf_highWord(std::uintptr_t w) { return static_cast<std::uint16_t>((w >> 16) & 0xFFFFu); }

// What WM_CTLCOLOREDIT and WM_CTLCOLORSTATIC set on the control's drawing.
struct ControlColours {
    Colour textBackground = 0xFFFFFF;
    bool opaque = false;
};

}  // namespace ui
