#include "data/csv_loader.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "base/genotype_planes.h"
#include "base/regular_file.h"
#include "data/locus_name_check.h"

// The file is read twice through one fixed-size buffer: a counting pass that
// finds the number of columns and sample lines with memchr, so that every
// array can be sized once, and a filling pass that parses the bytes directly.
// No line is ever held whole in memory (only the header names are kept), so a
// hostile file costs at most its own arrays, which are checked against the
// memory the machine has before anything is allocated.

namespace {

// 256 KiB: the kernel's copy into the buffer and the parse of it both stay in
// the L2 cache; measured faster than buffers of 1 to 4 MiB on a 200 MB file.
// The fuzz target builds the reader with a buffer of a few bytes, so that
// every field and line end of its small inputs also falls across a refill.
#ifdef EPIFRONT_CSV_BUFFER_BYTES
constexpr size_t BUFFER_SIZE = EPIFRONT_CSV_BUFFER_BYTES;
#else
constexpr size_t BUFFER_SIZE = size_t{1} << 18;
#endif
// Zero bytes kept after the last unread byte, so that the fast field path may
// look two bytes ahead without a bounds check: a zero never matches the
// separators it looks for, and a real zero byte is handled by the slow path,
// which does check bounds.
constexpr size_t SENTINEL_BYTES = 4;
constexpr uint64_t MAX_COUNT = INT_MAX;
constexpr size_t SHOWN_CHARACTERS = 40;

class FileReader {
public:
    explicit FileReader(int fd) : fd_(fd), storage_(BUFFER_SIZE + SENTINEL_BYTES, 0) { rewind_buffer(); }

    // Unread bytes are [p, e).
    char* p = nullptr;
    char* e = nullptr;
    bool at_eof = false;
    bool read_failed = false;
    uint64_t bytes_read = 0;

    // Keeps the unread bytes, moved to the front, and appends what the file
    // has next. Returns false when nothing new came (end of file or error).
    bool refill() {
        char* const base = storage_.data();
        const size_t keep = static_cast<size_t>(e - p);
        if (p != base && keep > 0) std::memmove(base, p, keep);
        p = base;
        e = base + keep;
        if (at_eof || keep == BUFFER_SIZE) return false;
        for (;;) {
            const ssize_t got = ::read(fd_, e, BUFFER_SIZE - keep);
            if (got > 0) {
                e += got;
                bytes_read += static_cast<uint64_t>(got);
                std::memset(e, 0, SENTINEL_BYTES);
                return true;
            }
            if (got < 0 && errno == EINTR) continue;
            // O_NONBLOCK stays set, so a file that would block reports EAGAIN
            // here and is refused instead of hanging the run.
            if (got < 0) read_failed = true;
            at_eof = true;
            std::memset(e, 0, SENTINEL_BYTES);
            return false;
        }
    }

    // Makes at least `count` unread bytes available unless the file ends first.
    void ensure(size_t count) {
        while (static_cast<size_t>(e - p) < count && refill()) {
        }
    }

    bool rewind() {
        if (::lseek(fd_, 0, SEEK_SET) != 0) {
            read_failed = true;
            return false;
        }
        at_eof = false;
        bytes_read = 0;
        rewind_buffer();
        return true;
    }

private:
    void rewind_buffer() {
        p = e = storage_.data();
        std::memset(e, 0, SENTINEL_BYTES);
    }

    int fd_;
    std::vector<char> storage_;
};

inline bool is_space(unsigned char ch) { return ch == ' ' || (ch >= '\t' && ch <= '\r'); }
inline bool is_digit(unsigned char ch) { return static_cast<unsigned>(ch - '0') <= 9; }

constexpr int END_OF_FILE = -1;

// One field as formatted extraction of an int reads it: leading white space
// skipped, an optional sign, then the digits; whatever follows is ignored.
// A field without digits, or whose number does not fit an int, holds no
// integer. The first bytes of the text are kept for the error message.
struct Field {
    int value = 0;
    bool is_integer = false;
    bool trailing_text = false;  // text other than blanks after the number
    int term = END_OF_FILE;  // ',' or '\n' or END_OF_FILE
    uint64_t length = 0;     // bytes of the field, a CR before the LF excluded
    unsigned char text[SHOWN_CHARACTERS];
};

void read_field(FileReader& in, Field& field) {
    enum State { LEADING_SPACE, AFTER_SIGN, DIGITS, IGNORED };
    State state = LEADING_SPACE;
    bool negative = false, any_digit = false, overflow = false, trailing = false;
    uint64_t magnitude = 0;
    unsigned char last = 0;
    field.length = 0;
    field.term = END_OF_FILE;
    for (;;) {
        if (in.p == in.e && !in.refill()) break;
        if (state == IGNORED) {
            // Skipping the rest of the field fast: it may be huge.
            const char* q = in.p;
            const char* const e = in.e;
            while (q < e && *q != ',' && *q != '\n') ++q;
            const size_t run = static_cast<size_t>(q - in.p);
            if (any_digit && !trailing)
                for (const char* t = in.p; t < q && !trailing; ++t) trailing = !is_space(static_cast<unsigned char>(*t));
            if (run > 0) {
                if (field.length < SHOWN_CHARACTERS) {
                    const size_t take = std::min<size_t>(run, SHOWN_CHARACTERS - field.length);
                    std::memcpy(field.text + field.length, in.p, take);
                }
                field.length += run;
                last = static_cast<unsigned char>(q[-1]);
                in.p = const_cast<char*>(q);
            }
            if (q == e) continue;
        }
        const unsigned char ch = static_cast<unsigned char>(*in.p++);
        if (ch == ',' || ch == '\n') {
            field.term = ch;
            break;
        }
        if (field.length < SHOWN_CHARACTERS) field.text[field.length] = ch;
        ++field.length;
        last = ch;
        switch (state) {
            case LEADING_SPACE:
                if (is_space(ch)) break;
                if (ch == '+' || ch == '-') {
                    negative = ch == '-';
                    state = AFTER_SIGN;
                    break;
                }
                [[fallthrough]];
            case AFTER_SIGN:
            case DIGITS:
                if (is_digit(ch)) {
                    any_digit = true;
                    state = DIGITS;
                    if (!overflow) {
                        magnitude = magnitude * 10 + (ch - '0');
                        if (magnitude > uint64_t{1} << 31) overflow = true;
                    }
                } else {
                    state = IGNORED;
                    trailing = any_digit && !is_space(ch);
                }
                break;
            case IGNORED:
                break;
        }
    }
    if (field.term == '\n' && field.length > 0 && last == '\r') --field.length;
    const uint64_t limit = negative ? uint64_t{1} << 31 : uint64_t{INT_MAX};
    field.is_integer = any_digit && !overflow && magnitude <= limit;
    field.trailing_text = trailing;
    field.value = 0;
    if (field.is_integer)
        field.value = negative ? static_cast<int>(-static_cast<int64_t>(magnitude)) : static_cast<int>(magnitude);
}

// Text for one line of console output: at most 40 characters, the rest cut to
// "...", bytes that do not print shown as \xNN.
std::string shown_text(const unsigned char* text, uint64_t length) {
    static const char hex[] = "0123456789abcdef";
    std::string out;
    const size_t count = static_cast<size_t>(std::min<uint64_t>(length, SHOWN_CHARACTERS));
    for (size_t i = 0; i < count; ++i) {
        const unsigned char ch = text[i];
        if (ch >= 0x20 && ch < 0x7f) {
            out += static_cast<char>(ch);
        } else {
            out += "\\x";
            out += hex[ch >> 4];
            out += hex[ch & 15];
        }
    }
    if (length > SHOWN_CHARACTERS) out += "...";
    return out;
}

struct Counts {
    uint64_t columns = 0;
    uint64_t header_bytes = 0;
    uint64_t sample_lines = 0;
    uint64_t inner_empty_line = 0;  // first empty line followed by a sample line, or 0
    uint64_t total_bytes = 0;
};

class Loader {
public:
    Loader(const std::string& path, int fd, GenotypeData& data, std::string& error, TrailingTextFields& trailing)
        : path_(path), in_(fd), data_(data), error_(error), trailing_(trailing) {}

    bool run();

private:
    bool count_pass();
    bool check_memory();
    bool read_header();
    bool read_samples();
    bool check_tail();
    bool refuse_line(uint64_t line, int column, const Field& field);
    void note_trailing_text(uint64_t line, int column, const Field& field);
    void flush_block(size_t word);
    uint64_t count_commas_to_line_end();

    bool fail(std::string message) {
        error_ = std::move(message);
        return false;
    }
    bool read_error() { return fail("Cannot read the data file \"" + path_ + "\""); }
    bool changed() { return fail("Malformed data file \"" + path_ + "\": the file changed while it was read"); }
    std::string at_line(uint64_t line) const {
        return "Malformed data file \"" + path_ + "\": line " + std::to_string(line);
    }

    const std::string& path_;
    FileReader in_;
    GenotypeData& data_;
    std::string& error_;
    TrailingTextFields& trailing_;
    Counts counts_;
    // Both plane words of every locus for the current run of 64 samples, so
    // that a sample line is stored by sequential writes and each plane word
    // is written once.
    std::vector<uint64_t> block_;
};

bool Loader::run() {
    if (!count_pass() || !check_memory()) return false;
    if (!in_.rewind()) return read_error();
    allocate_genotype_data(data_, static_cast<int>(counts_.columns - 1), static_cast<int>(counts_.sample_lines));
    block_.assign(static_cast<size_t>(data_.locus_count) * 2, 0);
    if (!read_header() || !read_samples()) return false;
    if (counts_.inner_empty_line != 0)
        return fail(at_line(counts_.inner_empty_line) + ": empty line followed by further sample lines");
    return check_tail();
}

bool Loader::count_pass() {
    FileReader& in = in_;
    // Header: its commas and its length.
    uint64_t commas = 0, length = 0;
    unsigned char last = 0;
    bool terminated = false;
    while (!terminated) {
        if (in.p == in.e && !in.refill()) break;
        const char* nl = static_cast<const char*>(std::memchr(in.p, '\n', static_cast<size_t>(in.e - in.p)));
        const char* end = nl ? nl : in.e;
        // A compressed or binary file given as the data file: its bytes
        // would otherwise read as one odd header name.
        if (std::memchr(in.p, '\0', static_cast<size_t>(end - in.p)))
            return fail(at_line(1) + ": not a text file (a NUL byte in the header line)");
        commas += static_cast<uint64_t>(std::count(static_cast<const char*>(in.p), end, ','));
        if (end > in.p) last = static_cast<unsigned char>(end[-1]);
        length += static_cast<uint64_t>(end - in.p);
        in.p = nl ? const_cast<char*>(nl) + 1 : in.e;
        terminated = nl != nullptr;
        if (commas >= MAX_COUNT)
            return fail("The data file \"" + path_ + "\" has more than " + std::to_string(MAX_COUNT) +
                        " columns, more than the program can count");
    }
    if (in.read_failed) return read_error();
    if (terminated && length > 0 && last == '\r') --length;
    if (length == 0) return fail(at_line(1) + ": no header line");
    counts_.columns = commas + 1;
    counts_.header_bytes = length;

    // Sample lines: everything up to the last line that is not empty. An empty
    // line before it ends the count, as the filling pass refuses the file there.
    uint64_t line = 1, last_sample_line = 1, pending_empty = 0, partial = 0;
    unsigned char last_byte = 0;
    // For each line that is not empty: true when the count is over, with
    // `outcome` the pass's result.
    bool outcome = true;
    auto ends_count = [&](uint64_t number) {
        if (pending_empty != 0) {
            counts_.inner_empty_line = pending_empty;
            counts_.sample_lines = pending_empty - 2;
            return true;
        }
        last_sample_line = number;
        if (last_sample_line - 1 <= MAX_COUNT) return false;
        outcome = fail("The data file \"" + path_ + "\" has more than " + std::to_string(MAX_COUNT) +
                       " sample lines, more than the program can count");
        return true;
    };
    for (;;) {
        if (in.p == in.e && !in.refill()) break;
        while (in.p < in.e) {
            const char* nl = static_cast<const char*>(std::memchr(in.p, '\n', static_cast<size_t>(in.e - in.p)));
            if (!nl) {
                partial += static_cast<uint64_t>(in.e - in.p);
                last_byte = static_cast<unsigned char>(in.e[-1]);
                in.p = in.e;
                break;
            }
            const uint64_t run = static_cast<uint64_t>(nl - in.p);
            const uint64_t line_length = partial + run;
            const unsigned char before = run > 0 ? static_cast<unsigned char>(nl[-1]) : last_byte;
            in.p = const_cast<char*>(nl) + 1;
            partial = 0;
            ++line;
            if (line_length == 0 || (line_length == 1 && before == '\r')) {
                if (pending_empty == 0) pending_empty = line;
                continue;
            }
            if (ends_count(line)) return outcome;
        }
    }
    if (in.read_failed) return read_error();
    if (partial > 0) {
        // An unterminated last line is a sample like any other.
        if (ends_count(++line)) return outcome;
    }
    counts_.sample_lines = last_sample_line - 1;
    counts_.total_bytes = in.bytes_read;
    return true;
}

bool Loader::check_memory() {
    const uint64_t loci = counts_.columns - 1, samples = counts_.sample_lines;
    const uint64_t words = (samples + 63) / 64;
    const uint64_t need = loci * 2 * words * sizeof(uint64_t)                         // planes
                          + words * sizeof(uint64_t) + samples                       // class plane, classes
                          + loci * 2 * sizeof(uint64_t)                              // block
                          + counts_.columns * (sizeof(std::string) + 1) + counts_.header_bytes  // names
                          + BUFFER_SIZE;
    return memory_suffices(path_, loci, samples, need, error_);
}

bool Loader::read_header() {
    FileReader& in = in_;
    const size_t columns = static_cast<size_t>(counts_.columns);
    std::vector<std::string>& names = data_.locus_names;
    names.reserve(columns);
    std::string name;
    for (;;) {
        if (in.p == in.e && !in.refill()) break;
        const char* q = in.p;
        const char* const e = in.e;
        while (q < e && *q != ',' && *q != '\n') ++q;
        name.append(in.p, static_cast<size_t>(q - in.p));
        if (q == e) {
            in.p = in.e;
            continue;
        }
        in.p = const_cast<char*>(q) + 1;
        if (*q == '\n') {
            if (!name.empty() && name.back() == '\r') name.pop_back();
            break;
        }
        if (names.size() + 1 >= columns) return changed();
        names.push_back(std::move(name));
        name.clear();
    }
    if (in.read_failed) return read_error();
    names.push_back(std::move(name));
    if (names.size() != columns) return changed();
    // The class column's name is written nowhere.
    for (size_t column = 0; column + 1 < columns; ++column) {
        const std::string problem = locus_name_problem(names[column]);
        if (!problem.empty())
            return fail(at_line(1) + ", field " + std::to_string(column + 1) + ": locus name \"" +
                        shown_text(reinterpret_cast<const unsigned char*>(names[column].data()), names[column].size()) +
                        "\" " + problem + "; " + LOCUS_NAME_RULE);
    }
    return true;
}

void Loader::flush_block(size_t word) {
    // Without loci there are no planes: their data() may be null, and even an
    // unused offset from null is undefined.
    if (data_.locus_count == 0) return;
    const size_t words = static_cast<size_t>(data_.words_per_locus);
    uint64_t* plane = data_.planes.data() + word;
    uint64_t* block = block_.data();
    const size_t loci = static_cast<size_t>(data_.locus_count);
    for (size_t locus = 0; locus < loci; ++locus) {
        plane[(2 * locus) * words] = block[2 * locus];
        plane[(2 * locus + 1) * words] = block[2 * locus + 1];
        block[2 * locus] = block[2 * locus + 1] = 0;
    }
}

uint64_t Loader::count_commas_to_line_end() {
    FileReader& in = in_;
    uint64_t commas = 0;
    for (;;) {
        if (in.p == in.e && !in.refill()) return commas;
        const char* nl = static_cast<const char*>(std::memchr(in.p, '\n', static_cast<size_t>(in.e - in.p)));
        const char* end = nl ? nl : in.e;
        commas += static_cast<uint64_t>(std::count(static_cast<const char*>(in.p), end, ','));
        if (nl) {
            in.p = const_cast<char*>(nl) + 1;
            return commas;
        }
        in.p = in.e;
    }
}

// A field that cannot be stored as it stands, or that ended its line at the
// wrong column. A line with the wrong number of fields is reported as such
// first, whatever its fields hold.
bool Loader::refuse_line(uint64_t line, int column, const Field& field) {
    uint64_t fields = static_cast<uint64_t>(column) + 1;
    if (field.term == ',') fields += 1 + count_commas_to_line_end();
    if (in_.read_failed) return read_error();
    const uint64_t columns = counts_.columns;
    if (fields != columns)
        return fail(at_line(line) + ": " + std::to_string(fields) + (fields == 1 ? " field" : " fields") +
                    ", the header has " + std::to_string(columns));
    const bool is_class = column == data_.locus_count;
    std::string where = at_line(line) + ", field " + std::to_string(column + 1);
    if (is_class) {
        where += " (class column): ";
    } else {
        const std::string& name = data_.locus_names[static_cast<size_t>(column)];
        where += " (locus " + shown_text(reinterpret_cast<const unsigned char*>(name.data()), name.size()) + "): ";
    }
    if (!field.is_integer) return fail(where + "\"" + shown_text(field.text, field.length) + "\" is not an integer");
    if (is_class) return fail(where + "class label " + std::to_string(field.value) + " is not 0 or 1");
    return fail(where + "genotype code " + std::to_string(field.value) + " is outside 0..3");
}

void Loader::note_trailing_text(uint64_t line, int column, const Field& field) {
    if (!field.trailing_text) return;
    if (trailing_.count++ > 0) return;
    trailing_.first_line = line;
    trailing_.first_column = column;
    trailing_.first_text = shown_text(field.text, field.length);
    trailing_.first_value = field.value;
}

bool Loader::read_samples() {
    FileReader& in = in_;
    const int loci = data_.locus_count;
    const size_t samples = static_cast<size_t>(data_.sample_count);
    uint64_t* const block = block_.data();
    uint64_t* const class_plane = data_.class_plane.data();
    uint8_t* const classes = data_.classes.data();
    int totals[2] = {0, 0};
    Field field;
    for (size_t s = 0; s < samples; ++s) {
        const uint64_t line = s + 2;
        const unsigned bit = static_cast<unsigned>(s & 63);
        in.ensure(2);
        if (in.read_failed) return read_error();
        // The counting pass saw a sample here.
        if (in.p == in.e || in.p[0] == '\n' || (in.p[0] == '\r' && in.p[1] == '\n')) return changed();
        const char* p = in.p;
        for (int c = 0; c < loci; ++c) {
            // Four plain fields "d,d,d,d," at once, the common case.
            while (c + 4 <= loci && in.e - p >= 8) {
                uint64_t word;
                std::memcpy(&word, p, 8);
                const uint64_t x = word ^ 0x2C302C302C302C30ull;
                if ((x & 0xFFFCFFFCFFFCFFFCull) != 0) break;
                // Each 16-bit lane now holds a code.
                const uint64_t v = encode_genotype_lanes16(x);
                uint64_t* const b = block + 2 * c;
                for (int lane = 0; lane < 4; ++lane)
                    add_stored_value((v >> (16 * lane)) & 3, bit, b[2 * lane], b[2 * lane + 1]);
                c += 4;
                p += 8;
            }
            if (c == loci) break;
            const unsigned digit = static_cast<unsigned char>(p[0]) - static_cast<unsigned>('0');
            unsigned code;
            if (digit <= 3 && p[1] == ',') {
                code = digit;
                p += 2;
            } else {
                in.p = const_cast<char*>(p);
                read_field(in, field);
                p = in.p;
                if (field.term != ',' || !field.is_integer || static_cast<unsigned>(field.value) > 3)
                    return refuse_line(line, c, field);
                note_trailing_text(line, c, field);
                code = static_cast<unsigned>(field.value);
            }
            add_stored_value(static_cast<uint64_t>(encode_genotype(static_cast<int>(code))), bit, block[2 * c],
                             block[2 * c + 1]);
        }
        const unsigned digit = static_cast<unsigned char>(p[0]) - static_cast<unsigned>('0');
        unsigned label;
        if (digit <= 1 && p[1] == '\n') {
            label = digit;
            in.p = const_cast<char*>(p) + 2;
        } else if (digit <= 1 && p[1] == '\r' && p[2] == '\n') {
            label = digit;
            in.p = const_cast<char*>(p) + 3;
        } else {
            in.p = const_cast<char*>(p);
            read_field(in, field);
            if (field.term == ',' || !field.is_integer || static_cast<unsigned>(field.value) > 1)
                return refuse_line(line, loci, field);
            note_trailing_text(line, loci, field);
            label = static_cast<unsigned>(field.value);
        }
        classes[s] = static_cast<uint8_t>(label);
        class_plane[s >> 6] |= uint64_t{label} << bit;
        ++totals[label];
        if (bit == 63) flush_block(s >> 6);
    }
    if (in.read_failed) return read_error();
    if (samples & 63) flush_block(samples >> 6);
    data_.class_totals[0] = totals[0];
    data_.class_totals[1] = totals[1];
    return true;
}

// After the last sample only empty lines may follow, and the file must be the
// one that was counted.
bool Loader::check_tail() {
    FileReader& in = in_;
    for (;;) {
        in.ensure(2);
        if (in.p == in.e) break;
        if (in.p[0] == '\n') {
            in.p += 1;
        } else if (in.p[0] == '\r' && in.p[1] == '\n') {
            in.p += 2;
        } else {
            return changed();
        }
    }
    if (in.read_failed) return read_error();
    if (in.bytes_read != counts_.total_bytes) return changed();
    return true;
}

}  // namespace

bool parse_genotype_csv(const std::string& path, GenotypeData& data, std::string& error,
                        TrailingTextFields* trailing) {
    data = GenotypeData{};
    error.clear();
    TrailingTextFields found;
    RegularFile file;
    const RegularFile::Outcome opened = file.open(path);
    if (opened != RegularFile::Outcome::opened) {
        error = "Cannot open the data file \"" + path + "\"" +
                (opened == RegularFile::Outcome::not_regular ? " (not a regular file)" : "");
        return false;
    }
    Loader loader(path, file.fd(), data, error, found);
    if (loader.run()) {
        if (trailing) *trailing = found;
        return true;
    }
    release_genotype_data(data);
    return false;
}
