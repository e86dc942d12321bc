#pragma once
// What the custom-I/O callbacks (StreamIO) need from the reader of a media stream.
// The decoder implements it; the callbacks run on the decoder thread, inside FFmpeg,
// and call these members from there. None of them may throw.
#include "app/EX.h"

#include <QString>

class StreamReader {
public:
    // The reader's stop flag: the callbacks give up and return FFmpeg's exit code.
    virtual bool StopRequested() const = 0;
    // A seek waits: the read callback stops waiting for data and answers "try again",
    // so that the decoder loop can carry out the seek.
    virtual bool SeekPending() const = 0;
    // True when the audio output queue is empty or the output is stopped. The read
    // callback polls it every 50 ms before it waits for more data.
    virtual bool OutputDrained() const = 0;
    // Waiting for data: fraction 0 to 1 of the wanted amount and the download problem
    // text; (1, "") ends the wait. Emitted by the decoder as its Loading signal.
    virtual void ReportLoading(double fraction, const QString& text) = 0;
    // Keeps the first error; the decoder raises it once the FFmpeg call has returned.
    virtual void StoreError(const EX& error) = 0;

protected:
    StreamReader() = default;
    ~StreamReader() = default;
    StreamReader(const StreamReader&) = default;
    StreamReader& operator=(const StreamReader&) = default;
};
