#pragma once
// The fuzz entry for a course package's description file: the bytes are written
// as course.json into a package folder of their own and the package is read and
// checked as adding it would. What is accepted is read back the way the player
// reads it: the group's service settings, the overlay block, and the content
// array through the contents tree and exam rules.
#include <cstddef>
#include <cstdint>

// Returns 1 when the package is accepted, -1 when it is refused. Traps when an
// accepted package breaks a promise of the checks.
int FuzzCoursePackage(const uint8_t* data, size_t size);
