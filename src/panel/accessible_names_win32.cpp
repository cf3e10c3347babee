// oleacc.h's GUIDs (PROPID_ACC_NAME among them) are defined in this file, as its documentation
// asks: initguid.h first. The headers it builds on come before, so theirs stay declarations.
// clang-format off
#include <windows.h>
#include <ole2.h>
#include <oaidl.h>
#include <initguid.h>
#include <oleacc.h>
// clang-format on

#include "panel/accessible_names_win32.h"

#include "panel/panel_layout.h"
#include "win32/wide_string.h"

#include <string>

namespace kelvora
{

// Dynamic annotation rather than an own answer to WM_GETOBJECT: the standard proxies of the
// track bar, the combo box and the button keep their role, value, states and children, and only
// the name is replaced ("Using Direct Annotation", IAccPropServices::SetHwndPropStr). Wrapping
// each proxy would have to pass on every other method and property by hand.
void NameControls(IAccPropServices& service, ControlWindowLookup window)
{
    for (const ControlSpec& spec : PanelControls())
    {
        const std::u16string_view name = AccessibleName(spec.Id);
        HWND control = window(spec.Id);
        if (name.empty() || !control)
            continue;
        // E_NOTIMPL under Wine; a control without a name is still usable.
        static_cast<void>(service.SetHwndPropStr(control, static_cast<DWORD>(OBJID_CLIENT),
                                                 CHILDID_SELF, PROPID_ACC_NAME,
                                                 WideText(name).c_str()));
    }
}

void ClearControlNames(IAccPropServices& service, ControlWindowLookup window)
{
    MSAAPROPID properties[] = {PROPID_ACC_NAME};
    for (const ControlSpec& spec : PanelControls())
    {
        HWND control = window(spec.Id);
        if (!AccessibleName(spec.Id).empty() && control)
            static_cast<void>(service.ClearHwndProps(control, static_cast<DWORD>(OBJID_CLIENT),
                                                     CHILDID_SELF, properties, 1));
    }
}

AnnotationService::AnnotationService()
{
    // Fails without COM on this thread, or without oleacc's class; either leaves no service.
    void* service = nullptr;
    if (SUCCEEDED(::CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER,
                                     IID_IAccPropServices, &service)))
        service_ = static_cast<IAccPropServices*>(service);
}

AnnotationService::~AnnotationService()
{
    if (service_)
        service_->Release();
}

} // namespace kelvora
