#pragma once

#include "panel/panel_view.h"

#include <cstdint>

namespace kelvora
{

// Reads the selected monitor afresh and shows its record. With force 0 the refresh is skipped
// when the same monitor was refreshed less than 10 s before.
void RefreshPanel(PanelView& view, std::int64_t force);

// Rediscovers the monitors, rebuilds MonitorSettings from them and refills MonitorSelector.
// Each item carries its record's Number as item datum.
void FillMonitorSelector(PanelView& view);

// The monitor number MonitorSelector's selected item stands for (its item datum), 0 when nothing
// is selected. The event loop sets SelectedMonitorNumber from it before its first wait.
std::int64_t SelectorMonitorNumber(PanelView& view);

} // namespace kelvora
