#pragma once
// Named moments along the start-up sequence, for the start-up benchmark's
// breakdown. Nothing is recorded, printed or timed unless a recorder was set:
// the program sets none, so a mark costs one load and one branch.
using StartupRecorder = void (*)(const char* step);

// Sets (or with null clears) the function every later mark calls. GUI thread,
// before the application object exists.
void SetStartupRecorder(StartupRecorder recorder);

// Hands `step` (a string literal) to the recorder, when there is one.
void StartupMark(const char* step);
