/*
 * Keeps the night-download hours within one day and builds the lists of the settings page.
 * ClampWindow passes stored hours through NightFromStored and then CoupleNightTill. NightTillItems
 * takes its first hour from CoupleNightTill too, so the selected end is always among the hours
 * offered.
 */
#include "library/SettingsRules.h"

#include <algorithm>

bool operator==(const NightWindow& a, const NightWindow& b) {
    return a.from == b.from && a.till == b.till;
}

int NightFromStored(int dlfrom) {
    if (dlfrom < 0) return -1;
    return std::min(dlfrom, 23);
}

NightWindow ClampWindow(int from, int till) {
    const int start = NightFromStored(from);
    // Off still carries a usable end hour: (-5, 0) becomes {-1, 1}.
    if (start < 0) return {-1, std::clamp(till, 1, 24)};
    return {start, CoupleNightTill(start, till).till};
}

NightTill CoupleNightTill(int from, int till) {
    // Holding the start at 23 keeps first at 24 or less, as std::clamp below needs a lower bound
    // not above its upper one. Start 22 with a stored end of 7 gives 23; start 23 leaves only 24.
    from = std::clamp(from, 0, 23);
    NightTill result;
    result.first = from + 1;
    result.till = std::clamp(till, result.first, 24);
    return result;
}

QStringList NightTillItems(int from) {
    QStringList items;
    // Only first is used here, so the 0 passed as the end has no effect.
    for (int hour = CoupleNightTill(from, 0).first; hour <= 24; ++hour)
        items << QString::number(hour);
    return items;
}

QStringList NightFromItems() {
    QStringList items;
    for (int hour = 0; hour <= 23; ++hour)
        items << QString::number(hour);
    return items;
}

QStringList SampleRateItems() {
    return {QStringLiteral("48000"), QStringLiteral("44100"), QStringLiteral("32000"),
            QStringLiteral("24000"), QStringLiteral("22050"), QStringLiteral("16000"),
            QStringLiteral("12000"), QStringLiteral("11025"), QStringLiteral("8000")};
}

int SampleRateOf(const QString& item) {
    return item.toInt(); // "Auto" is not a number: 0
}

QString SampleRateItem(int arate) {
    return arate == 0 ? QStringLiteral("Auto") : QString::number(arate);
}

QStringList OutputDeviceItems(const QStringList& platformNames) {
    static const QStringList kNotDevices = {
        QStringLiteral("default"),   QStringLiteral("null"),  QStringLiteral("lavrate"),
        QStringLiteral("samplerate"), QStringLiteral("speexrate"), QStringLiteral("speex"),
        QStringLiteral("upmix"),     QStringLiteral("vdownmix"), QStringLiteral("jack"),
        QStringLiteral("oss"),       QStringLiteral("pipewire"), QStringLiteral("pulse")};
    static const QStringList kLayers = {QStringLiteral("dmix"), QStringLiteral("dsnoop")};
    QStringList items;
    for (const QString& name : platformNames) {
        if (kNotDevices.contains(name)) continue;
        // Layers are matched by the part before the first colon, so "dmix:CARD=0" goes too; the
        // names above must match whole.
        if (kLayers.contains(name.section(QLatin1Char(':'), 0, 0))) continue;
        items << name;
    }
    return items;
}
