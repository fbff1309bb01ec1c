// CGrowArray: the growable array behind every list of the program.
//
// Items are kept in one block of raw storage. The capacity starts at 20 and
// grows by the growth step (20) whenever an item is added to a full array: a
// new block is allocated, the items are moved and the old block is freed.
// The array holds plain values or pointers and owns nothing it points to.
// It never throws: an allocation that fails makes Add / InsertAt return
// false and leaves the array as it was.
#pragma once

#include <cstdlib>
#include <cstring>
#include <type_traits>

template <typename T>
class CGrowArray
{
    static_assert(std::is_trivially_copyable_v<T>,
                  "CGrowArray moves its items as raw bytes; hold values or pointers");

public:
    static constexpr int kGrowthStep = 20;

    CGrowArray() = default;
    ~CGrowArray() { std::free(m_items); }

    CGrowArray(const CGrowArray&) = delete;
    CGrowArray& operator=(const CGrowArray&) = delete;

    CGrowArray(CGrowArray&& other) noexcept
        : m_growth(other.m_growth), m_items(other.m_items), m_capacity(other.m_capacity), m_count(other.m_count)
    {
        other.m_items = nullptr;
        other.m_capacity = 0;
        other.m_count = 0;
    }

    // Number of items held.
    int Count() const { return m_count; }
    // Number of items the current storage can hold without growing.
    int Capacity() const { return m_capacity; }
    bool IsEmpty() const { return m_count == 0; }

    // Item at index; the index must lie in 0 .. Count() - 1.
    T& operator[](int index) { return m_items[index]; }
    const T& operator[](int index) const { return m_items[index]; }

    // Item at index, or a value-initialised T when the index is out of range.
    T Get(int index) const { return (index >= 0 && index < m_count) ? m_items[index] : T{}; }

    // Appends an item.
    bool Add(const T& item) { return InsertAt(m_count, item); }

    // Inserts an item before index (0 .. Count()); later items move up.
    bool InsertAt(int index, const T& item)
    {
        if (index < 0 || index > m_count)
            return false;
        if (m_count == m_capacity && !Grow())
            return false;
        std::memmove(static_cast<void*>(m_items + index + 1), static_cast<const void*>(m_items + index),
                     sizeof(T) * (size_t)(m_count - index));
        m_items[index] = item;
        ++m_count;
        return true;
    }

    // Removes the item at index; later items move down.
    bool RemoveAt(int index)
    {
        if (index < 0 || index >= m_count)
            return false;
        std::memmove(static_cast<void*>(m_items + index), static_cast<const void*>(m_items + index + 1),
                     sizeof(T) * (size_t)(m_count - index - 1));
        --m_count;
        return true;
    }

    // Index of the first item equal to the given one, or -1.
    int IndexOf(const T& item) const
    {
        for (int i = 0; i < m_count; ++i)
            if (m_items[i] == item)
                return i;
        return -1;
    }

    // Removes the first occurrence of item; true when it was found.
    bool Remove(const T& item) { return RemoveAt(IndexOf(item)); }

    // Makes room for at least capacity items at once, so that a list whose
    // size is known beforehand grows in one step instead of by the growth
    // step; false (the array as it was) when memory runs out.
    bool Reserve(int capacity)
    {
        return capacity <= m_capacity || Grow(capacity - m_capacity);
    }

    // Forgets every item; the storage is kept for reuse.
    void Clear() { m_count = 0; }

    T* Data() { return m_items; }
    const T* Data() const { return m_items; }

private:
    bool Grow() { return Grow(m_growth); }

    bool Grow(int by)
    {
        int capacity = m_capacity + by;
        T* items = static_cast<T*>(std::malloc(sizeof(T) * (size_t)capacity));
        if (!items)
            return false;
        if (m_count > 0)
            std::memcpy(static_cast<void*>(items), static_cast<const void*>(m_items), sizeof(T) * (size_t)m_count);
        std::free(m_items);
        m_items = items;
        m_capacity = capacity;
        return true;
    }

    int m_growth = kGrowthStep;
    T* m_items = nullptr;
    int m_capacity = 0;
    int m_count = 0;
};
