// The shell's calls that the engine makes for the Recycle Bin, and the
// one that splits the command line, bound at
// their first use instead of at the program's load. A DLL loaded with the
// program runs its start-up before any code of the program: user32's
// takes tens of milliseconds, and a Ctrl+C in that time would end the
// process before its console handler is in place. Only kernel32 and the C
// run time are left to load with it (the console-program check holds it).
//
// The engine calls these through the import slots `__imp__Name@N` that the
// system headers name; defined here, they are the ones the program links,
// and each leads to a stub that finds the real call in the system's own
// DLL once, then hands on every call. A call of those DLLs not defined
// here binds at load again, which the check reports.
#include <windows.h>

#include <objbase.h>
#include <shellapi.h>

namespace {

FARPROC SystemCall(const char* dll, const char* name)
{
    HMODULE module = LoadLibraryExA(dll, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    // Before Windows 8 without its update the flag is unknown: the plain
    // search still starts in the system folder for these known DLLs.
    if (module == nullptr) module = LoadLibraryA(dll);
    return module != nullptr ? GetProcAddress(module, name) : nullptr;
}

template <class Call>
Call Bound(const char* dll, const char* name)
{
    return reinterpret_cast<Call>(reinterpret_cast<void*>(SystemCall(dll, name)));
}

int WINAPI LazySHFileOperationW(LPSHFILEOPSTRUCTW operation)
{
    static const auto call = Bound<decltype(&SHFileOperationW)>("shell32.dll", "SHFileOperationW");
    return call != nullptr ? call(operation) : ERROR_PROC_NOT_FOUND;
}

LPWSTR* WINAPI LazyCommandLineToArgvW(LPCWSTR line, int* count)
{
    static const auto call = Bound<decltype(&CommandLineToArgvW)>("shell32.dll", "CommandLineToArgvW");
    return call != nullptr ? call(line, count) : nullptr;
}

HRESULT WINAPI LazyCoInitializeEx(LPVOID reserved, DWORD flags)
{
    static const auto call = Bound<decltype(&CoInitializeEx)>("ole32.dll", "CoInitializeEx");
    return call != nullptr ? call(reserved, flags) : E_FAIL;
}

void WINAPI LazyCoUninitialize()
{
    static const auto call = Bound<decltype(&CoUninitialize)>("ole32.dll", "CoUninitialize");
    if (call != nullptr) call();
}

HHOOK WINAPI LazySetWindowsHookExA(int kind, HOOKPROC procedure, HINSTANCE module, DWORD thread)
{
    static const auto call = Bound<decltype(&SetWindowsHookExA)>("user32.dll", "SetWindowsHookExA");
    return call != nullptr ? call(kind, procedure, module, thread) : nullptr;
}

BOOL WINAPI LazyUnhookWindowsHookEx(HHOOK hook)
{
    static const auto call = Bound<decltype(&UnhookWindowsHookEx)>("user32.dll", "UnhookWindowsHookEx");
    return call != nullptr ? call(hook) : FALSE;
}

LRESULT WINAPI LazyCallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam)
{
    static const auto call = Bound<decltype(&CallNextHookEx)>("user32.dll", "CallNextHookEx");
    return call != nullptr ? call(hook, code, wParam, lParam) : 0;
}

int WINAPI LazyGetClassNameA(HWND window, LPSTR name, int size)
{
    static const auto call = Bound<decltype(&GetClassNameA)>("user32.dll", "GetClassNameA");
    return call != nullptr ? call(window, name, size) : 0;
}

}  // namespace

// The import slots, under the names the 32-bit headers' calls go through.
// NOLINTBEGIN(cppcoreguidelines-avoid-non-const-global-variables)
extern "C" {
void* g_SHFileOperationW __asm__("__imp__SHFileOperationW@4") = reinterpret_cast<void*>(&LazySHFileOperationW);
void* g_CommandLineToArgvW __asm__("__imp__CommandLineToArgvW@8") = reinterpret_cast<void*>(&LazyCommandLineToArgvW);
void* g_CoInitializeEx __asm__("__imp__CoInitializeEx@8") = reinterpret_cast<void*>(&LazyCoInitializeEx);
void* g_CoUninitialize __asm__("__imp__CoUninitialize@0") = reinterpret_cast<void*>(&LazyCoUninitialize);
void* g_SetWindowsHookExA __asm__("__imp__SetWindowsHookExA@16") = reinterpret_cast<void*>(&LazySetWindowsHookExA);
void* g_UnhookWindowsHookEx __asm__("__imp__UnhookWindowsHookEx@4") = reinterpret_cast<void*>(&LazyUnhookWindowsHookEx);
void* g_CallNextHookEx __asm__("__imp__CallNextHookEx@16") = reinterpret_cast<void*>(&LazyCallNextHookEx);
void* g_GetClassNameA __asm__("__imp__GetClassNameA@12") = reinterpret_cast<void*>(&LazyGetClassNameA);
}
// NOLINTEND(cppcoreguidelines-avoid-non-const-global-variables)
