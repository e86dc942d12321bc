#pragma once
// The demo course package, made on this machine from what scripts/setup installs
// (ffmpeg with its drawtext filter, espeak-ng) and quorvel-pack; nothing is
// downloaded. Its contents are listed in README.md next to this file.
#include <QString>

namespace Demo {
// The group, course and access segment of the demo course (hexadecimal).
inline constexpr const char* kLid = "0de30000000000000000000a";
inline constexpr const char* kCid = "0de30000000000000000000c";
inline constexpr const char* kAccess = "a11ce55";
// The port of the stand-in's download hosts that the group's settings name.
inline constexpr int kPort = 48481;
// Raised whenever the package's contents change, so that a cached one is made again.
inline constexpr int kVersion = 5;
} // namespace Demo

struct DemoOptions {
    int port = Demo::kPort;
    QString pack; // quorvel-pack; empty: beside this program, in the build tree, or on PATH
};

enum class DemoOutcome { Made, UpToDate, Failed };

// Writes the demo package into `out`, which must not exist, be empty, or hold an
// earlier demo package (it is then replaced). A demo of this version made for the
// same port is kept as it is (UpToDate). The package is made beside `out` and
// renamed into place, so an interrupted run leaves no half package. `message` says
// what happened, or why it failed.
DemoOutcome MakeDemo(const QString& out, const DemoOptions& options, QString& message);
