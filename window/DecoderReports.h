#pragma once
// The decoder's reports about an item (loading, started, availability, position,
// error), carried from the thread that sent them to the thread of this object's
// owner, the window. Each report is stamped, on the sending thread, with the count
// of the window's stops of the decoder at that moment, and a report that a run
// sends after it was asked to stop never leaves that thread. On arrival a report
// whose stamp is not the current count is dropped: whatever a stopped run still
// had on its way cannot reach the item opened after it.
//
// Why a stamp and not the decoder's own state: the window opens the next item at
// once, queued behind the run that is ending, so "is a run open" cannot tell the
// two runs' reports apart; the count of stops can, since only the window stops and
// opens. A report of the output thread that races the very stop (a device failing
// at that instant) is the one case the stamp may take for the next run's.
//
// Threads: Stopped and the delivered signals on the owner's thread; the stamping on
// the decoder's, the download and the audio output threads.
#include "engine/playback/MediaItem.h"

#include <QObject>
#include <QString>
#include <atomic>

class Decoder;

class DecoderReports final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DecoderReports)
public:
    // Connects to the decoder; lives on the calling thread, whose owner gets the
    // signals below.
    DecoderReports(Decoder* decoder, QObject* parent);

    // The window has just stopped the decoder: reports sent before are dropped.
    void Stopped() { stops.fetch_add(1, std::memory_order_acq_rel); }

signals:
    // The decoder's signals of the same names, for the current count only.
    void Loading(double fraction, const QString& text);
    void Started(const MediaItem& item, int width, int height);
    void Downloading(int second);
    void Playing(int second, bool seeked);
    void Error(int code, int detail, const QString& text);

    // The sending thread's stamped copies (queued to the owner's thread).
    void StampedLoading(quint64 stamp, double fraction, const QString& text);
    void StampedStarted(quint64 stamp, const MediaItem& item, int width, int height);
    void StampedDownloading(quint64 stamp, int second);
    void StampedPlaying(quint64 stamp, int second, bool seeked);
    void StampedError(quint64 stamp, int code, int detail, const QString& text);

private:
    // Sending thread: the stamp for a report, or false when its run was asked to stop.
    bool Stamp(quint64& stamp) const;
    // Owner's thread: whether a report with this stamp is still current.
    bool Current(quint64 stamp) const { return stamp == stops.load(std::memory_order_acquire); }

    Decoder* decoder;
    std::atomic<quint64> stops{0}; // written on the owner's thread, read on the sending ones
};
