// The self-updating line on a terminal's standard error while a run takes
// longer than half a second: folders scanned, files deleted, and the bytes
// freed when the run reads sizes anyway (--summary): a plain run makes no
// call per file for them.
// A thread of its own draws it, so it keeps time even while the run waits
// on a slow reader of standard output; the run only bumps counters.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <thread>

class ProgressLine {
public:
    ProgressLine(std::FILE* terminal, bool dryRun, bool showBytes)
        : m_terminal(terminal), m_dryRun(dryRun), m_showBytes(showBytes)
    {
    }
    ~ProgressLine() { Stop(); }
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    void Start();
    // Ends the drawing and clears the line.
    void Stop();

    void AddFolder() { m_folders.fetch_add(1, std::memory_order_relaxed); }
    void AddFile(std::uint64_t bytes)
    {
        m_files.fetch_add(1, std::memory_order_relaxed);
        m_bytes.fetch_add(bytes, std::memory_order_relaxed);
    }

    // Held while anything else writes to the terminal: the line is cleared
    // first, so text never lands behind it, and drawn again later.
    class Pause {
    public:
        explicit Pause(ProgressLine* line);
        ~Pause() = default;

    private:
        std::unique_lock<std::mutex> m_lock;
    };

private:
    void Run();
    void Draw();
    void Clear();

    std::FILE* m_terminal;
    bool m_dryRun;
    bool m_showBytes;
    std::atomic<std::uint64_t> m_folders{0};
    std::atomic<std::uint64_t> m_files{0};
    std::atomic<std::uint64_t> m_bytes{0};
    std::mutex m_mutex;  // the terminal, m_shown and m_stopping
    std::condition_variable m_wake;
    bool m_stopping = false;
    bool m_shown = false;
    std::thread m_thread;
};
