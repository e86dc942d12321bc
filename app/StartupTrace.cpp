/*
 * Passes start-up step names to one replaceable recorder; without one, marks do nothing.
 */
#include "app/StartupTrace.h"

namespace {
StartupRecorder current = nullptr; // GUI thread only
} // namespace

void SetStartupRecorder(StartupRecorder recorder) {
    current = recorder;
}

void StartupMark(const char* step) {
    if (current) current(step);
}
