#pragma once
// The tiny objects of one pack as registration copies them: the 32-byte
// records and the two names each record points at. The tiny-objects manager
// takes the data out of its holder, builds its objects and frees it.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct STinyObjectsData {
    std::vector<std::array<uint8_t, 32>> m_Records;
    std::vector<std::string> m_FirstNames;
    std::vector<std::string> m_SecondNames;
};
