#include "wnd.h"

#include "data_exchange.h"
#include "menu.h"
#include "win_app.h"

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

CWnd::~CWnd()
{
    CWinApp* app = AfxGetApp();
    if (app != nullptr && app->m_pMainWnd == this) app->m_pMainWnd = nullptr;
}

BOOL CWnd::Attach(HWND hWnd)
{
    if (hWnd == nullptr) return FALSE;
    m_hWnd = hWnd;
    return TRUE;
}

LRESULT CWnd::SendMessageA(UINT message, WPARAM wParam, LPARAM lParam) const
{
    return ::SendMessageA(m_hWnd, message, wParam, lParam);
}

// Counts the exchanges in progress, so the lock-out also holds when an
// exchange starts another and ends with the outermost one, exceptions
// included.
class ExchangeScope {
public:
    explicit ExchangeScope(CWnd& wnd) : m_wnd(wnd) { ++m_wnd.m_nExchangeDepth; }
    ~ExchangeScope() { --m_wnd.m_nExchangeDepth; }
    ExchangeScope(const ExchangeScope&) = delete;
    ExchangeScope& operator=(const ExchangeScope&) = delete;

private:
    CWnd& m_wnd;
};

BOOL CWnd::UpdateData(BOOL bSaveAndValidate)
{
    // Writing a field into an edit box makes the box send EN_CHANGE at
    // once; without the lock-out that handler would read every control
    // back in the middle of the write.
    ExchangeScope scope(*this);
    CDataExchange dx(this, bSaveAndValidate);
    DoDataExchange(&dx);
    return TRUE;
}

void CWnd::DoDataExchange(CDataExchange* /*pDX*/) {}

CMenu* CWnd::GetSystemMenu(BOOL bRevert) const { return CMenu::FromHandle(::GetSystemMenu(m_hWnd, bRevert)); }

int CWnd::MessageBoxA(const char* text, const char* caption, UINT type) const
{
    return ::MessageBoxA(m_hWnd, text, caption != nullptr ? caption : AfxGetAppName(), type);
}

bool CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    result = 0;
    UINT code = 0;
    UINT id = 0;
    if (message == WM_COMMAND) {
        // A notification from one of our controls (lParam is its window)
        // while an exchange runs was caused by the exchange itself.
        if (lParam != 0 && IsExchangingData()) return true;
        code = HIWORD(wParam);
        id = LOWORD(wParam);
    }
    const MessageMapEntry* entry = FindMessageEntry(message, code, id);
    if (entry == nullptr) {
        CWinApp* app = AfxGetApp();
        return message == WM_COMMAND && app != nullptr && app->OnCmdMsg(code, id);
    }
    // A handler may send messages to its own window; each message keeps its
    // own request for the default processing.
    bool outer = m_bDefaultRequested;
    m_bDefaultRequested = false;
    struct Restore {
        bool& flag;
        bool value;
        ~Restore() { flag = value; }
    } restore{m_bDefaultRequested, outer};
    result = entry->invoke(*this, wParam, lParam);
    return !m_bDefaultRequested;
}

LRESULT CWnd::Default()
{
    m_bDefaultRequested = true;
    return 0;
}

void CWnd::OnSysCommand(UINT /*nID*/, LPARAM /*lParam*/) { Default(); }

void CWnd::OnPaint() { Default(); }
