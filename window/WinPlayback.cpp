// Playback as the main window drives it: play/pause with the desktop's
// keep-awake state and media controls, seeking, speed and volume, and the
// decoder's reports (started, position, error).
#include "window/Win.h"

#include "app/Config.h"
#include "app/WDialog.h"
#include "engine/playback/Decoder.h"
#include "library/WContent.h"
#include "library/WSide.h"
#include "platform/MediaSession.h"
#include "platform/Platform.h"
#include "player/ChromeRules.h"
#include "player/WCaption.h"
#include "player/WFoot.h"
#include "player/WMain.h"
#include "player/WRate.h"
#include "window/DecoderReports.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

bool Win::PlayPause(int mode) {
    if (!decoder) return false;
    player->Activity(true);
    // With nothing open, playing starts the course's last item, cued on opening.
    if (mode != 0 && !openItem && !current && cued) {
        SelectItem(cued);
        return playing;
    }
    playing = decoder->Play(mode);
    if (playing) player->Foot()->StopCountdown();
    player->Foot()->SetPlayIcon(playing);
    AnnouncePlaying();
    CaptionClock();
    return playing;
}

// What the desktop learns of playback: the keep-awake state and the media
// controls' status.
void Win::AnnouncePlaying() {
    const bool open = openItem.has_value();
    Platform::Get().SetAwake(AwakeFor(playing, open, open && openItem->audio));
    if (open) session->SetStatus(playing ? MediaSession::Status::Playing : MediaSession::Status::Paused);
}

void Win::Seek(const SeekStep& step) {
    if (decoder) decoder->Seek(step.second, step.mode);
}

// The speed slider moved (by the user, a key or the saved value at start).
void Win::Rate(int value) {
    ApplyRate(value);
    Config& config = Config::Get();
    if (config.pratea || value <= 5) return;
    auto* dialog = new WDialog(this);
    dialog->AddButton(tr("Understand"), [] {
        Config& c = Config::Get();
        c.pratea = true;
        c.SaveInt(QStringLiteral("pratea"), 1);
    });
    dialog->SetMessage(tr("Rate Computation."), true);
}

// The speed in the settings (saved when the window closes), the decoder and the label.
void Win::ApplyRate(int value) {
    Config::Get().prate = value;
    const double speed = SpeedOf(value);
    if (decoder) decoder->SetRate(speed);
    player->Foot()->Rate()->ShowSpeed(value);
    session->SetRate(speed);
    CaptionClock();
}

// The volume slider moved: the settings (saved when the window closes) and the decoder.
void Win::Gain(int value) {
    Config::Get().pgain = value;
    if (decoder) decoder->SetGain(value / 100.0);
    session->SetVolume(value);
}

void Win::Started(const MediaItem& item, int width, int height) {
    openItem = item;
    AnnounceItem();
    // The run reported its start (and began to play) before it had opened the item.
    AnnouncePlaying();
    // An audio item shows its own picture, or the course's.
    const QString picture = media && media->Id() == item.id ? media->Picture() : QString();
    player->ShowMedia(item, width, height, picture);
}

void Win::PlayingAt(int second, bool seeked) {
    if (second < 0) {
        // -1: a run starts and plays; -2: the end of the media, held at the start.
        if (second == -1) secondReported = false;
        PlayPause(second == -1 ? 1 : 0);
        side->setVisible(true);
        player->SetSideOpen(true);
        if (second == -2) ItemEnded();
        return;
    }
    if (seeked) {
        if (const std::optional<Stretch> stretch = WatchedStretch(segmentStart, position))
            segments << *stretch;
        watched.Played(segmentStart, position);
        segmentStart = second;
        session->Seeked(second);
    } else {
        session->SetPosition(second);
    }
    secondReported = true;
    position = second;
    player->Foot()->SetPosition(second);
    if (captions) captions->SetPosition(second);
}

void Win::DecoderError(int code, int detail, const QString& text) {
    // The row that failed stays current: the error page is about it, and pressing
    // it again (or Retry, or Redownload) opens it anew.
    QPointer<WContent> failed = current;
    CloseMedia(false, false);
    if (failed && failed->ContentKind() == WContent::Media) {
        current = failed;
        failed->SetCurrent(true);
        currentFailed = true;
    }
    side->setVisible(true);
    player->SetSideOpen(true);
    player->ShowError(code, detail, text);
}

void Win::StopDecoder(bool wait) {
    if (!decoder) return;
    decoder->Stop(wait);
    // After the stop: what was sent before it, or by the run that was stopped, is
    // not acted on.
    reports->Stopped();
}

bool Win::WaitDecoderIdle(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (decoder && decoder->Pending() > 0) {
        if (clock.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
    return true;
}
