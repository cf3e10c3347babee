#pragma once

#include "panel/panel_view.h"

namespace kelvora
{

// What a change of the given control does: stores the value in the targeted records, runs one
// synchronisation pass and shows the value. Controls without a handler are ignored.
void HandleControlChange(PanelView& view, Control control);

} // namespace kelvora
