// Every failure that a phase throws rather than returns (running out of
// memory on any thread, or an internal fault) ends here, in one line and
// exit status 1, in the plain and the MPI build alike.

#include <exception>
#include <iostream>
#include <new>

#include "run/command_line.h"
#include "run/run_driver.h"
#include "run/run_log.h"
#include "run/run_settings.h"
#include "run/usage.h"

#ifdef EPIFRONT_WITH_MPI
#include "run/mpi/mpi_run.h"
#endif

namespace {

int fail(const char* line) {
    std::cout << line << std::endl;
#ifdef EPIFRONT_WITH_MPI
    // The other processes would otherwise wait for this one until they
    // give it up as lost.
    end_mpi_job(1);
#endif
    return 1;
}

int run(int argc, char** argv) {
    // Help and version touch no file: not even parameters.txt is read.
    const std::vector<std::string> arguments = command_line_arguments(argc, argv);
    switch (command_line_action(arguments)) {
        case CommandLineAction::help: std::cout << usage_text() << std::flush; return 0;
        case CommandLineAction::version: std::cout << version_text() << std::flush; return 0;
        case CommandLineAction::run: break;
    }
    // The whole command line is understood before anything is read.
    const CommandLine line = read_command_line(arguments, setting_value_of);
    if (!line.refusal.empty()) {
        std::cerr << line.refusal << std::endl;
        return COMMAND_LINE_REFUSED;
    }
    const std::vector<std::string> command_words(argv, argv + argc);
    // The log, when the run keeps one, holds every line from the first.
    begin_console_copy();
#ifdef EPIFRONT_WITH_MPI
    return run_epifront_mpi(argc, argv, line, command_words);
#else
    return run_epifront(nullptr, line, command_words);
#endif
}

}  // namespace

int main(int argc, char** argv) {
    int status = 1;
    try {
        status = run(argc, argv);
    } catch (const std::bad_alloc&) {
        status = fail("Out of memory");
    } catch (const std::exception& error) {
        status = fail(error.what());
    }
    end_console_copy();
    return status;
}
