/*
 * Keeps one CMenu per handle in a static map that owns the wrappers; callers must not delete them.
 */
#include "menu.h"

#include <map>
#include <memory>

CMenu* CMenu::FromHandle(HMENU hMenu)
{
    if (hMenu == nullptr) return nullptr;
    static std::map<HMENU, std::unique_ptr<CMenu>> wrappers;
    std::unique_ptr<CMenu>& wrapper = wrappers[hMenu];
    if (!wrapper) {
        wrapper = std::make_unique<CMenu>();
        wrapper->m_hMenu = hMenu;
    }
    return wrapper.get();
}
