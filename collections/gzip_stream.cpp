/*
 * Decompresses a gzip file as a stream of one or more members, reading the file in pieces from
 * offset_ into in_ and handing out plain bytes through Read. Read drives a state machine in part_:
 * the header is parsed byte by byte by TakeHeader and NextHeaderStep, the deflate body goes to
 * isa-l's igzip, the eight-byte trailer is checked against igzip's CRC-32 and length, and then
 * either another member begins or the stream ends. The buffer position next_ and count avail_ are
 * shared by every part, so a part may stop mid-buffer and the next one resumes there.
 */
#include "collections/gzip_stream.h"

#include <isa-l/igzip_lib.h>

#include <algorithm>
#include <cstring>

#include "analysis/read_only_file.h"

namespace tavrel {

namespace {

// The header's flags (RFC 1952).
constexpr unsigned kHeaderCrc = 0x02;
constexpr unsigned kExtra = 0x04;
constexpr unsigned kName = 0x08;
constexpr unsigned kComment = 0x10;

// Reads four bytes as a little-endian number, as gzip stores its trailer: bytes 01 02 00 00 give
// 0x201, or 513.
std::uint32_t Little32(const unsigned char* p) {
    return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 24);
}

// Turns a negative igzip status into an error text; any status not named here reads as damaged
// data.
const char* InflateFault(int status) {
    switch (status) {
        case ISAL_INVALID_BLOCK: return "gzip: invalid block";
        case ISAL_INVALID_SYMBOL: return "gzip: invalid code";
        case ISAL_INVALID_LOOKBACK: return "gzip: invalid distance too far back";
        default: return "gzip: damaged data";
    }
}

}  // namespace

GzipStream::GzipStream(const ReadOnlyFile& file) : file_(file), inflate_(std::make_unique<inflate_state>()) {}

GzipStream::~GzipStream() = default;

// Replaces the buffer with the next piece of the file at offset_; Read refills only once avail_ is
// zero. A read of zero bytes marks the file's end rather than a failure.
bool GzipStream::Refill(std::string* error) {
    const std::int64_t n = file_.ReadAt(offset_, in_, sizeof in_);
    if (n < 0) {
        *error = "read error";
        return false;
    }
    offset_ += static_cast<std::uint64_t>(n);
    next_ = in_;
    avail_ = static_cast<std::size_t>(n);
    fileEnded_ = n == 0;
    return true;
}

// Moves step_ past the header part just finished to the next optional part whose flag is set, in
// RFC 1952's order, skipping absent ones, and resets stepCount_ for it.
void GzipStream::NextHeaderStep() {
    stepCount_ = 0;
    // The optional parts in their order; each present one in turn.
    for (;;) {
        switch (step_) {
            case HeaderStep::kFixed: step_ = HeaderStep::kExtraLength; if (flags_ & kExtra) return; break;
            // An extra field of length zero has no bytes to take, so it is skipped; when FEXTRA is
            // absent this relies on stepValue_ being zero, as it is reset for each new member.
            case HeaderStep::kExtraLength: step_ = HeaderStep::kExtra; if (stepValue_ > 0) return; break;
            case HeaderStep::kExtra: step_ = HeaderStep::kName; if (flags_ & kName) return; break;
            case HeaderStep::kName: step_ = HeaderStep::kComment; if (flags_ & kComment) return; break;
            case HeaderStep::kComment: step_ = HeaderStep::kHeaderCrc; if (flags_ & kHeaderCrc) return; break;
            case HeaderStep::kHeaderCrc:
            case HeaderStep::kDone: step_ = HeaderStep::kDone; return;
        }
    }
}

// Consumes header bytes until the buffer runs out or the header ends, so a header split across
// refills resumes at the same step. It fails only on a bad magic, method or flag byte.
bool GzipStream::TakeHeader(std::string* error) {
    while (avail_ > 0 && step_ != HeaderStep::kDone) {
        const unsigned char c = *next_++;
        --avail_;
        switch (step_) {
            case HeaderStep::kFixed:
                // The fixed part is ten bytes: the magic 1f 8b, method 8 (deflate), the flags,
                // then time, extra flags and system, which are passed over.
                if ((stepCount_ == 0 && c != 0x1f) || (stepCount_ == 1 && c != 0x8b)) {
                    *error = "gzip: incorrect header check";
                    return false;
                }
                if (stepCount_ == 2 && c != 8) {
                    *error = "gzip: unknown compression method";
                    return false;
                }
                if (stepCount_ == 3) {
                    // The top three flag bits are reserved and must be zero.
                    if (c & 0xE0) {
                        *error = "gzip: unknown header flags set";
                        return false;
                    }
                    flags_ = c;
                }
                if (++stepCount_ == 10) NextHeaderStep();
                break;
            case HeaderStep::kExtraLength:
                // The extra field's length is two little-endian bytes: 0x05 then 0x01 give 261.
                stepValue_ |= std::uint32_t{c} << (8 * stepCount_);
                if (++stepCount_ == 2) NextHeaderStep();
                break;
            case HeaderStep::kExtra:
                if (--stepValue_ == 0) NextHeaderStep();
                break;
            case HeaderStep::kName:
            case HeaderStep::kComment:
                if (c == 0) NextHeaderStep();
                break;
            case HeaderStep::kHeaderCrc:
                // The header CRC's two bytes are skipped, not checked.
                if (++stepCount_ == 2) NextHeaderStep();
                break;
            case HeaderStep::kDone:
                break;
        }
    }
    return true;
}

std::int64_t GzipStream::Read(unsigned char* out, std::size_t capacity, std::string* error) {
    std::size_t produced = 0;
    // Runs until the caller's buffer is full or the last member is done; a member ending mid-call
    // is followed by the next one without returning, except as noted below.
    while (produced < capacity && part_ != Part::kDone) {
        if (avail_ == 0) {
            if (!Refill(error)) return -1;
            // The file may end only between members; an end inside a header, body or trailer is an
            // error.
            if (fileEnded_) {
                if (part_ == Part::kBetween) {
                    part_ = Part::kDone;
                    break;
                }
                *error = "gzip stream cut off";
                return -1;
            }
        }
        switch (part_) {
            case Part::kHeader:
                if (!TakeHeader(error)) return -1;
                if (step_ == HeaderStep::kDone) {
                    isal_inflate_init(inflate_.get());
                    // The header was parsed here, so igzip is set to take raw deflate while still
                    // keeping the CRC-32 of its output, which the trailer check reads.
                    inflate_->crc_flag = ISAL_GZIP_NO_HDR;
                    part_ = Part::kBody;
                }
                break;
            case Part::kBody: {
                inflate_state& state = *inflate_;
                state.next_in = const_cast<unsigned char*>(next_);
                state.avail_in = static_cast<std::uint32_t>(avail_);
                state.next_out = out + produced;
                // avail_out is 32-bit, so one call writes at most 1 GiB; the rest is filled by
                // later passes of the loop.
                state.avail_out = static_cast<std::uint32_t>(std::min<std::size_t>(capacity - produced, 1u << 30));
                const std::uint32_t room = state.avail_out;
                const int status = isal_inflate(&state);
                produced += room - state.avail_out;
                next_ = state.next_in;
                avail_ = state.avail_in;
                if (status < 0) {
                    *error = InflateFault(status);
                    return -1;
                }
                if (state.block_state == ISAL_BLOCK_FINISH) {
                    // igzip reads ahead into a bit buffer: past the last
                    // block's padding bits, what it holds is the trailer's
                    // first bytes.
                    const int bits = state.read_in_length;
                    // Drops the bits that pad the last block to a byte, then takes whole bytes:
                    // with 19 bits held, 3 are dropped and 2 trailer bytes are kept.
                    std::uint64_t ahead = bits > 0 ? state.read_in >> (bits % 8) : 0;
                    trailerHave_ = 0;
                    for (int i = 0; i < bits / 8 && trailerHave_ < sizeof trailer_; ++i) {
                        trailer_[trailerHave_++] = static_cast<unsigned char>(ahead);
                        ahead >>= 8;
                    }
                    part_ = Part::kTrailer;
                    // The member's bytes go out before its trailer is
                    // checked, so that a fault is found while they are read.
                    if (produced > 0) return static_cast<std::int64_t>(produced);
                }
                break;
            }
            case Part::kTrailer: {
                // Gathers the trailer's eight bytes across refills, after any already taken from
                // igzip's bit buffer.
                const std::size_t take = std::min(avail_, sizeof trailer_ - trailerHave_);
                std::memcpy(trailer_ + trailerHave_, next_, take);
                trailerHave_ += take;
                next_ += take;
                avail_ -= take;
                if (trailerHave_ < sizeof trailer_) break;
                // The trailer holds the CRC-32 of the member's output, then its length modulo
                // 2^32, each little-endian.
                if (Little32(trailer_) != inflate_->crc) {
                    *error = "gzip: incorrect data check";
                    return -1;
                }
                if (Little32(trailer_ + 4) != inflate_->total_out) {
                    *error = "gzip: incorrect length check";
                    return -1;
                }
                part_ = Part::kBetween;
                break;
            }
            case Part::kBetween:
                // Another member, or the end: gzip ignores what follows the
                // last member.
                if (next_[0] == 0x1f && (avail_ < 2 || next_[1] == 0x8b)) {
                    // next_[0] is readable because the refill above leaves avail_ above zero. A 1f
                    // with no byte after it in the buffer also starts a member; TakeHeader checks
                    // the second byte after the next refill.
                    part_ = Part::kHeader;
                    step_ = HeaderStep::kFixed;
                    stepCount_ = 0;
                    stepValue_ = 0;
                    flags_ = 0;
                } else {
                    // Any other byte ends the stream, and nothing after it is read.
                    part_ = Part::kDone;
                }
                break;
            case Part::kDone:
                break;
        }
    }
    return static_cast<std::int64_t>(produced);
}

}  // namespace tavrel
