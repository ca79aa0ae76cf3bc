// The real program on hostile input: broken parameter files, data files that
// are binary, huge, ragged, changing under the reader or not files at all,
// and results paths that cannot or must not be written. Every run has to end
// either as a completed run or with one line and exit status 1, within a
// time limit, and a run that fails must leave the earlier results file (and
// the data) byte for byte as they were. Expected lines are worked out by hand
// from the inputs.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "support/end_to_end.h"

namespace {

// The console of a run of the separating data set that completes.
std::string completed(const std::string& alpha = "0.05", const std::string& in = "data.csv") {
    // The pieces stand in the order the program prints them: the echoed settings, the loading of 2
    // loci and 4 samples, the scoring, the close. The whole console is compared, so a line added
    // anywhere in the program's output has to be added here or in the shared constants.
    return settings_echo("2", alpha, in, "results.txt") + loaded(2, 4) + SCORING + CLOSING;
}

// The text of a parameter file with the four keys in use. The alpha and dimension written here are
// the ones that refused_at_loading, completed and the results cases expect to be echoed, so the
// values have to change together.
std::string settings(const std::string& infile, const std::string& outfile = "results.txt") {
    return "dim_epi 2\nalpha 0.05\ninfile " + infile + "\noutfile " + outfile + "\n";
}

// The console of a run that stops while it loads: the one error line comes straight after the
// reading message and nothing may follow it, because hostile compares the whole console.
std::string refused_at_loading(const std::string& in, const std::string& line) {
    return settings_echo("2", "0.05", in, "results.txt") + READING + line + "\n";
}

// Reserves the full length first, so that millions of bytes are appended without regrowing the
// string; zero times gives an empty string.
std::string repeated(const std::string& text, size_t times) {
    std::string out;
    out.reserve(text.size() * times);
    for (size_t i = 0; i < times; ++i) out += text;
    return out;
}

// An ordinary open of a FIFO for reading waits until somebody opens it for writing. Nobody does
// here, so a program that simply opened it would hang until the time limit and fail its case.
void make_fifo(const ScratchDir& dir, const std::string& name) {
    // A failed ASSERT in a helper returns from the helper only; the failure is recorded, but the
    // caller carries on.
    ASSERT_EQ(::mkfifo(dir.file(name).c_str(), 0600), 0);
}
void make_folder(const ScratchDir& dir, const std::string& name) {
    ASSERT_EQ(::mkdir(dir.file(name).c_str(), 0700), 0);
}
// The target is stored as given and a relative one is resolved from the folder of the link, so
// "x.fam" means the file next to the link, whatever the current directory is.
void make_symlink(const ScratchDir& dir, const std::string& target, const std::string& name) {
    ASSERT_EQ(::symlink(target.c_str(), dir.file(name).c_str()), 0);
}
void make_hard_link(const ScratchDir& dir, const std::string& existing, const std::string& name) {
    ASSERT_EQ(::link(dir.file(existing).c_str(), dir.file(name).c_str()), 0);
}

// The absolute path without symbolic links or dots, or the path unchanged where it cannot be
// resolved, for instance because the file does not exist.
std::string real_path(const std::string& path) {
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

// A hostile case: results.txt holds EARLIER before `prepare` writes the
// inputs; the run has a time limit, so that a hang fails the case instead
// of the suite; the whole console (elapsed time masked) and results.txt
// afterwards are checked.
RunCase hostile(const char* what, std::function<void(const ScratchDir&)> prepare, int status,
                const std::string& console, const std::string& results = EARLIER) {
    // The earlier results file has to be there before the preparation runs, because the unwritable
    // case changes its mode. The expected results default to EARLIER, so a case that must fail
    // checks the untouched file without saying so.
    return RunCase(what)
        .file("results.txt", EARLIER)
        .prepared(std::move(prepare))
        .time_limit(60)
        .exits(status)
        .console_is(console)
        .leaves("results.txt", results);
}

// A run that must not be able to write what root could write runs as the
// user nobody, who needs to enter the folder.
void open_folder_to_nobody(const ScratchDir& dir) {
    // Mode 0755 lets other users enter and read the folder but not create files in it. For anyone
    // but root the condition stops at the first test and the mode stays as it was.
    if (::geteuid() == 0 && ::chmod(dir.path().c_str(), 0755) != 0) ADD_FAILURE() << "chmod " << dir.path();
}

// ---------------------------------------------------------------------------

TEST(HostileInput, ParameterFiles) {
    const std::string long_path(999 - 7, 'a');  // a read takes 999 characters, 7 of them "infile "
    // A parameter file that cannot be opened does not end the run at once: the settings are still
    // echoed, with their defaults, and the run stops at the results file. That is why one cause
    // gives two messages around the echo.
    const std::string cannot_open =
        "Cannot open the parameter file \"parameters.txt\"\n" + settings_echo("2", "0", "", "") +
        "Cannot write the results file \"\"\n";
    const std::vector<RunCase> cases = {
        hostile("binary lines are ignored, binary bytes after a key skipped",
         [](const ScratchDir& d) {
             // Three lines here hold no key and must be skipped: the two halves of the PNG
             // signature, which itself contains a line end, and the line of high bytes. On the
             // alpha line the key is followed by two control bytes, and 0.05 must still be found
             // behind them.
             d.write("parameters.txt", std::string("\x89PNG\r\n\x1a\n", 8) + "dim_epi 2\n\xff\xfe\xfd\x80\n" +
                                           "alpha\x01\x7f 0.05\ninfile data.csv\noutfile results.txt\n");
             d.write("data.csv", SEPARATING);
         },
         0, completed(), SEPARATING_RESULTS),
        hostile("a binary byte inside a path",
         [](const ScratchDir& d) {
             d.write("parameters.txt", settings("data\xff.csv"));
             // The file without the odd byte exists, so a program that dropped the byte from the
             // path would load it and complete instead of failing.
             d.write("data.csv", SEPARATING);
         },
         1, refused_at_loading("data\xff.csv", "Cannot open the data file \"data\xff.csv\"")),
        hostile("NUL bytes end a line's text",
         [](const ScratchDir& d) {
             const std::string text = settings("data.csv");
             // Puts a NUL and ".bak" right behind the path, so the line must still read as
             // data.csv. The appended line begins with a NUL and must count as empty; otherwise
             // its other.csv, coming last, would win. The lengths 5 and 22 are spelled out because
             // a string built from a plain literal would end at its first NUL.
             d.write("parameters.txt", text.substr(0, text.find("data.csv") + 8) + std::string("\0.bak", 5) +
                                           text.substr(text.find("data.csv") + 8) +
                                           std::string("\0infile other.csv\n\0\0\0\n", 22));
             d.write("data.csv", SEPARATING);
         },
         0, completed(), SEPARATING_RESULTS),
        hostile("a line of 4 MB after a setting",
         [](const ScratchDir& d) {
             // At 999 characters a read, this line arrives in about 4200 pieces. The pieces after
             // the first hold only x and must neither be taken for settings nor disturb the alpha
             // already read.
             d.write("parameters.txt",
                     "dim_epi 2\nalpha 0.05 " + std::string(4 << 20, 'x') + "\ninfile data.csv\noutfile results.txt\n");
             d.write("data.csv", SEPARATING);
         },
         0, completed(), SEPARATING_RESULTS),
        hostile("a path of 3 MB is cut to one read",
         [](const ScratchDir& d) {
             // Only the first 992 letters of the path survive, in the echo and in the error alike.
             // The rest of the line has to be passed over, since the outfile line behind it must
             // still take effect.
             d.write("parameters.txt",
                     "dim_epi 2\nalpha 0.05\ninfile " + std::string(3 << 20, 'a') + "\noutfile results.txt\n");
         },
         1, refused_at_loading(long_path, "Cannot open the data file \"" + long_path + "\"")),
        hostile("no line end after the last line",
         [](const ScratchDir& d) {
             // The last value ends at the end of the file. A reader that cut off the final
             // character without checking that it is a line end would echo results.tx.
             d.write("parameters.txt", "dim_epi 2\nalpha 0.05\ninfile data.csv\noutfile results.txt");
             d.write("data.csv", SEPARATING);
         },
         0, completed(), SEPARATING_RESULTS),
        hostile("twenty thousand key lines, the last of each key wins",
         [](const ScratchDir& d) {
             // 5000 repeats of four lines, each with a wrong value, then the right settings. If an
             // earlier value stuck, the echo would show it, and other.csv does not exist.
             d.write("parameters.txt",
                     repeated("dim_epi 3\nalpha 0.9\ninfile other.csv\noutfile other.txt\n", 5000) +
                         settings("data.csv"));
             d.write("data.csv", SEPARATING);
         },
         0, completed(), SEPARATING_RESULTS),
        hostile("parameters.txt is a folder",
         [](const ScratchDir& d) { make_folder(d, "parameters.txt"); },
         1, cannot_open),
        hostile("parameters.txt is a FIFO without a writer",
         [](const ScratchDir& d) { make_fifo(d, "parameters.txt"); },
         1, cannot_open),
        hostile("parameters.txt is /dev/zero",
         [](const ScratchDir& d) { make_symlink(d, "/dev/zero", "parameters.txt"); },
         1, cannot_open),
    };
    run_cases(cases);
}

TEST(HostileInput, DataFiles) {
    const std::string changed = "Malformed data file \"data.csv\": the file changed while it was read";
    // Builds the variable assignments put before the command, which preload a library that changes
    // the data file when the program rewinds it. It returns a function because the path is known
    // only once the case has its scratch folder.
    auto rewind_change = [](const char* how) {
        return [how](const ScratchDir& d) {
            // AddressSanitizer refuses to start when another library is preloaded ahead of its
            // runtime, so that check is switched off. Options already set in the environment are
            // kept in front, and the colon is added only if there are some.
            return std::string("ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0 ") +
                   "LD_PRELOAD='" + EPIFRONT_CHANGE_ON_REWIND_LIB + "' EPIFRONT_CHANGE_ON_REWIND='" + how + ":" +
                   real_path(d.file("data.csv")) + "'";
        };
    };
    const std::vector<RunCase> cases = {
        hostile("binary garbage (a PNG header)",
         [](const ScratchDir& d) {
             d.write("parameters.txt", settings("image.png"));
             static const char png[] = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\x01\0\0\0\x01\0\x08\x06\0\0\0";
             // The array's size, less its closing NUL, keeps the NUL bytes inside the header, at
             // which a length found by strlen would stop.
             d.write("image.png", std::string(png, sizeof png - 1));
         },
         // Line 1 is the one-column header "\x89PNG"; line 2 holds 0x1a alone.
         1, refused_at_loading("image.png",
                            "Malformed data file \"image.png\": line 2, field 1 (class column): \"\\x1a\" is not an "
                            "integer")),
        hostile("a NUL byte for a genotype",
         [](const ScratchDir& d) {
             d.write("parameters.txt", settings("data.csv"));
             // The length 22 keeps the NUL in the file. The message must show it as an escape,
             // since a raw NUL would cut the line short for the user.
             d.write("data.csv", std::string("a,b,class\n0,0,0\n0,\0,0\n", 22));
         },
         1, refused_at_loading("data.csv",
                            "Malformed data file \"data.csv\": line 3, field 2 (locus b): \"\\x00\" is not an integer")),
        hostile("a header of a million fields and a sample of three",
         [](const ScratchDir& d) {
             d.write("parameters.txt", settings("data.csv"));
             std::string header;
             // A million locus names and the class column make 1000001 fields, the number the
             // message gives; the sample below has 3.
             for (int c = 0; c < 1000000; ++c) header += "L" + std::to_string(c) + ",";
             d.write("data.csv", header + "class\n0,1,0\n");
         },
         1, refused_at_loading("data.csv", "Malformed data file \"data.csv\": line 2: 3 fields, the header has 1000001")),
        hostile("a code that overflows 32 bits",
         [](const ScratchDir& d) {
             d.write("parameters.txt", settings("data.csv"));
             // Cut to 32 bits, 99999999999 would become 1215752191, a number that looks valid, so
             // the value has to be refused and not wrapped.
             d.write("data.csv", "a,b,class\n0,0,0\n1,99999999999,1\n");
         },
         1, refused_at_loading("data.csv",
                            "Malformed data file \"data.csv\": line 3, field 2 (locus b): \"99999999999\" is not an "
                            "integer")),
        hostile("signs before codes and labels are read as numbers",
         [](const ScratchDir& d) {
             d.write("parameters.txt", settings("data.csv"));
             // Read as numbers, the rows are 0,0,0 twice and 1,1,1 twice, so the results must
             // equal those of the separating data set.
             d.write("data.csv", "a,b,class\n+0,-0,-0\n-0,+0,+0\n+1,1,+1\n1,+1,1\n");
         },
         0, completed(), SEPARATING_RESULTS),
        hostile("a ragged sample two hundred thousand lines down",
         [](const ScratchDir& d) {
             d.write("parameters.txt", settings("data.csv"));
             d.write("data.csv", "a,b,class\n" + repeated("0,1,0\n1,0,1\n", 100000) + "0,1\n1,1,1\n");
         },
         1, refused_at_loading("data.csv", "Malformed data file \"data.csv\": line 200002: 2 fields, the header has 3")),
        hostile("the data file grows between the two reads",
         [](const ScratchDir& d) {
             d.write("parameters.txt", settings("data.csv"));
             // The file is well formed when the run starts, so only the change made between the
             // two reads can cause the refusal.
             d.write("data.csv", SEPARATING);
         },
         1, refused_at_loading("data.csv", changed)).environment(rewind_change("grow")),
        hostile("the data file shrinks between the two reads",
         [](const ScratchDir& d) {
             d.write("parameters.txt", settings("data.csv"));
             d.write("data.csv", SEPARATING);
         },
         1, refused_at_loading("data.csv", changed)).environment(rewind_change("shrink")),
        hostile("the data file is a folder",
         [](const ScratchDir& d) {
             d.write("parameters.txt", settings("data"));
             make_folder(d, "data");
         },
         1, refused_at_loading("data", "Cannot open the data file \"data\" (not a regular file)")),
        hostile("the data file is a FIFO without a writer",
         [](const ScratchDir& d) {
             d.write("parameters.txt", settings("data.fifo"));
             make_fifo(d, "data.fifo");
         },
         1, refused_at_loading("data.fifo", "Cannot open the data file \"data.fifo\" (not a regular file)")),
        hostile("the data file is /dev/zero",
         [](const ScratchDir& d) { d.write("parameters.txt", settings("/dev/zero")); },
         1, refused_at_loading("/dev/zero", "Cannot open the data file \"/dev/zero\" (not a regular file)")),
    };
    run_cases(cases);
}

// A small PLINK fileset x.bed/x.bim/x.fam: two variants, four samples.
void write_fileset(const ScratchDir& d) {
    d.write("x.bim", "1 a 0 1 A C\n1 b 0 2 A C\n");
    // The last column is the phenotype, 1 for a control and 2 for a case, so there are two of
    // each.
    d.write("x.fam", "f 1 0 0 0 1\nf 2 0 0 0 1\nf 3 0 0 0 2\nf 4 0 0 0 2\n");
    // Three leading bytes, then one byte for each variant, because four samples at two bits each
    // fill exactly one byte.
    d.write("x.bed", std::string("\x6c\x1b\x01\xaf\xaf", 5));
}

TEST(HostileInput, ResultsFiles) {
    // The first name is the results path as the user wrote it, the second the input file it turned
    // out to be. For a fileset that can be a companion file which the parameters never mention. No
    // reading message comes before it, so the check precedes loading.
    auto same = [](const std::string& out, const std::string& in) {
        return "The results file \"" + out + "\" is the data file \"" + in + "\"\n";
    };
    const std::vector<RunCase> cases = {
        hostile("the results file is a folder",
         [](const ScratchDir& d) {
             d.write("parameters.txt", settings("data.csv", "sub"));
             d.write("data.csv", SEPARATING);
             make_folder(d, "sub");
         },
         1, settings_echo("2", "0.05", "data.csv", "sub") + "Cannot write the results file \"sub\"\n"),
        hostile("the results file is on a full disk",
         [](const ScratchDir& d) {
             // Opening /dev/full succeeds and only writing to it fails, so the run gets through
             // scoring and sorting before the error, which then carries the system's reason. A
             // folder as results file is refused before any reading.
             d.write("parameters.txt", settings("data.csv", "/dev/full"));
             d.write("data.csv", SEPARATING);
         },
         1, settings_echo("2", "0.05", "data.csv", "/dev/full") + loaded(2, 4) +
             SCORING + "Nondominated sorting...\n"
             "Cannot write the results file \"/dev/full\": No space left on device\n"),
        hostile("the results file is the data file",
         [](const ScratchDir& d) {
             d.write("parameters.txt", settings("data.csv", "data.csv"));
             d.write("data.csv", SEPARATING);
         },
         1, settings_echo("2", "0.05", "data.csv", "data.csv") + same("data.csv", "data.csv")).keeps("data.csv"),
        hostile("the results file is the data file by another path",
         [](const ScratchDir& d) {
             d.write("parameters.txt", settings("data.csv", "./sub/../data.csv"));
             d.write("data.csv", SEPARATING);
             // The folder must exist: the system looks up "sub" before it steps back out of it, so
             // without it the path would lead nowhere and not to the data file.
             make_folder(d, "sub");
         },
         1, settings_echo("2", "0.05", "data.csv", "./sub/../data.csv") + same("./sub/../data.csv", "data.csv")).keeps("data.csv"),
        hostile("the results file is a hard link to the data file",
         [](const ScratchDir& d) {
             d.write("parameters.txt", settings("data.csv", "link.txt"));
             d.write("data.csv", SEPARATING);
             // Neither name is a link that could be followed, so comparing resolved paths would
             // not notice; only the identity of the file itself, its device and inode, shows that
             // both are one.
             make_hard_link(d, "data.csv", "link.txt");
         },
         1, settings_echo("2", "0.05", "data.csv", "link.txt") + same("link.txt", "data.csv")).keeps("data.csv"),
        hostile("the results file is the .bim of the fileset",
         [](const ScratchDir& d) {
             d.write("parameters.txt", settings("x.bed", "x.bim"));
             write_fileset(d);
         },
         1, settings_echo("2", "0.05", "x.bed", "x.bim") + same("x.bim", "x.bim")).keeps("x.bed").keeps("x.bim").keeps("x.fam"),
        hostile("the results file is a symbolic link to the .fam of the fileset",
         [](const ScratchDir& d) {
             d.write("parameters.txt", settings("x.bed", "fam.txt"));
             write_fileset(d);
             // The comparison has to follow the link: the message names fam.txt as the results
             // file and x.fam as the input it leads to.
             make_symlink(d, "x.fam", "fam.txt");
         },
         1, settings_echo("2", "0.05", "x.bed", "fam.txt") + same("fam.txt", "x.fam")).keeps("x.bed").keeps("x.bim").keeps("x.fam"),
        hostile("the results file is the .bed of the fileset",
         [](const ScratchDir& d) {
             d.write("parameters.txt", settings("x.bed", "x.bed"));
             write_fileset(d);
         },
         1, settings_echo("2", "0.05", "x.bed", "x.bed") + same("x.bed", "x.bed")).keeps("x.bed").keeps("x.bim").keeps("x.fam"),
    };
    run_cases(cases);
}

// Root may write any file, so as root the program runs as the user nobody,
// provided that nobody may run it from where it was built.
TEST(HostileInput, UnwritableResultsFile) {
    // Runs the check itself as user 65534, since being allowed to execute the program also depends
    // on every folder above it. A missing setpriv gives a nonzero status as well and leads to the
    // same skip.
    if (::geteuid() == 0 &&
        std::system(("setpriv --reuid=65534 --regid=65534 --clear-groups test -x '" + std::string(EPIFRONT_BIN) +
                     "'").c_str()) != 0)
        GTEST_SKIP() << "root, and the user nobody cannot run " << EPIFRONT_BIN;
    run_cases({
        hostile("the results file cannot be written",
         [](const ScratchDir& d) {
             d.write("parameters.txt", settings("data.csv"));
             d.write("data.csv", SEPARATING);
             // Mode 0444 denies writing to the owner too, so the case also holds for an ordinary
             // user; root alone would pass over the mode.
             ASSERT_EQ(::chmod(d.file("results.txt").c_str(), 0444), 0);
             open_folder_to_nobody(d);
         },
         1, settings_echo("2", "0.05", "data.csv", "results.txt") + "Cannot write the results file \"results.txt\"\n").as_unprivileged_user(),
    });
}

// Peak resident memory of the largest child that has ended, in KiB; every
// test runs in a process of its own, so only this test's runs count.
long peak_child_kib() {
    // On Linux ru_maxrss is in KiB. A failed call gives -1, which the caller's check for a
    // positive value catches.
    struct rusage usage;
    return ::getrusage(RUSAGE_CHILDREN, &usage) == 0 ? usage.ru_maxrss : -1;
}

void write_big(const std::string& path, const std::string& head, const std::string& unit, size_t times,
               const std::string& tail) {
    FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    // About 1 MiB of whole units, so that large files are written in few calls and never held in
    // memory. The unit must not be empty, which would divide by zero, nor longer than 1 MiB, which
    // would make the chunk empty and the first loop below endless.
    const std::string chunk = repeated(unit, (1u << 20) / unit.size());
    const size_t per_chunk = chunk.size() / unit.size();
    std::fputs(head.c_str(), out);
    // For 25000000 units of "0," a chunk holds 524288 of them: 47 chunks are written, and the
    // remaining 358464 units follow one by one.
    size_t left = times;
    for (; left >= per_chunk; left -= per_chunk) std::fwrite(chunk.data(), 1, chunk.size(), out);
    for (; left > 0; --left) std::fwrite(unit.data(), 1, unit.size(), out);
    std::fputs(tail.c_str(), out);
    ASSERT_EQ(std::fclose(out), 0);
}

// Lines of 50 MB (which show the property as well as lines of hundreds would,
// at a fraction of the disk and time): one field padded to 50 MB is read as
// its number and the run completes; a line of 25 million fields is refused.
// Neither may cost memory in proportion to the line.
TEST(HostileInput, LinesOfFiftyMegabytesCostNoMemoryOfTheirSize) {
    ScratchDir dir;
    const RunOutcome small = run_case(hostile("four samples", [](const ScratchDir& d) {
        d.write("parameters.txt", settings("data.csv"));
        d.write("data.csv", SEPARATING);
    }, 0, completed(), SEPARATING_RESULTS), dir);
    ASSERT_EQ(small.exit_status, 0);
    // The figure is a maximum over all children so far and can only rise, so the small run has to
    // be measured before the large ones.
    const long small_kib = peak_child_kib();
    ASSERT_GT(small_kib, 0);

    // The same folder is used again and the parameter file of the first run still applies, so
    // these cases write only the data file.
    run_case(hostile("one field padded to 50 MB", [](const ScratchDir& d) {
        // Blanks around a number are allowed, so the padded field is 0 and the four samples are
        // those of the separating data set.
        write_big(d.file("data.csv"), "a,b,class\n0,0,0\n0,", " ", 50u << 20, "0 ,0\n1,1,1\n1,1,1\n");
    }, 0, completed(), SEPARATING_RESULTS), dir);

    run_case(hostile("a line of 25 million fields", [](const ScratchDir& d) {
        write_big(d.file("data.csv"), "a,b,class\n0,0,0\n", "0,", 25000000, "0\n1,1,1\n");
    }, 1, refused_at_loading("data.csv", "Malformed data file \"data.csv\": line 3: 25000001 fields, the header has 3")), dir);

    // 16 MiB is less than a third of either long line, so a program that held one whole would
    // exceed it. Subtracting the small run takes out what the program needs in any case.
    EXPECT_LT(peak_child_kib() - small_kib, 16 * 1024) << "KiB more than a run of four samples";
}

// About 10^12 bytes of genotypes described by a file of 6 MB: refused before
// anything is allocated, with what it needs (at least the 2 bits of every
// genotype) against what the machine has.
TEST(HostileInput, ADataSetLargerThanMemoryIsRefusedWithWhatItNeeds) {
    // The console is fixed only up to this point; the two figures after it depend on the machine
    // and are parsed below.
    const std::string head = settings_echo("2", "0.05", "huge.csv", "results.txt") + READING +
                             "The data file \"huge.csv\" holds 4000000 loci and 1000000 samples, which need ";
    run_case(RunCase("4000000 loci and 1000000 samples")
                 .file("parameters.txt", settings("huge.csv"))
                 .prepared([](const ScratchDir& d) {
                     // 4000000 commas make that many unnamed loci and an unnamed class column.
                     // Each sample line has a single field and would be refused as ragged if it
                     // were parsed, so the expected message also shows that memory is checked
                     // first.
                     write_big(d.file("huge.csv"), "", ",", 4000000, "\n" + repeated("0\n", 1000000));
                 })
                 .file("results.txt", EARLIER)
                 .time_limit(60)
                 .exits(1)
                 .console_starts(head)
                 .leaves("results.txt", EARLIER)
                 .checked_also([head](const RunOutcome& run, const ScratchDir&) {
                     // Stops here if the console does not begin with the expected text, because
                     // the scan below starts at that offset and a shorter console would put it
                     // past the end.
                     ASSERT_EQ(run.console.compare(0, head.size(), head), 0) << run.console;
                     unsigned long long need = 0, available = 0;
                     int end = 0;
                     // The %n is not counted in the result of 2. It is stored only if the words
                     // after the second number match too; otherwise end stays 0 and the length
                     // check below fails.
                     ASSERT_EQ(std::sscanf(run.console.c_str() + head.size(),
                                           "%llu MiB of memory; only %llu MiB are available\n%n", &need, &available,
                                           &end),
                               2)
                         << run.console;
                     EXPECT_EQ(head.size() + static_cast<size_t>(end), run.console.size()) << run.console;
                     // Two bits for each genotype in 64-bit words: 1000000 / 64 + 1 = 15626 words
                     // of 8 bytes, twice for each of 4000000 loci, is 1000064000000 bytes or
                     // 953735 MiB. The uint64_t keeps the product from overflowing where size
                     // types are narrower.
                     EXPECT_GE(need, (uint64_t{4000000} * 2 * (1000000 / 64 + 1) * 8) >> 20);
                     EXPECT_LT(available, need);
                 }));
}

}  // namespace
