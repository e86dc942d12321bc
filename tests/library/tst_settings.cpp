// The settings page on real widgets (offscreen platform) over a real settings table
// in a scratch database: the night-window rules in tables, every control writing
// its key, the coupling of From and Till, the buffer slider, the restart and reset
// questions, what a screen reader and the keyboard reach, and the page's place in
// the side panel.
#include "LibraryFixture.h"
#include "app/Config.h"
#include "app/WDialog.h"
#include "controls/BButton.h"
#include "controls/WSlider.h"
#include "library/SCourses.h"
#include "library/SSettings.h"
#include "library/SettingsRules.h"
#include "library/WSide.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QTranslator>
#include <QWheelEvent>

// Each test works in the same order: it stores settings with Preset, builds the page in a Shown
// window, acts on a control as a user would, then compares the database row read by Stored with
// the record in memory read by InMemory. Config is one object shared by the whole process and the
// page reads it while being built, so Preset has to come before Shown. The fixture with its
// database is made anew before a test row and dropped after it, while the English texts stay
// installed for the whole run. The macro here lets NightWindow values be columns of the data
// tables.
Q_DECLARE_METATYPE(NightWindow)

namespace {

// What the page is told the sound system offers. The entry "default" does not appear in the
// drop-down under that name: pageShape expects "Default Output Device" first and then the two
// other names in this order.
const QStringList kDevices = {QStringLiteral("default"), QStringLiteral("Speakers"),
                              QStringLiteral("HDMI Out")};

// Reads the row with its own query on the default connection and not through Config, so a value
// that reached the record but not the database is noticed.
QString Stored(const QString& key) {
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT val FROM configs WHERE key = ?"));
    q.addBindValue(key);
    if (!q.exec() || !q.next()) return QStringLiteral("<none>");
    return QString::fromUtf8(q.value(0).toByteArray());
}

// The in-memory value of a key, as the database stores it.
QString InMemory(const QString& key) {
    // The table is filled again on each call, so it shows the record as it is at that moment.
    // Numbers become decimal text, which lets a test compare one expected string with both this
    // and Stored.
    const Config& c = Config::Get();
    const QHash<QString, QString> values = {
        {"plang", c.plang},
        {"pcont", QString::number(c.pcont)},
        {"ppause", QString::number(c.ppause)},
        {"pnext", QString::number(c.pnext)},
        {"dlfrom", QString::number(c.dlfrom)},
        {"dltill", QString::number(c.dltill)},
        {"pcache", QString::number(c.pcache)},
        {"vlow", QString::number(c.vlow)},
        {"vgpu", QString::number(c.vgpu)},
        {"vquality", QString::number(c.vquality)},
        {"adevice", c.adevice},
        {"asample", c.asample},
        {"arate", QString::number(c.arate)},
        {"amono", QString::number(c.amono)},
        {"aamp", QString::number(c.aamp)},
    };
    // A key missing from the table gives "<unknown>" and fails the comparison, so a new row in
    // everyRowStoresItsKey_data for another key needs an entry above as well.
    return values.value(key, QStringLiteral("<unknown>"));
}

// Stores "key=value" pairs and loads the record from them (its save statement is
// prepared on the database open now).
bool Preset(const QString& pairs) {
    Config::Get().Load();
    // Spaces separate the pairs and "=" separates key from value, so a value holding either cannot
    // be preset this way; "Default Output Device" would split into three pieces. An empty string
    // stores nothing and still succeeds.
    for (const QString& pair : pairs.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList kv = pair.split(QLatin1Char('='));
        // A malformed pair or a failed save stops at once. The pairs before it stay stored, so the
        // caller has to check the result, as the tests do with QVERIFY.
        if (kv.size() != 2 || !Config::Get().SaveSetting(kv[0], kv[1].toUtf8())) return false;
    }
    // Reads the record back from the database, so the page starts from values that went through
    // loading, as at a program start, and not from what saving left in memory.
    Config::Get().Load();
    return true;
}

// What a screen reader reads as a control's name: the label it is labelled by
// (drop-downs on this desktop tell their current text as their name), else its name.
QString SpokenName(QWidget* w) {
    QAccessibleInterface* view = QAccessible::queryAccessibleInterface(w);
    // A widget without an accessible view has an empty name, so Control does not match it for a
    // real name.
    if (!view) return {};
    const auto labels = view->relations(QAccessible::Label);
    // Only drop-downs take the label's text; buttons and sliders answer with their own name even
    // when a label belongs to them.
    if (qobject_cast<QComboBox*>(w) && !labels.isEmpty())
        return labels.first().first->text(QAccessible::Name);
    return view->text(QAccessible::Name);
}

// The page's control whose spoken name is `name`.
QWidget* Control(SSettings& page, const QString& name) {
    // The type filter matters because the label "Language" carries the same text as the drop-down
    // it names; without it the label could be returned. If two controls share a name, the first
    // child found wins.
    for (QWidget* w : page.findChildren<QWidget*>())
        if ((qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractButton*>(w) || qobject_cast<QSlider*>(w)) &&
            SpokenName(w) == name)
            return w;
    // Null when no control carries the name. The tests check this before they use the result,
    // printing the wanted name where a table lists many controls.
    return nullptr;
}

// The texts as shown, thus in the language the page was built in, not the values that are stored.
QStringList Items(const QComboBox* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

// Picks an item as the user does: the list's current item changes by its text.
bool Pick(QComboBox* box, const QString& text) {
    // findText compares the whole text and its case by default, so "auto" would not find "Auto". A
    // text that is not offered returns false and leaves the selection alone.
    const int index = box->findText(text);
    if (index < 0) return false;
    // This emits the change signals but not QComboBox's activated signal, which comes from user
    // interaction alone. Picking the item that is already current emits no change at all.
    box->setCurrentIndex(index);
    return true;
}

// Searches the application's windows because a dialog is a window of its own even when it has a
// parent. The visibility test skips dialogs that were answered and hidden but not yet deleted;
// null means that no question is open.
WDialog* VisibleDialog() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<WDialog*>(w); d && d->isVisible()) return d;
    return nullptr;
}

// The heading is told apart by its object name "head"; the first other label found is taken as the
// message.
QString DialogMessage(WDialog* dialog) {
    for (QLabel* l : dialog->findChildren<QLabel*>())
        if (l->objectName() != QLatin1String("head")) return l->text();
    return {};
}

// The texts come in the order of the child list, and the tests compare that order too: "Later"
// before "Restart", "Cancel" before "Reset DB".
QStringList DialogButtons(WDialog* dialog) {
    QStringList texts;
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
        texts << b->text();
    return texts;
}

// Finds the button by its exact text. False means that the dialog has no such button, and nothing
// was clicked.
bool Answer(WDialog* dialog, const QString& button) {
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
        if (b->text() == button) {
            // The click is delivered before mouseClick returns, so the signals it causes have been
            // emitted when the caller goes on to count them. The loop is left right away because
            // the click may close the dialog.
            QTest::mouseClick(b, Qt::LeftButton);
            return true;
        }
    return false;
}

// The middle of the slider's handle.
QPoint HandleCentre(QSlider* slider) {
    // The option is filled by hand because the slider's own method for it is protected. initFrom
    // copies just the general widget state; without the range and position below, the style would
    // compute the handle for a range of 0 to 0.
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = slider->sliderPosition();
    option.sliderValue = slider->value();
    return slider->style()
        ->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider)
        .center();
}

// `held` is the set of buttons down once the event has happened: the left one for the press and
// the moves, none for the release. The event goes straight to the widget and has been handled on
// return.
void SendMouse(QWidget* to, QEvent::Type type, const QPoint& at, Qt::MouseButtons held) {
    QMouseEvent event(type, at, to->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(to, &event);
}

// Every stored setting, "key=value" in key order.
QStringList AllStored() {
    // Ordering by key makes two readings comparable as plain lists, so one comparison shows
    // whether any setting was added, removed or changed in between.
    QSqlQuery q(QStringLiteral("SELECT key, val FROM configs ORDER BY key"));
    QStringList rows;
    while (q.next()) rows << q.value(0).toString() + QLatin1Char('=') + QString::fromUtf8(q.value(1).toByteArray());
    return rows;
}

// A wheel turn as the mouse delivers it at the middle of a widget (spontaneous, so
// that a widget that ignores it hands it on to its parents).
void SendWheel(QWidget* to, int deltaY) {
    // A deltaY of 120 is one notch of a usual mouse wheel; a negative value turns towards the end
    // of the page or list.
    const QPointF at(to->width() / 2, to->height() / 2);
    QWheelEvent event(at, to->mapToGlobal(at.toPoint()), QPoint(), QPoint(0, deltaY), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // The event is handed to notify directly because sendEvent would clear the spontaneous mark
    // set here.
    QSpontaneKeyEvent::setSpontaneous(&event);
    qApp->notify(to, &event);
}

// The page in a window of the panel's width, shown.
struct Shown {
    // A member and not a pointer, so the window and the page inside it are destroyed when the test
    // function ends, also when a failed check returns early. That happens before cleanup drops the
    // fixture, so the page does not outlive its database.
    QWidget window;
    SSettings* page;
    explicit Shown(const QStringList& devices = kDevices) {
        // The page reads the settings record here, so presets have to be stored before a Shown is
        // made. The window is its parent and deletes it.
        page = new SSettings(devices, &window);
        auto* layout = new QHBoxLayout(&window);
        layout->addWidget(page);
        window.resize(350, 900);
        // Shown by its own call because showing a window does not reveal a child that was hidden
        // explicitly.
        page->show();
        window.show();
    }
};

} // namespace

// Qt Test runs the private slots in the order they are declared, with init and cleanup around each
// data row and not just around each function. A slot ending in _data fills the table for the slot
// of the same name and is not a test itself.
class TestSettings : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void nightRules_data();
    void nightRules();
    void listRules();

    void pageShape();
    void everyRowStoresItsKey_data();
    void everyRowStoresItsKey();
    void storedValuesShown_data();
    void storedValuesShown();
    void fromTillCoupling_data();
    void fromTillCoupling();
    void storedNightHoursClamped_data();
    void storedNightHoursClamped();
    void bufferSavedOnRelease();
    void captionSizeStored();
    void wheelScrollsThePage();
    void valuesInTheLearnersWords();
    void languageQuestion_data();
    void languageQuestion();
    void resetQuestion_data();
    void resetQuestion();
    void screenReaderAndKeyboard();
    void screenReaderActionsStore_data();
    void readerWalksAPageThatIsHidden();
    void screenReaderActionsStore();
    void sidePanelOpensThePage();

private:
    // Installed once in initTestCase and held for the whole run. The expected texts in the tests
    // are those of this catalogue, apart from valuesInTheLearnersWords, which puts another one in
    // front of it.
    EnglishCatalogue english;
    // The scratch database of the current row. Replacing it for each row keeps the settings stored
    // by one row out of the next.
    std::unique_ptr<LibraryFixture> lib;
};

void TestSettings::initTestCase() {
    // A failure here keeps Qt Test from running the tests, which would otherwise fail one by one
    // on texts that do not match.
    QVERIFY(english.Install());
}

void TestSettings::init() {
    // The record outlives the rows, so the direction is put back by hand; pageShape expects the
    // drop-downs to run left to right.
    Config::Get().ltr = true;
    // Drops the old fixture before making the new one. With the assignment alone, the new one
    // would be built while the old still existed, and two would overlap for a moment.
    lib.reset();
    lib = std::make_unique<LibraryFixture>();
    QVERIFY(lib->Ok());
    // Loads the shared record from the new database and stores English as the language, so the
    // page starts with a selected language that has a row, and choosing Farsi is a real change.
    QVERIFY(Preset(QStringLiteral("plang=English")));
}

void TestSettings::cleanup() {
    // Takes care of dialogs that still exist after the test, for example when a check failed
    // before the question was answered; left alone they would be found by VisibleDialog in the
    // next row.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<WDialog*>(w)) d->deleteLater();
    // No event loop runs here to carry out the deletions, so they are delivered explicitly, and
    // before the fixture goes, while its database still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    lib.reset();
}

// ---- Pure rules ----

void TestSettings::nightRules_data() {
    // dlfrom and dltill are the stored numbers, which may lie outside the hours of a day; the
    // three other columns are what the rules have to make of them.
    QTest::addColumn<int>("dlfrom");
    QTest::addColumn<int>("dltill");
    QTest::addColumn<int>("from");          // the hour From stands for
    QTest::addColumn<QStringList>("items"); // what Till offers
    QTest::addColumn<int>("till");          // what Till selects
    // The hours "6" to "24", shared by the rows whose From is 5. It comes from the function under
    // test, so nightRules also checks the first and last item against plain numbers.
    const QStringList from6 = NightTillItems(5);
    // The night ends at 24 at the latest and lasts at least one hour, so the last possible start,
    // 23, leaves one end to choose.
    QTest::newRow("23: only 24") << 23 << 0 << 23 << QStringList{"24"} << 24;
    // An end at or before the start is moved to the next hour: 3 is below 5 + 1, so Till becomes
    // 6. The next row shows that a later end, 8, is left as it is.
    QTest::newRow("5 with till 3: 6") << 5 << 3 << 5 << from6 << 6;
    QTest::newRow("5 with till 8: 8 kept") << 5 << 8 << 5 << from6 << 8;
    QTest::newRow("5 with till 24") << 5 << 24 << 5 << from6 << 24;
    QTest::newRow("0 with till 0: 1") << 0 << 0 << 0 << NightTillItems(0) << 1;
    QTest::newRow("stored till 99: 24") << 5 << 99 << 5 << from6 << 24;
    QTest::newRow("stored till -4: from + 1") << 5 << -4 << 5 << from6 << 6;
    // Both limits act in turn: From 30 comes down to 23, and the stored 2 then has to rise to 23 +
    // 1 = 24.
    QTest::newRow("stored from 30: 23") << 30 << 2 << 23 << QStringList{"24"} << 24;
    // Negative starts mean off and are all brought to -1, as the -7 below shows. The items and
    // till columns are fillers in these two rows, since the test returns before it reads them.
    QTest::newRow("stored from -1: off") << -1 << 7 << -1 << QStringList() << 0;
    QTest::newRow("stored from -7: off") << -7 << 7 << -1 << QStringList() << 0;
}

void TestSettings::nightRules() {
    QFETCH(int, dlfrom);
    QFETCH(int, dltill);
    QFETCH(int, from);
    QFETCH(QStringList, items);
    QFETCH(int, till);
    QCOMPARE(NightFromStored(dlfrom), from);
    if (from < 0) return; // Till offers nothing new while From is off
    // The end is coupled to the cleaned From and not to the stored one; with dlfrom 30 the raw
    // value would ask for an end after 31.
    const NightTill coupled = CoupleNightTill(from, dltill);
    QCOMPARE(coupled.first, from + 1);
    QCOMPARE(coupled.till, till);
    QCOMPARE(NightTillItems(from), items);
    // Checked against from + 1 itself, so a wrong list shows even in rows whose expected items
    // came from the same function. For 5 the list has to run from "6" to "24".
    QCOMPARE(NightTillItems(from).first(), QString::number(from + 1));
    QCOMPARE(NightTillItems(from).last(), QStringLiteral("24"));
}

void TestSettings::listRules() {
    // Hours 0 to 23. The word for off is not part of this list; the page puts it in front, which
    // makes 25 items there.
    QCOMPARE(NightFromItems().size(), 24);
    QCOMPARE(NightFromItems().first(), QStringLiteral("0"));
    QCOMPARE(NightFromItems().last(), QStringLiteral("23"));
    // Rate 0 and the word "Auto" stand for each other in both directions, while other rates are
    // their plain number.
    QCOMPARE(SampleRateItem(0), QStringLiteral("Auto"));
    QCOMPARE(SampleRateItem(44100), QStringLiteral("44100"));
    QCOMPARE(SampleRateOf(QStringLiteral("Auto")), 0);
    QCOMPARE(SampleRateOf(QStringLiteral("8000")), 8000);
    // "Auto" is not among these nine either; the page adds it in front of them.
    QCOMPARE(SampleRateItems().first(), QStringLiteral("48000"));
    QCOMPARE(SampleRateItems().size(), 9);
    // The device named exactly "default" and the sound system's plugins are left
    // out; devices (of a card or of the sound server) stay, in their order.
    QCOMPARE(OutputDeviceItems({"default", "Default", "default.monitor", "USB"}),
             (QStringList{"Default", "default.monitor", "USB"}));
    // A plugin is left out with or without arguments: "dmix:CARD=PCH,DEV=0" goes as "null" does.
    // Having arguments is not the reason, since "front:CARD=PCH,DEV=0" stays. Of the 17 names, 12
    // are dropped and 5 remain.
    QCOMPARE(OutputDeviceItems({"null", "lavrate", "samplerate", "speexrate", "jack", "oss", "pulse", "pipewire",
                                "upmix", "vdownmix", "sysdefault:CARD=PCH", "front:CARD=PCH,DEV=0",
                                "dmix:CARD=PCH,DEV=0", "dsnoop:CARD=PCH,DEV=0", "hdmi:CARD=HDMI,DEV=0",
                                "alsa_output.pci-0000_00_1f.3.analog-stereo", "Speakers"}),
             (QStringList{"sysdefault:CARD=PCH", "front:CARD=PCH,DEV=0", "hdmi:CARD=HDMI,DEV=0",
                          "alsa_output.pci-0000_00_1f.3.analog-stereo", "Speakers"}));
}

// ---- The page ----

void TestSettings::pageShape() {
    Shown s;
    SSettings* page = s.page;
    QCOMPARE(page->Title()->text(), QStringLiteral("Settings"));
    QVERIFY(page->BackButton()->isVisible());
    QCOMPARE(page->HelpButton()->toolTip(), QStringLiteral("Settings Help"));
    QCOMPARE(page->HelpButton()->size(), QSize(30, 30));
    QCOMPARE(page->HelpButton()->iconSize(), QSize(18, 18));
    // The help button is the last item of the header row, whatever stands before it.
    QCOMPARE(page->HeaderRow()->layout()->indexOf(page->HelpButton()),
             page->HeaderRow()->layout()->count() - 1);

    auto* form = qobject_cast<QFormLayout*>(page->Content()->layout());
    // The checks below go through the form, so a page with another layout stops here and not on a
    // null pointer.
    QVERIFY(form);
    QCOMPARE(form->contentsMargins(), QMargins(15, 15, 15, 15));
    QCOMPARE(form->horizontalSpacing(), 15);
    QCOMPARE(form->verticalSpacing(), 10);
    // Sections in order, the first without the top margin.
    QStringList sections;
    QList<int> tops;
    // Headings span both columns of the form. Rows made of a label and a field have no spanning
    // item, and an item may hold no widget, so both cases end as null and are skipped; the object
    // name "sect" then tells a heading from other spanning widgets.
    for (int row = 0; row < form->rowCount(); ++row)
        if (auto* l = qobject_cast<QLabel*>(form->itemAt(row, QFormLayout::SpanningRole)
                                                ? form->itemAt(row, QFormLayout::SpanningRole)->widget()
                                                : nullptr);
            l && l->objectName() == QLatin1String("sect")) {
            sections << l->text();
            tops << l->contentsMargins().top();
        }
    QCOMPARE(sections, (QStringList{"General Settings", "Night Download", "Network Settings",
                                    "Video Settings", "Audio Settings"}));
    // The heading's own margin separates a section from the one before it, so the first heading
    // needs none beyond the form's margin of 15.
    QCOMPARE(tops, (QList<int>{0, 15, 15, 15, 15}));
    // The reset button ends the form.
    QCOMPARE(form->itemAt(form->rowCount() - 1, QFormLayout::SpanningRole)->widget(), page->ResetButton());
    QCOMPARE(page->ResetButton()->objectName(), QStringLiteral("reset"));
    QVERIFY(page->ResetButton()->isFlat());
    QCOMPARE(page->ResetButton()->text(), QStringLiteral("Reset Application Database"));

    QCOMPARE(Items(page->LanguageBox()), (QStringList{"English", "Farsi", "Arabic", "Kurdi"}));
    // The 24 start hours and "Off" in front of them.
    QCOMPARE(Items(page->FromBox()).size(), 25);
    QCOMPARE(Items(page->FromBox()).first(), QStringLiteral("Off"));
    // The list given was default, Speakers, HDMI Out: the first is dropped by OutputDeviceItems
    // and the page's own entry takes the top place.
    QCOMPARE(Items(page->DeviceBox()), (QStringList{"Default Output Device", "Speakers", "HDMI Out"}));
    // With this policy the width follows a set minimum length and not the longest item, so a long
    // device name does not widen the page beyond the panel.
    QCOMPARE(page->DeviceBox()->sizeAdjustPolicy(), QComboBox::AdjustToMinimumContentsLengthWithIcon);
    QCOMPARE(Items(page->SampleTypeBox()), (QStringList{"Auto", "Float", "Int16", "Int32", "UInt8"}));
    QCOMPARE(Items(page->SampleRateBox()), QStringList{"Auto"} + SampleRateItems());
    for (QComboBox* box : page->findChildren<QComboBox*>()) {
        QCOMPARE(box->layoutDirection(), Qt::LeftToRight);
        // Drop-downs take the width the form gives them but keep their height.
        QCOMPARE(box->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
        QCOMPARE(box->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    }
    // The slider ends at 99 although the record accepts 100; bufferSavedOnRelease shows what
    // happens with that value.
    QCOMPARE(page->BufferSlider()->minimum(), 1);
    QCOMPARE(page->BufferSlider()->maximum(), 99);
    // The label shows its whole text for every size, and the slider its handle.
    for (const int size : {1, 2, 50, 99, 100}) {
        const QString text = QStringLiteral("Buffer %1MB").arg(size);
        QVERIFY2(page->BufferLabel()->width() >= page->BufferLabel()->fontMetrics().horizontalAdvance(text),
                 qPrintable(text));
    }
    {
        // The same hand-filled option as in HandleCentre, but here the size of the handle counts:
        // a style can return a rectangle too small to see or grab.
        WSlider* slider = page->BufferSlider();
        QStyleOptionSlider option;
        option.initFrom(slider);
        option.orientation = slider->orientation();
        option.minimum = slider->minimum();
        option.maximum = slider->maximum();
        option.sliderPosition = slider->sliderPosition();
        option.sliderValue = slider->value();
        const QRect handle =
            slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
        // Eight pixels each way is the least the test accepts; the message prints the measured
        // size on failure.
        QVERIFY2(handle.width() >= 8 && handle.height() >= 8,
                 qPrintable(QStringLiteral("%1 x %2").arg(handle.width()).arg(handle.height())));
    }
    QCOMPARE(page->ContinueBox()->text(), QStringLiteral("Continue Playback On Video Start"));
}

// A row runs in this order: store the preset, build the page, find the control by name, use it,
// compare the key. Rows with an empty preset also fix the default, since a click gives the
// opposite of what was there: "continue off" ends at 0, so the setting was on.
void TestSettings::everyRowStoresItsKey_data() {
    QTest::addColumn<QString>("preset");  // keys stored before the page is built
    QTest::addColumn<QString>("control"); // its screen-reader name
    QTest::addColumn<QString>("choice");  // the item to pick; empty: a click
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("stored");
    // This choice also opens the restart question, which stays unanswered here; the dialog is a
    // child of the page and goes with it.
    QTest::newRow("language") << ""
                              << "Language"
                              << "Farsi"
                              << "plang"
                              << "Farsi";
    QTest::newRow("continue off") << ""
                                  << "Continue Playback On Video Start"
                                  << ""
                                  << "pcont"
                                  << "0";
    // Starts from a stored 0 so that the same click has to store 1; with the row above, both
    // directions are covered.
    QTest::newRow("continue on") << "pcont=0"
                                 << "Continue Playback On Video Start"
                                 << ""
                                 << "pcont"
                                 << "1";
    QTest::newRow("pause") << ""
                           << "Pause and Resume on Window Focus"
                           << ""
                           << "ppause"
                           << "1";
    QTest::newRow("next lesson off") << ""
                                     << "Play Next Lesson"
                                     << ""
                                     << "pnext"
                                     << "0";
    QTest::newRow("next lesson on") << "pnext=0"
                                    << "Play Next Lesson"
                                    << ""
                                    << "pnext"
                                    << "1";
    QTest::newRow("from") << ""
                          << "From"
                          << "2"
                          << "dlfrom"
                          << "2";
    // Off is stored as -1, since 0 is midnight and thus a real start hour.
    QTest::newRow("from off") << "dlfrom=4 dltill=9"
                              << "From"
                              << "Off"
                              << "dlfrom"
                              << "-1";
    // Till can be used only while From holds an hour, hence the preset start. From 1 makes the
    // list begin at 2, so both the stored 3 and the chosen 5 are in it.
    QTest::newRow("till") << "dlfrom=1 dltill=3"
                          << "Till"
                          << "5"
                          << "dltill"
                          << "5";
    QTest::newRow("low complexity") << ""
                                    << "Download Low Complexity File"
                                    << ""
                                    << "vlow"
                                    << "1";
    QTest::newRow("gpu") << ""
                         << "Render Video Using GPU"
                         << ""
                         << "vgpu"
                         << "1";
    QTest::newRow("gpu off") << "vgpu=1"
                             << "Render Video Using GPU"
                             << ""
                             << "vgpu"
                             << "0";
    // The three quality buttons write one key: High is 1, Medium 2 and Low 3.
    QTest::newRow("medium") << ""
                            << "Medium"
                            << ""
                            << "vquality"
                            << "2";
    QTest::newRow("low") << ""
                         << "Low"
                         << ""
                         << "vquality"
                         << "3";
    // Begins at Low because High is selected without a preset, and pressing it then would change
    // nothing.
    QTest::newRow("high") << "vquality=3"
                          << "High"
                          << ""
                          << "vquality"
                          << "1";
    // A radio button that is pressed again stays checked, so the stored 2 has to remain and not
    // fall back to another value.
    QTest::newRow("medium again") << "vquality=2"
                                  << "Medium"
                                  << ""
                                  << "vquality"
                                  << "2";
    QTest::newRow("device") << ""
                            << "Output"
                            << "HDMI Out"
                            << "adevice"
                            << "HDMI Out";
    // The default device is stored as this English text, not as an empty value nor as the sound
    // system's name "default".
    QTest::newRow("device default") << "adevice=Speakers"
                                    << "Output"
                                    << "Default Output Device"
                                    << "adevice"
                                    << "Default Output Device";
    QTest::newRow("sample type") << ""
                                 << "Sample Type"
                                 << "Int16"
                                 << "asample"
                                 << "Int16";
    QTest::newRow("sample rate") << ""
                                 << "Sample Rate"
                                 << "44100"
                                 << "arate"
                                 << "44100";
    // The word is not stored: "Auto" goes through SampleRateOf and becomes 0.
    QTest::newRow("sample rate auto") << "arate=44100"
                                      << "Sample Rate"
                                      << "Auto"
                                      << "arate"
                                      << "0";
    QTest::newRow("mono") << ""
                          << "Mono Audio"
                          << ""
                          << "amono"
                          << "1";
    QTest::newRow("amplify") << ""
                             << "Amplify Audio"
                             << ""
                             << "aamp"
                             << "1";
    QTest::newRow("amplify off") << "aamp=1"
                                 << "Amplify Audio"
                                 << ""
                                 << "aamp"
                                 << "0";
}

void TestSettings::everyRowStoresItsKey() {
    QFETCH(QString, preset);
    QFETCH(QString, control);
    QFETCH(QString, choice);
    QFETCH(QString, key);
    QFETCH(QString, stored);
    QVERIFY(Preset(preset));
    const QString before = Stored(key);
    Shown s;
    // Building the page stores nothing it did not change.
    QCOMPARE(Stored(key), before);
    QWidget* w = Control(*s.page, control);
    QVERIFY2(w, qPrintable(control));
    // An empty choice stands for a button, which is pressed; otherwise the control has to be a
    // drop-down offering the named item.
    if (choice.isEmpty()) {
        auto* button = qobject_cast<QAbstractButton*>(w);
        QVERIFY(button);
        // Pressed with the space bar, as a keyboard user does (a click of the
        // toolkit's own buttons is the same signal).
        QTest::keyClick(button, Qt::Key_Space);
    } else {
        auto* box = qobject_cast<QComboBox*>(w);
        QVERIFY(box);
        QVERIFY(Pick(box, choice));
    }
    // Both places are compared because they can part: a value may reach the record without its
    // row, or the row without the record.
    QCOMPARE(Stored(key), stored);
    QCOMPARE(InMemory(key), stored);
}

// Stored values are shown without being written again; one that matches no item
// leaves the first shown without a change.
void TestSettings::storedValuesShown_data() {
    QTest::addColumn<QString>("preset");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("shown");
    QTest::newRow("language") << "plang=Farsi"
                              << "Language"
                              << "Farsi";
    QTest::newRow("Kurdi") << "plang=Kurdi"
                           << "Language"
                           << "Kurdi";
    // German is not among the four languages, so the drop-down stays on its first item, English,
    // while "German" remains stored and in memory.
    QTest::newRow("unknown language") << "plang=German"
                                      << "Language"
                                      << "English";
    QTest::newRow("device gone") << "adevice=Gone"
                                 << "Output"
                                 << "Default Output Device";
    QTest::newRow("device") << "adevice=Speakers"
                            << "Output"
                            << "Speakers";
    QTest::newRow("sample type") << "asample=UInt8"
                                 << "Sample Type"
                                 << "UInt8";
    QTest::newRow("rate 44100") << "arate=44100"
                                << "Sample Rate"
                                << "44100";
    // 96000 is not in the list of rates, so "Auto" is shown, yet the key keeps 96000 and is not
    // turned into 0.
    QTest::newRow("rate not offered") << "arate=96000"
                                      << "Sample Rate"
                                      << "Auto";
}

void TestSettings::storedValuesShown() {
    QFETCH(QString, preset);
    QFETCH(QString, control);
    QFETCH(QString, shown);
    QVERIFY(Preset(preset));
    // The part before the "=" is the key. This works because the presets of this table hold one
    // pair each.
    const QString key = preset.section('=', 0, 0);
    const QString before = Stored(key);
    Shown s;
    auto* box = qobject_cast<QComboBox*>(Control(*s.page, control));
    QVERIFY(box);
    QCOMPARE(box->currentText(), shown);
    // Compared with the stored value and not the shown one: for "device gone" both the database
    // and the record have to keep "Gone" while the page shows the default device.
    QCOMPARE(Stored(key), before);
    QCOMPARE(InMemory(key), before);
    QVERIFY(!VisibleDialog()); // building asks nothing
}

// Till's columns tell what the box shows and what is stored after From changed; the last one is
// the window handed to the scheduler, which differs from the stored hours while the night download
// is off.
void TestSettings::fromTillCoupling_data() {
    QTest::addColumn<QString>("preset");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QString>("till");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("dltill");
    QTest::addColumn<NightWindow>("window");
    // Without a preset, choosing 23 leaves one possible end, so 24 is selected and stored without
    // the user touching Till.
    QTest::newRow("23: only 24") << ""
                                 << "23" << QStringList{"24"} << "24" << true << "24" << NightWindow{23, 24};
    QTest::newRow("5 with till 3: 6") << "dltill=3"
                                      << "5" << NightTillItems(5) << "6" << true << "6" << NightWindow{5, 6};
    QTest::newRow("5 with till 8: 8") << "dltill=8"
                                      << "5" << NightTillItems(5) << "8" << true << "8" << NightWindow{5, 8};
    // Switching off leaves Till's list and its choice of 8 in place, merely disabled, and dltill
    // stays stored. The window handed over is still {-1, 0}, since an end has no meaning without a
    // start.
    QTest::newRow("off keeps till") << "dlfrom=5 dltill=8"
                                    << "Off" << NightTillItems(5) << "8" << false << "8"
                                    << NightWindow{-1, 0};
}

void TestSettings::fromTillCoupling() {
    QFETCH(QString, preset);
    QFETCH(QString, from);
    QFETCH(QStringList, items);
    QFETCH(QString, till);
    QFETCH(bool, enabled);
    QFETCH(QString, dltill);
    QFETCH(NightWindow, window);
    QVERIFY(Preset(preset));
    Shown s;
    // Both spies are attached after the page was built, so what happens during construction is not
    // counted and the first entry belongs to the pick below.
    QSignalSpy handed(s.page, &SSettings::NightWindowChanged);
    QSignalSpy tillChanges(s.page->TillBox(), &QComboBox::currentTextChanged);
    QVERIFY(Pick(s.page->FromBox(), from));
    QCOMPARE(Items(s.page->TillBox()), items);
    QCOMPARE(s.page->TillBox()->currentText(), till);
    QCOMPARE(s.page->TillBox()->isEnabled(), enabled);
    // The end is stored together with From although the user did not choose it: with dltill=3 and
    // From 5, the row has to say 6 at once.
    QCOMPARE(Stored("dltill"), dltill);
    QCOMPARE(Config::Get().dltill, dltill.toInt());
    QCOMPARE(tillChanges.count(), 0); // refilled with its notifications blocked
    // The scheduler hears the window once, the same as the page keeps.
    QCOMPARE(handed.count(), 1);
    // The signal carries two plain numbers, start and end; they are joined here to compare them
    // with the page's own window.
    QCOMPARE((NightWindow{handed[0][0].toInt(), handed[0][1].toInt()}), window);
    QCOMPARE(s.page->Night(), window);
    // Till then moves the end alone.
    const QString other = items.first() != till ? items.first() : items.last();
    // The alternative is the first item, or the last if the first is already selected: till 6
    // tries 24, till 8 tries 6. With From 23 the one item is both, so there is nothing to change,
    // and a disabled Till is skipped too.
    if (enabled && other != till) {
        QVERIFY(Pick(s.page->TillBox(), other));
        QCOMPARE(handed.count(), 2);
        // The start must not move with the end: after From 5 and Till 24 the second signal has to
        // carry {5, 24}.
        QCOMPARE((NightWindow{handed[1][0].toInt(), handed[1][1].toInt()}),
                 (NightWindow{window.from, other.toInt()}));
        QCOMPARE(Stored("dltill"), other);
    }
}

// What the page makes of stored hours when it is built: the window it hands over
// first and what it stores.
void TestSettings::storedNightHoursClamped_data() {
    // from and till are the texts shown, dlfrom and dltill the rows after building, and window is
    // what the page keeps.
    QTest::addColumn<QString>("preset");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("till");
    QTest::addColumn<QString>("dlfrom");
    QTest::addColumn<QString>("dltill");
    QTest::addColumn<NightWindow>("window");
    // A fresh database stays without these two rows: showing the defaults is no reason to store
    // them.
    QTest::newRow("nothing stored") << ""
                                    << "Off"
                                    << "Off"
                                    << "<none>"
                                    << "<none>" << NightWindow{-1, 0};
    // While off, Till shows "Off" too, but the stored 8 is kept for when the download is switched
    // on again.
    QTest::newRow("off keeps till") << "dlfrom=-1 dltill=8"
                                    << "Off"
                                    << "Off"
                                    << "-1"
                                    << "8" << NightWindow{-1, 0};
    QTest::newRow("1 to 7") << "dlfrom=1 dltill=7"
                            << "1"
                            << "7"
                            << "1"
                            << "7" << NightWindow{1, 7};
    // Hours that break the rule are corrected and written back while the page is built: 0 is
    // before 5, so 6 is shown, stored and handed over.
    QTest::newRow("till below from") << "dlfrom=5 dltill=0"
                                     << "5"
                                     << "6"
                                     << "5"
                                     << "6" << NightWindow{5, 6};
    QTest::newRow("30 and 99") << "dlfrom=30 dltill=99"
                               << "23"
                               << "24"
                               << "23"
                               << "24" << NightWindow{23, 24};
    // From is brought to -1 and stored so, while dltill keeps its 5, because the end is not
    // corrected when there is no start to measure it from.
    QTest::newRow("-7: off") << "dlfrom=-7 dltill=5"
                             << "Off"
                             << "Off"
                             << "-1"
                             << "5" << NightWindow{-1, 0};
}

void TestSettings::storedNightHoursClamped() {
    QFETCH(QString, preset);
    QFETCH(QString, from);
    QFETCH(QString, till);
    QFETCH(QString, dlfrom);
    QFETCH(QString, dltill);
    QFETCH(NightWindow, window);
    QVERIFY(Preset(preset));
    Shown s;
    QCOMPARE(s.page->FromBox()->currentText(), from);
    QCOMPARE(s.page->TillBox()->currentText(), till);
    QCOMPARE(s.page->TillBox()->isEnabled(), from != QLatin1String("Off"));
    QCOMPARE(Stored("dlfrom"), dlfrom);
    QCOMPARE(Stored("dltill"), dltill);
    QCOMPARE(s.page->Night(), window);
    if (dlfrom != QLatin1String("<none>")) QCOMPARE(Config::Get().dlfrom, dlfrom.toInt());
}

void TestSettings::bufferSavedOnRelease() {
    QVERIFY(Preset("pcache=100"));
    Shown s;
    WSlider* slider = s.page->BufferSlider();
    QLabel* label = s.page->BufferLabel();
    s.page->ScrollArea()->ensureWidgetVisible(slider);
    // 100 is allowed by the record: the slider stops at 99, the label names 100.
    QCOMPARE(slider->value(), 99);
    // The label takes its number from the record here and not from the slider, so the real size of
    // 100 is visible even though the handle cannot reach it.
    QCOMPARE(label->text(), QStringLiteral("Buffer 100MB"));
    QCOMPARE(Stored("pcache"), QStringLiteral("100"));

    // Dragging: the label follows, nothing is stored until the handle is let go.
    const QPoint handle = HandleCentre(slider);
    // The press has to hit the handle itself; beside it the slider would react to a press on its
    // groove. The next line confirms that the handle is held.
    SendMouse(slider, QEvent::MouseButtonPress, handle, Qt::LeftButton);
    QVERIFY(slider->isSliderDown());
    // A quarter of the way along a range of 1 to 99 is roughly 25. The exact number depends on the
    // style's handle and margins, so the check below accepts 2 to 59 and later comparisons use the
    // value really reached.
    const QPoint to(slider->width() / 4, handle.y());
    SendMouse(slider, QEvent::MouseMove, QPoint(slider->width() / 2, handle.y()), Qt::LeftButton);
    SendMouse(slider, QEvent::MouseMove, to, Qt::LeftButton);
    const int dragged = slider->value();
    QVERIFY2(dragged > 1 && dragged < 60, qPrintable(QString::number(dragged)));
    QCOMPARE(label->text(), QStringLiteral("Buffer %1MB").arg(dragged));
    QCOMPARE(Stored("pcache"), QStringLiteral("100"));
    // The record waits as well as the database: other code reading Config during the drag still
    // sees 100.
    QCOMPARE(Config::Get().pcache, 100);
    // Letting go is what stores the value, once in the database and once in the record.
    SendMouse(slider, QEvent::MouseButtonRelease, to, Qt::NoButton);
    QCOMPARE(Stored("pcache"), QString::number(dragged));
    QCOMPARE(Config::Get().pcache, dragged);

    // The wheel without the focus leaves the slider alone; with it, it changes only
    // the label.
    QWheelEvent wheel(QPointF(5, 5), slider->mapToGlobal(QPoint(5, 5)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(slider, &wheel);
    QCOMPARE(slider->value(), dragged);
    // A widget gets the keyboard focus only in the active window, so the window is activated
    // first, and the focus is then waited for since it can arrive with later events.
    QApplication::setActiveWindow(&s.window);
    slider->setFocus();
    QTRY_VERIFY(slider->hasFocus());
    QApplication::sendEvent(slider, &wheel);
    QVERIFY(slider->value() != dragged);
    QCOMPARE(label->text(), QStringLiteral("Buffer %1MB").arg(slider->value()));
    // A wheel turn has no release that could end it, so the stored value remains that of the drag
    // although the label already shows the new one.
    QCOMPARE(Stored("pcache"), QString::number(dragged));

    // A key moves the handle without a handle to let go: stored when the key comes up.
    slider->setValue(10);
    // One arrow key press moves by a single step, 10 to 11, and leaves the database alone; while a
    // key is held and repeats, the steps in between are thus not stored.
    QTest::keyPress(slider, Qt::Key_Right);
    QCOMPARE(slider->value(), 11);
    QCOMPARE(Stored("pcache"), QString::number(dragged));
    // Coming up, the key stores the value the slider has by then.
    QTest::keyRelease(slider, Qt::Key_Right);
    QCOMPARE(Stored("pcache"), QStringLiteral("11"));
    QCOMPARE(label->text(), QStringLiteral("Buffer 11MB"));
}

// Turning the wheel through the page scrolls it and changes no setting, over
// whichever drop-down or slider the pointer passes; a control with the focus still
// takes the wheel.
void TestSettings::captionSizeStored() {
    // Stored beforehand so that the box is known to start at its first item and index 2 is a
    // change.
    QVERIFY(Preset("csize=0"));
    Shown s;
    QComboBox* box = s.page->CaptionSizeBox();
    QVERIFY(box);
    QCOMPARE(box->accessibleName(), QStringLiteral("Caption Size"));
    QCOMPARE(box->currentIndex(), 0);
    QSignalSpy changed(s.page, &SSettings::CaptionSizeChanged);
    box->setCurrentIndex(2);
    // The index itself is what is stored, not the item's text, so the order of the items is part
    // of the stored format.
    QCOMPARE(Stored("csize"), QStringLiteral("2"));
    // Compared with the record directly, as InMemory has no entry for this key.
    QCOMPARE(Config::Get().csize, 2);
    QCOMPARE(changed.count(), 1);
    // The signal carries the new index, so a listener can apply it without reading the settings.
    QCOMPARE(changed[0][0].toInt(), 2);
}

void TestSettings::wheelScrollsThePage() {
    // From, Till, sample type, device and buffer are put inside their lists and not at an end, so
    // a turn in either direction would change them if they took it.
    QVERIFY(Preset("dlfrom=2 dltill=6 arate=22050 asample=Float adevice=Speakers pcache=7"));
    Shown s;
    s.window.resize(350, 300); // short enough to scroll
    SSettings* page = s.page;
    QScrollBar* bar = page->ScrollArea()->verticalScrollBar();
    // The range of the bar is set once the layout has caught up with the new height, so it is
    // waited for.
    QTRY_VERIFY(bar->maximum() > 0);
    QApplication::setActiveWindow(&s.window);
    // A drop-down that holds the focus is meant to take the wheel, so the focus is parked outside
    // the form first.
    page->BackButton()->setFocus(); // no control of the form holds the focus
    const QStringList before = AllStored();
    // Makes sure that the list really holds the settings; two empty lists would compare equal at
    // the end and prove nothing.
    QVERIFY(before.contains(QStringLiteral("asample=Float")));
    QList<QWidget*> controls;
    for (QComboBox* box : page->findChildren<QComboBox*>()) controls << box;
    controls << page->BufferSlider();
    // language, from, till, caption size, device, sample type, sample rate, buffer
    QCOMPARE(controls.size(), 8);
    int restarts = 0;
    // Counts restart requests during the whole walk; a turn that changed the language would open
    // the question that leads to one.
    connect(page, &SSettings::Restart, this, [&restarts] { ++restarts; });
    for (QWidget* control : controls) {
        // Down, up and down again, so that a control which reacts in one direction only is caught
        // as well.
        for (const int delta : {-120, 120, -120}) {
            page->ScrollArea()->ensureWidgetVisible(control);
            // The bar is put in the middle for room both ways, then the control is brought back
            // into view because that may have moved it out.
            bar->setValue(bar->maximum() / 2); // room to scroll both ways
            page->ScrollArea()->ensureWidgetVisible(control);
            QVERIFY(control->isVisible());
            const int scrolled = bar->value();
            // Drop-downs and the slider keep their state in properties of different names; reading
            // them by name lets one loop serve both kinds.
            const int value = control->property(qobject_cast<QComboBox*>(control) ? "currentIndex" : "value").toInt();
            SendWheel(control, delta);
            QCOMPARE(control->property(qobject_cast<QComboBox*>(control) ? "currentIndex" : "value").toInt(),
                     value);
            // The bar has to move, unless it stands at an end, where a turn outwards has no room.
            QVERIFY2(bar->value() != scrolled || bar->value() == 0 || bar->value() == bar->maximum(),
                     qPrintable(control->accessibleName()));
            // By default a drop-down accepts the focus from a wheel turn. If it did so here, the
            // next turn would change its value and no longer scroll.
            QVERIFY(!control->hasFocus());
        }
    }
    // One comparison of the whole table covers keys that belong to other controls than the one
    // under the pointer.
    QCOMPARE(AllStored(), before);
    QCOMPARE(page->BufferLabel()->text(), QStringLiteral("Buffer 7MB"));
    QCOMPARE(restarts, 0);
    // Stricter than VisibleDialog: not even a hidden dialog may have been made.
    for (QWidget* w : QApplication::topLevelWidgets()) QVERIFY(!qobject_cast<WDialog*>(w));

    // The wheel over the page scrolls it.
    bar->setValue(0);
    // Over the bare viewport, with no control in between, the same turn has to scroll down from
    // the top.
    SendWheel(page->ScrollArea()->viewport(), -120);
    QVERIFY(bar->value() > 0);

    // With the focus, the drop-down takes the wheel.
    QComboBox* type = page->SampleTypeBox();
    page->ScrollArea()->ensureWidgetVisible(type);
    type->setFocus();
    QTRY_VERIFY(type->hasFocus());
    // One notch down goes to the next item, Float to Int16, and the change is stored like a normal
    // choice.
    SendWheel(type, -120);
    QCOMPARE(type->currentText(), QStringLiteral("Int16"));
    QCOMPARE(Stored("asample"), QStringLiteral("Int16"));
}

// The page's own values are shown in the interface language (Farsi here); what is
// stored is the same in every language.
void TestSettings::valuesInTheLearnersWords() {
    QVERIFY(Preset("dlfrom=-1 asample=Float arate=44100 adevice=Speakers"));
    QTranslator farsi;
    // Loaded from the program's resources, so the check fails here if the catalogue was not built
    // in.
    QVERIFY(farsi.load(QStringLiteral(":/qm/Farsi")));
    QCoreApplication::installTranslator(&farsi); // looked up before the English one
    Shown s;
    SSettings* page = s.page;
    // Taken out again as soon as the page is built and before the first check, so a failure below
    // cannot leave later tests in Farsi. The page keeps the texts it was built with.
    QCoreApplication::removeTranslator(&farsi);
    QCOMPARE(page->FromBox()->itemText(0), QStringLiteral("خاموش"));
    QCOMPARE(page->FromBox()->currentText(), QStringLiteral("خاموش"));
    QCOMPARE(page->TillBox()->currentText(), QStringLiteral("خاموش"));
    QCOMPARE(page->SampleTypeBox()->itemText(0), QStringLiteral("خودکار"));
    QCOMPARE(page->SampleRateBox()->itemText(0), QStringLiteral("خودکار"));
    QCOMPARE(page->DeviceBox()->itemText(0), QStringLiteral("دستگاه خروجی پیش‌فرض"));
    // Format and device names are not translated, so "Float" and "Speakers" read the same in
    // Farsi.
    QCOMPARE(page->SampleTypeBox()->currentText(), QStringLiteral("Float"));
    QCOMPARE(page->DeviceBox()->currentText(), QStringLiteral("Speakers"));

    // Choosing the shown words stores the values every language shares.
    page->SampleTypeBox()->setCurrentIndex(0);
    // The item shows the Farsi word, yet "Auto" is stored; were the shown text stored, a page in
    // another language would not find it among its items.
    QCOMPARE(Stored("asample"), QStringLiteral("Auto"));
    page->SampleRateBox()->setCurrentIndex(0);
    QCOMPARE(Stored("arate"), QStringLiteral("0"));
    page->DeviceBox()->setCurrentIndex(0);
    QCOMPARE(Stored("adevice"), QStringLiteral("Default Output Device"));
    // Digits are the same in both languages, so the hour can be chosen by its text. Index 0 below
    // is the translated word for off, which has to be recognised by its place or value and not by
    // an English text.
    page->FromBox()->setCurrentText(QStringLiteral("3"));
    QCOMPARE(Stored("dlfrom"), QStringLiteral("3"));
    QVERIFY(page->TillBox()->isEnabled());
    page->FromBox()->setCurrentIndex(0);
    QCOMPARE(Stored("dlfrom"), QStringLiteral("-1"));
    QVERIFY(!page->TillBox()->isEnabled());
    QCOMPARE(page->Night().from, -1);
}

void TestSettings::languageQuestion_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("restarts");
    QTest::newRow("later") << "Later" << 0;
    QTest::newRow("restart") << "Restart" << 1;
}

void TestSettings::languageQuestion() {
    QFETCH(QString, answer);
    QFETCH(int, restarts);
    Shown s;
    // Attached before the first choice, so a restart asked for too early, before the answer, would
    // be counted.
    QSignalSpy restart(s.page, &SSettings::Restart);
    // The same language again asks nothing.
    s.page->LanguageBox()->setCurrentText(QStringLiteral("English"));
    // init stored English and the box already shows it, so this choice is no change and nothing is
    // asked.
    QVERIFY(!VisibleDialog());
    QVERIFY(Pick(s.page->LanguageBox(), "Farsi"));
    // Stored before the question, whatever the answer.
    QCOMPARE(Stored("plang"), QStringLiteral("Farsi"));
    QCOMPARE(Config::Get().plang, QStringLiteral("Farsi"));
    // The question is open although Pick has returned: the page shows it without waiting for the
    // answer, which is why the test can look at it and click its buttons.
    WDialog* dialog = VisibleDialog();
    QVERIFY(dialog);
    // As a child of the page, the dialog is destroyed with it, and it blocks just the window it
    // belongs to.
    QCOMPARE(dialog->parentWidget(), s.page);
    QCOMPARE(dialog->windowModality(), Qt::WindowModal);
    // The English catalogue leaves these keys as they are.
    QCOMPARE(DialogMessage(dialog), QStringLiteral("<div>Restart now to use the new language?</div>"));
    QCOMPARE(DialogButtons(dialog), (QStringList{"Later", "Restart"}));
    QCOMPARE(restart.count(), 0);
    QVERIFY(Answer(dialog, answer));
    QCOMPARE(restart.count(), restarts);
    // The signal's argument tells whether the database is to be reset; a new language asks for a
    // plain restart.
    if (restarts) QCOMPARE(restart[0][0].toBool(), false); // the database stays
    QVERIFY(!VisibleDialog());
    // "Later" does not take the choice back: the new language stays stored and applies from the
    // next start.
    QCOMPARE(Stored("plang"), QStringLiteral("Farsi"));
}

void TestSettings::resetQuestion_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("restarts");
    QTest::newRow("cancel") << "Cancel" << 0;
    QTest::newRow("reset") << "Reset DB" << 1;
}

void TestSettings::resetQuestion() {
    QFETCH(QString, answer);
    QFETCH(int, restarts);
    Shown s;
    QSignalSpy restart(s.page, &SSettings::Restart);
    // Pressed with the keyboard, which also shows that the flat button can be used without a
    // mouse.
    QTest::keyClick(s.page->ResetButton(), Qt::Key_Space);
    WDialog* dialog = VisibleDialog();
    QVERIFY(dialog);
    QCOMPARE(dialog->parentWidget(), s.page);
    // The question has to mention the course files; only this part of the text is fixed, so the
    // rest may be reworded.
    QVERIFY(DialogMessage(dialog).contains(QStringLiteral("course files")));
    QCOMPARE(DialogButtons(dialog), (QStringList{"Cancel", "Reset DB"}));
    QVERIFY(Answer(dialog, answer));
    QCOMPARE(restart.count(), restarts);
    // True asks the receiver to reset the database along with the restart, unlike the false after
    // a language change.
    if (restarts) QCOMPARE(restart[0][0].toBool(), true);
    QVERIFY(!VisibleDialog());
    // The page itself deletes nothing: the window does, once it has closed.
    QVERIFY(QFile::exists(lib->Path("db/kv5.db")));
}

// Every control is named for a screen reader, tells its value, and is reached with
// the Tab key in page order.
void TestSettings::screenReaderAndKeyboard() {
    // Values that differ from the defaults where it counts, so a control that reports a fixed text
    // would be noticed; From is set because a disabled Till could not be reached by Tab.
    QVERIFY(Preset("dlfrom=2 dltill=6 arate=22050 pcache=7 ppause=1"));
    Shown s;
    SSettings* page = s.page;
    struct Expect {
        QWidget* widget;
        QString name;
        QString value; // empty: a button, whose state tells
    };
    // The order of this list is itself checked: the Tab walk below has to meet the entries in the
    // same sequence.
    const QList<Expect> expected = {
        {page->LanguageBox(), "Language", "English"},
        {page->ContinueBox(), "Continue Playback On Video Start", ""},
        {page->PauseBox(), "Pause and Resume on Window Focus", ""},
        {page->NextBox(), "Play Next Lesson", ""},
        {page->FromBox(), "From", "2"},
        {page->TillBox(), "Till", "6"},
        {page->BufferSlider(), "Buffer", "7MB"},
        {page->LowBox(), "Download Low Complexity File", ""},
        {page->GpuBox(), "Render Video Using GPU", ""},
        {page->QualityButton(1), "High", ""},
        {page->QualityButton(2), "Medium", ""},
        {page->QualityButton(3), "Low", ""},
        {page->DeviceBox(), "Output", "Default Output Device"},
        {page->SampleTypeBox(), "Sample Type", "Auto"},
        {page->SampleRateBox(), "Sample Rate", "22050"},
        {page->MonoBox(), "Mono Audio", ""},
        {page->AmplifyBox(), "Amplify Audio", ""},
        {page->ResetButton(), "Reset Application Database", ""},
    };
    for (const Expect& e : expected) {
        QAccessibleInterface* view = QAccessible::queryAccessibleInterface(e.widget);
        QVERIFY(view);
        QCOMPARE(SpokenName(e.widget), e.name);
        if (!e.value.isEmpty()) QCOMPARE(view->text(QAccessible::Value), e.value);
    }
    // Checked state is read from the accessible view and not from the widget: Pause was preset to
    // 1, low complexity is off and High is the selected quality.
    QVERIFY(QAccessible::queryAccessibleInterface(page->PauseBox())->state().checked);
    QVERIFY(!QAccessible::queryAccessibleInterface(page->LowBox())->state().checked);
    QVERIFY(QAccessible::queryAccessibleInterface(page->QualityButton(1))->state().checked);
    QAccessibleInterface* help = QAccessible::queryAccessibleInterface(page->HelpButton());
    QCOMPARE(help->text(QAccessible::Name), QStringLiteral("Settings Help"));
    // A button showing just an icon needs both a name and an action a reader can trigger.
    QVERIFY(help->actionInterface() &&
            help->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    auto* value = QAccessible::queryAccessibleInterface(page->BufferSlider())->valueInterface();
    QVERIFY(value);
    // The reader gets the bare number 7 here, while the text of the value above is "7MB" with its
    // unit.
    QCOMPARE(value->currentValue().toInt(), 7);

    // Tab from the back button walks every control in page order.
    s.window.activateWindow();
    // Key presses move the focus only in an active window, so the walk waits for it.
    QVERIFY(QTest::qWaitForWindowActive(&s.window));
    page->BackButton()->setFocus(Qt::TabFocusReason);
    QVERIFY(page->BackButton()->hasFocus());
    QWidgetList reached;
    // Forty steps are the limit, so a focus chain that loops among a few widgets ends the walk and
    // fails below, not hangs. Only the first visit of a widget is noted, which keeps the order
    // when the chain comes round.
    for (int step = 0; step < 40 && reached.size() < expected.size() + 1; ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* now = QApplication::focusWidget();
        if (!reached.contains(now)) reached << now;
    }
    QCOMPARE(reached.value(0), static_cast<QWidget*>(page->HelpButton()));
    // Position 0 is the help button checked above, so the first control of the form has to come
    // after it.
    int at = 0;
    for (const Expect& e : expected) {
        // The radio buttons of one group take one Tab stop: the checked one.
        if (qobject_cast<QRadioButton*>(e.widget) && !static_cast<QRadioButton*>(e.widget)->isChecked())
            continue;
        const int index = reached.indexOf(e.widget);
        // A control that Tab did not reach has index -1 and fails the same check as one met too
        // early. Other stops in between do no harm, as the positions only have to grow.
        QVERIFY2(index > at, qPrintable(e.name));
        at = index;
    }
}

// A screen reader changes a button through its action: a check box's toggle and a
// radio button's toggle change the state without a click, and are stored all the same.
void TestSettings::screenReaderActionsStore_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("stored");
    QTest::newRow("mono") << "Mono Audio"
                          << "amono"
                          << "1";
    QTest::newRow("continue") << "Continue Playback On Video Start"
                              << "pcont"
                              << "0";
    // Low is not selected at the start, so the toggle is a real change and the group has to store
    // 3.
    QTest::newRow("low quality") << "Low"
                                 << "vquality"
                                 << "3";
}

void TestSettings::screenReaderActionsStore() {
    QFETCH(QString, control);
    QFETCH(QString, key);
    QFETCH(QString, stored);
    Shown s;
    QWidget* w = Control(*s.page, control);
    QVERIFY(w);
    QAccessibleInterface* view = QAccessible::queryAccessibleInterface(w);
    QAccessibleActionInterface* actions = view->actionInterface();
    QVERIFY(actions);
    QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::toggleAction()));
    // Called on the interface a reader would use. A page that stored only on a click would leave
    // the old value here.
    actions->doAction(QAccessibleActionInterface::toggleAction());
    QCOMPARE(Stored(key), stored);
    QCOMPARE(InMemory(key), stored);
}

// A reader counts a scroll area's children, then asks for them one by one; the
// page may be hidden in between (the Back button), and its scroll bar with it. The
// count stays and every child counted is still there.
void TestSettings::readerWalksAPageThatIsHidden() {
    Shown s;
    s.window.resize(350, 400); // the form is longer: the vertical bar shows
    // The bar has to be visible first; otherwise hiding the page would take nothing away and the
    // test would show nothing.
    QTRY_VERIFY(s.page->ScrollArea()->verticalScrollBar()->isVisible());
    QAccessibleInterface* view = QAccessible::queryAccessibleInterface(s.page->ScrollArea());
    QVERIFY(view);
    const int counted = view->childCount();
    QVERIFY(counted >= 2); // the viewport and the bar's container
    s.page->hide();
    // Confirms that the bar went with the page, which is the state the count below has to survive.
    QVERIFY(!s.page->ScrollArea()->verticalScrollBar()->isVisible());
    QCOMPARE(view->childCount(), counted);
    for (int i = 0; i < counted; ++i)
        QVERIFY(view->child(i));
    // One past the last child is null, so the count is exact and not merely small enough.
    QVERIFY(!view->child(counted));
}

// The courses list's settings button shows the page; its restart goes through the
// panel to the window.
void TestSettings::sidePanelOpensThePage() {
    QWidget window;
    // The panel takes a function that is called with a database error; this one answers true
    // without looking at it.
    auto* side = new WSide(&window, [](const QSqlError&) { return true; });
    auto* layout = new QHBoxLayout(&window);
    layout->addWidget(side);
    window.resize(350, 800);
    window.show();
    side->BuildPages();
    SSettings* page = side->SettingsPage();
    QVERIFY(page);
    // isHidden tells that the page itself was hidden, which isVisible alone could not, as that
    // also depends on the parents.
    QVERIFY(page->isHidden());
    QSignalSpy idle(side, &WSide::ShowIdle);
    QSignalSpy restart(side, &WSide::Restart);
    side->CoursesPage()->SettingsButton()->click();
    QVERIFY(page->isVisible());
    // Opening the settings makes the panel report idle exactly once.
    QCOMPARE(idle.count(), 1);
    QTest::keyClick(page->ResetButton(), Qt::Key_Space);
    QVERIFY(Answer(VisibleDialog(), "Reset DB"));
    // The page's signal has to be passed on once; the next check shows that its argument, true for
    // a reset, arrives unchanged.
    QCOMPARE(restart.count(), 1);
    QCOMPARE(restart[0][0].toBool(), true);
    page->BackButton()->click();
    // The Back button hides the page and does not delete it, so the pointer can still be asked.
    QVERIFY(page->isHidden());
}

// The application object is made first and destroyed last, because the test object holds the text
// catalogue and its tests create widgets. qExec's result becomes the exit code, zero when the
// tests passed.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    TestSettings test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_settings.moc"
