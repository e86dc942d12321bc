#pragma once
// The played stretches of the media item that is open, from its stored bitmap to
// the one written back when it closes or plays to its end. GUI thread only.
#include <QByteArray>

class ItemProgress final {
public:
    // Takes up the item's stored bitmap.
    void Open(const QByteArray& id, int duration);
    // A span played without a seek (ProgressRules' MarkPlayed).
    void Played(int from, int to);
    // Writes the bitmap when it changed since it was read or written; true when
    // nothing needed writing or the write succeeded.
    bool Save();
    // Forgets the item (after its last Save).
    void Close();

    const QByteArray& Id() const { return id; }
    const QByteArray& Bits() const { return bits; }
    int Duration() const { return duration; }

private:
    QByteArray id;
    QByteArray bits;
    int duration = 0;
    bool changed = false;
};
