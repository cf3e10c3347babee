/*
 * Registers a window class in the running executable's module; fields not set here stay zero, so
 * the class has no icon or menu.
 */
#include "panel/window_class_win32.h"

namespace kelvora
{

bool RegisterWindowClass(const wchar_t* name, WNDPROC procedure)
{
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    // A system colour index plus one stands for that colour's brush.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = name;
    return ::RegisterClassExW(&windowClass) != 0;
}

} // namespace kelvora
