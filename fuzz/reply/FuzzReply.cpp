/*
 * Reads the same bytes as a version answer and as a wait time, and traps when a reader's result
 * does not fit the text. The two readings are independent of each other.
 */
#include "fuzz/reply/FuzzReply.h"

#include "app/Branding.h"
#include "window/ServiceClient.h"

#include <climits>

namespace {
constexpr size_t kMaxInput = 1 << 16;

void Check(bool promise) {
    if (!promise) __builtin_trap();
}
} // namespace

int FuzzServiceReply(const uint8_t* data, size_t size) {
    if (size > kMaxInput) return -1;
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), int(size));
    int notice = 0;
    for (const int build : {BuildNumber, 0, -1, INT_MAX, INT_MIN}) {
        const int n = VersionNotice(bytes, build);
        Check(n == 0 || n == 1 || n == 550);
        if (build == BuildNumber) notice = n;
    }
    // Anything but exactly two parts calls for nothing.
    if (bytes.count('-') != 1) Check(notice == 0);

    const int wait = WaitSeconds(bytes);
    Check(wait >= -1);
    bool ok = false;
    const qlonglong told = bytes.trimmed().toLongLong(&ok, 10);
    if (wait > 0) Check(ok && told == wait);
    // For "-7" told is -7, so -1 is a fitting wait; for "abc" ok is false, so neither -1 nor a
    // positive wait may come back.
    if (wait == -1) Check(ok && told < 0);
    return notice;
}
