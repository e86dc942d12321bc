#include "window/DecoderReports.h"

#include "engine/playback/Decoder.h"

DecoderReports::DecoderReports(Decoder* d, QObject* parent) : QObject(parent), decoder(d) {
    qRegisterMetaType<MediaItem>("MediaItem");
    // On the sending thread: stamp, or drop the report of a run asked to stop.
    connect(
        d, &Decoder::Loading, this,
        [this](double fraction, const QString& text) {
            if (quint64 s; Stamp(s)) emit StampedLoading(s, fraction, text);
        },
        Qt::DirectConnection);
    connect(
        d, &Decoder::Started, this,
        [this](const MediaItem& item, int width, int height) {
            if (quint64 s; Stamp(s)) emit StampedStarted(s, item, width, height);
        },
        Qt::DirectConnection);
    connect(
        d, &Decoder::Downloading, this,
        [this](int second) {
            if (quint64 s; Stamp(s)) emit StampedDownloading(s, second);
        },
        Qt::DirectConnection);
    connect(
        d, &Decoder::Playing, this,
        [this](int second, bool seeked) {
            if (quint64 s; Stamp(s)) emit StampedPlaying(s, second, seeked);
        },
        Qt::DirectConnection);
    connect(
        d, &Decoder::Error, this,
        [this](int code, int detail, const QString& text) {
            if (quint64 s; Stamp(s)) emit StampedError(s, code, detail, text);
        },
        Qt::DirectConnection);

    // On this object's thread: only what is still current goes on.
    connect(
        this, &DecoderReports::StampedLoading, this,
        [this](quint64 s, double fraction, const QString& text) {
            if (Current(s)) emit Loading(fraction, text);
        },
        Qt::QueuedConnection);
    connect(
        this, &DecoderReports::StampedStarted, this,
        [this](quint64 s, const MediaItem& item, int width, int height) {
            if (Current(s)) emit Started(item, width, height);
        },
        Qt::QueuedConnection);
    connect(
        this, &DecoderReports::StampedDownloading, this,
        [this](quint64 s, int second) {
            if (Current(s)) emit Downloading(second);
        },
        Qt::QueuedConnection);
    connect(
        this, &DecoderReports::StampedPlaying, this,
        [this](quint64 s, int second, bool seeked) {
            if (Current(s)) emit Playing(second, seeked);
        },
        Qt::QueuedConnection);
    connect(
        this, &DecoderReports::StampedError, this,
        [this](quint64 s, int code, int detail, const QString& text) {
            if (Current(s)) emit Error(code, detail, text);
        },
        Qt::QueuedConnection);
}

bool DecoderReports::Stamp(quint64& stamp) const {
    // The count first, then the stop flag: a report that sees a stop's count also
    // sees its flag (the window counts after it stopped), unless a later run has
    // begun, which only the window starts, after the stop.
    // The stop asked for, not the decoder's stop flag: the audio output sets that
    // flag itself when the device fails, and its error must still reach the window.
    stamp = stops.load(std::memory_order_acquire);
    return !decoder->StopAsked();
}
