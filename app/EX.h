#pragma once
// The playback engine's error value: thrown by value inside engine code and
// caught at the decoder thread's boundary, which turns it into Error(code, detail, text).
// Code 0 is an ordinary stop and shows nothing.
#include <QString>
#include <cstdint>

struct EX {
    int32_t code = 0;   // error catalogue code shown by the error overlay
    int32_t detail = 0; // library or system error number, 0 when none
    QString text;       // optional text argument of the message (a drive name, say)

    EX() = default;
    EX(int32_t c, int32_t d, QString t = {}) : code(c), detail(d), text(std::move(t)) {}
};
