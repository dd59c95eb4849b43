// What the page calls in its module: a run of kestrin-convert over files in
// the module's memory, and the table of kestrin-convert's options that the
// page builds its controls from (the program itself cannot run while the
// page is built, so the module gives the table's JSON).

#include <emscripten.h>
#include <fcntl.h>
#include <getopt.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "option_help.h"

int kestrin_convert_main(int argc, char* argv[]);

extern "C" {

// kestrin-convert with these arguments (argv[0] included), in the module's
// current folder. Its standard output and error go to the files
// /tmp/kestrin-stdout and /tmp/kestrin-stderr, which the page reads after the
// run: they are no terminal, as a pipe would not be. The program closes
// standard output at its end, as a command line program must; each run opens
// it anew.
EMSCRIPTEN_KEEPALIVE int kestrin_web_run(int argc, char** argv) {
    std::fflush(stderr);
    const int out = open("/tmp/kestrin-stdout", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open("/tmp/kestrin-stderr", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0) {
        return 2;
    }
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    close(out);
    close(err);
    std::clearerr(stdout);
    std::clearerr(stderr);
    // A run that stopped inside a cluster of short options leaves getopt in it.
    optreset = 1;
    const int status = kestrin_convert_main(argc, argv);
    std::fflush(stderr);
    return status;
}

// The option table as kestrin-convert --list-options prints it, made once.
EMSCRIPTEN_KEEPALIVE const char* kestrin_web_options() {
    static const std::string json = kestrin::cli::OptionsJson();
    return json.c_str();
}

}  // extern "C"
