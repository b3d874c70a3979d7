// Standard output as the run writes it: through the C library's buffer,
// with the first failure remembered. After a failure nothing more is
// written, so a closed pipe (`tarnwick ... | head -1`) costs one error,
// not one per line, and the run can stop deleting.
#pragma once

#include <cstddef>
#include <cstdio>

class OutputStream {
public:
    explicit OutputStream(std::FILE* file);

    // Writes `text` and a line end.
    void WriteLine(const char* text, std::size_t length);
    // Pushes out what the buffer holds; false once anything failed.
    bool Flush();
    bool Failed() const { return m_error != 0; }
    // errno of the first failure; EPIPE when the reader went away.
    int Error() const { return m_error; }
    std::FILE* File() const { return m_file; }

private:
    void Check();

    std::FILE* m_file;
    bool m_console;  // a console that takes text (Windows), asked once
    int m_error = 0;
};
