// quorvel-engine: the playback engine without a window, for tests, benchmarks and
// measurements. Each subcommand lives in its own file and prints JSON lines.
//   quorvel-engine fetch --folder DIR --id HEX24 --size BYTES --mask M [--low]
//                        [--stem S] --prefix P [--cache MIB]
//   quorvel-engine play  --folder DIR --id HEX24 --size BYTES [options]   (see play.cpp)
#include <QCoreApplication>

#include <cstdio>
#include <cstring>

int Fetch(QCoreApplication& app);
int PlayMain(int argc, char** argv); // play.cpp: makes its own application object (--window needs widgets)

namespace {
struct Command {
    const char* name;
    int (*run)(QCoreApplication& app);
};

// One row per subcommand; each sees the arguments after its name.
const Command kCommands[] = {
    {"fetch", Fetch},
};
} // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "play") == 0) return PlayMain(argc, argv);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quorvel-engine"));
    if (argc >= 2)
        for (const Command& command : kCommands)
            if (std::strcmp(argv[1], command.name) == 0) return command.run(app);
    std::fprintf(stderr, "usage: quorvel-engine COMMAND [OPTIONS]\ncommands:");
    for (const Command& command : kCommands)
        std::fprintf(stderr, " %s", command.name);
    std::fprintf(stderr, " play\n");
    return 2;
}
