// A gzip stream of one or more members, inflated with ISA-L's igzip (about
// twice zlib's speed), each member's CRC-32 and length checked against its
// trailer. libarchive's own gzip reader checks neither.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

struct inflate_state;

namespace tavrel {

class ReadOnlyFile;

class GzipStream {
public:
    explicit GzipStream(const ReadOnlyFile& file);
    ~GzipStream();
    GzipStream(const GzipStream&) = delete;
    GzipStream& operator=(const GzipStream&) = delete;

    // Inflates up to `capacity` bytes into `out`: their number, 0 at the end
    // of the last member, -1 with `error` set on a fault ("gzip: incorrect
    // data check", "gzip stream cut off", ...). Anything after the last
    // member that is not another member is ignored, as gzip does.
    std::int64_t Read(unsigned char* out, std::size_t capacity, std::string* error);

    // Compressed bytes read from the file so far.
    std::uint64_t consumed() const { return offset_; }

private:
    enum class Part { kHeader, kBody, kTrailer, kBetween, kDone };
    enum class HeaderStep { kFixed, kExtraLength, kExtra, kName, kComment, kHeaderCrc, kDone };

    // False on a read error; at the end of the file nothing is added.
    bool Refill(std::string* error);
    // Takes header bytes; false with `error` set on a bad header.
    bool TakeHeader(std::string* error);
    void NextHeaderStep();

    const ReadOnlyFile& file_;
    std::uint64_t offset_ = 0;
    bool fileEnded_ = false;
    unsigned char in_[1 << 16];
    const unsigned char* next_ = in_;
    std::size_t avail_ = 0;

    Part part_ = Part::kHeader;
    HeaderStep step_ = HeaderStep::kFixed;
    std::size_t stepCount_ = 0;   // bytes taken in the current step
    std::uint32_t stepValue_ = 0;  // the extra field's length, then its bytes left
    unsigned flags_ = 0;
    unsigned char trailer_[8];
    std::size_t trailerHave_ = 0;
    std::unique_ptr<inflate_state> inflate_;
};

}  // namespace tavrel
