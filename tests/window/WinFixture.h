#pragma once
// What the main window's tests share: packed media made from ffmpeg's test
// sources in a course folder, the media items the contents tree would hand over,
// opening one on the window's decoder as selecting its row does, and the dialogs
// the window opens.
#include "app/WDialog.h"
#include "engine/playback/Decoder.h"
#include "engine/playback/MediaItem.h"
#include "tests/playback/PackedMedia.h"
#include "window/Win.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QPushButton>

namespace winfixture {

const char* const V40 = "5eed000000000000000000b1"; // 40 s video, 320x240, a key frame every second
const char* const V2 = "5eed000000000000000000b2";  // 2 s video
const char* const BAD = "5eed000000000000000000b3"; // V2 with one header byte changed
const char* const A40 = "5eed000000000000000000b4"; // 40 s audio only

// ffmpeg arguments for `seconds` of a 440 Hz tone alone, AAC in MP4.
inline QStringList ToneSource(int seconds) {
    return {"-f",   "lavfi", "-i",  QString("sine=frequency=440:sample_rate=48000:duration=%1").arg(seconds),
            "-c:a", "aac",   "-ac", "2",
            "-f",   "mp4"};
}

// Copies a packed file with one byte of its header changed, so that the header no
// longer matches its digest; false when it cannot.
inline bool CopyWithBrokenHeader(const QString& from, const QString& to) {
    QFile good(from);
    if (!good.open(QIODevice::ReadOnly)) return false;
    QByteArray bytes = good.readAll();
    if (bytes.size() <= 40) return false;
    bytes[40] = char(bytes[40] ^ 0x5a);
    QFile broken(to);
    return broken.open(QIODevice::WriteOnly) && broken.write(bytes) == bytes.size();
}

// The item of a packed file in `folder`, as the contents tree would describe it.
inline MediaItem Item(const QString& folder, const char* hexId, int duration, bool audio = false) {
    const QString path = folder + "/" + hexId + ".mova";
    QProcess inspect;
    inspect.start(packed::PackTool(), {"inspect", path, "--id", hexId});
    inspect.waitForFinished(30000);
    const int header = QJsonDocument::fromJson(inspect.readAllStandardOutput())
                           .object()
                           .value("header")
                           .toObject()
                           .value("length")
                           .toInt(184);
    MediaItem item;
    item.id = QByteArray::fromHex(hexId);
    item.size[0] = QFileInfo(path).size() - header;
    item.cdn[0] = 1;
    item.audio = audio;
    item.name = QStringLiteral("Lesson one");
    item.duration = duration;
    return item;
}

// Opens the item on the window's decoder and waits until it plays past its first
// second. The course is set once the decoder has ended every earlier run (it is
// set only while no item is open).
inline bool Open(Win& win, const QString& folder, const MediaItem& item, int ms = 8000) {
    Decoder* decoder = win.MediaDecoder();
    QElapsedTimer t;
    t.start();
    while (decoder->Pending() > 0) {
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    decoder->SetCourse(folder, QString(), {});
    decoder->Open(item);
    while (t.elapsed() < ms) {
        if (win.Playing() && win.Position() >= 1) return true;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return false;
}

// Lets the event loop run for `ms`.
inline void Pass(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// The dialog on screen (the window's dialogs do not block), or null.
inline WDialog* VisibleDialog() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<WDialog*>(w); d && d->isVisible()) return d;
    return nullptr;
}

// A dialog's message (the label that is not its head).
inline QString DialogText(WDialog* dialog) {
    for (QLabel* l : dialog->findChildren<QLabel*>())
        if (l->objectName() != QLatin1String("head")) return l->text();
    return {};
}

inline QStringList DialogButtons(WDialog* dialog) {
    QStringList texts;
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
        texts << b->text();
    return texts;
}

inline void CloseDialogs() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<WDialog*>(w)) d->hide();
}

} // namespace winfixture
