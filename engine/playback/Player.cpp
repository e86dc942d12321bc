#include "engine/playback/Player.h"

#include "app/Config.h"
#include "engine/playback/PlaybackRules.h"

#include <QAudioOutput>
#include <QElapsedTimer>
#include <chrono>
#include <memory>

AudioChoice ChooseAudioOutput(int channels) {
    const Config& cfg = Config::Get();
    AudioChoice c;
    c.device = QAudioDeviceInfo::defaultOutputDevice();
    // Listing the devices costs a round trip to the sound server (about 0.15 s); the
    // setting's default names no real device, so it keeps the default without one.
    if (cfg.adevice != QLatin1String("Default Output Device")) {
        const auto all = QAudioDeviceInfo::availableDevices(QAudio::AudioOutput);
        for (const QAudioDeviceInfo& d : all) {
            if (d.deviceName() == cfg.adevice) {
                c.device = d;
                break;
            }
        }
    }
    c.format = c.device.preferredFormat();
    c.format.setCodec(QStringLiteral("audio/pcm"));
    c.format.setByteOrder(QAudioFormat::LittleEndian);
    c.format.setChannelCount(cfg.amono ? 1 : channels);
    if (cfg.arate != 0) c.format.setSampleRate(cfg.arate);
    if (c.format.sampleRate() <= 0) c.format.setSampleRate(48000);
    ApplySampleSetting(c.format, cfg.asample);
    c.sampleFormat = NormaliseSampleFormat(c.format);
    return c;
}

Player::Player(QObject* parent) : QThread(parent) {}

Player::~Player() {
    Halt();
    Join();
}

void Player::Join() {
    wait();
    // run() leaves through this lock too, so the end of the run happens before what
    // follows here also for checkers that cannot see inside the toolkit's thread join.
    std::lock_guard<std::mutex> lock(queueLock);
}

void Player::Push(AVFrame* frame) {
    ff::FramePtr f(frame);
    if (!running.load(std::memory_order_acquire)) return;
    std::unique_lock<std::mutex> lock(queueLock);
    if (static_cast<int>(queue.size()) > QueueLimit) {
        primed.store(true, std::memory_order_release);
        space.wait(lock);
    }
    if (running.load(std::memory_order_acquire)) queue.push_back(std::move(f));
    notEmpty.notify_all();
}

void Player::Clear() {
    std::deque<ff::FramePtr> old;
    {
        std::unique_lock<std::mutex> lock(queueLock);
        old.swap(queue);
        space.notify_all();
    }
    // frames are freed here, outside the lock
}

int Player::Count() const {
    std::unique_lock<std::mutex> lock(queueLock);
    return static_cast<int>(queue.size());
}

void Player::WaitDrain() {
    // `space` is signalled for every frame taken, by Clear and by Halt.
    std::unique_lock<std::mutex> lock(queueLock);
    space.wait(lock, [this] { return queue.empty() || !running.load(std::memory_order_acquire); });
}

void Player::Halt() {
    {
        std::unique_lock<std::mutex> lock(queueLock);
        running.store(false, std::memory_order_release);
        playing.store(true, std::memory_order_release);
        space.notify_all();
        resume.notify_all();
        notEmpty.notify_all();
    }
    Clear();
}

void Player::Start(const QAudioDeviceInfo& dev, const QAudioFormat& fmt) {
    Join(); // the previous run must have ended
    device = dev;
    format = fmt;
    firstFrame.store(false, std::memory_order_release);
    primed.store(false, std::memory_order_release);
    running.store(true, std::memory_order_release);
    playing.store(true, std::memory_order_release);
    start(QThread::TimeCriticalPriority);
}

void Player::SetPlaying(bool on) {
    std::unique_lock<std::mutex> lock(queueLock);
    if (on && !playing.load(std::memory_order_acquire)) primed.store(false, std::memory_order_release);
    playing.store(on, std::memory_order_release);
    resume.notify_all();
}

void Player::SetFirstFrame() {
    std::unique_lock<std::mutex> lock(queueLock);
    firstFrame.store(true, std::memory_order_release);
    primed.store(false, std::memory_order_release);
    resume.notify_all();
}

void Player::WaitForRoom(int ms) {
    // Halt wakes every wait on `resume`; so do Play and seeks, after which the room is
    // only asked for again.
    std::unique_lock<std::mutex> lock(queueLock);
    resume.wait_for(lock, std::chrono::milliseconds(ms),
                    [this] { return !running.load(std::memory_order_acquire); });
}

namespace {
bool Failed(QAudio::Error e) {
    return e != QAudio::NoError && e != QAudio::UnderrunError;
}
} // namespace

void Player::run() {
    const int bytesPerFrame = format.bytesPerFrame();
    auto out = std::make_unique<QAudioOutput>(device, format);
    out->setBufferSize(bytesPerFrame * format.sampleRate() / 10);
    QIODevice* io = out->start();
    bool failed = io == nullptr || Failed(out->error());
    const int capacity = 2 * out->bufferSize();
    const int period = out->periodSize() > 0 ? out->periodSize() : out->bufferSize() / 2;
    const int bytesPerSecond = bytesPerFrame * format.sampleRate();
    bufferBytes = out->bufferSize();
    periodBytes = period;
    bytesWritten = 0;
    roomChecks = 0;
    QByteArray fifo;
    fifo.reserve(capacity > 0 ? capacity : 65536);

    while (!failed && running.load(std::memory_order_acquire)) {
        ff::FramePtr frame;
        {
            std::unique_lock<std::mutex> lock(queueLock);
            while (running.load(std::memory_order_acquire) && !playing.load(std::memory_order_acquire) &&
                   !firstFrame.load(std::memory_order_acquire))
                resume.wait(lock);
            if (queue.empty() && running.load(std::memory_order_acquire)) notEmpty.wait(lock);
            if (queue.empty() || !running.load(std::memory_order_acquire)) continue;
            frame = std::move(queue.front());
            queue.pop_front();
            space.notify_all();
        }
        if (frame->width > 0) {
            firstFrame.store(false, std::memory_order_release);
            emit Paint(frame.release());
            continue;
        }
        if (firstFrame.load(std::memory_order_acquire))
            continue; // audio before the first picture after a seek is dropped
        if (Failed(out->error())) {
            failed = true;
            break;
        }
        fifo.append(reinterpret_cast<const char*>(frame->data[0]), bytesPerFrame * frame->nb_samples);
        frame.reset();
        int offset = 0;
        while (fifo.size() - offset >= period && running.load(std::memory_order_acquire)) {
            // The device takes whole periods. Until it has room for one, the thread sleeps
            // as long as the device needs to play what is missing, or until Halt.
            // The sound system may go away without saying so: the output then reports
            // negative room and no error. That, or no room for 5 s, is a device failure.
            QElapsedTimer stall;
            stall.start();
            int room = out->bytesFree();
            roomChecks++;
            while (room >= 0 && room < period && running.load(std::memory_order_acquire) &&
                   !Failed(out->error()) && stall.elapsed() < 5000) {
                WaitForRoom(RoomWaitMs(period - room, bytesPerSecond, kRoomWaitLimitMs));
                room = out->bytesFree();
                roomChecks++;
            }
            if (Failed(out->error()) || room < 0 ||
                (room < period && running.load(std::memory_order_acquire))) {
                failed = true;
                break;
            }
            if (!running.load(std::memory_order_acquire)) break;
            const qint64 n = io->write(fifo.constData() + offset, period);
            if (n < 0) {
                failed = true;
                break;
            }
            bytesWritten += n;
            offset += static_cast<int>(n);
        }
        fifo.remove(0, offset);
    }

    if (failed && running.load(std::memory_order_acquire)) {
        const int err = static_cast<int>(Failed(out->error()) ? out->error() : QAudio::IOError);
        if (failureHook) failureHook();
        Halt();
        emit Error(4, err, QString());
    }
    out->stop();
    out.reset();
    std::lock_guard<std::mutex> lock(queueLock); // see Join
}
