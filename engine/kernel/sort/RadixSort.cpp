// LSD radix sorts: one histogram pass, then one scatter pass per key byte.
#include "enginecore/kernel/sort/RadixSort.h"

#include <cstring>
#include <new>

namespace {

// Sorts by the KeyBytes low bytes of the key, alternating between the records
// and the scratch array. A pass whose byte is the same for every record would
// move nothing, so it is skipped; when an odd number of passes ran, the result
// is copied back. The order is exactly that of running every pass.
template <typename Record, typename Key, int KeyBytes>
void radix_sort(Record* records, Record* scratch, uint32_t count)
{
    uint32_t hist[KeyBytes][256];
    std::memset(hist, 0, sizeof hist);
    for (uint32_t i = 0; i < count; ++i) {
        Key k = records[i].key;
        for (int b = 0; b < KeyBytes; ++b) {
            ++hist[b][k & 0xFFu];
            k >>= 8;
        }
    }

    Record* src = records;
    Record* dst = scratch;
    for (int b = 0; b < KeyBytes; ++b) {
        uint32_t* h = hist[b];
        // A byte value that every record shares leaves the order as it is.
        bool trivial = false;
        for (int v = 0; v < 256; ++v)
            if (h[v] != 0) {
                trivial = h[v] == count;
                break;
            }
        if (trivial)
            continue;

        uint32_t sum = 0; // exclusive prefix sums: starting positions
        for (int v = 0; v < 256; ++v) {
            const uint32_t c = h[v];
            h[v] = sum;
            sum += c;
        }
        const int shift = 8 * b;
        for (uint32_t i = 0; i < count; ++i) {
            const unsigned v = static_cast<unsigned>((src[i].key >> shift) & 0xFFu);
            dst[h[v]++] = src[i];
        }
        Record* t = src;
        src = dst;
        dst = t;
    }
    if (src != records)
        std::memcpy(records, src, sizeof(Record) * count);
}

} // namespace

bool RadixSort32(SRadixRecord32* records, SRadixRecord32* scratch, uint32_t count)
{
    if (count == 0)
        return true;
    if (records == nullptr)
        return false;
    SRadixRecord32* owned = nullptr;
    if (scratch == nullptr) {
        owned = static_cast<SRadixRecord32*>(::operator new(sizeof(SRadixRecord32) * count, std::nothrow));
        if (owned == nullptr)
            return false;
        scratch = owned;
    }
    radix_sort<SRadixRecord32, uint32_t, 4>(records, scratch, count);
    ::operator delete(owned);
    return true;
}

bool RadixSort64(SRadixRecord64* records, uint32_t count)
{
    if (count == 0)
        return true;
    if (records == nullptr)
        return false;
    const std::align_val_t align{16};
    auto* scratch = static_cast<SRadixRecord64*>(::operator new(sizeof(SRadixRecord64) * count, align, std::nothrow));
    if (scratch == nullptr)
        return false;
    radix_sort<SRadixRecord64, uint64_t, 8>(records, scratch, count);
    ::operator delete(scratch, align);
    return true;
}
