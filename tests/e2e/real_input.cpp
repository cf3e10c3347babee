/*
 * Turns each character of the string into a Unicode key press followed by its release, and sends
 * the whole sequence through SendInput in one call, so the focused window receives it as typed
 * text.
 */
#include "real_input.h"

#include <windows.h>

#include <vector>

namespace kelvora::e2e
{

void TypeText(const std::wstring& text)
{
    std::vector<INPUT> inputs;
    for (const wchar_t character : text)
        for (const bool up : {false, true})
        {
            INPUT input{};
            input.type = INPUT_KEYBOARD;
            input.ki.wScan = character;
            input.ki.dwFlags = KEYEVENTF_UNICODE | (up ? KEYEVENTF_KEYUP : 0);
            inputs.push_back(input);
        }
    ::SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

} // namespace kelvora::e2e
