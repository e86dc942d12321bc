#pragma once
// The fuzz entry for what the course service answers in text: the version answer
// (the body of the version check) and the "x-wait" header of the exam start check.
#include <cstddef>
#include <cstdint>

// Reads the bytes as a version answer (against several build numbers) and as an
// "x-wait" header. Returns the notice for this build (0, 1 or 550). Traps when a
// result is outside what the readers promise.
int FuzzServiceReply(const uint8_t* data, size_t size);
