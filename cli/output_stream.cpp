#include "output_stream.h"

#include "platform.h"

OutputStream::OutputStream(std::FILE* file) : m_file(file), m_console(IsTextConsole(file)) {}

void OutputStream::WriteLine(const char* text, std::size_t length)
{
    if (m_error != 0) return;
    if (m_console) {
        if (!WriteToConsole(m_file, text, length) || !WriteToConsole(m_file, "\n", 1)) m_error = LastWriteError();
        return;
    }
    std::fwrite(text, 1, length, m_file);
    std::fputc('\n', m_file);
    Check();
}

bool OutputStream::Flush()
{
    if (m_error == 0 && std::fflush(m_file) != 0) Check();
    return m_error == 0;
}

void OutputStream::Check()
{
    if (!std::ferror(m_file)) return;
    m_error = LastWriteError();
}
