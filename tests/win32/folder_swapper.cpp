/*
 * Runs the exchanger as a background process and talks to it through two files. The constructor
 * starts it with the names of both; Stop() creates the stop file, waits for the done file and
 * reads the count from it. A second Stop() returns the stored count, and the destructor stops a
 * process the test left running.
 */
#include "folder_swapper.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {
int s_serial = 0;
}

FolderSwapper::FolderSwapper(const ShellTree& tree, const Pairs& pairs)
{
    // Beside the tree, so that a walk of the tree never meets them.
    const std::string base = tree.unix() + ".swap" + std::to_string(++s_serial);
    m_stop = base + ".stop";
    m_done = base + ".done";
    std::string names;
    for (const auto& pair : pairs) names += " " + Quoted(pair.first) + " " + Quoted(pair.second);
    RunShell("rm -f " + Quoted(m_stop) + " " + Quoted(m_done) + "\n" + Quoted(TARNWICK_EXCHANGER) + " " +
             Quoted(tree.unix()) + " " + Quoted(m_stop) + " " + Quoted(m_done) + names +
             " </dev/null >/dev/null 2>&1 &");
    m_running = true;
}

FolderSwapper::~FolderSwapper()
{
    if (m_running) Stop();
}

unsigned long FolderSwapper::Stop()
{
    if (!m_running) return m_count;
    m_running = false;
    // clang-format off
    std::string done = RunShell("touch " + Quoted(m_stop) + "\n"
                                "i=0; while [ ! -e " + Quoted(m_done) + " ] && [ $i -lt 2000 ]; do sleep 0.01; i=$((i+1)); done\n"
                                "cat " + Quoted(m_done) + "; rm -f " + Quoted(m_done) + " " + Quoted(m_stop));
    // clang-format on
    m_count = std::strtoul(done.c_str(), nullptr, 10);
    // strtoul gives 0 for an "error: ..." text as well as for no text at all.
    if (m_count == 0) ADD_FAILURE() << "the exchanging process failed: " << done;
    return m_count;
}
