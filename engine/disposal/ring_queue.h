// A queue in one ring of places that it keeps: a place taken off the
// front stays as it was and is handed out again at the back, so what it
// holds (a path's room, above all) is reused rather than allocated anew
// for every action. It grows, by doubling, only while more are queued at
// once than ever before; then it allocates nothing.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

template <class T>
class RingQueue {
public:
    explicit RingQueue(std::size_t places = 64) : m_places(RoundUp(places)) {}

    bool Empty() const { return m_count == 0; }
    std::size_t Size() const { return m_count; }
    // The `index`th from the front.
    T& operator[](std::size_t index) { return m_places[(m_first + index) & (m_places.size() - 1)]; }
    const T& operator[](std::size_t index) const { return m_places[(m_first + index) & (m_places.size() - 1)]; }
    T& Front() { return (*this)[0]; }
    T& Back() { return (*this)[m_count - 1]; }

    // A place at the back, as the one who had it last left it: the caller
    // sets every member it uses. Places may move when it grows.
    T& PushBack()
    {
        if (m_count == m_places.size()) Grow();
        ++m_count;
        return Back();
    }
    // The front place is queued no more; what it holds stays until it is
    // handed out again.
    void PopFront()
    {
        m_first = (m_first + 1) & (m_places.size() - 1);
        --m_count;
    }

private:
    static std::size_t RoundUp(std::size_t places)
    {
        std::size_t size = 1;
        while (size < places) size *= 2;
        return size;
    }
    void Grow()
    {
        std::vector<T> larger(2 * m_places.size());
        for (std::size_t i = 0; i < m_count; ++i) larger[i] = std::move((*this)[i]);
        m_places.swap(larger);
        m_first = 0;
    }

    std::vector<T> m_places;  // a power of two of them
    std::size_t m_first = 0;
    std::size_t m_count = 0;
};
