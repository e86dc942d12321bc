/*
 * Keeps the program's settings in memory and stores them as key and value rows in the table
 * "configs". Load must run after the default connection is open; it resets the members, prepares
 * the save statement and then overlays the stored rows. Saving works one row at a time, and
 * SaveSetting and SaveInt touch only the table, so their callers change the member themselves.
 * SetLanguage does both.
 */
#include "app/Config.h"

#include <QSqlRecord>
#include <QVariant>

namespace {
// Integers are stored as decimal text; text that is not a number reads as 0.
int32_t ToInt(const QVariant& v) {
    // Text out of range for an int also reads as 0, as does a null value.
    return v.toByteArray().trimmed().toInt();
}
} // namespace

Config& Config::Get() {
    static Config config;
    return config;
}

// Repeats the member initialisers in the header, so a changed default has to be entered in both
// places.
void Config::SetDefaults() {
    vgpu = false;
    vhwd = false;
    vlow = false;
    ppause = false;
    pcont = true;
    pnext = true;
    pratea = false;
    ccap = true;
    // Load resets this too, so the value from the catalogue has to be set after Load.
    ltr = false;
    prate = 5;
    pgain = 50;
    vquality = 1;
    pcache = 2;
    dlfrom = -1;
    dltill = 0;
    arate = 0;
    amono = 0;
    aamp = 0;
    csize = 1;
    vapi = QStringLiteral("Auto");
    adevice = QStringLiteral("Default Output Device");
    asample = QStringLiteral("Auto");
    plang.clear();
    precs.clear();
}

void Config::Load() {
    SetDefaults();
    // A query is tied to the connection it was created on, and this object may have been created
    // before the database was opened, so a fresh one replaces it.
    query = QSqlQuery();
    query.prepare(QStringLiteral("REPLACE INTO configs (key, val) VALUES (?, ?)"));

    // The constructor runs the statement at once. If it fails, the loop body is never entered and
    // the defaults stand.
    QSqlQuery rows(QStringLiteral("SELECT * FROM configs"));
    while (rows.next()) {
        const QString key = rows.value(QStringLiteral("key")).toString();
        const QVariant val = rows.value(QStringLiteral("val"));
        if (key == QLatin1String("plang"))
            plang = QString::fromUtf8(val.toByteArray());
        else if (key == QLatin1String("ppause"))
            ppause = ToInt(val) != 0;
        else if (key == QLatin1String("pcont"))
            pcont = ToInt(val) != 0;
        else if (key == QLatin1String("pnext"))
            pnext = ToInt(val) != 0;
        else if (key == QLatin1String("prate"))
            prate = ToInt(val);
        else if (key == QLatin1String("pratea"))
            pratea = ToInt(val) != 0;
        else if (key == QLatin1String("pgain"))
            pgain = ToInt(val);
        else if (key == QLatin1String("pcache"))
            pcache = ToInt(val);
        else if (key == QLatin1String("precs"))
            precs = val.toByteArray();
        else if (key == QLatin1String("dlfrom"))
            dlfrom = ToInt(val);
        else if (key == QLatin1String("dltill"))
            dltill = ToInt(val);
        else if (key == QLatin1String("vlow"))
            vlow = ToInt(val) != 0;
        else if (key == QLatin1String("vhwd"))
            vhwd = ToInt(val) != 0;
        else if (key == QLatin1String("vgpu"))
            vgpu = ToInt(val) != 0;
        else if (key == QLatin1String("vapi"))
            vapi = QString::fromUtf8(val.toByteArray());
        else if (key == QLatin1String("vquality"))
            vquality = ToInt(val);
        else if (key == QLatin1String("adevice"))
            adevice = QString::fromUtf8(val.toByteArray());
        else if (key == QLatin1String("arate"))
            arate = ToInt(val);
        else if (key == QLatin1String("asample"))
            asample = QString::fromUtf8(val.toByteArray());
        else if (key == QLatin1String("amono"))
            amono = ToInt(val);
        else if (key == QLatin1String("aamp"))
            aamp = ToInt(val);
        else if (key == QLatin1String("ccap"))
            ccap = ToInt(val) != 0;
        else if (key == QLatin1String("csize"))
            csize = ToInt(val);
    }
    // An invalid size goes back to medium, not to the nearest limit: 7 becomes 1, not 2.
    if (csize < 0 || csize > 2) csize = 1;

    // Clamped on load only.
    if (vquality > 3)
        vquality = 3;
    else if (vquality < 2)
        vquality = 1;
    // 250 becomes 100, and 0 or a negative number becomes 1.
    if (pcache > 100)
        pcache = 100;
    else if (pcache < 2)
        pcache = 1;
}

bool Config::SaveSetting(const QString& key, const QByteArray& value) {
    // Covers a save made before Load has prepared the statement.
    if (query.lastQuery().isEmpty())
        query.prepare(QStringLiteral("REPLACE INTO configs (key, val) VALUES (?, ?)"));
    query.bindValue(0, key);
    query.bindValue(1, value);
    return query.exec();
}

void Config::SaveInt(const QString& key, int32_t value) {
    SaveSetting(key, QByteArray::number(value));
}

// The member changes even if the row cannot be written; the new name then lasts only for this run.
void Config::SetLanguage(const QString& name) {
    plang = name;
    SaveSetting(QStringLiteral("plang"), name.toUtf8());
}
