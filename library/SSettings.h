#pragma once
// The settings page of the side panel: one form in five sections (general, night
// download, network, video, audio) and the database reset. Every control shows its
// key of Config as it was when the page was built and writes it back, to Config and
// to the database, the moment the user changes it. Built once with the panel and
// never rebuilt. GUI thread only.
//
// What needs more than Config leaves as a signal: the night-download window for
// the download scheduler, and the restart after a language change or a database
// reset, which the main window carries out after closing as it always closes.
#include "library/SettingsRules.h"
#include "library/WPane.h"

class BButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QPushButton;
class QRadioButton;
class WSlider;

class SSettings final : public WPane {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SSettings)
public:
    // outputDevices: the names of the audio output devices as the platform reports
    // them (the device list is read by the caller, so that the page can be built
    // with a known list).
    explicit SSettings(const QStringList& outputDevices, QWidget* parent = nullptr);
    // The same with the devices the audio system reports now.
    explicit SSettings(QWidget* parent = nullptr);

    // The night-download window handed over last (also during construction, before
    // anyone could listen): whoever connects to NightWindowChanged later starts
    // from it.
    NightWindow Night() const { return night; }

    BButton* HelpButton() const { return help; }
    QComboBox* LanguageBox() const { return language; }
    QCheckBox* ContinueBox() const { return cont; }
    QCheckBox* PauseBox() const { return pause; }
    QCheckBox* NextBox() const { return next; }
    QComboBox* FromBox() const { return from; }
    QComboBox* TillBox() const { return till; }
    QLabel* BufferLabel() const { return bufferLabel; }
    WSlider* BufferSlider() const { return buffer; }
    QCheckBox* LowBox() const { return low; }
    QCheckBox* GpuBox() const { return gpu; }
    // 1 High, 2 Medium, 3 Low.
    QRadioButton* QualityButton(int number) const;
    QComboBox* DeviceBox() const { return device; }
    QComboBox* SampleTypeBox() const { return sampleType; }
    QComboBox* SampleRateBox() const { return sampleRate; }
    QComboBox* CaptionSizeBox() const { return captionSize; }
    QCheckBox* MonoBox() const { return mono; }
    QCheckBox* AmplifyBox() const { return amplify; }
    QPushButton* ResetButton() const { return reset; }

signals:
    // The night-download window changed: start hour -1 (off, end 0) or 0 … 23
    // with an end hour start + 1 … 24. The download scheduler follows it.
    void NightWindowChanged(int from, int till);
    // The user chose to restart the program: after a language change (false) or
    // to reset the database (true: the database file goes before the new start).
    void Restart(bool resetDatabase);
    // The caption size changed: 0 small, 1 medium, 2 large.
    void CaptionSizeChanged(int size);

private:
    void InitGeneral(QFormLayout* form);
    void InitDownload(QFormLayout* form);
    void InitNetwork(QFormLayout* form);
    void InitVideo(QFormLayout* form);
    void InitAudio(QFormLayout* form);
    void InitActions(QFormLayout* form);

    void AddSection(QFormLayout* form, const QString& text, bool first = false);
    QComboBox* AddCombo(QFormLayout* form, const QString& label, const QStringList& items);
    QCheckBox* AddCheck(QFormLayout* form, const QString& text, bool checked, void (*store)(bool checked));

    void LanguageChanged(const QString& name);
    void FromChanged(const QString& text);
    void TillChanged(const QString& text);
    void SetNight(int start, int end);
    void StoreBuffer();
    void AskReset();

    NightWindow night; // the start hour is -1 while night download is off
    QStringList outputDevices;
    BButton* help;
    QComboBox* language = nullptr;
    QCheckBox* cont = nullptr;
    QCheckBox* pause = nullptr;
    QCheckBox* next = nullptr;
    QComboBox* from = nullptr;
    QComboBox* till = nullptr;
    QLabel* bufferLabel = nullptr;
    WSlider* buffer = nullptr;
    QCheckBox* low = nullptr;
    QCheckBox* gpu = nullptr;
    QButtonGroup* quality = nullptr;
    QComboBox* device = nullptr;
    QComboBox* sampleType = nullptr;
    QComboBox* sampleRate = nullptr;
    QComboBox* captionSize = nullptr;
    QCheckBox* mono = nullptr;
    QCheckBox* amplify = nullptr;
    QPushButton* reset = nullptr;
};
