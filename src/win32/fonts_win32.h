#pragma once

#include "win32/unique_handle.h"

namespace kelvora
{

// The panel's two fonts, 10 points at the display's resolution; created once at entry.
extern unique_font SymbolFont; // "Segoe UI Symbol": selectors and value texts
extern unique_font TextFont;   // "Segoe UI": labels, the reset button, the name prompt

void CreatePanelFonts();
void DestroyPanelFonts();

} // namespace kelvora
