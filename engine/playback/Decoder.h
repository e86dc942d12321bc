#pragma once
// The playback engine's front object: opens one media item at a time, reads it
// through the streaming source, decodes and filters it on its own thread and feeds
// the audio output thread, which is the clock.
//
// Threads: the GUI thread calls SetCourse, Open, Play, SetRate, SetGain, Resize,
// Seek and Stop; Run and every FFmpeg object live on the decoder thread; the
// download thread calls Downloaded; the audio output thread emits Paint and, on a
// device failure, Error. Flags are atomics, each written by one thread, with the
// value they guard written before them (release) and read after them (acquire).
//
// At the end of the media the decoder reports Playing(-2) once, pauses the output and
// rewinds: it reads on only until the start's first sound (and picture) is queued,
// then waits on taskReady until Play, Seek or Stop. Play, Seek, Stop and the output's
// failure hook take taskLock before they notify, so the wake-up cannot be missed.
//
// Error codes of a run (Error(code, detail, text); 0 is a stop and never reported):
//   11, 12, 15             file open, header read and check (15 also for a version
//                          byte above 3: damage, no file on disk is of a newer version)
//   13, 14, 580, and HTTP statuses above 500 (581: the host's item needs a newer
//                          program): the streaming source (Downloader.h)
//   4                      audio output device
//   600                    format context allocation (or memory exhausted)
//   601                    custom I/O allocation
//   602, 603               opening the input, finding the stream information (FFmpeg error)
//   604                    the item reached its end without a single audio frame or
//                          picture decoded since it was opened: nothing in it is
//                          decodable (detail: the last decoder error, or 0)
//   610-632, 716           video decoder and video graph set-up (see Graphs.h)
//   640-659                audio decoder and audio graph set-up; 640 also for no audio stream
//   702-705                scale size, tempo and volume commands
//   706                    reading a packet
//   710-713                overlay commands and feeding the video graph
#include "app/EX.h"
#include "engine/media/Ffmpeg.h"
#include "engine/playback/Graphs.h"
#include "engine/playback/MediaItem.h"
#include "engine/playback/Player.h"
#include "engine/stream/StreamReader.h"

#include <QDir>
#include <QFile>
#include <QThread>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class Downloader;
class StreamIO;

class Decoder final : public QThread, public StreamReader {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Decoder)
public:
    Decoder();
    ~Decoder() override;

    // GUI thread, while no item is open.
    int SetCourse(const QString& folder, const QString& mediaPrefix, const QByteArray& overlayData);
    // Starts at the stored resume position (with "continue playback" on), or at
    // `from` seconds when it is 0 or more.
    void Open(const MediaItem& item, int from = -1);
    bool Play(int mode);
    void SetRate(double factor);
    void SetGain(double factor);
    void Resize(int width, int height);
    // mode: 0 the nearest seek point (slider), 1 step back, 16 step forward (the
    // container's rule picks the seek point), or kSeekExact: lands on the second
    // itself, decoding from the seek point before it and dropping what comes before.
    static constexpr int kSeekExact = 8; // the container's "at or before" mode
    void Seek(int second, int mode);
    // Ends the current run and closes the items opened before it that have not begun;
    // with wait, also ends the decoder thread.
    void Stop(bool wait);
    // Any thread: recomputes the available second; emits Downloading when it grew.
    int Downloaded();

    int Pending() const { return pending.load(std::memory_order_acquire); }
    bool Opened() const { return opened.load(std::memory_order_acquire); }
    int Available() const { return available.load(std::memory_order_acquire); }
    int Duration() const { return duration.load(std::memory_order_acquire); }
    Downloader& Source() { return *downloader; }
    Player& Output() { return player; }
    // Figures of the current run: video frames decoded and dropped before filtering.
    int64_t FramesDecoded() const { return framesDecoded.load(); }
    int64_t FramesDropped() const { return framesDropped.load(); }

    // StreamReader (decoder thread, inside FFmpeg calls)
    bool StopRequested() const override { return stop.load(std::memory_order_acquire); }
    // Stop was called since the current run began. Unlike the stop flag, which the
    // output's failure also sets to end the run, this says that nobody is waiting
    // for what the run reports any more.
    bool StopAsked() const { return stopAsked.load(std::memory_order_acquire); }
    bool SeekPending() const override { return seekPending.load(std::memory_order_acquire); }
    bool OutputDrained() const override;
    void ReportLoading(double fraction, const QString& text) override;
    void StoreError(const EX& error) override;

signals:
    void Started(MediaItem item, int width, int height);
    void Downloading(int t);
    void Loading(double fraction, QString text = QString());
    void Playing(int second, bool seeked = false);
    void Paint(AVFrame* frame); // the receiver owns the frame and frees it
    void Error(int code, int detail = 0, QString text = QString());

protected:
    void run() override; // the decoder thread: runs the queued items one after another

private:
    void WarmUp();
    void Run(const MediaItem& item, int position, bool chosen);
    void OpenRun(const MediaItem& item, int position, bool chosen);
    void Loop();
    void CloseRun();
    void SetupAudio(AVStream* stream);
    void SetupVideo(AVStream* stream);
    void PrepareClip(int rate);
    void DecodeAudio(AVPacket* pkt);
    void DecodeVideo(AVPacket* pkt);
    void DoSeek();
    void SeekTo(int target, int mode);
    void Rewind();
    void ReachedEnd();
    bool StartReady() const;
    void WaitForPlay();
    void Wake();
    void ResetIO();
    void RaiseStored();
    void ReportError(int code, int detail, const QString& text);
    void ShowFrame(AVFrame* frame);

    // Owned workers. The file is shared with the downloader under its file lock.
    QFile file;
    std::unique_ptr<Downloader> downloader;
    Player player;
    QByteArray clip; // ":/file/aud.pcm", s16 mono 8 kHz

    // Written by the GUI thread while no item is open (SetCourse).
    QDir folder;
    OverlaySet overlay;

    // Flags and the values they guard: GUI thread writes, decoder thread reads.
    std::atomic<bool> stop{true};
    std::atomic<bool> stopAsked{true}; // written with stop, by Stop and at a run's start only
    std::atomic<bool> resizePending{false}, rateChanged{false}, gainChanged{false}, seekPending{false};
    std::atomic<double> rate{1.0}, gain{1.0};
    std::atomic<int> surfaceWidth{0}, surfaceHeight{0};
    std::atomic<int> seekTarget{0}, seekMode{0};
    std::atomic<int> pending{0};

    // Decoder thread writes, others read.
    std::atomic<bool> opened{false};
    std::atomic<bool> errorReported{false}; // this run's Error was emitted (decoder or output thread)
    std::atomic<int> duration{-1};
    std::atomic<int> available{-1};
    std::atomic<int64_t> framesDecoded{0}, framesDropped{0};
    // Set on the decoder thread when the reader saw the output drained (it waits for
    // that before reading close to the end of what is on disk).
    mutable bool drainedForRead = false;

    // The items waiting to run, guarded by taskLock (GUI thread adds, decoder thread takes).
    struct Task {
        MediaItem item;
        int position = 0;
        bool chosen = false; // asked for by the caller, not the stored resume position
    };
    std::mutex taskLock;
    std::condition_variable taskReady;
    std::deque<Task> tasks;
    bool quitting = false;

    // Guards the index cursor and the audio stream pointer read by Downloaded.
    std::mutex indexLock;
    AVStream* indexStream = nullptr;
    int64_t indexCursor = 0;

    // Decoder thread only.
    // Where the run stands after the end of the media: rewinding (reading on until the
    // start's first sound and picture are queued) or held at the start until Play, Seek
    // or Stop.
    enum class AtEnd { No, Rewinding, Held };
    AtEnd atEnd = AtEnd::No;
    bool anyDecoded = false;                                   // an audio frame or a picture since the open
    int lastDecodeError = 0;                                   // the decoders' last error, for code 604
    bool soundSinceRewind = false, pictureSinceRewind = false; // since the last rewind
    bool seeked = false;
    // After an exact seek: decoded audio and pictures before this time (microseconds)
    // are dropped; AV_NOPTS_VALUE when nothing is.
    int64_t audioFrom = AV_NOPTS_VALUE, videoFrom = AV_NOPTS_VALUE;
    int lastSecond = -1;
    double frameCounter = 0;
    int headerLength = 0;
    int64_t mediaSize = 0;
    std::optional<EX> stored;
    std::unique_ptr<StreamIO> streamIO;
    ff::IOPtr io;
    ff::FormatPtr format;
    ff::CodecPtr audioCtx, videoCtx;
    AVStream* audioStream = nullptr;
    AVStream* videoStream = nullptr;
    AudioGraph audioGraph;
    VideoGraph videoGraph;
    bool gpu = false;
    ff::Packet packet;
    ff::Frame audioFrame, videoFrame;
    int clipRate = 0;
    std::vector<float> clipBuffer; // float mono at clipRate, 6 seconds
    ff::SwrPtr clipConvert;        // for decoder formats other than float
};
