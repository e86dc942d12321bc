/*
 * Keeps the open item's bitmap in memory: each span passes through Progress::MarkPlayed, and Save
 * writes only when a bit has really changed.
 */
#include "progress/ItemProgress.h"

#include "progress/ProgressRules.h"
#include "progress/ProgressStore.h"

void ItemProgress::Open(const QByteArray& item, int seconds) {
    id = item;
    duration = seconds;
    bits = ProgressStore::Item(id);
    changed = false;
}

void ItemProgress::Played(int from, int to) {
    if (id.isEmpty()) return;
    const QByteArray before = bits;
    Progress::MarkPlayed(bits, duration, from, to);
    changed = changed || bits != before;
}

bool ItemProgress::Save() {
    if (id.isEmpty() || !changed) return true;
    // A failed write leaves changed set, so a later Save tries again.
    if (!ProgressStore::SetItem(id, Progress::StretchCount(duration), bits)) return false;
    changed = false;
    return true;
}

void ItemProgress::Close() {
    id.clear();
    bits.clear();
    duration = 0;
    changed = false;
}
