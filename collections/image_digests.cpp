#include "collections/image_digests.h"

#include <algorithm>
#include <openssl/evp.h>

#include "analysis/digests.h"
#include "analysis/image_pass.h"
#include "collections/dat_verdict.h"

namespace tavrel {

struct ImageDigestsBuilder::Sha1State {
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    Sha1State() { EVP_DigestInit_ex(context, EVP_sha1(), nullptr); }
    ~Sha1State() { EVP_MD_CTX_free(context); }
};

ImageDigestsBuilder::ImageDigestsBuilder(bool sha1) {
    if (sha1) sha1_ = std::make_unique<Sha1State>();
}

ImageDigestsBuilder::~ImageDigestsBuilder() = default;

void ImageDigestsBuilder::Ask(ImageSums* sums) {
    sums->prefixEvery = kDigestStep;
    sums->prefixUpTo = kDigestStepLimit;
    sums->plainBytes = [this](const unsigned char* bytes, std::size_t count) { Take(bytes, count); };
}

void ImageDigestsBuilder::Take(const unsigned char* bytes, std::size_t count) {
    if (count == 0) return;
    if (sha1_) EVP_DigestUpdate(sha1_->context, bytes, count);
    if (head_.size() < kDigestStep) {
        head_.insert(head_.end(), bytes, bytes + std::min<std::size_t>(count, kDigestStep - head_.size()));
    }
    // The run of one byte value that ends the bytes so far.
    const unsigned char last = bytes[count - 1];
    std::size_t i = count - 1;
    while (i > 0 && bytes[i - 1] == last) --i;
    // bytes[i, count) are `last`; the run goes on from before when all are.
    if (i > 0 || runValue_ != last) runStart_ = at_ + i;
    runValue_ = last;
    at_ += count;
}

std::shared_ptr<ImageDigests> ImageDigestsBuilder::Finish(const ImageSums& sums, const ReadOnlyFile& file,
                                                                int layout) {
    auto digests = std::make_shared<ImageDigests>();
    if (!sums.plainKnown || at_ != sums.plainSize) return digests;
    digests->known = true;
    digests->size = sums.plainSize;
    digests->crc32 = sums.plainCrc32;
    digests->paddingFrom = at_ == 0 ? 0 : runStart_;
    digests->head = std::move(head_);
    for (const auto& [length, crc] : sums.prefixCrc32s) {
        if (length >= sums.plainSize) break;
        if (length % kDigestStep != 0 || length > kDigestStepLimit) continue;
        if (length / kDigestStep != digests->stepCrc32s.size() + 1) break;
        digests->stepCrc32s.push_back(crc);
    }
    if (sha1_) {
        Sha1 sha1{};
        unsigned int length = 0;
        EVP_DigestFinal_ex(sha1_->context, sha1.data(), &length);
        digests->sha1 = sha1;
    }
    DescribeLeftOver(file, layout, &digests->nothingLeft, &digests->leftIsPadding);
    return digests;
}

std::optional<DatVerdict> VerdictFromDigests(const ImageDigests& digests, const DatIndex& dats,
                                             std::string_view productCode) {
    // Boards of chips are matched from the image's bytes.
    if (!digests.known || !dats.ChipGamesOfSize(digests.size).empty()) return std::nullopt;
    DatVerdict verdict;
    // Whether the first `size` bytes are the rom as far as its SHA-1 goes;
    // nothing when that SHA-1 is not known. An MD5 without a SHA-1 is never
    // kept: such a rom is checked by reading.
    const auto sha1Matches = [&](const DatRom& rom, std::uint64_t size) -> std::optional<bool> {
        if (!rom.sha1) return rom.md5 ? std::nullopt : std::optional<bool>(true);
        if (size != digests.size || !digests.sha1) return std::nullopt;
        return *rom.sha1 == *digests.sha1;
    };

    // The whole image.
    const DatRom* first = nullptr;
    for (const DatRom* rom : dats.WholeCandidates(digests.size, digests.crc32)) {
        const std::optional<bool> matches = sha1Matches(*rom, digests.size);
        if (!matches) return std::nullopt;
        if (!*matches) continue;
        if (first == nullptr) first = rom;
        verdict.roms.push_back(static_cast<std::uint32_t>(rom - dats.Roms().data()));
    }
    if (first != nullptr) {
        if (!digests.nothingLeft) verdict.roms.clear();
        verdict.text = WholeMatchText(*first, digests.nothingLeft, digests.leftIsPadding);
        return verdict;
    }

    // A good dump with more after it, the longest known size first.
    const DatRom* startsWith = nullptr;
    const std::set<std::uint64_t>& sizes = dats.DistinctSizes();
    for (auto it = std::make_reverse_iterator(sizes.lower_bound(digests.size)); it != sizes.rend(); ++it) {
        const std::uint64_t length = *it;
        if (length == 0) continue;
        // The CRC-32 of the image's first `length` bytes: kept at every
        // step, or made from the first bytes kept.
        std::uint32_t crc = 0;
        const std::uint64_t step = length / kDigestStep;
        if (length % kDigestStep == 0 && step >= 1 && step <= digests.stepCrc32s.size()) {
            crc = digests.stepCrc32s[static_cast<std::size_t>(step - 1)];
        } else if (length <= digests.head.size()) {
            crc = ~Crc32Update(digests.head.data(), static_cast<std::int64_t>(length), 0xFFFFFFFFu);
        } else {
            return std::nullopt;
        }
        for (const DatRom* rom : dats.Candidates(length, crc)) {
            if (rom->baddump) continue;
            const std::optional<bool> matches = sha1Matches(*rom, length);
            if (!matches) return std::nullopt;
            if (!*matches) continue;
            if (digests.leftIsPadding) {
                // Padding is told from the digests; a mirror needs the bytes.
                if (digests.paddingFrom > length) return std::nullopt;
                verdict.text = "Overdump(" + std::string(rom->game) + ")";
                return verdict;
            }
            if (startsWith == nullptr) startsWith = rom;
            break;
        }
    }
    verdict.text = NoWholeMatchText(startsWith, dats, productCode);
    return verdict;
}

}  // namespace tavrel
