// Fuzzes the checkpoint decoder. A checksum guards the body, so random bytes
// would almost never reach the body's reader: an input whose first byte is
// even is taken as a body and given the file's head and a correct checksum;
// one whose first byte is odd is decoded as it stands (the head, the length
// and the checksum then meet damage). For any bytes the decoder must return
// (no crash, no sanitizer report), refuse with one phrase exactly when a
// plain model of the layout refuses, and otherwise hold what the model reads;
// a checkpoint it accepts encodes back to the bytes it came from.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "fuzz_file.h"
#include "run/checkpoint/checkpoint_format.h"
#include "support/failure_text.h"

namespace {

const std::string MAGIC = "epifront checkpoint\n";

struct ModelPair {
    int64_t index;
    uint64_t k2_bits, aic_bits;
};

struct Model {
    int32_t loci = 0, samples = 0;
    uint64_t genotypes = 0, names = 0;
    std::vector<std::pair<std::string, std::string>> settings;
    int64_t combinations = 0;
    std::vector<std::pair<int64_t, int64_t>> ranges;
    std::vector<ModelPair> front;
};

// Little-endian fields read one byte at a time from `at`; false past the end.
bool take(const std::string& bytes, size_t& at, int size, uint64_t& value) {
    if (bytes.size() - at < static_cast<size_t>(size)) return false;
    value = 0;
    for (int i = 0; i < size; ++i) value |= uint64_t{static_cast<unsigned char>(bytes[at + i])} << (8 * i);
    at += static_cast<size_t>(size);
    return true;
}

bool take_text(const std::string& bytes, size_t& at, std::string& text) {
    uint64_t size;
    if (!take(bytes, at, 4, size) || size > 4096 || bytes.size() - at < size) return false;
    text = bytes.substr(at, size);
    at += size;
    return true;
}

bool is_nan_bits(uint64_t bits) {
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return std::isnan(v);
}

// The layout of checkpoint_format.h, read field by field, then the facts a
// possible scan has: counts not negative, the pairs of its loci, ascending
// ranges with gaps inside them, a front of distinct scored pairs.
std::optional<Model> model(const std::string& file) {
    if (file.compare(0, MAGIC.size(), MAGIC) != 0 || file.size() < MAGIC.size() + 12 + 8) return std::nullopt;
    size_t at = MAGIC.size();
    uint64_t version, length;
    take(file, at, 4, version);
    take(file, at, 8, length);
    if (version != 1 || length != file.size() - at - 8) return std::nullopt;
    const std::string body = file.substr(at, length);
    size_t sum_at = at + length;
    uint64_t sum;
    take(file, sum_at, 8, sum);
    if (sum != checkpoint_body_checksum(body.data(), body.size())) return std::nullopt;

    Model m;
    size_t b = 0;
    uint64_t v, count;
    if (!take(body, b, 4, v)) return std::nullopt;
    m.loci = static_cast<int32_t>(v);
    if (!take(body, b, 4, v)) return std::nullopt;
    m.samples = static_cast<int32_t>(v);
    if (!take(body, b, 8, m.genotypes) || !take(body, b, 8, m.names) || !take(body, b, 4, count) || count > 256)
        return std::nullopt;
    for (uint64_t s = 0; s < count; ++s) {
        std::string name, value;
        if (!take_text(body, b, name) || !take_text(body, b, value)) return std::nullopt;
        m.settings.emplace_back(name, value);
    }
    if (!take(body, b, 8, v)) return std::nullopt;
    m.combinations = static_cast<int64_t>(v);
    if (!take(body, b, 8, count)) return std::nullopt;
    for (uint64_t r = 0; r < count; ++r) {
        uint64_t begin, end;
        if (!take(body, b, 8, begin) || !take(body, b, 8, end)) return std::nullopt;
        m.ranges.emplace_back(static_cast<int64_t>(begin), static_cast<int64_t>(end));
    }
    if (!take(body, b, 8, count)) return std::nullopt;
    for (uint64_t p = 0; p < count; ++p) {
        ModelPair pair;
        uint64_t index;
        if (!take(body, b, 8, index) || !take(body, b, 8, pair.k2_bits) || !take(body, b, 8, pair.aic_bits))
            return std::nullopt;
        pair.index = static_cast<int64_t>(index);
        m.front.push_back(pair);
    }
    if (b != body.size()) return std::nullopt;

    if (m.loci < 0 || m.samples < 0 || m.combinations < 0) return std::nullopt;
    if (m.combinations != int64_t{m.loci} * (m.loci - 1) / 2) return std::nullopt;
    int64_t previous_end = -1;
    for (const auto& [begin, end] : m.ranges) {
        if (begin <= previous_end || end <= begin || end > m.combinations) return std::nullopt;
        previous_end = end;
    }
    for (size_t i = 0; i < m.front.size(); ++i) {
        bool scored = false;
        for (const auto& [begin, end] : m.ranges) scored = scored || (begin <= m.front[i].index && m.front[i].index < end);
        if (!scored) return std::nullopt;
        for (size_t j = 0; j < i; ++j)
            if (m.front[j].index == m.front[i].index) return std::nullopt;
    }
    return m;
}

uint64_t bits_of(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

std::string wrapped(const std::string& body) {
    std::string file = MAGIC;
    auto put = [&](uint64_t value, int size) {
        for (int i = 0; i < size; ++i) file.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    };
    put(1, 4);
    put(body.size(), 8);
    file += body;
    put(checkpoint_body_checksum(body.data(), body.size()), 8);
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string file = data[0] % 2 == 0 ? wrapped(rest) : rest;
    Checkpoint decoded;
    const std::string damage = failure_message(decode_checkpoint(file, decoded));
    const std::optional<Model> expected = model(file);
    if (!damage.empty()) {
        FUZZ_CHECK(!expected);
        FUZZ_CHECK(damage.find('\n') == std::string::npos);
        return 0;
    }
    FUZZ_CHECK(expected.has_value());
    FUZZ_CHECK(decoded.identity.locus_count == expected->loci);
    FUZZ_CHECK(decoded.identity.sample_count == expected->samples);
    FUZZ_CHECK(decoded.identity.genotypes == expected->genotypes);
    FUZZ_CHECK(decoded.identity.locus_names == expected->names);
    FUZZ_CHECK(decoded.identity.settings == expected->settings);
    FUZZ_CHECK(decoded.combinations == expected->combinations);
    FUZZ_CHECK(decoded.scored.ranges.size() == expected->ranges.size());
    for (size_t r = 0; r < expected->ranges.size(); ++r) {
        FUZZ_CHECK(decoded.scored.ranges[r].begin == expected->ranges[r].first);
        FUZZ_CHECK(decoded.scored.ranges[r].end == expected->ranges[r].second);
    }
    // The front keeps the file's order within its pairs with and without a
    // score that is not a number.
    std::vector<ModelPair> numbers, nans;
    for (const ModelPair& pair : expected->front)
        (is_nan_bits(pair.k2_bits) || is_nan_bits(pair.aic_bits) ? nans : numbers).push_back(pair);
    const auto same = [](const std::vector<ScoredPair>& got, const std::vector<ModelPair>& want) {
        if (got.size() != want.size()) return false;
        for (size_t i = 0; i < got.size(); ++i)
            if (got[i].index != want[i].index || bits_of(got[i].k2) != want[i].k2_bits ||
                bits_of(got[i].aic) != want[i].aic_bits)
                return false;
        return true;
    };
    FUZZ_CHECK(same(decoded.front.members, numbers));
    FUZZ_CHECK(same(decoded.front.nan_members, nans));
    // Encoded again: the same bytes when the file listed its pairs with
    // scores first, as the encoder does.
    const std::string again = encode_checkpoint(decoded);
    FUZZ_CHECK(again.size() == file.size());
    bool numbers_first = true;
    for (size_t i = numbers.size(); i < expected->front.size(); ++i)
        numbers_first = numbers_first && (is_nan_bits(expected->front[i].k2_bits) || is_nan_bits(expected->front[i].aic_bits));
    if (numbers_first) FUZZ_CHECK(again == file);
    return 0;
}
