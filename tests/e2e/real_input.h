#pragma once

// Typed text through the system's input queue, as an input method delivers it: it reaches the
// window with the keyboard focus.

#include <string>

namespace kelvora::e2e
{

void TypeText(const std::wstring& text);

} // namespace kelvora::e2e
