#pragma once

#include "panel/panel_view.h"

#include <cstdint>

namespace kelvora
{

// Identifiers of the fixed menu items; profile items are numbered from FirstProfileItem (1001).
inline constexpr std::int64_t MenuSave = 0;
inline constexpr std::int64_t MenuBrowseStorage = 1;
inline constexpr std::int64_t MenuQuit = 2;
inline constexpr std::int64_t MenuHelp = 4;
inline constexpr std::int64_t MenuAbout = 6;

// Builds the panel's menu bar afresh, listing the profiles found now.
void BuildMenu(PanelView& view);

void HandleMenuItem(PanelView& view, std::int64_t item);

// Opens KelvoraReadme.html beside the executable when it exists and is not empty.
void ShowHelp(PanelView& view);

void ShowAbout(PanelView& view);

} // namespace kelvora
