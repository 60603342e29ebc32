/*
 * Rebuilds the plain image from a file in any known layout and feeds it, piece by piece, to digest
 * code. ForEachPlainPiece is the single path: it skips an added header, reads the file in blocks,
 * undoes SMD interleaving or merges MD halves, and passes each rebuilt piece to a callback. The
 * CRC-32 and libcrypto helpers differ only in what that callback updates. Bytes the file cannot
 * give are read as zeros, so the digests cover the whole computed size.
 */
#include "collections/plain_image.h"

#include <algorithm>
#include <memory>
#include <openssl/evp.h>

#include "analysis/digests.h"
#include "analysis/read_only_file.h"
#include "analysis/rom_layout.h"

namespace tavrel {

std::uint64_t ForEachPlainPiece(const ReadOnlyFile& file, int layout,
                                const std::function<void(const unsigned char*, std::size_t)>& consume) {
    const std::uint64_t length = file.Length();
    const bool header = layout == kLayoutBinAddedHeader || layout == kLayoutSmdAddedHeader ||
                        layout == kLayoutMdAddedHeader;
    const std::uint64_t start = header ? kAddedHeaderSize : 0;
    // A file no longer than its added header, or an empty one, has no image: nothing is consumed
    // and the size is 0.
    if (length <= start) return 0;
    const std::uint64_t data = length - start;
    std::uint64_t size = 0;
    // raw holds file bytes (for MD, one half-block from each half side by side) and rom the
    // rebuilt piece; both are reused for every block.
    auto raw = std::make_unique<unsigned char[]>(kSmdBlockSize);
    auto rom = std::make_unique<unsigned char[]>(kSmdBlockSize);
    const auto read = [&](std::uint64_t offset, unsigned char* out, std::size_t count) {
        const std::int64_t n = file.ReadAt(offset, out, count);
        const std::size_t got = n > 0 ? static_cast<std::size_t>(n) : 0;
        std::fill(out + got, out + count, 0);  // what could not be read counts as zeros
    };
    switch (layout) {
        case kLayoutBinNoHeader:
        case kLayoutBinAddedHeader:
            for (std::uint64_t done = 0; done < data; done += kSmdBlockSize) {
                const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(kSmdBlockSize, data - done));
                read(start + done, raw.get(), count);
                consume(raw.get(), count);
                size += count;
            }
            break;
        case kLayoutSmdNoHeader:
        case kLayoutSmdAddedHeader:
            // Only whole SMD blocks enter the image; a partial last block is left out here.
            for (std::uint64_t block = 0; block < data / kSmdBlockSize; ++block) {
                read(start + block * kSmdBlockSize, raw.get(), kSmdBlockSize);
                DeinterleaveSmdBlock(raw.get(), rom.get());
                consume(rom.get(), kSmdBlockSize);
                size += kSmdBlockSize;
            }
            break;
        case kLayoutMdNoHeader:
        case kLayoutMdAddedHeader: {
            // With an odd data length the last byte falls in neither half: data 0x4001 gives a
            // midpoint of 0x2000, so byte 0x4000 is never read.
            const std::uint64_t midpoint = data / 2;
            for (std::uint64_t piece = 0; piece < midpoint / kSmdHalfBlock; ++piece) {
                read(start + piece * kSmdHalfBlock, raw.get(), kSmdHalfBlock);
                read(start + midpoint + piece * kSmdHalfBlock, raw.get() + kSmdHalfBlock, kSmdHalfBlock);
                MergeMdPieces(raw.get(), raw.get() + kSmdHalfBlock, rom.get());
                consume(rom.get(), kSmdBlockSize);
                size += kSmdBlockSize;
            }
            // The image as it runs is all of both halves: the part of each
            // half past its last whole piece too (an odd last byte of the
            // file belongs to neither).
            const std::uint64_t whole = midpoint / kSmdHalfBlock * kSmdHalfBlock;
            const std::size_t rest = static_cast<std::size_t>(midpoint - whole);
            if (rest > 0) {
                read(start + whole, raw.get(), rest);
                read(start + midpoint + whole, raw.get() + kSmdHalfBlock, rest);
                // In this tail the second half gives the even bytes and the first half the odd
                // ones; rest 3 fills rom[0] to rom[5].
                for (std::size_t k = 0; k < rest; ++k) {
                    rom[2 * k + 1] = raw[k];
                    rom[2 * k] = raw[kSmdHalfBlock + k];
                }
                consume(rom.get(), 2 * rest);
                size += 2 * rest;
            }
            break;
        }
        // An unknown layout consumes nothing and reports size 0.
        default:
            break;
    }
    return size;
}

// One pass gives the size, the whole CRC-32 and, through Crc32WithPrefixes, the prefix CRC-32s for
// the lengths in prefixSizes, which may be null.
PlainDigests PlainImageDigests(const ReadOnlyFile& file, int layout, const std::set<std::uint64_t>* prefixSizes) {
    Crc32WithPrefixes crc(prefixSizes);
    PlainDigests digests;
    digests.size = ForEachPlainPiece(file, layout, [&](const unsigned char* bytes, std::size_t count) {
        crc.Update(bytes, count);
    });
    digests.crc32 = crc.Value();
    digests.prefixCrc32s = crc.Prefixes();
    return digests;
}

namespace {

// One digest of the plain image's first `limit` bytes, by libcrypto.
template <std::size_t kSize>
std::array<std::uint8_t, kSize> PlainImageDigest(const ReadOnlyFile& file, int layout, std::uint64_t limit,
                                                 const EVP_MD* kind) {
    std::array<std::uint8_t, kSize> digest{};
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    EVP_DigestInit_ex(context, kind, nullptr);
    std::uint64_t taken = 0;
    ForEachPlainPiece(file, layout, [&](const unsigned char* bytes, std::size_t count) {
        // Once taken reaches limit, part is 0, so later pieces add nothing while the pass still
        // runs to the end; the default UINT64_MAX takes the whole image.
        const auto part = static_cast<std::size_t>(std::min<std::uint64_t>(count, limit - taken));
        EVP_DigestUpdate(context, bytes, part);
        taken += part;
    });
    unsigned int length = 0;
    EVP_DigestFinal_ex(context, digest.data(), &length);
    EVP_MD_CTX_free(context);
    return digest;
}

}  // namespace

StrongDigests PlainImageStrongDigests(const ReadOnlyFile& file, int layout, bool sha1, bool md5) {
    StrongDigests digests;
    // When exactly one digest is asked for, the single-digest helper does its own pass; when both
    // are, one shared pass below feeds two contexts.
    if (sha1 != md5) {
        if (sha1) digests.sha1 = PlainImageSha1(file, layout);
        if (md5) digests.md5 = PlainImageMd5(file, layout);
        return digests;
    }
    // Neither digest asked for: both optionals stay empty and the file is not read.
    if (!sha1) return digests;
    // contexts[0] is SHA-1 and contexts[1] is MD5; each piece goes to both, so the file is read
    // once.
    EVP_MD_CTX* contexts[2] = {EVP_MD_CTX_new(), EVP_MD_CTX_new()};
    EVP_DigestInit_ex(contexts[0], EVP_sha1(), nullptr);
    EVP_DigestInit_ex(contexts[1], EVP_md5(), nullptr);
    ForEachPlainPiece(file, layout, [&](const unsigned char* bytes, std::size_t count) {
        EVP_DigestUpdate(contexts[0], bytes, count);
        EVP_DigestUpdate(contexts[1], bytes, count);
    });
    // length receives the digest size from libcrypto and is not used afterwards.
    unsigned int length = 0;
    digests.sha1.emplace();
    digests.md5.emplace();
    EVP_DigestFinal_ex(contexts[0], digests.sha1->data(), &length);
    EVP_DigestFinal_ex(contexts[1], digests.md5->data(), &length);
    for (EVP_MD_CTX* context : contexts) EVP_MD_CTX_free(context);
    return digests;
}

// With the default limit this is the SHA-1 of the whole plain image; a smaller limit gives that of
// its first limit bytes.
Sha1 PlainImageSha1(const ReadOnlyFile& file, int layout, std::uint64_t limit) {
    return PlainImageDigest<20>(file, layout, limit, EVP_sha1());
}

Md5 PlainImageMd5(const ReadOnlyFile& file, int layout, std::uint64_t limit) {
    return PlainImageDigest<16>(file, layout, limit, EVP_md5());
}

}  // namespace tavrel
