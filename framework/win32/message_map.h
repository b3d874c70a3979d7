// Message maps: a static table per class of {message, notification code,
// control id, handler}, searched in the order written, then the base
// class's table. The ON_... helpers check each handler's signature at
// compile time, so a handler with the wrong arguments or result does not
// build.
// Departs from the maps it imitates: handlers are named as members of the
// class being mapped (ON_BN_CLICKED(IDC_X, OnX)), and only the entry kinds
// this program needs exist.
#pragma once

#include <windows.h>

#include <type_traits>

class CCmdTarget;

struct MessageMapEntry {
    UINT message;  // WM_...
    UINT code;     // notification code of a WM_COMMAND, else 0
    UINT id;       // control or command id of a WM_COMMAND, else 0
    // Calls the handler on the target; null ends a table.
    LRESULT (*invoke)(CCmdTarget& target, WPARAM wParam, LPARAM lParam);
};

struct MessageMap {
    const MessageMap* (*base)();     // the base class's map; null for the root
    const MessageMapEntry* entries;  // ends with an entry whose invoke is null
};

namespace afx_map {

template <class Member>
struct MemberOf;
template <class Class, class Function>
struct MemberOf<Function Class::*> {
    using type = Class;
};

template <auto Handler>
using HandlerClass = typename MemberOf<decltype(Handler)>::type;

template <auto Handler, class Expected>
constexpr void CheckSignature()
{
    static_assert(std::is_base_of_v<CCmdTarget, HandlerClass<Handler>>,
                  "a message handler must be a member of a command target");
    static_assert(std::is_same_v<decltype(Handler), Expected>, "this message handler has the wrong signature");
}

// WM_COMMAND with one notification code from one control (or a command id):
// void OnX()
template <auto Handler>
constexpr MessageMapEntry Command(UINT code, UINT id)
{
    using C = HandlerClass<Handler>;
    CheckSignature<Handler, void (C::*)()>();
    return {WM_COMMAND, code, id, [](CCmdTarget& target, WPARAM, LPARAM) -> LRESULT {
                (static_cast<C&>(target).*Handler)();
                return 0;
            }};
}

// WM_SYSCOMMAND: void OnSysCommand(UINT nID, LPARAM lParam)
template <auto Handler>
constexpr MessageMapEntry SysCommand()
{
    using C = HandlerClass<Handler>;
    CheckSignature<Handler, void (C::*)(UINT, LPARAM)>();
    return {WM_SYSCOMMAND, 0, 0, [](CCmdTarget& target, WPARAM wParam, LPARAM lParam) -> LRESULT {
                (static_cast<C&>(target).*Handler)(static_cast<UINT>(wParam), lParam);
                return 0;
            }};
}

// WM_PAINT: void OnPaint()
template <auto Handler>
constexpr MessageMapEntry Paint()
{
    using C = HandlerClass<Handler>;
    CheckSignature<Handler, void (C::*)()>();
    return {WM_PAINT, 0, 0, [](CCmdTarget& target, WPARAM, LPARAM) -> LRESULT {
                (static_cast<C&>(target).*Handler)();
                return 0;
            }};
}

// WM_QUERYDRAGICON: HCURSOR OnQueryDragIcon()
template <auto Handler>
constexpr MessageMapEntry QueryDragIcon()
{
    using C = HandlerClass<Handler>;
    CheckSignature<Handler, HCURSOR (C::*)()>();
    return {WM_QUERYDRAGICON, 0, 0, [](CCmdTarget& target, WPARAM, LPARAM) -> LRESULT {
                return reinterpret_cast<LRESULT>((static_cast<C&>(target).*Handler)());
            }};
}

}  // namespace afx_map

// In the class body.
#define DECLARE_MESSAGE_MAP()                     \
protected:                                        \
    static const MessageMap* GetThisMessageMap(); \
    const MessageMap* GetMessageMap() const override;

// In the source file: BEGIN_MESSAGE_MAP(CMyDlg, CDialog) ON_...(...) END_MESSAGE_MAP()
// clang-format off
#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                         \
    const MessageMap* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
    const MessageMap* theClass::GetThisMessageMap()                                    \
    {                                                                                  \
        using ThisClass [[maybe_unused]] = theClass;                                   \
        using TheBaseClass = baseClass;                                                \
        static constexpr MessageMapEntry entries[] = {

#define END_MESSAGE_MAP()                                                         \
        MessageMapEntry{0, 0, 0, nullptr}};                                       \
        static constexpr MessageMap map = {&TheBaseClass::GetThisMessageMap, entries}; \
        return &map;                                                              \
    }
// clang-format on

#define ON_COMMAND(id, memberFxn) ::afx_map::Command<&ThisClass::memberFxn>(0, (id)),
#define ON_BN_CLICKED(id, memberFxn) ::afx_map::Command<&ThisClass::memberFxn>(BN_CLICKED, (id)),
#define ON_EN_CHANGE(id, memberFxn) ::afx_map::Command<&ThisClass::memberFxn>(EN_CHANGE, (id)),
#define ON_WM_SYSCOMMAND() ::afx_map::SysCommand<&ThisClass::OnSysCommand>(),
#define ON_WM_PAINT() ::afx_map::Paint<&ThisClass::OnPaint>(),
#define ON_WM_QUERYDRAGICON() ::afx_map::QueryDragIcon<&ThisClass::OnQueryDragIcon>(),
