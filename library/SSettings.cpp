#include "library/SSettings.h"

#include "app/Branding.h"
#include "app/Config.h"
#include "app/WDialog.h"
#include "controls/BButton.h"
#include "controls/WSlider.h"
#include "platform/Platform.h"

#include <QAudioDeviceInfo>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QUrl>

namespace {

// The shown words of the page's values, in the interface language; what is stored
// stays the same in every language ("Auto", "Default Output Device", hours).
QString OffText() {
    return SSettings::tr("Off");
}
QString AutoText() {
    return SSettings::tr("Auto");
}
const QString kDefaultDevice = QStringLiteral("Default Output Device");

QStringList PlatformOutputDevices() {
    QStringList names;
    for (const QAudioDeviceInfo& info : QAudioDeviceInfo::availableDevices(QAudio::AudioOutput))
        names << info.deviceName();
    return names;
}

// Selects the item with the given text; a text that matches none leaves the
// current item as it is (the first).
void SelectText(QComboBox* box, const QString& text) {
    const int index = box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0) box->setCurrentIndex(index);
}

QString BufferText(int megabytes) {
    return SSettings::tr("Buffer") + QLatin1Char(' ') + QString::number(megabytes) + QStringLiteral("MB");
}

// A drop-down or slider of the page takes the wheel only while it has the focus:
// otherwise the wheel goes on to the page, which scrolls, so that turning the wheel
// through the page never changes a setting on the way.
class WheelNeedsFocus final : public QObject {
public:
    explicit WheelNeedsFocus(QWidget* control) : QObject(control) {
        control->setFocusPolicy(Qt::StrongFocus); // the wheel alone gives no focus
        control->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Wheel && !static_cast<QWidget*>(watched)->hasFocus()) {
            event->ignore(); // handed on to the parents, up to the scrolling page
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

// The slider stores its value when the handle is let go. Keys move it without a
// handle to let go: the value is stored when the key comes up, so that a keyboard
// user's change is not lost (the wheel, with the focus, changes only the label).
class KeyRelease final : public QObject {
public:
    KeyRelease(QObject* parent, std::function<void()> released)
        : QObject(parent), released(std::move(released)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyRelease) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (!key->isAutoRepeat() && Moves(key->key())) released();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static bool Moves(int key) {
        switch (key) {
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End:
            return true;
        default:
            return false;
        }
    }

    std::function<void()> released;
};

} // namespace

SSettings::SSettings(QWidget* parent) : SSettings(PlatformOutputDevices(), parent) {}

SSettings::SSettings(const QStringList& devices, QWidget* parent) : WPane(parent), outputDevices(devices) {
    title->setText(tr("Settings"));
    back->setFocusPolicy(Qt::TabFocus);
    help = new BButton(QStringLiteral("help"), tr("Settings Help"), 18, 30, 30, 0, headerRow);
    help->setFocusPolicy(Qt::TabFocus);
    headerRowLayout->addWidget(help);
    connect(help, &QPushButton::clicked, this, [] {
        Platform::Get().ShellOpen(
            QUrl(QStringLiteral("https://") + SiteAddress + QStringLiteral("/player/help/setting")));
    });

    auto* form = new QFormLayout(content);
    form->setContentsMargins(15, 15, 15, 15);
    form->setHorizontalSpacing(15);
    form->setVerticalSpacing(10);
    form->setLabelAlignment(Qt::AlignLeft);
    form->setFormAlignment(Qt::AlignLeft);
    InitGeneral(form);
    InitDownload(form);
    InitNetwork(form);
    InitVideo(form);
    InitAudio(form);
    InitActions(form);
}

QRadioButton* SSettings::QualityButton(int number) const {
    return qobject_cast<QRadioButton*>(quality->button(number));
}

void SSettings::AddSection(QFormLayout* form, const QString& text, bool first) {
    auto* label = new QLabel(text, content);
    label->setObjectName(QStringLiteral("sect"));
    label->setContentsMargins(0, first ? 0 : 15, 0, 5);
    form->addRow(label);
}

QComboBox* SSettings::AddCombo(QFormLayout* form, const QString& label, const QStringList& items) {
    auto* box = new QComboBox(content);
    box->addItems(items);
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    box->setLayoutDirection(Qt::LeftToRight);
    box->setAccessibleName(label);
    new WheelNeedsFocus(box);
    form->addRow(label, box);
    return box;
}

QCheckBox* SSettings::AddCheck(QFormLayout* form, const QString& text, bool checked,
                               void (*store)(bool checked)) {
    auto* box = new QCheckBox(text, content);
    box->setChecked(checked);
    box->setAccessibleName(text);
    // Connected once the stored value is shown, and the page never changes the box
    // again: every change from here on is the user's, by the pointer, a key or a
    // screen reader's toggle (which changes the state without a click).
    connect(box, &QCheckBox::toggled, this, [store](bool on) { store(on); });
    form->addRow(box);
    return box;
}

void SSettings::InitGeneral(QFormLayout* form) {
    Config& config = Config::Get();
    AddSection(form, tr("General Settings"), true);
    language = AddCombo(form, tr("Language"), OfferedLanguages(Branding));
    SelectText(language, config.plang);
    // Connected after the stored language is shown: building the page asks nothing.
    connect(language, &QComboBox::currentTextChanged, this, &SSettings::LanguageChanged);

    cont = AddCheck(form, tr("Continue Playback"), config.pcont, [](bool on) {
        Config::Get().pcont = on;
        Config::Get().SaveInt(QStringLiteral("pcont"), on ? 1 : 0);
    });
    pause = AddCheck(form, tr("Pause on Focus Lost"), config.ppause, [](bool on) {
        Config::Get().ppause = on;
        Config::Get().SaveInt(QStringLiteral("ppause"), on ? 1 : 0);
    });
    next = AddCheck(form, tr("Play Next Lesson"), config.pnext, [](bool on) {
        Config::Get().pnext = on;
        Config::Get().SaveInt(QStringLiteral("pnext"), on ? 1 : 0);
    });
}

void SSettings::InitDownload(QFormLayout* form) {
    Config& config = Config::Get();
    AddSection(form, tr("Night Download"));
    from = AddCombo(form, tr("From"), QStringList{OffText()} + NightFromItems());
    till = AddCombo(form, tr("Till"), {OffText()});
    till->setEnabled(false);
    auto* warn = new QLabel(QStringLiteral("<div>") + tr("Dl Warn.") + QStringLiteral("</div>"), content);
    warn->setWordWrap(true);
    form->addRow(warn);

    // Connected first: showing a stored hour runs the same steps as choosing it,
    // which hands the window to the scheduler and couples Till.
    connect(from, &QComboBox::currentTextChanged, this, &SSettings::FromChanged);
    connect(till, &QComboBox::currentTextChanged, this, &SSettings::TillChanged);
    const int stored = NightFromStored(config.dlfrom);
    if (stored < 0) {
        if (config.dlfrom != -1) { // a stored hour below -1 means off as well
            config.dlfrom = -1;
            config.SaveInt(QStringLiteral("dlfrom"), -1);
        }
        SetNight(-1, 0);
    } else {
        from->setCurrentText(QString::number(stored));
    }
}

void SSettings::InitNetwork(QFormLayout* form) {
    Config& config = Config::Get();
    AddSection(form, tr("Network Settings"));
    // The label names the stored size even where the slider cannot show it (100).
    bufferLabel = new QLabel(BufferText(config.pcache), content);
    // As wide as its widest text, so that neither a size nor the word is cut off
    // and the slider does not move while the size changes.
    bufferLabel->ensurePolished();
    bufferLabel->setMinimumWidth(bufferLabel->fontMetrics().horizontalAdvance(BufferText(100)) + 4);
    buffer = new WSlider(1, 99, qBound(1, config.pcache, 99), content);
    // The page's slider shows its handle at all times (the player's bars show theirs on hover).
    buffer->setStyleSheet(QStringLiteral("QSlider::handle {width: 12px; height: 12px}"));
    buffer->setOrientation(Qt::Horizontal);
    buffer->setLayoutDirection(Qt::LeftToRight);
    new WheelNeedsFocus(buffer);
    buffer->setAccessibleName(tr("Buffer"));
    buffer->SetValueText([](int value) { return QString::number(value) + QStringLiteral("MB"); });
    bufferLabel->setBuddy(buffer);
    form->addRow(bufferLabel, buffer);
    connect(buffer, &QSlider::valueChanged, this,
            [this](int value) { bufferLabel->setText(BufferText(value)); });
    connect(buffer, &QSlider::sliderReleased, this, &SSettings::StoreBuffer);
    buffer->installEventFilter(new KeyRelease(buffer, [this] { StoreBuffer(); }));

    low = AddCheck(form, tr("Download Low Complexity File"), config.vlow, [](bool on) {
        Config::Get().vlow = on;
        Config::Get().SaveInt(QStringLiteral("vlow"), on ? 1 : 0);
    });
}

void SSettings::InitVideo(QFormLayout* form) {
    Config& config = Config::Get();
    AddSection(form, tr("Video Settings"));
    gpu = AddCheck(form, tr("Render Video Using GPU"), config.vgpu, [](bool on) {
        Config::Get().vgpu = on;
        Config::Get().SaveInt(QStringLiteral("vgpu"), on ? 1 : 0);
    });

    auto* group = new QGroupBox(content);
    group->setFlat(true);
    group->setAccessibleName(tr("Quality"));
    auto* row = new QHBoxLayout(group);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(25);
    quality = new QButtonGroup(this);
    const QString names[] = {tr("High"), tr("Medium"), tr("Low")};
    for (int number = 1; number <= 3; ++number) {
        auto* button = new QRadioButton(names[number - 1], group);
        button->setAccessibleName(names[number - 1]);
        button->setChecked(number == config.vquality);
        quality->addButton(button, number);
        row->addWidget(button);
        // A click that leaves the button checked stores its number (again, when it
        // was checked already); a screen reader's toggle checks it without a click.
        const auto store = [number](bool checked) {
            if (!checked) return;
            Config::Get().vquality = number;
            Config::Get().SaveInt(QStringLiteral("vquality"), number);
        };
        connect(button, &QRadioButton::clicked, this, store);
        connect(button, &QRadioButton::toggled, this, store);
    }
    row->addStretch();
    form->addRow(tr("Quality"), group);

    captionSize = AddCombo(form, tr("Caption Size"), {tr("Small"), tr("Medium"), tr("Large")});
    captionSize->setCurrentIndex(qBound(0, config.csize, 2));
    connect(captionSize, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int index) {
        if (index < 0) return;
        Config::Get().csize = index;
        Config::Get().SaveInt(QStringLiteral("csize"), index);
        emit CaptionSizeChanged(index);
    });
}

void SSettings::InitAudio(QFormLayout* form) {
    Config& config = Config::Get();
    AddSection(form, tr("Audio Settings"));
    // The first item of each list is shown in the learner's words and stored as
    // it always was; the others are stored as shown.
    device = AddCombo(form, tr("Device"), QStringList{tr("Default Output Device")} + OutputDeviceItems(outputDevices));
    device->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    if (config.adevice != kDefaultDevice) SelectText(device, config.adevice);
    connect(device, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int index) {
        const QString name = index == 0 ? kDefaultDevice : device->itemText(index);
        Config::Get().adevice = name;
        Config::Get().SaveSetting(QStringLiteral("adevice"), name.toUtf8());
    });

    sampleType = AddCombo(form, tr("Sample Type"),
                          {AutoText(), QStringLiteral("Float"), QStringLiteral("Int16"), QStringLiteral("Int32"),
                           QStringLiteral("UInt8")});
    if (config.asample != QLatin1String("Auto")) SelectText(sampleType, config.asample);
    connect(sampleType, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int index) {
        const QString type = index == 0 ? QStringLiteral("Auto") : sampleType->itemText(index);
        Config::Get().asample = type;
        Config::Get().SaveSetting(QStringLiteral("asample"), type.toUtf8());
    });

    sampleRate = AddCombo(form, tr("Sample Rate"), QStringList{AutoText()} + SampleRateItems());
    if (config.arate != 0) SelectText(sampleRate, SampleRateItem(config.arate));
    connect(sampleRate, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int index) {
        Config::Get().arate = index == 0 ? 0 : SampleRateOf(sampleRate->itemText(index));
        Config::Get().SaveInt(QStringLiteral("arate"), Config::Get().arate);
    });

    mono = AddCheck(form, tr("Mono Audio"), config.amono != 0, [](bool on) {
        Config::Get().amono = on ? 1 : 0;
        Config::Get().SaveInt(QStringLiteral("amono"), on ? 1 : 0);
    });
    amplify = AddCheck(form, tr("Amplify Audio"), config.aamp != 0, [](bool on) {
        Config::Get().aamp = on ? 1 : 0;
        Config::Get().SaveInt(QStringLiteral("aamp"), on ? 1 : 0);
    });
}

void SSettings::InitActions(QFormLayout* form) {
    reset = new QPushButton(tr("Reset Database"), content);
    reset->setObjectName(QStringLiteral("reset"));
    reset->setFlat(true);
    reset->setAccessibleName(tr("Reset Database"));
    form->addRow(reset);
    connect(reset, &QPushButton::clicked, this, &SSettings::AskReset);
}

void SSettings::LanguageChanged(const QString& name) {
    Config::Get().SetLanguage(name);
    auto* dialog = new WDialog(this);
    dialog->AddButton(tr("Later"));
    dialog->AddButton(tr("Restart"), [this] { emit Restart(false); });
    dialog->SetMessage(tr("Language Change Restart."), true);
}

void SSettings::FromChanged(const QString& text) {
    Config& config = Config::Get();
    if (from->currentIndex() <= 0) { // the first item is Off, in whatever words
        // Till keeps its items and the stored end hour; it only stops taking input.
        config.dlfrom = -1;
        config.SaveInt(QStringLiteral("dlfrom"), -1);
        till->setEnabled(false);
        SetNight(-1, 0);
        return;
    }
    const int start = text.toInt();
    config.dlfrom = start;
    config.SaveInt(QStringLiteral("dlfrom"), start);
    till->setEnabled(true);
    const NightTill coupled = CoupleNightTill(start, config.dltill);
    {
        const QSignalBlocker blocker(till);
        till->clear();
        till->addItems(NightTillItems(start));
        config.dltill = coupled.till;
        config.SaveInt(QStringLiteral("dltill"), coupled.till);
        till->setCurrentText(QString::number(coupled.till));
    }
    SetNight(start, coupled.till);
}

void SSettings::TillChanged(const QString& text) {
    bool hour = false;
    const int end = text.toInt(&hour); // Off is no hour
    if (night.from < 0 || !hour) return;
    Config& config = Config::Get();
    config.dltill = end;
    config.SaveInt(QStringLiteral("dltill"), config.dltill);
    SetNight(night.from, config.dltill);
}

void SSettings::SetNight(int start, int end) {
    night = {start, end};
    emit NightWindowChanged(start, end);
}

void SSettings::StoreBuffer() {
    Config& config = Config::Get();
    config.pcache = buffer->value();
    config.SaveInt(QStringLiteral("pcache"), config.pcache);
}

void SSettings::AskReset() {
    auto* dialog = new WDialog(this);
    dialog->AddButton(tr("Cancel"));
    dialog->AddButton(QStringLiteral("Reset DB"), [this] { emit Restart(true); });
    dialog->SetMessage(tr("Reset Database?"), true);
}
