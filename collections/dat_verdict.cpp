#include "collections/dat_verdict.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <memory>
#include <openssl/evp.h>
#include <optional>
#include <tuple>

#include "analysis/digests.h"
#include "analysis/read_only_file.h"
#include "analysis/rom_layout.h"

namespace tavrel {

namespace {

// The bytes of the file that the plain image leaves out, past its header:
// those after an SMD image's last whole block, an MD image's odd last byte.
std::pair<std::uint64_t, std::uint64_t> LeftOver(const ReadOnlyFile& file, int layout) {
    const std::uint64_t length = file.Length();
    const bool header = layout == kLayoutBinAddedHeader || layout == kLayoutSmdAddedHeader ||
                        layout == kLayoutMdAddedHeader;
    const std::uint64_t start = header ? kAddedHeaderSize : 0;
    if (length <= start) return {length, length};
    const std::uint64_t data = length - start;
    switch (layout) {
        case kLayoutSmdNoHeader:
        case kLayoutSmdAddedHeader:
            return {start + data / kSmdBlockSize * kSmdBlockSize, length};
        case kLayoutMdNoHeader:
        case kLayoutMdAddedHeader:
            return {data % 2 == 1 ? length - 1 : length, length};
        default:
            return {length, length};
    }
}

// True when the bytes [from, to) of the file are one byte value repeated
// (or none).
bool OneByteValue(const ReadOnlyFile& file, std::uint64_t from, std::uint64_t to) {
    if (from >= to) return true;
    constexpr std::size_t kChunk = 1 << 16;
    auto buffer = std::make_unique<unsigned char[]>(kChunk);
    int value = -1;
    for (std::uint64_t at = from; at < to;) {
        const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, to - at));
        if (file.ReadAt(at, buffer.get(), count) != static_cast<std::int64_t>(count)) return false;
        if (value < 0) value = buffer[0];
        for (std::size_t i = 0; i < count; ++i) {
            if (buffer[i] != value) return false;
        }
        at += count;
    }
    return true;
}

// An image is kept in memory up to this size to tell a tail that repeats
// its start; past it only padding is told.
constexpr std::uint64_t kMirrorLimit = 64ull << 20;

// What tells apart the prefixes of an image whose CRC-32 roms of the DATs
// have, found in one pass over the image however many there are: where its
// closing run of one byte value starts, the SHA-1 and MD5 of the prefixes
// asked for, and the image itself (up to kMirrorLimit) to tell a tail that
// repeats the prefix.
class PrefixFacts {
public:
    PrefixFacts(const ReadOnlyFile& file, int layout, std::uint64_t size, std::vector<std::uint64_t> sha1At,
                std::vector<std::uint64_t> md5At, std::size_t mirrorTests) {
        std::sort(sha1At.begin(), sha1At.end());
        std::sort(md5At.begin(), md5At.end());
        Stepper sha1(EVP_sha1(), std::move(sha1At));
        Stepper md5(EVP_md5(), std::move(md5At));
        const bool keep = size <= kMirrorLimit;
        if (keep) image_.reserve(static_cast<std::size_t>(size));
        std::uint64_t at = 0;
        int value = -1;
        ForEachPlainPiece(file, layout, [&](const unsigned char* bytes, std::size_t count) {
            sha1.Take(bytes, count, at);
            md5.Take(bytes, count, at);
            for (std::size_t i = 0; i < count; ++i) {
                if (bytes[i] != value) {
                    value = bytes[i];
                    paddingFrom_ = at + i;
                }
            }
            if (keep) image_.insert(image_.end(), bytes, bytes + count);
            at += count;
        });
        sha1s_ = sha1.Digests();
        md5s_ = md5.Digests();
        if (image_.size() != size) image_.clear();
        // Many prefixes to test for a mirror: the Z-function of the image
        // tells them all in one more pass (4 bytes a byte of the image).
        if (mirrorTests > 16 && !image_.empty()) z_ = ZFunction(image_);
    }

    // Whether the bytes past the first `length` are one byte value.
    bool PaddingAfter(std::uint64_t length) const { return paddingFrom_ <= length; }
    // Whether the bytes past the first `length` repeat them, the last time
    // perhaps in part.
    bool MirrorAfter(std::uint64_t length) const {
        if (image_.empty() || length == 0 || length >= image_.size()) return false;
        const std::size_t rest = image_.size() - static_cast<std::size_t>(length);
        if (!z_.empty()) return z_[static_cast<std::size_t>(length)] >= rest;
        return std::memcmp(image_.data() + length, image_.data(), rest) == 0;
    }
    std::optional<Sha1> Sha1Of(std::uint64_t length) const { return Lookup<Sha1>(sha1s_, length); }
    std::optional<Md5> Md5Of(std::uint64_t length) const { return Lookup<Md5>(md5s_, length); }

private:
    using Made = std::vector<std::pair<std::uint64_t, std::vector<std::uint8_t>>>;

    // One digest of many prefixes in one pass: the state copied and
    // finished at each length.
    class Stepper {
    public:
        Stepper(const EVP_MD* kind, std::vector<std::uint64_t> lengths) : lengths_(std::move(lengths)) {
            if (lengths_.empty()) return;
            context_ = EVP_MD_CTX_new();
            EVP_DigestInit_ex(context_, kind, nullptr);
        }
        ~Stepper() {
            if (context_ != nullptr) EVP_MD_CTX_free(context_);
        }
        Stepper(const Stepper&) = delete;
        Stepper& operator=(const Stepper&) = delete;

        void Take(const unsigned char* bytes, std::size_t count, std::uint64_t at) {
            if (context_ == nullptr) return;
            std::size_t done = 0;
            while (next_ < lengths_.size() && lengths_[next_] <= at + count) {
                const auto upTo = static_cast<std::size_t>(lengths_[next_] - at);
                if (upTo > done) EVP_DigestUpdate(context_, bytes + done, upTo - done);
                done = std::max(done, upTo);
                EVP_MD_CTX* copy = EVP_MD_CTX_new();
                EVP_MD_CTX_copy_ex(copy, context_);
                std::vector<std::uint8_t> digest(EVP_MAX_MD_SIZE);
                unsigned int length = 0;
                EVP_DigestFinal_ex(copy, digest.data(), &length);
                EVP_MD_CTX_free(copy);
                digest.resize(length);
                made_.emplace_back(lengths_[next_++], std::move(digest));
            }
            if (next_ < lengths_.size() && count > done) EVP_DigestUpdate(context_, bytes + done, count - done);
        }
        Made Digests() { return std::move(made_); }

    private:
        std::vector<std::uint64_t> lengths_;  // ascending
        std::size_t next_ = 0;
        EVP_MD_CTX* context_ = nullptr;
        Made made_;
    };

    template <typename Digest>
    static std::optional<Digest> Lookup(const Made& made, std::uint64_t length) {
        const auto it = std::lower_bound(made.begin(), made.end(), length,
                                         [](const auto& entry, std::uint64_t value) { return entry.first < value; });
        if (it == made.end() || it->first != length || it->second.size() != std::tuple_size_v<Digest>) return std::nullopt;
        Digest digest{};
        std::copy(it->second.begin(), it->second.end(), digest.begin());
        return digest;
    }

    // z[i]: how many bytes from i on equal the image's first ones.
    static std::vector<std::uint32_t> ZFunction(const std::vector<unsigned char>& s) {
        const std::size_t n = s.size();
        std::vector<std::uint32_t> z(n, 0);
        if (n > 0) z[0] = static_cast<std::uint32_t>(n);
        for (std::size_t i = 1, l = 0, r = 0; i < n; ++i) {
            std::size_t k = i < r ? std::min<std::size_t>(r - i, z[i - l]) : 0;
            while (i + k < n && s[k] == s[i + k]) ++k;
            z[i] = static_cast<std::uint32_t>(k);
            if (i + k > r) {
                l = i;
                r = i + k;
            }
        }
        return z;
    }

    std::uint64_t paddingFrom_ = 0;
    std::vector<unsigned char> image_;
    std::vector<std::uint32_t> z_;
    Made sha1s_, md5s_;
};

// Boards larger than this are not read whole to be matched chip by chip;
// the largest cartridge with a mapper is a few MiB.
constexpr std::uint64_t kBoardLimit = 64ull << 20;

// The boards of chips (of `size`, the image's) that the plain image is: each
// chip's bytes taken from where the board lays it, and matched by its CRC-32
// and then its SHA-1 (or MD5). Adds every matched board's roms to `roms`;
// gives the rom that names the first board matched in DAT order (a chip the
// DAT marks a bad dump where there is one), or null.
const DatRom* MatchBoards(const ReadOnlyFile& file, int layout, const DatIndex& dats,
                          const std::vector<const ChipGame*>& boards, std::vector<std::uint32_t>* roms) {
    if (boards.front()->size > kBoardLimit) return nullptr;
    std::vector<unsigned char> image;
    image.reserve(static_cast<std::size_t>(boards.front()->size));
    ForEachPlainPiece(file, layout, [&](const unsigned char* bytes, std::size_t count) {
        image.insert(image.end(), bytes, bytes + count);
    });
    if (image.size() != boards.front()->size) return nullptr;
    // Each place's CRC-32, and SHA-1 and MD5 where asked, made once.
    struct Chip {
        ChipPlace place;
        std::uint32_t crc32 = 0;
        std::optional<Sha1> sha1;
        std::optional<Md5> md5;
    };
    // Looked up by place: a board of many thousands of chips costs each
    // chip once.
    std::map<std::tuple<std::uint64_t, std::uint64_t, ChipPlace::Kind>, Chip> chips;
    std::vector<unsigned char> bytes;
    const auto chipAt = [&](const ChipPlace& place) -> Chip& {
        const auto [it, added] = chips.try_emplace({place.offset, place.size, place.kind});
        Chip& chip = it->second;
        if (!added) return chip;
        ChipBytes(image.data(), place, &bytes);
        chip.place = place;
        chip.crc32 = ~Crc32Update(bytes.data(), static_cast<std::int64_t>(bytes.size()), 0xFFFFFFFFu);
        return chip;
    };
    const auto digestOf = [&](Chip& chip, bool sha1) {
        ChipBytes(image.data(), chip.place, &bytes);
        const ReadOnlyFile chipFile(bytes.data(), bytes.size());
        if (sha1) {
            chip.sha1 = PlainImageSha1(chipFile, kLayoutBinNoHeader);
        } else {
            chip.md5 = PlainImageMd5(chipFile, kLayoutBinNoHeader);
        }
    };
    const DatRom* first = nullptr;
    for (const ChipGame* board : boards) {
        bool all = true;
        const DatRom* named = &dats.Roms()[board->firstRom];
        for (std::size_t i = 0; i < board->places.size() && all; ++i) {
            const DatRom& rom = dats.Roms()[board->firstRom + i];
            Chip& chip = chipAt(board->places[i]);
            if (rom.hasCrc && rom.crc32 != chip.crc32) all = false;
            if (all && rom.sha1) {
                if (!chip.sha1) digestOf(chip, true);
                all = *rom.sha1 == *chip.sha1;
            } else if (all && rom.md5) {
                if (!chip.md5) digestOf(chip, false);
                all = *rom.md5 == *chip.md5;
            }
            if (rom.baddump && !named->baddump) named = &rom;
        }
        if (!all) continue;
        for (std::size_t i = 0; i < board->places.size(); ++i) roms->push_back(board->firstRom + static_cast<std::uint32_t>(i));
        if (first == nullptr || named < first) first = named;
    }
    return first;
}

}  // namespace

bool IsPlaceholderSerial(std::string_view code) {
    const std::string serial = NormalSerial(code);
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (;;) {
        const std::size_t dash = serial.find('-', from);
        parts.push_back(serial.substr(from, dash == std::string::npos ? std::string::npos : dash - from));
        if (dash == std::string::npos) break;
        from = dash + 1;
    }
    const auto all = [](std::string_view part, const char* of) {
        return !part.empty() && part.find_first_not_of(of) == std::string_view::npos;
    };
    // The revision ("-00", "-XX") and a maker's prefix ("T-", "MK-") say
    // nothing of the title.
    if (parts.size() > 1 && parts.back().size() <= 2 && (all(parts.back(), "0123456789") || all(parts.back(), "X"))) {
        parts.pop_back();
    }
    if (parts.size() > 1 && all(parts.front(), "ABCDEFGHIJKLMNOPQRSTUVWXYZ")) parts.erase(parts.begin());
    std::string body;
    for (const std::string& part : parts) body += part;
    return body.empty() || all(body, "0") || all(body, "X");
}

std::string GameTitle(std::string_view game) {
    std::string title;
    int depth = 0;
    for (char c : game) {
        if (c == '(' || c == '[') ++depth;
        if (depth == 0) title += c;
        if ((c == ')' || c == ']') && depth > 0) --depth;
    }
    while (!title.empty() && title.back() == ' ') title.pop_back();
    return title;
}

DatVerdict VerifyAgainstDats(const ReadOnlyFile& file, int layout, const DatIndex& dats, const PlainDigests* known,
                             std::string_view productCode) {
    DatVerdict verdict;
    const PlainDigests digests = known != nullptr ? *known : PlainImageDigests(file, layout, &dats.DistinctSizes());
    // The whole image's SHA-1 and MD5, made when a rom asks for one. Every
    // hash the DAT gives beyond the CRC-32 holds: a CRC-32 is easily forged,
    // and a match by it alone is told only where the DAT gives no other.
    // Each rom is checked by the one strong digest that settles it, the
    // SHA-1 where it has one; where the candidates ask for both, both are
    // made in one pass over the image.
    const std::vector<const DatRom*> candidates = dats.WholeCandidates(digests.size, digests.crc32);
    const bool needSha1 = std::any_of(candidates.begin(), candidates.end(), [](const DatRom* rom) { return rom->sha1.has_value(); });
    const bool needMd5 =
        std::any_of(candidates.begin(), candidates.end(), [](const DatRom* rom) { return !rom->sha1 && rom->md5; });
    std::optional<Sha1> sha1;
    std::optional<Md5> md5;
    if (needSha1 && needMd5) {
        StrongDigests both = PlainImageStrongDigests(file, layout, true, true);
        sha1 = both.sha1;
        md5 = both.md5;
    }
    const auto matches = [&](const DatRom& rom) {
        if (rom.sha1) {
            if (!sha1) sha1 = PlainImageSha1(file, layout);
            return *rom.sha1 == *sha1;
        }
        if (!rom.md5) return true;
        if (!md5) md5 = PlainImageMd5(file, layout);
        return *rom.md5 == *md5;
    };
    const auto [leftFrom, leftTo] = LeftOver(file, layout);
    const bool nothingLeft = leftFrom == leftTo;
    const auto leftIsPadding = [&, from = leftFrom, to = leftTo] { return OneByteValue(file, from, to); };

    // The whole image: every rom it is, in every DAT, and every board of
    // chips.
    const DatRom* first = nullptr;
    for (const DatRom* rom : candidates) {
        if (!matches(*rom)) continue;
        if (first == nullptr) first = rom;
        verdict.roms.push_back(static_cast<std::uint32_t>(rom - dats.Roms().data()));
    }
    const std::vector<const ChipGame*> boards = dats.ChipGamesOfSize(digests.size);
    if (!boards.empty()) {
        const DatRom* board = MatchBoards(file, layout, dats, boards, &verdict.roms);
        if (board != nullptr && (first == nullptr || board < first)) first = board;
    }
    if (first != nullptr) {
        const bool padded = !nothingLeft && leftIsPadding();
        if (!nothingLeft) verdict.roms.clear();
        verdict.text = WholeMatchText(*first, nothingLeft, padded);
        return verdict;
    }
    // A good dump with more after it, the longest known size first: padding
    // or a mirror is an overdump, anything else only starts with the game.
    // However many prefixes have a rom's CRC-32, the image is read once more.
    std::vector<std::pair<std::uint64_t, std::vector<const DatRom*>>> prefixes;  // longest first
    std::vector<std::uint64_t> sha1At, md5At;
    for (auto it = digests.prefixCrc32s.rbegin(); it != digests.prefixCrc32s.rend(); ++it) {
        if (it->first >= digests.size) continue;
        std::vector<const DatRom*> roms;
        bool sha1 = false, md5 = false;
        for (const DatRom* rom : dats.Candidates(it->first, it->second)) {
            if (rom->baddump) continue;
            roms.push_back(rom);
            sha1 = sha1 || rom->sha1.has_value();
            md5 = md5 || (!rom->sha1 && rom->md5);
        }
        if (roms.empty()) continue;
        if (sha1) sha1At.push_back(it->first);
        if (md5) md5At.push_back(it->first);
        prefixes.emplace_back(it->first, std::move(roms));
    }
    const DatRom* startsWith = nullptr;
    if (!prefixes.empty()) {
        const PrefixFacts facts(file, layout, digests.size, std::move(sha1At), std::move(md5At), prefixes.size());
        std::optional<bool> leftPadding;
        for (const auto& [length, roms] : prefixes) {
            const auto it = std::find_if(roms.begin(), roms.end(), [&, at = length](const DatRom* rom) {
                if (rom->sha1) return facts.Sha1Of(at) == rom->sha1;
                return !rom->md5 || facts.Md5Of(at) == rom->md5;
            });
            if (it == roms.end()) continue;
            if (facts.PaddingAfter(length) || facts.MirrorAfter(length)) {
                if (!leftPadding) leftPadding = nothingLeft || leftIsPadding();
                if (*leftPadding) {
                    verdict.text = "Overdump(" + std::string((*it)->game) + ")";
                    return verdict;
                }
            }
            if (startsWith == nullptr) startsWith = *it;
        }
    }
    verdict.text = NoWholeMatchText(startsWith, dats, productCode);
    return verdict;
}

std::string WholeMatchText(const DatRom& first, bool nothingLeft, bool leftIsPadding) {
    if (nothingLeft) return (first.baddump ? "Baddump(" : "Ok(") + std::string(first.game) + ")";
    return (leftIsPadding ? "Overdump(" : "Unknown(starts with ") + std::string(first.game) + ")";
}

std::string NoWholeMatchText(const DatRom* startsWith, const DatIndex& dats, std::string_view productCode) {
    if (startsWith != nullptr) return "Unknown(starts with " + std::string(startsWith->game) + ")";
    return SerialVerdictText(dats, productCode);
}

std::string SerialVerdictText(const DatIndex& dats, std::string_view productCode) {
    // A hack, translation or bad dump of a known game still carries its
    // product code, unless that code is a placeholder that many share.
    if (!IsPlaceholderSerial(productCode)) {
        const std::vector<const DatRom*> bySerial = dats.WithSerial(productCode);
        if (!bySerial.empty()) {
            const std::string title = GameTitle(bySerial.front()->game);
            std::vector<std::string_view> games;
            bool oneTitle = true;
            for (const DatRom* rom : bySerial) {
                if (GameTitle(rom->game) != title) oneTitle = false;
                if (std::find(games.begin(), games.end(), rom->game) == games.end()) games.push_back(rom->game);
            }
            if (oneTitle) {
                std::string text = "Unknown(serial " + NormalSerial(productCode) + ": " + std::string(games.front());
                if (games.size() > 1) text += " +" + std::to_string(games.size() - 1);
                text += ")";
                return text;
            }
        }
    }
    return "Unknown";
}

void DescribeLeftOver(const ReadOnlyFile& file, int layout, bool* nothingLeft, bool* isPadding) {
    const auto [from, to] = LeftOver(file, layout);
    *nothingLeft = from == to;
    *isPadding = OneByteValue(file, from, to);
}

}  // namespace tavrel
