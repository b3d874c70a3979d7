/*
 * Sends each line one of three ways, settled at construction: to a text console, into m_block, or
 * through the C library's buffer. The first failure's errno stays in m_error and stops later
 * writes. A gathered line can fail only when PassBlock writes its block, so Failed is conclusive
 * only after Flush.
 */
#include "output_stream.h"

#include "platform.h"

// Each block goes out in one write, past the C library's buffer.
OutputStream::OutputStream(std::FILE* file)
    : m_file(file), m_console(IsTextConsole(file)), m_blockSize(m_console ? 0 : OutputBlockSize(file))
{
    // The size is checked after appending, so a block can overshoot: with 65536, a 100-byte line
    // added at 65500 makes 65600, within the reserved 69632.
    if (m_blockSize != 0) m_block.reserve(m_blockSize + 4096);
}

// An error met here goes unreported; call Flush first to learn of it.
OutputStream::~OutputStream() { PassBlock(); }

void OutputStream::WriteLine(const char* text, std::size_t length)
{
    if (m_error != 0) return;
    if (m_console) {
        if (!WriteToConsole(m_file, text, length) || !WriteToConsole(m_file, "\n", 1)) m_error = LastWriteError();
        return;
    }
    // A line for each action: gathered here, where a line costs a copy.
    if (m_blockSize != 0) {
        m_block.append(text, length);
        m_block += '\n';
        if (m_block.size() >= m_blockSize) PassBlock();
        return;
    }
    std::fwrite(text, 1, length, m_file);
    std::fputc('\n', m_file);
    Check();
}

void OutputStream::WriteLine(const char* text, std::size_t length, const char* more, std::size_t moreLength)
{
    if (m_error != 0) return;
    if (m_console) {
        std::string line(text, length);
        line.append(more, moreLength);
        WriteLine(line.data(), line.size());
        return;
    }
    if (m_blockSize == 0) {
        std::fwrite(text, 1, length, m_file);
        std::fwrite(more, 1, moreLength, m_file);
        std::fputc('\n', m_file);
        Check();
        return;
    }
    m_block.append(text, length);
    m_block.append(more, moreLength);
    m_block += '\n';
    if (m_block.size() >= m_blockSize) PassBlock();
}

void OutputStream::PassBlock()
{
    if (!m_block.empty() && m_error == 0 && !WriteBlock(m_file, m_block.data(), m_block.size()))
        m_error = LastWriteError();
    // Emptied after a failure too: those lines are dropped, not retried.
    m_block.clear();
}

bool OutputStream::Flush()
{
    PassBlock();
    if (m_error == 0 && std::fflush(m_file) != 0) Check();
    return m_error == 0;
}

void OutputStream::Check()
{
    if (!std::ferror(m_file)) return;
    m_error = LastWriteError();
}
