// Standard output as the run writes it: through the C library's buffer,
// or to a file in blocks of its own (OutputBlockSize), with the first
// failure remembered. After a failure nothing more is
// written, so a closed pipe (`tarnwick ... | head -1`) costs one error,
// not one per line, and the run can stop deleting.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

class OutputStream {
public:
    explicit OutputStream(std::FILE* file);
    // What waits in its block goes to the C library's buffer.
    ~OutputStream();
    OutputStream(const OutputStream&) = delete;
    OutputStream& operator=(const OutputStream&) = delete;

    // Writes `text` and a line end.
    void WriteLine(const char* text, std::size_t length);
    // Writes `text`, then `more`, and a line end: one line.
    void WriteLine(const char* text, std::size_t length, const char* more, std::size_t moreLength);
    // Pushes out what the buffer holds; false once anything failed.
    bool Flush();
    bool Failed() const { return m_error != 0; }
    // errno of the first failure; EPIPE when the reader went away.
    int Error() const { return m_error; }
    std::FILE* File() const { return m_file; }

private:
    void PassBlock();
    void Check();

    std::FILE* m_file;
    bool m_console;  // a console that takes text (Windows), asked once
    // A file takes the lines a block of this size at a time (OutputBlockSize); 0: none.
    std::size_t m_blockSize;
    std::string m_block;
    int m_error = 0;
};
