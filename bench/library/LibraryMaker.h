#pragma once
// The benchmarks' large library: COURSES courses in the open default database,
// four to a group, each with a name, a description of a few lines of markup, a
// storage path and a share done. True when every row was written.
bool MakeLibrary(int courses);
