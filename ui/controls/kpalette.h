#pragma once

#include <cstdint>

// The colours the controls share, as class-library colour values
// (0x00BBGGRR), and the one conversion to and from the 0xRRGGBB form that
// the colour edit shows and KColor reads and writes.
struct KPalette {
  // Every control's background; the default of each Color and BgdColor.
  static constexpr std::uint32_t Background = 0x454545;
  // The inner text edit of the spin and colour edits, enabled and disabled.
  static constexpr std::uint32_t EditBackground = 0x2F2F2F;
  static constexpr std::uint32_t EditBackgroundDisabled = 0x3A3A3A;
  // Text of a focused check box, radio button, push button or edit.
  static constexpr std::uint32_t FocusedText = 0xCCCCCC;
  // Labels, check boxes, radio buttons and edits without the focus.
  static constexpr std::uint32_t NormalText = 0x999999;
  static constexpr std::uint32_t DisabledText = 0x6D6D6D;
  // Push button text without the focus and while hovered, disabled, pressed.
  static constexpr std::uint32_t ButtonText = 0x888888;
  static constexpr std::uint32_t ButtonTextDisabled = 0x5B5B5B;
  static constexpr std::uint32_t ButtonTextPressed = 0x00A7DE;
  // The caption of an image button while hovered or pressed, and otherwise.
  static constexpr std::uint32_t ImageButtonCaptionHot = 0x00C0FF;
  static constexpr std::uint32_t ImageButtonCaption = 0xAAAAAA;
  static constexpr std::uint32_t MenuBackground = 0x5F5F5F;
  static constexpr std::uint32_t MenuSelected = 0xE08C00;
  static constexpr std::uint32_t MenuSelectedFrame = 0xFFD8AB;
  // Menu text and separators.
  static constexpr std::uint32_t MenuText = 0xC2C2C2;
  static constexpr std::uint32_t PopupFrame = 0x000000;
  static constexpr std::uint32_t MenuTextDisabled = 0x000000;

  // 0x00BBGGRR to 0xRRGGBB; the conversion is its own inverse, so the same
  // step serves both ways (RgbToColor). The top byte is dropped.
  static constexpr std::uint32_t ColorToRgb(std::uint32_t color) {
    return ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF);
  }
  static constexpr std::uint32_t RgbToColor(std::uint32_t rgb) { return ColorToRgb(rgb); }
};
