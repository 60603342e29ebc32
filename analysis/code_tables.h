// Fixed tables that turn header codes into readable texts.
#pragma once

#include <cstddef>

namespace tavrel {

struct CodeName {
    const char* code;
    const char* name;
};

inline constexpr std::size_t kPublisherCount = 69;
inline constexpr std::size_t kDeviceLetterCount = 17;
inline constexpr std::size_t kRegionNameCount = 8;
inline constexpr std::size_t kRegionLetterCount = 8;

extern const CodeName kPublisherCodes[kPublisherCount];
extern const CodeName kDeviceLetters[kDeviceLetterCount];
extern const CodeName kRegionNames[kRegionNameCount];
extern const CodeName kRegionLetters[kRegionLetterCount];

// Room for the longest publisher name (27 characters) and its terminator.
inline constexpr std::size_t kPublisherNameSize = 28;

// Each lookup writes a zero-terminated text of at most `size` - 1 characters.
void LookupPublisher(const char* code, char* name, std::size_t size);
void DescribeProductType(const char* type, char* out, std::size_t size);
// A list that would not fit stops before the first item (with its separator)
// that does not fit.
void DescribeDevices(const char* letters, char* out, std::size_t size);
void DescribeRegions(const char* regions, char* out, std::size_t size);

}  // namespace tavrel
