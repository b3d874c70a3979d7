// The memory of objects made and destroyed by the hundred thousand (an
// entry held for every deletion), kept by the thread that destroyed them
// for the next one it makes, instead of going back to the heap. The C
// library keeps a few blocks of a size per thread; a walk that holds a
// hundred thousand entries before the first comes back passes that at
// once and then pays the heap's own lists and locks for each. A class
// derives from Recycled<itself>; only blocks of its own size are kept.
#pragma once

#include <cstddef>
#include <new>

template <class T>
class Recycled {
public:
    static void* operator new(std::size_t size)
    {
        if (size != sizeof(T) || t_closed || t_kept.first == nullptr) return ::operator new(size);
        Block* block = t_kept.first;
        t_kept.first = block->next;
        --t_kept.count;
        return block;
    }

    static void operator delete(void* memory, std::size_t size)
    {
        static_assert(sizeof(T) >= sizeof(Block), "a kept block holds the link to the next");
        if (size != sizeof(T) || t_closed || t_kept.count >= kMostKept) {
            ::operator delete(memory);
            return;
        }
        t_closer.armed = true;  // made with the first block kept: the thread frees them as it ends
        auto* block = static_cast<Block*>(memory);
        block->next = t_kept.first;
        t_kept.first = block;
        ++t_kept.count;
    }

private:
    struct Block {
        Block* next;
    };
    // Plain data, valid through the whole of the thread's end.
    struct Kept {
        Block* first;
        std::size_t count;
    };
    // Gives the blocks back as the thread ends; after that, each goes at once.
    struct Closer {
        Closer() = default;
        Closer(const Closer&) = delete;
        Closer& operator=(const Closer&) = delete;
        bool armed = false;
        ~Closer()
        {
            t_closed = true;
            while (t_kept.first != nullptr) {
                Block* block = t_kept.first;
                t_kept.first = block->next;
                ::operator delete(block);
            }
            t_kept.count = 0;
        }
    };
    // As many as a run holds in flight at most, near enough; more go back.
    static constexpr std::size_t kMostKept = 131072;

    static thread_local Kept t_kept;
    static thread_local bool t_closed;
    static thread_local Closer t_closer;
};

template <class T>
thread_local typename Recycled<T>::Kept Recycled<T>::t_kept{nullptr, 0};
template <class T>
thread_local bool Recycled<T>::t_closed = false;
template <class T>
thread_local typename Recycled<T>::Closer Recycled<T>::t_closer;
