#pragma once
// Pure rules of the settings page: the coupling of the night-download hours and
// the lists its drop-downs offer.
#include <QString>
#include <QStringList>

// The night-download window as the page hands it to the download scheduler:
// start hour -1 (off) with end 0, or a start 0 … 23 and an end start + 1 … 24.
// The scheduler uses the same hours: the window never spans midnight and is never
// empty.
struct NightWindow {
    int from = -1;
    int till = 0;
    bool Off() const { return from < 0; }
};
bool operator==(const NightWindow& a, const NightWindow& b);
// The window stored hours stand for: from as NightFromStored, till as
// CoupleNightTill holds it (an off window keeps its till within 1 … 24).
NightWindow ClampWindow(int from, int till);

// The From hour a stored "dlfrom" stands for: any negative value is off (-1), a
// value above 23 is 23.
int NightFromStored(int dlfrom);

// What choosing From hour `from` (0 … 23) does to Till while "dltill" holds
// `till`: Till offers from + 1 … 24 and selects the larger of the stored end and
// from + 1, held at 24 (a stored end outside 1 … 24 is clamped that way too).
struct NightTill {
    int first = 1; // the first hour Till offers; the last is always 24
    int till = 1;  // the hour Till selects and "dltill" then holds
};
NightTill CoupleNightTill(int from, int till);

// The hours Till offers for a From hour: "from + 1" … "24".
QStringList NightTillItems(int from);
// The hours From offers after "Off": "0" … "23".
QStringList NightFromItems();

// The sample rates the page offers after "Auto".
QStringList SampleRateItems();
// The rate a Sample Rate item stands for: "Auto" (or anything not a number) is 0.
int SampleRateOf(const QString& item);
// The item that shows a stored "arate": "Auto" for 0, else the decimal number.
QString SampleRateItem(int arate);

// The audio output devices the page lists after "Default Output Device": the
// platform's output names in their order, without the devices named exactly
// "default" and without the sound system's converters and plugins that are no
// device of their own (rate converters, up- and down-mixers, the null sink, the
// mixing and sharing layers, the bridges to other sound servers).
QStringList OutputDeviceItems(const QStringList& platformNames);
