#pragma once
// The audio output thread and the playback clock. The decoder pushes decoded audio
// and filtered video frames in decode order; this thread writes the audio to the
// device in whole periods and emits Paint for each video frame when it reaches the
// front of the queue, so the device's consumption paces everything.
//
// Threads: Push/WaitDrain from the decoder thread; Clear/Halt/SetPlaying/SetFirstFrame
// from the decoder or GUI thread; run() on the thread itself. queueLock (private to
// Player.cpp's use) guards the queue and the three waits; the flags are atomics with
// one writer at a time.
#include <QAudioDeviceInfo>
#include <QAudioFormat>
#include <QThread>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "engine/media/Ffmpeg.h"

// The device and output format chosen from the settings for a stream of `channels`.
struct AudioChoice {
    QAudioDeviceInfo device;
    QAudioFormat format;
    QString sampleFormat; // FFmpeg sample-format name for "aformat"
};
AudioChoice ChooseAudioOutput(int channels);

class Player final : public QThread {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Player)
public:
    static constexpr int QueueLimit = 30;

    explicit Player(QObject* parent = nullptr);
    ~Player() override;

    // Decoder thread: takes ownership of the frame (freed when not running).
    void Push(AVFrame* frame);
    // Any thread: frees every queued frame.
    void Clear();
    int Count() const;
    // Decoder thread: returns when the queue is empty or the output stopped.
    void WaitDrain();
    // Any thread: ends the run; every wait wakes up and the queue is freed.
    void Halt();
    // Decoder thread: waits for the previous run, then starts a new one.
    void Start(const QAudioDeviceInfo& device, const QAudioFormat& format);

    void SetPlaying(bool on);
    bool Playing() const { return playing.load(std::memory_order_acquire); }
    bool Running() const { return running.load(std::memory_order_acquire); }
    // After a seek: drop audio until the next video frame, show it even when paused.
    void SetFirstFrame();
    bool FirstFrame() const { return firstFrame.load(std::memory_order_acquire); }
    // The queue has filled to its limit since the run started, the last seek or the
    // last resume: only then does a short queue mean the output is running dry.
    bool Primed() const { return primed.load(std::memory_order_acquire); }
    // The queue was let run empty on purpose (the reader drained it before a read):
    // it counts as filling again until it next reaches its limit.
    void Refill() { primed.store(false, std::memory_order_release); }

    // Called on this thread when the device fails, before Error is emitted (the
    // decoder sets its stop flag there).
    void SetFailureHook(std::function<void()> hook) { failureHook = std::move(hook); }

    // Figures of the current run, read by tools and tests.
    int BufferBytes() const { return bufferBytes.load(); }
    int PeriodBytes() const { return periodBytes.load(); }
    int64_t BytesWritten() const { return bytesWritten.load(); }
    // How often this run asked the device for room (once per period written, and once
    // more after each wait for room).
    int64_t RoomChecks() const { return roomChecks.load(); }

signals:
    void Paint(AVFrame* frame); // the receiver owns the frame
    void Error(int code, int detail, QString text);

protected:
    void run() override;

private:
    void Join();              // waits for the end of the current run
    void WaitForRoom(int ms); // this thread: sleeps up to ms, woken by Halt

    // The longest single wait for room in the device (the 5 s stall check runs between).
    static constexpr int kRoomWaitLimitMs = 50;

private:
    std::atomic<bool> running{false};
    std::atomic<bool> playing{true};
    std::atomic<bool> firstFrame{false};
    std::atomic<bool> primed{false};
    std::atomic<int> bufferBytes{0};
    std::atomic<int> periodBytes{0};
    std::atomic<int64_t> bytesWritten{0};
    std::atomic<int64_t> roomChecks{0};

    // Written by Start on the decoder thread before the thread starts; read by run().
    QAudioDeviceInfo device;
    QAudioFormat format;
    std::function<void()> failureHook;

    // Guarded by queueLock (standard primitives, so that thread checkers see every
    // hand-over, including the re-lock inside a wait).
    mutable std::mutex queueLock;
    std::condition_variable notEmpty, space, resume;
    std::deque<ff::FramePtr> queue;
};
