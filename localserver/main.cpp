// volix-server: serves the content files and the game pages on 127.0.0.1 until stopped.

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "LocalServer.h"

// Options are filled in layers: the defaults set here, then the command line, then the settings
// file, which gets the same struct. The exit code tells a caller what happened: 2 for bad
// arguments, 1 when the settings or the start fail, 0 after a stop signal.
int main(int argc, char** argv) {
    volix::localserver::ServerOptions options;
    options.contentDir = "content";
    options.stateDir = "server-state";
    std::string config = "assets/config/volix.json";
    for (int i = 1; i < argc; ++i) {
        // Captures i by reference and moves it onto the value, so the loop's own ++i then lands on
        // the next option. With "--port 8080" at i = 1 it returns argv[2] and leaves i at 2. An
        // option that comes last has no value and ends the program.
        auto next = [&](const char* name) -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "volix-server: %s needs a value\n", name);
                std::exit(2);
            }
            return argv[++i];
        };
        if (!std::strcmp(argv[i], "--port"))
            options.port = std::atoi(next("--port"));
        else if (!std::strcmp(argv[i], "--content"))
            options.contentDir = next("--content");
        else if (!std::strcmp(argv[i], "--state"))
            options.stateDir = next("--state");
        else if (!std::strcmp(argv[i], "--saves"))
            options.savesDir = next("--saves");
        else if (!std::strcmp(argv[i], "--draw-seed"))
            options.drawSeed = std::strtoull(next("--draw-seed"), nullptr, 10);
        else if (!std::strcmp(argv[i], "--config"))
            config = next("--config");
        else {
            std::fprintf(stderr,
                         "usage: volix-server [--port N] [--content DIR] [--state DIR] [--saves DIR] "
                         "[--draw-seed N] [--config FILE]\n");
            return 2;
        }
    }
    std::string error;
    // Waits until the loop is done, because --config may be the last argument.
    if (!volix::localserver::OptionsFromSettingsFile(config, options, &error)) {
        std::fprintf(stderr, "volix-server: %s\n", error.c_str());
        return 1;
    }
    // The server's threads inherit this mask, so the signals wait for sigwait below.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    volix::localserver::LocalServer server(options);
    if (!server.Start(&error)) {
        std::fprintf(stderr, "volix-server: %s\n", error.c_str());
        return 1;
    }
    std::printf("volix-server: listening on %s\n", server.BaseUrl().c_str());
    // The main thread blocks next, and piped output is buffered, so without the flush a reader
    // would not see the line until exit.
    std::fflush(stdout);
    int signal = 0;
    sigwait(&stopSignals, &signal);
    server.Stop();
    return 0;
}
