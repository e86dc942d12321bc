#pragma once
// The single settings record. Created once at start-up right after the database
// opens and kept for the whole run; every part reads its members directly.
// Written on the GUI thread only; the playback threads read single members while
// they run and take whatever value is current (no lock, no change notification).
#include <QByteArray>
#include <QSqlQuery>
#include <QString>
#include <cstdint>

class Config final {
public:
    bool vgpu = false;
    bool vhwd = false;
    bool vlow = false;
    bool ppause = false;
    bool pcont = true;
    bool pnext = true; // at the end of an item, the next one follows after a countdown
    bool pratea = false;
    bool ccap = true;     // captions shown (the CC button and the key C)
    bool ltr = false; // not stored: set at start-up from the catalogue
    int32_t prate = 5;
    int32_t pgain = 50;
    int32_t vquality = 1;
    int32_t pcache = 2;
    int32_t dlfrom = -1;
    int32_t dltill = 0;
    int32_t arate = 0;
    int32_t amono = 0;
    int32_t aamp = 0;
    int32_t csize = 1;    // caption size: 0 small, 1 medium, 2 large (clamped on load)
    QString vapi = QStringLiteral("Auto");
    QString adevice = QStringLiteral("Default Output Device");
    QString asample = QStringLiteral("Auto");
    QString plang;
    QByteArray precs;

    // Defaults only; Load() reads the stored rows from the default connection.
    Config() = default;
    Q_DISABLE_COPY_MOVE(Config)

    // Back to the defaults, then the rows of "configs" (unknown keys ignored,
    // "vquality" and "pcache" clamped). Prepares the save statement on the
    // default connection as it is at this moment.
    void Load();
    bool SaveSetting(const QString& key, const QByteArray& value);
    void SaveInt(const QString& key, int32_t value);
    void SetLanguage(const QString& name);

    // The process-wide record. Start-up loads it; code that runs without a
    // database (tools, engine tests) sees the defaults.
    static Config& Get();

private:
    void SetDefaults();

    QSqlQuery query; // prepared REPLACE on the default connection
};
