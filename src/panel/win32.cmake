# The panel window and its PanelView over real controls (Win32 only).
add_library(kelvora_panel_win32 STATIC
    ${CMAKE_CURRENT_LIST_DIR}/accessible_names_win32.cpp
    ${CMAKE_CURRENT_LIST_DIR}/name_prompt_win32.cpp
    ${CMAKE_CURRENT_LIST_DIR}/panel_window_win32.cpp
    ${CMAKE_CURRENT_LIST_DIR}/window_class_win32.cpp
)
target_link_libraries(kelvora_panel_win32 PUBLIC
    kelvora_panel kelvora_win32 comctl32 shell32 user32 gdi32 ole32 oleacc)
