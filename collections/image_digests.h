// What a file row keeps of its image so that DATs read after the row was
// made can judge it without reading the image again: the plain image's size
// and CRC-32, its SHA-1 when asked for, the CRC-32 of its first bytes at
// every 8 KiB and its first 8 KiB themselves (so that a DAT rom of any size
// a DAT lists, a multiple of 8 KiB or a small one, is told from them), where
// its padding starts and what its layout leaves over.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "collections/dat_index.h"

namespace tavrel {

class ReadOnlyFile;
struct DatVerdict;
struct ImageSums;

// What a listing keeps of each image: nothing (the report tool), the
// digests without the SHA-1, or all of them (DATs on the way: the SHA-1 is
// what most DATs confirm a match with).
enum class DigestKeeping { kNone, kWithoutSha1, kWithSha1 };

inline constexpr std::uint64_t kDigestStep = 8 * 1024;
// Prefix CRC-32s are kept up to this length; larger images keep none past it.
inline constexpr std::uint64_t kDigestStepLimit = 128ull << 20;

struct ImageDigests {
    // Whether the one pass gave the image as it runs; without it (MD halves,
    // a file that did not give all its bytes) only memberNameLength holds.
    bool known = false;
    std::uint64_t size = 0;  // of the image as it runs
    std::uint32_t crc32 = 0;
    std::optional<Sha1> sha1;
    // The CRC-32 of the first (k + 1) * kDigestStep bytes, for every such
    // length below the size (up to kDigestStepLimit).
    std::vector<std::uint32_t> stepCrc32s;
    // The image's first kDigestStep bytes (all of a smaller image).
    std::vector<unsigned char> head;
    // The bytes from here to the end are one byte value repeated (size when
    // the image is empty).
    std::uint64_t paddingFrom = 0;
    // What the layout leaves out of the image (an SMD image's partial last
    // block, an MD image's odd byte): whether there is any, and whether it is
    // one byte value.
    bool nothingLeft = true;
    bool leftIsPadding = true;
    // The bytes at the end of the row's name that name an archive's member
    // ("#member"); what comes before names the file listed. 0 for an image.
    std::size_t memberNameLength = 0;
};

// Collects the digests from the image's bytes as the one pass over a file
// hands them out (ImageSums::plainBytes).
class ImageDigestsBuilder {
public:
    explicit ImageDigestsBuilder(bool sha1);
    ~ImageDigestsBuilder();
    ImageDigestsBuilder(const ImageDigestsBuilder&) = delete;
    ImageDigestsBuilder& operator=(const ImageDigestsBuilder&) = delete;

    // Asks `sums` for what the digests need; call before the pass.
    void Ask(ImageSums* sums);
    // After the pass: the digests, not `known` where the pass could not give
    // the image as it runs.
    std::shared_ptr<ImageDigests> Finish(const ImageSums& sums, const ReadOnlyFile& file, int layout);

private:
    void Take(const unsigned char* bytes, std::size_t count);

    struct Sha1State;
    std::unique_ptr<Sha1State> sha1_;
    std::vector<unsigned char> head_;
    std::uint64_t at_ = 0;
    std::uint64_t runStart_ = 0;
    int runValue_ = -1;
};

// What the DATs say of the image, as VerifyAgainstDats says it, from its
// digests alone; nothing where the digests cannot tell (the image must then
// be read: a SHA-1 not kept, a prefix length off the steps, a tail to be
// compared with the image's start).
std::optional<DatVerdict> VerdictFromDigests(const ImageDigests& digests, const DatIndex& dats,
                                             std::string_view productCode);

}  // namespace tavrel
