// Thread-local slots on POSIX keys. The key's destructor frees a thread's cell
// when the thread ends, so cells of short-lived threads do not pile up.
#include "vfsys/threads/ThreadLocal.h"

#include <pthread.h>
#include <cstdlib>
#include <cstring>

static_assert(sizeof(pthread_key_t) <= sizeof(unsigned int), "a key must fit the slot index");

CThreadLocalSlot::CThreadLocalSlot(size_t cellSize) noexcept : m_CellSize(cellSize)
{
    pthread_key_t key;
    if (pthread_key_create(&key, &std::free) == 0) {
        m_Key = static_cast<unsigned int>(key);
        m_Valid = true;
    }
}

CThreadLocalSlot::~CThreadLocalSlot()
{
    if (!m_Valid)
        return;
    const pthread_key_t key = static_cast<pthread_key_t>(m_Key);
    // Cells of other threads that still run are not reachable from here; they
    // stay until those threads end (deleting the key does not free them).
    std::free(pthread_getspecific(key));
    pthread_setspecific(key, nullptr);
    pthread_key_delete(key);
    m_Valid = false;
}

void* CThreadLocalSlot::GetCell() const noexcept
{
    if (!m_Valid)
        return nullptr;
    return pthread_getspecific(static_cast<pthread_key_t>(m_Key));
}

void* CThreadLocalSlot::MakeCell(const void* initial) const noexcept
{
    if (!m_Valid)
        return nullptr;
    void* cell = std::malloc(m_CellSize);
    if (cell == nullptr)
        return nullptr;
    std::memcpy(cell, initial, m_CellSize);
    if (pthread_setspecific(static_cast<pthread_key_t>(m_Key), cell) != 0) {
        std::free(cell);
        return nullptr;
    }
    return cell;
}
