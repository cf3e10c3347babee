/*
 * Makes the panel's two global fonts at a height scaled to the display's vertical resolution, or
 * to 96 dots per inch when no display context can be made; creating them again releases the fonts
 * held before.
 */
#include "win32/fonts_win32.h"

#include <windows.h>

namespace kelvora
{
namespace
{

constexpr int FontPoints = 10;
constexpr int FallbackDpi = 96;

int DisplayDpiY()
{
    HDC display = ::CreateDCW(L"DISPLAY", nullptr, nullptr, nullptr);
    if (!display)
        return FallbackDpi;
    const int dpi = ::GetDeviceCaps(display, LOGPIXELSY);
    ::DeleteDC(display);
    return dpi;
}

HFONT CreatePanelFont(int height, const wchar_t* face)
{
    return ::CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                         OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                         DEFAULT_PITCH | FF_DONTCARE, face);
}

} // namespace

unique_font SymbolFont;
unique_font TextFont;

void CreatePanelFonts()
{
    // A negative height asks for the character height: 10 points at 96 dots per inch give
    // MulDiv(10, 96, 72) = 13, so -13.
    const int height = -::MulDiv(FontPoints, DisplayDpiY(), 72);
    SymbolFont.reset(CreatePanelFont(height, L"Segoe UI Symbol"));
    TextFont.reset(CreatePanelFont(height, L"Segoe UI"));
}

void DestroyPanelFonts()
{
    SymbolFont.reset();
    TextFont.reset();
}

} // namespace kelvora
