/*
 * Builds two texts from the same list of settings: a man page in roff and a bash completion
 * script. The page is a fixed head, one entry per setting in the order given, and a fixed tail;
 * text that comes from the settings or the version is escaped on its way in, while the fixed parts
 * are already roff. The script sorts the settings into file names, word lists and other values,
 * and gives each group its own branch of a shell case. Both functions only return strings and keep
 * no state between calls.
 */
#include "manual/manual_page.h"

#include <sstream>

namespace {

// Text as roff shows it: backslashes and minus signs escaped, and no line
// that roff would take for a request.
std::string roff(const std::string& text) {
    std::string out;
    // Starts true because the callers that pass a help text put it at the start of an output line,
    // where a leading dot would be read as a request.
    bool line_start = true;
    for (const char c : text) {
        // roff prints nothing for \& but no longer sees the dot or quote as the first character of
        // the line, so the text shows unchanged.
        if (line_start && (c == '.' || c == '\'')) out += "\\&";
        // One pass over the input, so that the backslashes added here are not escaped again:
        // "a-b\c" becomes "a\-b\ec".
        if (c == '\\') out += "\\e";
        else if (c == '-') out += "\\-";
        else out += c;
        line_start = c == '\n';
    }
    return out;
}

// A flag with its value in the usual man-page faces.
std::string flag(const std::string& name, const std::string& value) {
    // .BI sets its arguments in bold and italic by turns and joins them without a space, so the
    // blank before the value has to sit inside the quotes: alpha with NUMBER gives .BI \-\-alpha "
    // NUMBER". The value must hold no double quote, which would end the argument early and which
    // roff() passes through.
    return ".TP\n.BI \\-\\-" + roff(name) + " \" " + roff(value) + "\"\n";
}

// Already roff, with its own escapes, so it must not go through roff(), which would print the
// requests as text. It ends with a newline right after the SETTINGS heading, so that the first
// entry's .TP starts a line.
const char* const HEAD = R"(.TH EPIFRONT 1 "" "epifront @VERSION@" "User Commands"
.SH NAME
epifront \- two\-locus epistasis search by the Pareto front of K2 score and AIC
.SH SYNOPSIS
.B epifront
.br
.B epifront
.RB [ \-\-params
.IR FILE ]
.RB [ \-\-bfile
.IR PREFIX " | " \fB\-\-vcf\fP " " FILE " | " \fB\-\-bcf\fP " " FILE
.RB [ \-\-pheno
.IR FILE ]]
.RB [ \-\-out
.IR PREFIX ]
.RB [ \-\-\fIKEY\fP
.IR VALUE " ...]"
.br
.B epifront
.RB [ \-\-help " | " \-\-version ]
.SH DESCRIPTION
.B epifront
searches case/control genotype data for pairs of loci whose joint genotype is
associated with the phenotype. Every pair of loci gets two scores, both
smaller\-is\-better: the K2 score of its genotype\-by\-class table and the AIC of
a logistic regression of the class on the two genotype codes and their
product. The pairs that no other pair beats on both scores form the
nondominated (Pareto) front, the first table of the results file. Every pair
of the front's loci is then tested with Pearson's chi\-square test; the pairs
whose p\-value is below
.I alpha
divided by the number of all pairs (a Bonferroni correction) form its second
table.
.PP
Without arguments the settings come from
.I parameters.txt
in the current folder, one setting per line, each line starting with its key.
With flags, each flag sets the setting of its name, over the parameter file's
line; when flags are given and there is no parameter file, the flags alone are
the settings and the others keep their defaults.
.PP
The console (standard output) shows the settings in force, the size of the
data, progress lines and the elapsed time. Notes on likely mistakes and a
closing summary go to standard error.
.SH OPTIONS
.TP
.BI \-\-params " FILE"
Read the settings from
.I FILE
instead of
.IR parameters.txt .
.TP
.BI \-\-bfile " PREFIX"
The PLINK 1 fileset
.IR PREFIX .bed,
.IR PREFIX .bim,
.IR PREFIX .fam
as the data (the setting
.B infile
.IR PREFIX .bed).
.TP
.BI \-\-vcf " FILE"
.TQ
.BI \-\-bcf " FILE"
A VCF (plain or bgzipped) or BCF file as the data; the case/control status
comes from
.BR \-\-pheno .
.TP
.BI \-\-pheno " FILE"
The phenotype file of a VCF or BCF, in PLINK's layout: FID, IID, then 1
(control) or 2 (case).
.TP
.BI \-\-out " PREFIX"
Every output under one prefix:
.IR PREFIX .results.txt
(the results file),
.IR PREFIX .tsv
(the table for programs),
.IR PREFIX .log
(the log) and, with
.BR \-\-html ,
.IR PREFIX .html
(the report). A flag that names one of these files itself wins.
.TP
.B \-\-html
With
.BR \-\-out ,
also write the HTML report to
.IR PREFIX .html.
.TP
.BR \-h ", " \-\-help
Show the settings and the flags, and end.
.TP
.B \-\-version
Show the version, the commit the program was built from and the SIMD level
that its scoring chose on this processor, and end.
.PP
Every setting below is also a flag:
.BI \-\- KEY " VALUE"
reads
.I VALUE
as the parameter file's line
.RI \(dq KEY " " VALUE \(dq
would. An unknown flag or a flag without its value is refused with one line
naming it and exit status 2, before any file is read.
.SH SETTINGS
)";

// Opens with a request, so what is written before it must end in a newline; each setting's entry
// does. It is written without replace_version(), so a version mark placed here would be printed as
// it stands.
const char* const TAIL = R"(.SH THE PARAMETER FILE
Plain text, one setting per line. A line sets a setting when it starts with
the setting's key; every other line is ignored. Numbers are read from the
first digit after the key (write 0.05, not .05); a path is read from the first
character after the blanks that follow the key up to the next blank or double
quote, so
.B infile data.csv
works and
.B infile = data.csv
does not.
.PP
.nf
.RS
dim_epi = 2
alpha = 0.05
infile example.csv
outfile results.txt
.RE
.fi
.SH THE LOG
With
.B \-\-out
(or a
.B log
setting) the run writes a log: the version, the command line and the
settings in force, then every line the run printed on standard output and
standard error, in order, but for the progress lines: in their place, the
start of the scan, each tenth of it with the time left, and its end. It is
written as the run goes at
.IR LOG .part
and put in place with the other outputs at the end, all or none: a run that
fails, is interrupted or crashes leaves the earlier log as it was and its own
at
.IR LOG .part,
up to its last line. A second run on the outputs (the same prefix, or the
same log) of a run still going is refused, naming its process.
.SH EXIT STATUS
.TP
.B 0
The run ended (also when it refuses an interaction order other than 2).
.TP
.B 1
The run stopped with one line saying why: unreadable or malformed data, an
output that cannot be written, an internal fault.
.TP
.B 2
The command line was refused: an unknown flag or a flag without its value.
.TP
.BR 130 ", " 143
Stopped by SIGINT or SIGTERM; the checkpoint, when one is set, holds the scan
so far.
.TP
.B 137
Under MPI: the job lost a process (see
.BR mpi_silence )
and rank 0 had to kill mpirun, whose abort waited on a host it cannot reach,
or mpirun reports a process killed by a signal. A job that loses a process
otherwise ends with 1. Either way rank 0 prints one line naming the process
and its host, and the checkpoint holds everything merged so far.
.SH FILES
.TP
.I parameters.txt
The settings, in the current folder, unless
.B \-\-params
names another file or flags alone are given.
.SH EXAMPLES
The bundled example, from its parameter file:
.PP
.RS
.nf
cp \-r /usr/share/epifront/examples ex && cd ex && epifront
.fi
.RE
.PP
The same run from flags, with every output under one prefix:
.PP
.RS
.nf
epifront \-\-infile example.csv \-\-alpha 0.05 \-\-out example
.fi
.RE
.PP
A PLINK fileset, and a VCF with its phenotype file, with filters:
.PP
.RS
.nf
epifront \-\-bfile study \-\-alpha 0.05 \-\-maf 0.01 \-\-geno 0.05 \-\-out study
epifront \-\-vcf calls.vcf.gz \-\-pheno cases.txt \-\-alpha 0.05 \-\-out calls
.fi
.RE
.SH SEE ALSO
.BR plink (1),
.BR bcftools (1)
)";

// Fills in the first mark only, which is all that the head has. The version is escaped like other
// text, so 1.2-rc enters the page as 1.2\-rc; text without a mark comes back unchanged.
std::string replace_version(std::string text, const std::string& version) {
    const std::string mark = "@VERSION@";
    const size_t at = text.find(mark);
    if (at != std::string::npos) text.replace(at, mark.size(), roff(version));
    return text;
}

}  // namespace

std::string manual_page(const std::vector<DocumentedSetting>& settings, const std::string& version) {
    std::ostringstream page;
    page << replace_version(HEAD, version);
    for (const DocumentedSetting& setting : settings) {
        page << flag(setting.key, setting.value);
        // The flag line before this ends in a newline, so the help starts a line as roff()
        // assumes. The default follows "Default: " on its line; a leading dot there still gets its
        // \&, which prints nothing.
        page << roff(setting.help) << "\n.br\nDefault: " << roff(setting.default_text) << ".\n";
    }
    page << TAIL;
    return page.str();
}

// Completion looks at the word before the cursor: after a flag that takes a value it offers values
// of that flag's kind, otherwise the flags themselves. Keys and words go into the script unquoted,
// so they must be free of characters special to the shell.
std::string bash_completion(const std::vector<DocumentedSetting>& settings) {
    // These flags have no row of their own in the settings passed in, so a new one of this kind
    // must be added here by hand, and to path_flags too if it takes a file.
    std::string flags = "--params --bfile --vcf --bcf --pheno --out --html --help --version";
    // Joined by bars because it becomes a case pattern. --bfile is left out since it has a branch
    // of its own, and --html, --help and --version because they take no value.
    std::string path_flags = "--params|--vcf|--bcf|--pheno|--out";
    std::string value_flags;  // the rest of the flags that take a value: nothing to offer
    std::string word_cases;
    for (const DocumentedSetting& setting : settings) {
        flags += " --" + setting.key;
        // Bash runs the first branch that matches, so a setting marked as a path would never reach
        // a word branch; documented_settings() sets path only when it found no words.
        if (setting.path) path_flags += "|--" + setting.key;
        else if (setting.words.empty()) value_flags += (value_flags.empty() ? "--" : "|--") + setting.key;
        if (!setting.words.empty()) {
            std::string words;
            for (const std::string& word : setting.words) words += (words.empty() ? "" : " ") + word;
            // For a key mode with the words keep and drop, the branch runs compgen -W "keep drop"
            // and so offers just those that begin with what is typed.
            word_cases += "        --" + setting.key + ")\n            COMPREPLY=($(compgen -W \"" + words +
                          "\" -- \"$cur\"))\n            return ;;\n";
        }
    }
    // Every branch returns, so the flag list after esac is offered only when the previous word is
    // not a flag awaiting a value. For --bfile, -X '!*.bed' drops the names that do not end in
    // .bed and sed cuts the ending, so study.bed is offered as study; directories are added so
    // that the user can descend into them. The value_flags branch is left out when empty, because
    // a lone ")" without a pattern would be a syntax error in the script.
    return "# bash completion for epifront\n"
           "_epifront() {\n"
           "    local cur prev\n"
           "    cur=\"${COMP_WORDS[COMP_CWORD]}\"\n"
           "    prev=\"${COMP_WORDS[COMP_CWORD-1]}\"\n"
           "    case \"$prev\" in\n"
           "        " + path_flags + ")\n"
           "            COMPREPLY=($(compgen -f -- \"$cur\"))\n"
           "            return ;;\n"
           "        --bfile)\n"
           "            # A fileset is named by its prefix: the .bed files without it.\n"
           "            COMPREPLY=($(compgen -f -X '!*.bed' -- \"$cur\" | sed 's/\\.bed$//'))\n"
           "            COMPREPLY+=($(compgen -d -- \"$cur\"))\n"
           "            return ;;\n" +
           word_cases +
           (value_flags.empty() ? std::string() : "        " + value_flags + ")\n            COMPREPLY=()\n            return ;;\n") +
           "    esac\n"
           "    COMPREPLY=($(compgen -W \"" + flags + "\" -- \"$cur\"))\n"
           "}\n"
           "complete -o filenames -F _epifront epifront epifront-mpi\n";
}
