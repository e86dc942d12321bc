#pragma once
// Pure rules of a learner's progress. A media item is cut into 5-second stretches
// (the grid of the watched-stretch records): stretch k covers seconds [5k, 5k + 5),
// the last one ends at the item's duration, so an item of 48 s has ten stretches,
// the tenth 3 s long, and an item shorter than 5 s has one. What was played is kept
// as a bitmap of these stretches (bit k is bit k % 8 of byte k / 8), so that
// playing a stretch again changes nothing and seeking over one does not mark it.
// No widgets, no database, no state; each has a table test.
#include <QByteArray>
#include <QString>
#include <QVector>

namespace Progress {

inline constexpr int kStretchSeconds = 5;

// The number of stretches of an item of `duration` seconds: 0 for none.
int StretchCount(int duration);

// Marks the stretches that a span played without a seek, from second `from` to
// second `to` (the last second reported before the seek, the pause that stayed or
// the close; the duration when the item played to its end), covers more than half
// of. A span of 3 s inside one stretch marks it; a span of 2 s does not, nor does a
// seek (a span of 0 s). Seconds outside the item are ignored; the bitmap grows to
// the item's stretches.
void MarkPlayed(QByteArray& bits, int duration, int from, int to);

// Whether stretch k is marked.
bool Marked(const QByteArray& bits, int k);
// How many of the first `count` stretches are marked.
int MarkedCount(const QByteArray& bits, int count);

// The watched share of an item in whole percent, rounded down (100 only when every
// stretch was played); 0 for an item without stretches.
int SharePercent(const QByteArray& bits, int duration);

// An item is completed when at least 90 % of its stretches were played, or when
// its last stretch was played (the end was reached) after more than half of them
// were: a learner who skipped an introduction, or the closing credits, is done.
bool Completed(const QByteArray& bits, int duration);

// What the contents tree shows of a row.
enum class State {
    NotStarted,
    InProgress, // with its share
    Completed,  // a media item by the rule above, a text or download page opened
    Passed,     // an exam passed
    Locked,     // behind a prerequisite exam not passed yet
};

// The state of a row: `locked` when its gate is not passed; for an exam `passed`;
// for a media item its bitmap and duration; a page is completed once opened
// (`opened`).
enum class Kind { Media, Page, Exam };
State StateOf(Kind kind, bool locked, bool passed, bool opened, const QByteArray& bits, int duration);
// A state counts towards "done" (a segment's count, the course's share).
bool Done(State state);

// The words a screen reader says for the state, in the interface language:
// "Not started", "In progress, 40 %", "Completed", "Passed", "Locked" (context
// "Progress").
QString StateText(State state, int percent);
// A row's accessible description: the state's words, then, on a line of its own,
// the item's description when it has one.
QString RowDescription(const QString& stateText, const QString& description);
// A segment header's count: "3 of 5 done".
QString SegmentText(int done, int total);
// A course's share done in whole percent, rounded down, and its text "35 %".
int CoursePercent(int done, int total);
QString PercentText(int percent);

// One row of the contents in display order, as the way to the next item sees it.
struct Stop {
    bool header = false; // a segment's header: never a stop
    bool locked = false; // behind a prerequisite exam not passed yet
};
// The row a learner goes to from row `current` with Next (step 1) or Previous
// (step -1): the nearest row in that direction that is no header and not locked;
// -1 when there is none. From no row (current -1), Next goes to the first such
// row and Previous to none.
int StepFrom(const QVector<Stop>& rows, int current, int step);

} // namespace Progress
