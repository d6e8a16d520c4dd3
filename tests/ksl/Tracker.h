#pragma once
// Element type that records its destruction, for order-of-release tests.
#include <vector>

namespace ksltest {

inline std::vector<int>& destroyed()
{
    static std::vector<int> log;
    return log;
}

struct Tracker {
    using ksl_relocatable = void; // holds no pointer to itself
    int id = 0;
    Tracker() = default;
    explicit Tracker(int i) : id(i) {}
    Tracker(const Tracker&) = default;
    Tracker& operator=(const Tracker&) = default;
    ~Tracker() { destroyed().push_back(id); }
    bool operator==(const Tracker& o) const { return id == o.id; }
    bool operator<(const Tracker& o) const { return id < o.id; }
};

} // namespace ksltest
