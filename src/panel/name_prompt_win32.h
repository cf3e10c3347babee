#pragma once

// The "Save..." name prompt: a small modal window built in code, centred on the screen, with its
// own message loop; the owner is disabled while it is open.

#include "panel/panel_layout.h"

#include <windows.h>

#include <string>
#include <string_view>

namespace kelvora
{

// The text entered, of at most maxLength characters (at least one can be typed); empty when the
// prompt was cancelled or closed.
std::u16string AskForText(HWND owner, const ScreenResolution& screen, std::u16string_view title,
                          std::u16string_view promptText, std::u16string_view defaultText,
                          std::size_t maxLength);
void UnregisterNamePrompt();

} // namespace kelvora
