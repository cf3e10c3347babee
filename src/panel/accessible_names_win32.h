#pragma once

// Screen-reader names of the panel's controls, given through Microsoft Active Accessibility's
// dynamic annotation.

#include "panel/panel_view.h"

#include <windows.h>

#include <oleacc.h>

namespace kelvora
{

using ControlWindowLookup = HWND (*)(Control control);

// Names every control that has an AccessibleName; failures are silent.
void NameControls(IAccPropServices& service, ControlWindowLookup window);

// Takes the names off again, before the controls are destroyed.
void ClearControlNames(IAccPropServices& service, ControlWindowLookup window);

// The annotation service of the calling thread's COM apartment, or nothing: then no control
// gets a name, and screen readers fall back to what Windows finds.
class AnnotationService
{
  public:
    AnnotationService();
    ~AnnotationService();
    AnnotationService(const AnnotationService&) = delete;
    AnnotationService& operator=(const AnnotationService&) = delete;
    IAccPropServices* get() const { return service_; }

  private:
    IAccPropServices* service_ = nullptr;
};

} // namespace kelvora
