#include "output_stream.h"

#include "platform.h"

namespace {
// Each block goes out in one write, past the C library's buffer.
const std::size_t kBlock = std::size_t{64} * 1024;
}  // namespace

OutputStream::OutputStream(std::FILE* file)
    : m_file(file), m_console(IsTextConsole(file)), m_blocks(!m_console && WritesInBlocks(file))
{
    if (m_blocks) m_block.reserve(kBlock + 4096);
}

OutputStream::~OutputStream() { PassBlock(); }

void OutputStream::WriteLine(const char* text, std::size_t length)
{
    if (m_error != 0) return;
    if (m_console) {
        if (!WriteToConsole(m_file, text, length) || !WriteToConsole(m_file, "\n", 1)) m_error = LastWriteError();
        return;
    }
    // A line for each action: gathered here, where a line costs a copy.
    if (m_blocks) {
        m_block.append(text, length);
        m_block += '\n';
        if (m_block.size() >= kBlock) PassBlock();
        return;
    }
    std::fwrite(text, 1, length, m_file);
    std::fputc('\n', m_file);
    Check();
}

void OutputStream::PassBlock()
{
    if (!m_block.empty() && m_error == 0 && !WriteBlock(m_file, m_block.data(), m_block.size()))
        m_error = LastWriteError();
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
