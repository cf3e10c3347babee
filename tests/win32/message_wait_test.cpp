#include "win32/message_wait_win32.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace kelvora
{
namespace
{

using namespace std::chrono_literals;

constexpr UINT TestMessage = WM_APP + 7;
constexpr DWORD PointerInput = QS_TOUCH | QS_POINTER;

std::atomic<int> Waits{0};
std::atomic<int> FailedWaits{0};
std::atomic<DWORD> RejectedFlags{0}; // what the running Windows does not know

// Fails as the system does for a flag it does not know; waits as the system does otherwise.
DWORD FakeWaitForInput(DWORD wakeMask)
{
    ++Waits;
    if ((wakeMask & RejectedFlags) != 0)
    {
        ++FailedWaits;
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    return ::MsgWaitForMultipleObjectsEx(0, nullptr, INFINITE, wakeMask, MWMO_INPUTAVAILABLE);
}

bool OnWindows7()
{
    return false;
}

bool OnWindows10()
{
    return true;
}

// Fakes the system functions for the life of a test.
class MessageWaitTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        Waits = 0;
        FailedWaits = 0;
        saved_ = MessageWait;
        MessageWait.WaitForInput = FakeWaitForInput;
    }
    void TearDown() override { MessageWait = saved_; }

    // Posts the message from another thread once the wait has begun and then had time to spin:
    // a wait that returns at once is called thousands of times in that time.
    void PostWhileWaiting()
    {
        const DWORD thread = ::GetCurrentThreadId();
        poster_ = std::thread([thread] {
            const auto deadline = std::chrono::steady_clock::now() + 30s;
            while (Waits == 0 && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(1ms);
            std::this_thread::sleep_for(300ms);
            ::PostThreadMessageW(thread, TestMessage, 42, 0);
        });
    }

    void ExpectTheMessageAfterBlocking(int mostWaits)
    {
        MSG message{};
        const bool taken = NextPostedMessage(message, [] { return false; });
        poster_.join();
        ASSERT_TRUE(taken);
        EXPECT_EQ(message.message, TestMessage);
        EXPECT_EQ(message.wParam, 42u);
        EXPECT_LE(Waits, mostWaits) << "the loop spun instead of blocking";
    }

  private:
    MessageWaitFunctions saved_{};
    std::thread poster_;
};

TEST_F(MessageWaitTest, OnWindows7WaitsOnlyForInputItKnows)
{
    RejectedFlags = PointerInput;
    MessageWait.KnowsPointerInput = OnWindows7;
    PostWhileWaiting();
    ExpectTheMessageAfterBlocking(3);
    EXPECT_EQ(FailedWaits, 0);
}

TEST_F(MessageWaitTest, OnWindows10WaitsForPointerInputToo)
{
    RejectedFlags = 0;
    MessageWait.KnowsPointerInput = OnWindows10;
    MessageWait.WaitForInput = [](DWORD wakeMask) {
        EXPECT_EQ(wakeMask & PointerInput, PointerInput);
        return FakeWaitForInput(wakeMask);
    };
    PostWhileWaiting();
    ExpectTheMessageAfterBlocking(3);
}

// Whatever makes the wait fail, the loop blocks in WaitMessage instead and still takes the next
// message.
TEST_F(MessageWaitTest, AFailingWaitStillBlocksAndTakesTheNextMessage)
{
    RejectedFlags = ~DWORD{0};
    MessageWait.KnowsPointerInput = OnWindows10;
    PostWhileWaiting();
    ExpectTheMessageAfterBlocking(3);
    EXPECT_GE(FailedWaits, 1);
}

std::atomic<bool> SentMessageHandled{false};

LRESULT CALLBACK RecordingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == TestMessage)
    {
        SentMessageHandled = true;
        return 1;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

// A message another thread sends, as the notification area sends the icon's callback, is handled
// inside the fallback's wait too, and the loop then asks `done` again.
TEST_F(MessageWaitTest, AFailingWaitStillHandlesASentMessage)
{
    RejectedFlags = ~DWORD{0};
    MessageWait.KnowsPointerInput = OnWindows10;
    SentMessageHandled = false;
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = RecordingProcedure;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"KelvoraMessageWaitTest";
    ASSERT_NE(::RegisterClassW(&windowClass), 0);
    HWND window = ::CreateWindowExW(0, windowClass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                    nullptr, windowClass.hInstance, nullptr);
    ASSERT_NE(window, nullptr);
    std::thread sender([window] {
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (Waits == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(1ms);
        std::this_thread::sleep_for(300ms);
        ::SendMessageW(window, TestMessage, 0, 0);
    });
    MSG message{};
    const bool taken = NextPostedMessage(message, [] { return SentMessageHandled.load(); });
    sender.join();
    EXPECT_FALSE(taken);
    EXPECT_TRUE(SentMessageHandled);
    EXPECT_LE(Waits, 3) << "the loop spun instead of blocking";
    ::DestroyWindow(window);
    ::UnregisterClassW(windowClass.lpszClassName, windowClass.hInstance);
}

} // namespace
} // namespace kelvora
