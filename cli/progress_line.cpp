/*
 * Start launches a thread that redraws the counters, and Stop ends it and wipes the line. Draw and
 * Clear rely on their caller holding m_mutex. The drawing thread gives that mutex up only while it
 * waits, so a Pause gets the terminal between two redraws.
 */
#include "progress_line.h"

#include <chrono>

#include "run_summary.h"

namespace {
const auto kFirstDelay = std::chrono::milliseconds(500);
const auto kInterval = std::chrono::milliseconds(250);
}  // namespace

void ProgressLine::Start()
{
    if (!m_thread.joinable()) m_thread = std::thread(&ProgressLine::Run, this);
}

void ProgressLine::Stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    // Joined with the mutex free, because Run must take it back to leave its wait.
    if (m_thread.joinable()) m_thread.join();
    std::lock_guard<std::mutex> lock(m_mutex);
    Clear();
}

void ProgressLine::Run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // A run stopped within the first 500 ms draws nothing at all.
    if (m_wake.wait_for(lock, kFirstDelay, [this] { return m_stopping; })) return;
    while (!m_stopping) {
        Draw();
        m_wake.wait_for(lock, kInterval, [this] { return m_stopping; });
    }
}

void ProgressLine::Draw()
{
    std::uint64_t folders = m_folders.load(std::memory_order_relaxed);
    std::uint64_t files = m_files.load(std::memory_order_relaxed);
    std::string bytes;
    if (m_showBytes)
        bytes = ", " + HumanSize(m_bytes.load(std::memory_order_relaxed)) + (m_dryRun ? " to free" : " freed");
    // \r to the line's start, the text, then erase whatever a longer
    // earlier text left to the right.
    std::fprintf(m_terminal, "\r%llu folders scanned, %llu files %s%s\033[K", static_cast<unsigned long long>(folders),
                 static_cast<unsigned long long>(files), m_dryRun ? "to delete" : "deleted", bytes.c_str());
    std::fflush(m_terminal);
    m_shown = true;
}

void ProgressLine::Clear()
{
    if (!m_shown) return;
    std::fputs("\r\033[K", m_terminal);
    std::fflush(m_terminal);
    m_shown = false;
}

ProgressLine::Pause::Pause(ProgressLine* line)
{
    // With no progress line the lock stays empty and the pause does nothing.
    if (line == nullptr) return;
    m_lock = std::unique_lock<std::mutex>(line->m_mutex);
    line->Clear();
}
