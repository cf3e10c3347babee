// The screen-reader names the panel gives its controls, through a fake of Windows' annotation
// service: Wine's own answers E_NOTIMPL and names nothing, so no name can be read back there.

#include "panel/accessible_names_win32.h"

#include "panel/panel_layout.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace kelvora
{
namespace
{

// One call the fake service received: the window, object and child it targeted, whether the
// property was the accessible name, and the text. The defaulted == lets EXPECT_EQ compare whole
// vectors of these field by field.
struct Annotation
{
    HWND Window;
    DWORD Object;
    DWORD Child;
    bool IsName; // PROPID_ACC_NAME
    std::wstring Text;
    bool operator==(const Annotation&) const = default;
};

// Google Test prints Annotations through this in failure messages. Each wide character above 0x7F
// prints as '?', so a name outside ASCII still shows its length and position.
void PrintTo(const Annotation& annotation, std::ostream* out)
{
    *out << "{window " << annotation.Window << ", object " << static_cast<LONG>(annotation.Object)
         << ", child " << annotation.Child << (annotation.IsName ? ", name \"" : ", other \"");
    for (wchar_t c : annotation.Text)
        *out << static_cast<char>(c < 0x80 ? c : '?');
    *out << "\"}";
}

// Records the calls that annotate HWND-based elements; everything else is refused.
class FakeAnnotationService final : public IAccPropServices
{
  public:
    // Set gains one entry per SetHwndPropStr call, in call order. Cleared gains one entry per
    // property id in each ClearHwndProps call, always with empty text.
    std::vector<Annotation> Set, Cleared;

    // Refuses every interface. AddRef and Release return a fixed 1 and free nothing, since the
    // fake lives on the test's stack.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override
    {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

    HRESULT STDMETHODCALLTYPE SetHwndPropStr(HWND window, DWORD object, DWORD child,
                                             MSAAPROPID property, LPCWSTR text) override
    {
        // Non-name properties are recorded too, with IsName false, so an unexpected property shows
        // up as a mismatch against the expected list.
        Set.push_back({window, object, child, property == PROPID_ACC_NAME, text});
        return E_NOTIMPL; // as Wine answers: the panel goes on with the next control
    }
    HRESULT STDMETHODCALLTYPE ClearHwndProps(HWND window, DWORD object, DWORD child,
                                             const MSAAPROPID* properties, int count) override
    {
        // A single call clearing two properties adds two entries for the same window, object and
        // child.
        for (int i = 0; i < count; ++i)
            Cleared.push_back({window, object, child, properties[i] == PROPID_ACC_NAME, L""});
        return S_OK;
    }

    // This and every later member records nothing and refuses with E_NOTIMPL, so only
    // SetHwndPropStr and ClearHwndProps calls can reach Set and Cleared.
    HRESULT STDMETHODCALLTYPE SetPropValue(const BYTE*, DWORD, MSAAPROPID, VARIANT) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetPropServer(const BYTE*, DWORD, const MSAAPROPID*, int,
                                            IAccPropServer*, AnnoScope) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE ClearProps(const BYTE*, DWORD, const MSAAPROPID*, int) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetHwndProp(HWND, DWORD, DWORD, MSAAPROPID, VARIANT) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetHwndPropServer(HWND, DWORD, DWORD, const MSAAPROPID*, int,
                                                IAccPropServer*, AnnoScope) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE ComposeHwndIdentityString(HWND, DWORD, DWORD, BYTE**, DWORD*) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE DecomposeHwndIdentityString(const BYTE*, DWORD, HWND*, DWORD*,
                                                          DWORD*) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetHmenuProp(HMENU, DWORD, MSAAPROPID, VARIANT) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetHmenuPropStr(HMENU, DWORD, MSAAPROPID, LPCWSTR) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetHmenuPropServer(HMENU, DWORD, const MSAAPROPID*, int,
                                                 IAccPropServer*, AnnoScope) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE ClearHmenuProps(HMENU, DWORD, const MSAAPROPID*, int) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE ComposeHmenuIdentityString(HMENU, DWORD, BYTE**, DWORD*) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE DecomposeHmenuIdentityString(const BYTE*, DWORD, HMENU*,
                                                           DWORD*) override
    {
        return E_NOTIMPL;
    }
};

HWND WindowOf(Control control)
{
    // Each control gets a distinct fake handle, 0x1000 plus its enum value; for example, value 3
    // maps to 0x1003. The handle is only compared, never used as a window.
    return reinterpret_cast<HWND>(static_cast<INT_PTR>(0x1000 + static_cast<int>(control)));
}

TEST(AccessibleNamesTest, NamesEachSliderSelectorAndTheResetButtonOnItsClientObject)
{
    using enum Control;
    // Order matters: the vectors are compared element by element, so these pairs must follow the
    // order in which the names are set.
    const std::pair<Control, const wchar_t*> names[] = {
        {MonitorSelector, L"Monitor"},     {ResetButton, L"Reset"},
        {BrightnessSlider, L"Brightness"}, {ContrastSlider, L"Contrast"},
        {VolumeSlider, L"Volume"},         {InputSelector, L"Input"},
        {TemperatureSelector, L"Color"},   {RedSlider, L"Red"},
        {GreenSlider, L"Green"},           {BlueSlider, L"Blue"},
    };
    std::vector<Annotation> named, cleared;
    for (const auto& [control, name] : names)
    {
        const HWND window = WindowOf(control);
        // OBJID_CLIENT is a negative LONG, stored as the DWORD the service receives; PrintTo casts
        // it back to show it as negative.
        named.push_back({window, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, true, name});
        // Clearing expects exactly one property per control, the name, with the empty text the
        // fake records.
        cleared.push_back({window, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, true, L""});
    }

    FakeAnnotationService service;
    // NameControls is given WindowOf in place of real windows, so the recorded handles are the
    // fake ones built above.
    NameControls(service, WindowOf);
    EXPECT_EQ(service.Set, named);

    ClearControlNames(service, WindowOf);
    EXPECT_EQ(service.Cleared, cleared);
}

} // namespace
} // namespace kelvora
