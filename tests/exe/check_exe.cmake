# Fails unless EXE is a PE32+ GUI program, Terminal-Server aware and restricting its DLL search,
# whose DLL imports all come with Windows and which embeds an application manifest of VERSION
# asking for common controls 6, DPI awareness and asInvoker, and naming the versions of Windows
# it supports; nor may it carry a link time or the source folder's path.
execute_process(COMMAND ${OBJDUMP} -p ${EXE} OUTPUT_VARIABLE headers RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "objdump could not read ${EXE}")
endif()
if(NOT headers MATCHES "Magic[ \t]+020b")
    message(FATAL_ERROR "not a PE32+ image")
endif()
if(NOT headers MATCHES "Subsystem[ \t]+00000002")
    message(FATAL_ERROR "not a GUI-subsystem program")
endif()
# A link time or a folder of the build machine would make every build's bytes different.
if(NOT headers MATCHES "Time/Date[ \t]+Thu Jan  1 00:00:00 1970")
    message(FATAL_ERROR "the PE header carries a time stamp")
endif()

# On a Remote Desktop server, Windows gives a program that is not Terminal-Server aware a
# per-user Windows folder, where anyone may have put an explorer.exe.
if(NOT headers MATCHES "DllCharacteristics[ \t]+([0-9a-fA-F]+)")
    message(FATAL_ERROR "objdump shows no DllCharacteristics")
endif()
math(EXPR tsaware "0x${CMAKE_MATCH_1} & 0x8000")
if(tsaware EQUAL 0)
    message(FATAL_ERROR "not marked Terminal-Server aware (DllCharacteristics ${CMAKE_MATCH_1})")
endif()

set(system_dlls advapi32 comctl32 comdlg32 gdi32 kernel32 msvcrt ole32 oleaut32 shell32 shlwapi
    user32 uxtheme dwmapi version ucrtbase)
string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${headers}")
foreach(line IN LISTS imports)
    string(REGEX REPLACE "DLL Name: ([^\n]+)\\.[dD][lL][lL]" "\\1" dll "${line}")
    string(TOLOWER "${dll}" dll)
    string(STRIP "${dll}" dll)
    if(dll MATCHES "^api-ms-win-")
        continue()
    endif()
    list(FIND system_dlls "${dll}" known)
    if(known EQUAL -1)
        message(FATAL_ERROR "imports ${dll}.dll, which Windows does not ship")
    endif()
    message(STATUS "imports ${dll}.dll")
endforeach()

file(READ ${EXE} image HEX)
# The supportedOS ids of Windows 10/11, 8.1, 8 and 7.
foreach(text "Microsoft.Windows.Common-Controls" "asInvoker" "<dpiAware"
        "name=\"Kelvora\" version=\"${VERSION}.0\""
        "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}" "{1f676c76-80e1-4239-95bb-83d0f6d0da78}"
        "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}" "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}")
    string(HEX "${text}" pattern)
    string(TOLOWER "${pattern}" pattern)
    string(FIND "${image}" "${pattern}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "the manifest lacks ${text}")
    endif()
endforeach()
# The DLLs that system code loads by bare name must never come from the program's folder. The
# program looks the function up by name (Windows 7 may lack it), so its name is in the image.
string(HEX "SetDefaultDllDirectories" pattern)
string(TOLOWER "${pattern}" pattern)
string(FIND "${image}" "${pattern}" at)
if(at EQUAL -1)
    message(FATAL_ERROR "does not restrict the DLL search with SetDefaultDllDirectories")
endif()
string(HEX "${SOURCE_DIR}" pattern)
string(TOLOWER "${pattern}" pattern)
string(FIND "${image}" "${pattern}" at)
if(NOT at EQUAL -1)
    message(FATAL_ERROR "the program names the source folder ${SOURCE_DIR}")
endif()
file(SIZE ${EXE} size)
message(STATUS "kelvora.exe: ${size} bytes")
