/*
 * Owns one Win32 handle per object and releases it through the traits' Release on reset, on move
 * assignment or on destruction. The traits give the empty value: null for most kinds, and
 * INVALID_HANDLE_VALUE for file and find handles, which is the value their creating functions
 * return on failure. Copying is deleted, so a handle leaves an object only by move or release.
 */
#pragma once

// Owning wrapper for Win32 handles: one template; the traits say how each kind is released.

#include <windows.h>

#include <utility>

namespace kelvora
{

// Traits: the handle type, its empty value and how it is released.
template <typename Traits> class unique_handle
{
  public:
    using Handle = typename Traits::Handle;

    unique_handle() = default;
    explicit unique_handle(Handle handle) noexcept : handle_(handle) {}
    unique_handle(const unique_handle&) = delete;
    unique_handle& operator=(const unique_handle&) = delete;
    unique_handle(unique_handle&& other) noexcept : handle_(other.release()) {}
    unique_handle& operator=(unique_handle&& other) noexcept
    {
        // Taking the other handle first makes self-move harmless: release empties this object, so
        // reset frees nothing and stores the same handle back.
        reset(other.release());
        return *this;
    }
    ~unique_handle() { reset(); }

    Handle get() const noexcept { return handle_; }
    explicit operator bool() const noexcept { return handle_ != Traits::Invalid(); }
    // The caller owns the returned handle; the wrapper is left empty and will free nothing.
    Handle release() noexcept { return std::exchange(handle_, Traits::Invalid()); }
    void reset(Handle handle = Traits::Invalid()) noexcept
    {
        // An empty value is never passed to Release.
        if (handle_ != Traits::Invalid())
            Traits::Release(handle_);
        handle_ = handle;
    }

  private:
    Handle handle_ = Traits::Invalid();
};

template <typename H, auto ReleaseFunction> struct NullHandleTraits
{
    using Handle = H;
    static Handle Invalid() noexcept { return nullptr; }
    static void Release(Handle handle) noexcept { ReleaseFunction(handle); }
};

template <auto ReleaseFunction> struct FileHandleTraits
{
    using Handle = HANDLE;
    static Handle Invalid() noexcept { return INVALID_HANDLE_VALUE; }
    static void Release(Handle handle) noexcept { ReleaseFunction(handle); }
};

using unique_kernel_handle = unique_handle<NullHandleTraits<HANDLE, ::CloseHandle>>;
using unique_file = unique_handle<FileHandleTraits<::CloseHandle>>;
using unique_find = unique_handle<FileHandleTraits<::FindClose>>;
using unique_module = unique_handle<NullHandleTraits<HMODULE, ::FreeLibrary>>;
using unique_font = unique_handle<NullHandleTraits<HFONT, ::DeleteObject>>;
using unique_brush = unique_handle<NullHandleTraits<HBRUSH, ::DeleteObject>>;
using unique_icon = unique_handle<NullHandleTraits<HICON, ::DestroyIcon>>;
using unique_window = unique_handle<NullHandleTraits<HWND, ::DestroyWindow>>;
using unique_menu = unique_handle<NullHandleTraits<HMENU, ::DestroyMenu>>;

} // namespace kelvora
