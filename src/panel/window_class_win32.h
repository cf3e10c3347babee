#pragma once

#include <windows.h>

namespace kelvora
{

// Registers a class of this program's windows: the arrow cursor and the dialog face behind them.
// False when the class cannot be registered.
bool RegisterWindowClass(const wchar_t* name, WNDPROC procedure);

} // namespace kelvora
