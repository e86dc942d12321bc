// The captions over the picture: built with the player's pages, loaded from the
// course folder when a media item opens ("<id>.vtt", else "<id>.srt", else the
// copy fetched from the course service into "data"), driven by the decoder's
// position reports, and turned on and off by the CC button and the key C
// (remembered in the settings).
#include "window/Win.h"

#include "app/Config.h"
#include "controls/BButton.h"
#include "engine/captions/Captions.h"
#include "library/SCourse.h"
#include "library/SSettings.h"
#include "library/WContent.h"
#include "library/WSide.h"
#include "player/ChromeRules.h"
#include "player/WCaption.h"
#include "player/WFoot.h"
#include "player/WMain.h"
#include "window/ServiceClient.h"
#include "window/WinRules.h"

#include "engine/playback/Decoder.h"

#include <memory>

void Win::BuildCaptions() {
    const Config& config = Config::Get();
    captions = new WCaption(player);
    captions->SetOn(config.ccap);
    captions->SetSize(CaptionSize(config.csize));
    BButton* button = player->Foot()->CaptionsButton();
    button->setChecked(config.ccap);
    connect(button, &BButton::clicked, this, [this] { ToggleCaptions(); });
    connect(side, &WSide::CaptionSizeChanged, captions, [this](int size) { captions->SetSize(CaptionSize(size)); });
}

void Win::LoadItemCaptions(WMedia* row) {
    if (!captions) return;
    const QString path = FindCaptionFile(folder.path(), row->Id());
    captions->SetCues(path.isEmpty() ? QVector<Cue>() : LoadCaptions(path), row->Item().duration);
    player->Foot()->CaptionsButton()->setVisible(captions->HasCues());
    CaptionClock();
}

void Win::FetchItemCaptions(const QJsonArray& content) {
    // The requests run side by side; what arrives shows on its item at once when
    // it plays, and the search looks in it once every request has ended.
    struct Round {
        int waiting = 0;
        bool arrived = false;
    };
    auto round = std::make_shared<Round>();
    const quint64 serial = courseSerial;
    const QString data = folder.filePath(QStringLiteral("data"));
    for (const NamedCaptions& named : ContentCaptions(content)) {
        // Captions that came with the media, or fetched before, are not asked for.
        if (!FindCaptionFile(folder.path(), named.id).isEmpty()) continue;
        ++round->waiting;
        service->FetchCaptions(data, named.name, named.id, [this, round, serial, id = named.id](bool present) {
            --round->waiting;
            if (serial != courseSerial || !courseOpen) return;
            round->arrived = round->arrived || present;
            if (present && current && current == media && media->Id() == id) LoadItemCaptions(media);
            if (round->waiting == 0 && round->arrived) side->CoursePage()->IndexSaid();
        });
    }
}

void Win::ClearCaptions() {
    if (!captions) return;
    captions->SetCues({}, 0);
    player->Foot()->CaptionsButton()->hide();
}

void Win::ToggleCaptions() {
    if (!captions) return;
    Config& config = Config::Get();
    config.ccap = !captions->On();
    config.SaveInt(QStringLiteral("ccap"), config.ccap ? 1 : 0);
    captions->SetOn(config.ccap);
    player->Foot()->CaptionsButton()->setChecked(config.ccap);
}

void Win::CaptionClock() {
    if (captions) captions->SetPlaying(playing, SpeedOf(Config::Get().prate));
}

void Win::SelectItemAt(WContent* row, int second) {
    if (row && row == current && row == media && openItem && decoder) {
        Seek(SeekStep{second, Decoder::kSeekExact});
        PlayPause(1);
        return;
    }
    openFrom = second;
    SelectItem(row);
    openFrom = -1;
}
