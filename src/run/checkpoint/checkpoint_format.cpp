/*
 * Turns a checkpoint into bytes and back, and compares a saved identity with the current one.
 * encode_checkpoint builds the body with a Writer, then puts the head before it and the checksum
 * after it. decode_checkpoint takes the reverse path: head, lengths and checksum are tested first,
 * then a Reader parses the body, and last check_consistency asks whether the values describe a
 * possible scan. The order of the fields is written out in both directions, so the encoder and the
 * decoder must change together. Whether the checkpoint fits the run is left to identity_mismatch,
 * which decoding does not call.
 */
#include "run/checkpoint/checkpoint_format.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/text.h"

namespace {

const char MAGIC[] = "epifront checkpoint\n";
// Leaves out the terminating zero that sizeof counts, which gives the 20 bytes in the file.
constexpr size_t MAGIC_LENGTH = sizeof MAGIC - 1;
// The decoder accepts this version alone, and its message for other versions has the 1 written
// out, so a new number needs a new text there too.
constexpr uint32_t FORMAT_VERSION = 1;
// The magic, the u32 version and the u64 body length: 20 + 4 + 8 = 32 bytes.
constexpr size_t HEAD_LENGTH = MAGIC_LENGTH + 4 + 8;
// Settings are short words and numbers; anything longer is damage.
constexpr uint32_t MAX_SETTING_TEXT = 4096;
// A larger count fails the decoding before any setting is read.
constexpr uint32_t MAX_SETTINGS = 256;

}  // namespace

uint64_t checkpoint_body_checksum(const char* data, size_t size) {
    // FNV-1a over the bytes, then one more mix: any change to the body, and
    // most cuts, give another value.
    uint64_t h = 0xCBF29CE484222325ull;
    for (size_t i = 0; i < size; ++i) {
        // Through unsigned char, so that a byte above 0x7F gives the same hash whether char is
        // signed or not.
        h ^= static_cast<unsigned char>(data[i]);
        h *= 0x100000001B3ull;
    }
    // A multiplication carries changes upwards only; the shifts bring the high bits back down into
    // the low ones.
    h ^= h >> 31;
    h *= 0xBF58476D1CE4E5B9ull;
    return h ^ (h >> 29);
}

namespace {

class Writer {
public:
    void u32(uint32_t v) { little_endian(v, 4); }
    void u64(uint64_t v) { little_endian(v, 8); }
    // Negative values travel as their unsigned bit pattern, -1 as four bytes 0xFF, and Reader::i32
    // turns them back.
    void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
    void i64(int64_t v) { u64(static_cast<uint64_t>(v)); }
    // Copies the bits instead of printing the number, so infinities, negative zero and NaNs are
    // stored as they are.
    void f64(double v) {
        uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        u64(bits);
    }
    void text(const std::string& s) {
        u32(static_cast<uint32_t>(s.size()));
        bytes += s;
    }
    std::string bytes;

private:
    void little_endian(uint64_t v, int size) {
        // Lowest byte first whatever the machine's own order: 0x0102 as four bytes is 02 01 00 00.
        for (int i = 0; i < size; ++i) bytes.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    }
};

// Every read checks the bytes left; the first short read fails the reader.
class Reader {
public:
    // Keeps the pointer and copies nothing, so the bytes must outlive the reader.
    Reader(const char* data, size_t size) : data_(data), left_(size) {}
    bool ok() const { return ok_; }
    size_t left() const { return left_; }
    uint32_t u32() { return static_cast<uint32_t>(little_endian(4)); }
    uint64_t u64() { return little_endian(8); }
    int32_t i32() { return static_cast<int32_t>(u32()); }
    int64_t i64() { return static_cast<int64_t>(u64()); }
    double f64() {
        const uint64_t bits = u64();
        double v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
    std::string text(uint32_t limit) {
        const uint32_t size = u32();
        // The length comes from the file, so it is held against the limit and the bytes left
        // before it is used. A failed read gives an empty string.
        if (!ok_ || size > limit || size > left_) return fail(), std::string();
        std::string s(data_, size);
        data_ += size;
        left_ -= size;
        return s;
    }

private:
    void fail() { ok_ = false; }
    uint64_t little_endian(int size) {
        // Once a read has failed, later ones give 0 without moving on, so a caller may read
        // several fields and ask ok() once afterwards.
        if (!ok_ || left_ < static_cast<size_t>(size)) return fail(), 0;
        uint64_t v = 0;
        for (int i = 0; i < size; ++i) v |= static_cast<uint64_t>(static_cast<unsigned char>(data_[i])) << (8 * i);
        data_ += size;
        left_ -= static_cast<size_t>(size);
        return v;
    }
    const char* data_;
    size_t left_;
    bool ok_ = true;
};

std::string data_size_text(const CheckpointIdentity& identity) {
    return with_thousands(identity.locus_count) + " loci and " + with_thousands(identity.sample_count) + " samples";
}

// A body that reads whole but does not describe a possible scan.
std::string check_consistency(const Checkpoint& c) {
    if (c.identity.locus_count < 0 || c.identity.sample_count < 0 || c.combinations < 0)
        return "its counts are negative";
    const int64_t n = c.identity.locus_count;
    // Five loci give 5 * 4 / 2 = 10 pairs, none or one give 0. In 64 bits the product cannot
    // overflow for a 32-bit locus count.
    if (c.combinations != n * (n - 1) / 2) return "its number of pairs does not fit its number of loci";
    // Starts at -1 so that the first range may begin at 0. Later `at` is the end of the previous
    // range, and a range that begins right there is refused too: [0,4) [5,6) passes, while [0,4)
    // [4,6) should have been one range.
    int64_t at = -1;
    for (const ScoringRange& r : c.scored.ranges) {
        if (r.begin <= at || r.end <= r.begin || r.end > c.combinations) return "its scored pairs are out of order";
        at = r.end;
    }
    // Both lists go into one, so a pair that is in each of them also counts as held twice; sorting
    // brings equal indices side by side.
    std::vector<int64_t> indices;
    for (const auto* members : {&c.front.members, &c.front.nan_members})
        for (const ScoredPair& m : *members) indices.push_back(m.index);
    std::sort(indices.begin(), indices.end());
    if (std::adjacent_find(indices.begin(), indices.end()) != indices.end()) return "its front holds a pair twice";
    // The scan of a pair space numbers its scored pairs by their positions
    // in the space, not by combination index; its front is checked against
    // them where the space is known (run/checkpoint/space_identity.cpp).
    for (const auto& setting : c.identity.settings)
        if (setting.first == "pair space") return std::string();
    for (int64_t index : indices) {
        const auto& ranges = c.scored.ranges;
        // Finds the first range that ends after the index, which is the one range that could hold
        // it. With [0,4) and [6,9), index 6 is found in the second, index 4 lies before that
        // range's begin and index 9 has no range, so both are refused.
        auto it = std::upper_bound(ranges.begin(), ranges.end(), index,
                                   [](int64_t i, const ScoringRange& r) { return i < r.end; });
        if (it == ranges.end() || index < it->begin) return "its front holds a pair that is not scored";
    }
    return std::string();
}

}  // namespace

std::string encode_checkpoint(const Checkpoint& c) {
    Writer body;
    body.i32(c.identity.locus_count);
    body.i32(c.identity.sample_count);
    body.u64(c.identity.genotypes);
    body.u64(c.identity.locus_names);
    body.u32(static_cast<uint32_t>(c.identity.settings.size()));
    for (const auto& setting : c.identity.settings) {
        body.text(setting.first);
        body.text(setting.second);
    }
    body.i64(c.combinations);
    body.u64(c.scored.ranges.size());
    for (const ScoringRange& r : c.scored.ranges) {
        body.i64(r.begin);
        body.i64(r.end);
    }
    // The two lists are stored as one run under one count; the decoder tells them apart again by
    // has_nan_score.
    body.u64(c.front.members.size() + c.front.nan_members.size());
    for (const auto* members : {&c.front.members, &c.front.nan_members})
        for (const ScoredPair& m : *members) {
            body.i64(m.index);
            body.f64(m.k2);
            body.f64(m.aic);
        }
    // The body is complete by now, since its length has to stand before it.
    Writer file;
    file.bytes.assign(MAGIC, MAGIC_LENGTH);
    file.u32(FORMAT_VERSION);
    file.u64(body.bytes.size());
    file.bytes += body.bytes;
    file.u64(checkpoint_body_checksum(body.bytes.data(), body.bytes.size()));
    return file.bytes;
}

namespace {

// What is wrong with the bytes, or "" when nothing is.
std::string checkpoint_damage(const std::string& bytes, Checkpoint& out) {
    out = Checkpoint{};
    // Compares no more than the file has, so an empty file or one that ends inside the magic is
    // called cut short and not a foreign file.
    const size_t compared = std::min(bytes.size(), MAGIC_LENGTH);
    if (bytes.compare(0, compared, MAGIC, compared) != 0) return "it is not an epifront checkpoint";
    if (bytes.size() < HEAD_LENGTH) return "it is cut short";
    Reader head(bytes.data() + MAGIC_LENGTH, HEAD_LENGTH - MAGIC_LENGTH);
    const uint32_t version = head.u32();
    const uint64_t body_length = head.u64();
    // Tested before the lengths, because another version need not lay out the rest in the same
    // way.
    if (version != FORMAT_VERSION) return "it has format version " + std::to_string(version) + ", not 1";
    // The first test keeps the unsigned subtraction in the second from wrapping. A file of 50
    // bytes has 50 - 32 - 8 = 10 for its body: a stated length of 11 means that it is cut short,
    // one of 9 that bytes follow its end.
    if (bytes.size() - HEAD_LENGTH < 8 || body_length > bytes.size() - HEAD_LENGTH - 8) return "it is cut short";
    if (body_length != bytes.size() - HEAD_LENGTH - 8) return "it has bytes after its end";
    const char* body = bytes.data() + HEAD_LENGTH;
    Reader sum(body + body_length, 8);
    if (sum.u64() != checkpoint_body_checksum(body, body_length)) return "its checksum does not match its contents";

    Reader in(body, body_length);
    out.identity.locus_count = in.i32();
    out.identity.sample_count = in.i32();
    out.identity.genotypes = in.u64();
    out.identity.locus_names = in.u64();
    const uint32_t settings = in.u32();
    if (settings > MAX_SETTINGS) return "its settings are unreadable";
    for (uint32_t s = 0; s < settings && in.ok(); ++s) {
        std::string name = in.text(MAX_SETTING_TEXT);
        std::string value = in.text(MAX_SETTING_TEXT);
        out.identity.settings.emplace_back(std::move(name), std::move(value));
    }
    out.combinations = in.i64();
    const uint64_t ranges = in.u64();
    // A range takes 16 bytes, so 40 bytes left allow a count of at most 2. Dividing, not
    // multiplying, keeps a huge count from overflowing, and the loop cannot grow the vector beyond
    // what the file holds.
    if (!in.ok() || ranges > in.left() / 16) return "its scored pairs are unreadable";
    for (uint64_t r = 0; r < ranges; ++r) {
        ScoringRange range;
        range.begin = in.i64();
        range.end = in.i64();
        out.scored.ranges.push_back(range);
    }
    const uint64_t members = in.u64();
    // The front is the last part and must fill the rest of the body exactly, 24 bytes for each
    // pair: with 48 bytes left the count has to be 2.
    if (!in.ok() || members != in.left() / 24 || in.left() % 24 != 0) return "its front is unreadable";
    for (uint64_t m = 0; m < members; ++m) {
        ScoredPair pair;
        pair.index = in.i64();
        pair.k2 = in.f64();
        pair.aic = in.f64();
        (has_nan_score(pair) ? out.front.nan_members : out.front.members).push_back(pair);
    }
    if (!in.ok()) return "it is cut short";
    return check_consistency(out);
}

}  // namespace

Failure decode_checkpoint(const std::string& bytes, Checkpoint& out) {
    std::string damage = checkpoint_damage(bytes, out);
    if (damage.empty()) return std::nullopt;
    return Error{ErrorKind::malformed_input, std::move(damage)};
}

std::string identity_mismatch(const CheckpointIdentity& saved, const CheckpointIdentity& current) {
    // The sizes come first because other data usually changes the fingerprints as well, and the
    // sizes tell the user more.
    if (saved.locus_count != current.locus_count || saved.sample_count != current.sample_count)
        return "is of other data: " + data_size_text(saved) + ", this data set has " + data_size_text(current);
    if (saved.genotypes != current.genotypes) return "is of other data: its genotypes or classes differ";
    if (saved.locus_names != current.locus_names) return "is of other data: its locus names differ";
    for (const auto& setting : current.settings) {
        // Stands when the saved checkpoint lacks the setting. For a setting k of value 3 the
        // message then reads "was made with no k, this run has k 3".
        std::string was = "no " + setting.first;
        for (const auto& s : saved.settings)
            if (s.first == setting.first) was = setting.first + " " + s.second;
        if (was != setting.first + " " + setting.second)
            return "was made with " + was + ", this run has " + setting.first + " " + setting.second;
    }
    // The loop above goes through the current settings and cannot notice one that the saved
    // checkpoint alone has; this one looks from the other side.
    for (const auto& s : saved.settings) {
        bool known = false;
        for (const auto& setting : current.settings) known = known || setting.first == s.first;
        if (!known) return "was made with " + s.first + " " + s.second + ", which this run does not know";
    }
    return std::string();
}
