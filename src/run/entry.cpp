// Every failure that a phase throws rather than returns (running out of
// memory on any thread, or an internal fault) ends here, in one line and
// the exit status of its kind, in the plain and the MPI build alike.

#include "run/entry.h"

#include <exception>
#include <iostream>
#include <new>
#include <string>
#include <system_error>

#include "base/error.h"
#include "base/thread_room.h"
#include "run/settings/command_line.h"
#include "run/console/interrupts.h"
#include "run/console/console_copy.h"
#include "run/settings/run_settings.h"
#include "run/settings/usage.h"

#ifdef EPIFRONT_WITH_MPI
#include "run/mpi/mpi_run.h"
#endif

namespace {

// What a run short of memory or threads is told to set, in the words of its
// command line once that is read.
std::string fewer_threads = "set threads 1 (or a few) in parameters.txt";

int fail(const Error& error) {
    std::cout << error.message << std::endl;
#ifdef EPIFRONT_WITH_MPI
    // The other processes would otherwise wait for this one until they
    // give it up as lost.
    abort_mpi_job(exit_status(error.kind));
#endif
    return exit_status(error.kind);
}

int run(int argc, char** argv, const RunTimings& timings) {
    // Help and version touch no file: not even parameters.txt is read.
    const std::vector<std::string> arguments = command_line_arguments(argc, argv);
    switch (command_line_action(arguments)) {
        case CommandLineAction::help: std::cout << usage_text() << std::flush; return 0;
        case CommandLineAction::version: std::cout << version_text() << std::flush; return 0;
        case CommandLineAction::run: break;
    }
    // The whole command line is understood before anything is read.
    const CommandLine line = read_command_line(arguments, setting_value_of, setting_check_refuses);
    if (!line.refusal.empty()) {
        std::cerr << line.refusal << std::endl;
        return COMMAND_LINE_REFUSED;
    }
    fewer_threads = fewer_threads_hint(line);
    const std::vector<std::string> command_words(argv, argv + argc);
    // The log, when the run keeps one, holds every line from the first.
    begin_console_copy();
#ifdef EPIFRONT_WITH_MPI
    return run_epifront_mpi(argc, argv, line, command_words, timings);
#else
    const int status = run_epifront(nullptr, line, command_words, timings);
    // The run has said how it ended.
    end_interrupts_silently();
    return status;
#endif
}

int run_to_its_end(int argc, char** argv, const RunTimings& timings) {
    try {
        return run(argc, argv, timings);
    } catch (const std::bad_alloc&) {
        // Every thread of a scan or a reader holds working memory of its own.
        const int threads = most_threads_at_once();
        return fail(Error{ErrorKind::out_of_memory,
                          threads > 1 ? "Out of memory with " + std::to_string(threads) +
                                            " threads at work: fewer need less; " + fewer_threads
                                      : std::string("Out of memory")});
    } catch (const std::system_error& error) {
        if (error.code() != std::errc::resource_unavailable_try_again)
            return fail(Error{ErrorKind::internal, error.what()});
        // Every thread takes its stack out of the address space.
        return fail(Error{ErrorKind::out_of_memory,
                          "Cannot start one more thread (the system allows no more: ulimit -u or ulimit -v); " +
                              fewer_threads});
    } catch (const std::exception& error) {
        return fail(Error{ErrorKind::internal, error.what()});
    }
}

}  // namespace

int epifront_main(int argc, char** argv, const RunTimings& timings) {
    fit_threads_to_address_space();
    const int status = run_to_its_end(argc, argv, timings);
    // The log gets what came after its last line end.
    end_console_copy();
    return status;
}
