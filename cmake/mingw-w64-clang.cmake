# Cross-build for 64-bit Windows with clang over the MinGW-w64 headers and libraries of the GCC
# cross compiler: a second compiler that keeps the code to standard C++ and Win32.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER clang)
set(CMAKE_C_COMPILER_TARGET ${triple})
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_CXX_COMPILER_TARGET ${triple})
set(CMAKE_RC_COMPILER ${triple}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# Debian installs GCC's part in a folder named "<version>-posix", which clang does not recognise
# as a GCC installation, so it finds neither libstdc++'s headers nor libgcc. Ask GCC where it is.
execute_process(COMMAND ${triple}-g++-posix -print-libgcc-file-name
                OUTPUT_VARIABLE libgcc OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
if(failed OR NOT EXISTS "${libgcc}")
    message(FATAL_ERROR "clang's MinGW-w64 build needs ${triple}-g++-posix (g++-mingw-w64-x86-64-posix)")
endif()
get_filename_component(gcc_dir "${libgcc}" DIRECTORY)
# -pedantic-errors: every use of a language extension is an error, not just a warning.
set(CMAKE_CXX_FLAGS_INIT "-pedantic-errors -isystem ${gcc_dir}/include/c++ -isystem ${gcc_dir}/include/c++/${triple}")
# lld, because it finds libwinpthread (which libgcc_eh needs) wherever it is named; GNU ld would
# need it after libgcc_eh, which clang's driver puts last.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fuse-ld=lld -L${gcc_dir} -lpthread")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-fuse-ld=lld -L${gcc_dir} -lpthread")
