#pragma once
// One value per thread, kept in a thread-local slot that points at a small
// heap cell. A thread whose slot is empty reads the default; its first read or
// write creates the cell. The cell of a thread is freed when that thread ends
// (or, for the destroying thread, when the ThreadLocal is destroyed).
//
// Reads and writes touch only the calling thread's cell: no lock, safe from
// any thread while the ThreadLocal lives.
#include "vfsys/Export.h"

#include <cstddef>
#include <cstring>
#include <type_traits>

/// The slot and cell management shared by every ThreadLocal<>.
class VFSYS_API CThreadLocalSlot {
public:
    virtual ~CThreadLocalSlot();

    CThreadLocalSlot(const CThreadLocalSlot&) = delete;
    CThreadLocalSlot& operator=(const CThreadLocalSlot&) = delete;

    /// False when the system had no slot left; every read then gives the
    /// default and writes are dropped.
    bool IsValid() const noexcept { return m_Valid; }

protected:
    explicit CThreadLocalSlot(size_t cellSize) noexcept;

    /// The calling thread's cell, null while it has none.
    void* GetCell() const noexcept;
    /// Allocates the calling thread's cell (filled with `initial`) and stores
    /// it in the slot; null when the slot or the memory is missing.
    void* MakeCell(const void* initial) const noexcept;

private:
    unsigned int m_Key = 0;
    bool m_Valid = false;
    size_t m_CellSize = 0;
};

/// A per-thread value of a small trivially copyable type (int, unsigned int).
template <class T>
class ThreadLocal : public CThreadLocalSlot {
    static_assert(std::is_trivially_copyable_v<T> && sizeof(T) <= 16, "ThreadLocal holds small plain values");

public:
    explicit ThreadLocal(T defaultValue = T()) noexcept : CThreadLocalSlot(sizeof(T)), m_Default(defaultValue) {}

    /// The calling thread's value; the default (stored into a new cell) on a
    /// thread's first read.
    T Get() const noexcept
    {
        if (const void* cell = GetCell()) {
            T value;
            std::memcpy(&value, cell, sizeof(T));
            return value;
        }
        MakeCell(&m_Default);
        return m_Default;
    }

    /// Sets the calling thread's value, creating its cell on first use.
    void Set(T value) noexcept
    {
        if (void* cell = GetCell())
            std::memcpy(cell, &value, sizeof(T));
        else
            MakeCell(&value);
    }

    /// True when the calling thread has a cell of its own.
    bool HasValue() const noexcept { return GetCell() != nullptr; }

    T GetDefault() const noexcept { return m_Default; }

private:
    T m_Default;
};
