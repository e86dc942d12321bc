/*
 * Turns played spans into bits, one per stretch, and derives shares, completion, states and texts
 * from them. StretchCount gives the grid that MarkPlayed, SharePercent, Completed and StateOf
 * share, so a bitmap has meaning only with the duration it was marked for. An item without
 * stretches gives zero or not completed throughout.
 */
#include "progress/ProgressRules.h"

#include <QCoreApplication>

#include <algorithm>

namespace Progress {

int StretchCount(int duration) {
    // Rounds up so that a short last stretch counts: 48 s gives (48 + 4) / 5 = 10.
    return duration > 0 ? (duration + kStretchSeconds - 1) / kStretchSeconds : 0;
}

void MarkPlayed(QByteArray& bits, int duration, int from, int to) {
    const int count = StretchCount(duration);
    from = std::max(from, 0);
    to = std::min(to, duration);
    if (count == 0 || to <= from) return;
    // Ten stretches need (10 + 7) / 8 = 2 bytes. New bytes are zero, and a longer bitmap is not
    // cut.
    if (bits.size() < (count + 7) / 8) bits.append(QByteArray((count + 7) / 8 - bits.size(), '\0'));
    for (int k = from / kStretchSeconds; k < count && k * kStretchSeconds < to; ++k) {
        const int start = k * kStretchSeconds;
        const int end = std::min(start + kStretchSeconds, duration);
        // In an item of 48 s the last stretch runs from 45 to 48: a span from 46 to 48 covers 2 of
        // its 3 seconds, and 4 > 3 marks it.
        const int covered = std::min(end, to) - std::max(start, from);
        // More than half: twice the covered seconds exceed the stretch's length.
        if (2 * covered > end - start) bits[k / 8] = char(uchar(bits[k / 8]) | (1u << (k % 8)));
    }
}

bool Marked(const QByteArray& bits, int k) {
    return k >= 0 && k / 8 < bits.size() && (uchar(bits[k / 8]) >> (k % 8)) & 1u;
}

int MarkedCount(const QByteArray& bits, int count) {
    int marked = 0;
    for (int k = 0; k < count; ++k)
        marked += Marked(bits, k) ? 1 : 0;
    return marked;
}

int SharePercent(const QByteArray& bits, int duration) {
    const int count = StretchCount(duration);
    return count ? 100 * MarkedCount(bits, count) / count : 0;
}

bool Completed(const QByteArray& bits, int duration) {
    const int count = StretchCount(duration);
    if (count == 0) return false;
    const int marked = MarkedCount(bits, count);
    // Products instead of quotients avoid rounding. Of ten stretches, nine marked give 90 >= 90;
    // six with the last one give 12 > 10, but five with the last one give 10 > 10 and do not
    // complete the item.
    return 10 * marked >= 9 * count || (Marked(bits, count - 1) && 2 * marked > count);
}

State StateOf(Kind kind, bool locked, bool passed, bool opened, const QByteArray& bits, int duration) {
    // The lock comes first, so it hides a pass or a completion already reached.
    if (locked) return State::Locked;
    switch (kind) {
    case Kind::Exam:
        return passed ? State::Passed : State::NotStarted;
    case Kind::Page:
        return opened ? State::Completed : State::NotStarted;
    case Kind::Media:
        break;
    }
    if (Completed(bits, duration)) return State::Completed;
    return MarkedCount(bits, StretchCount(duration)) > 0 ? State::InProgress : State::NotStarted;
}

bool Done(State state) {
    return state == State::Completed || state == State::Passed;
}

QString StateText(State state, int percent) {
    switch (state) {
    case State::NotStarted:
        return QCoreApplication::translate("Progress", "Not started");
    case State::InProgress:
        return QCoreApplication::translate("Progress", "In progress, %1").arg(PercentText(percent));
    case State::Completed:
        return QCoreApplication::translate("Progress", "Completed");
    case State::Passed:
        return QCoreApplication::translate("Progress", "Passed");
    case State::Locked:
        return QCoreApplication::translate("Progress", "Locked");
    }
    return QString();
}

QString RowDescription(const QString& stateText, const QString& description) {
    return description.isEmpty() ? stateText : stateText + QLatin1Char('\n') + description;
}

QString SegmentText(int done, int total) {
    return QCoreApplication::translate("Progress", "%1 of %2 done").arg(done).arg(total);
}

int CoursePercent(int done, int total) {
    return total > 0 ? 100 * std::clamp(done, 0, total) / total : 0;
}

QString PercentText(int percent) {
    return QCoreApplication::translate("Progress", "%1 %").arg(percent);
}

int StepFrom(const QVector<Stop>& rows, int current, int step) {
    if (step == 0) return -1;
    if (current < 0) {
        if (step < 0) return -1;
        current = -1;
    }
    for (int i = current + step; i >= 0 && i < rows.size(); i += step)
        if (!rows[i].header && !rows[i].locked) return i;
    return -1;
}

} // namespace Progress
