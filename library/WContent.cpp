/*
 * Builds and updates the rows of a course's contents. The constructors copy values out of the JSON
 * entry, while the labels come later, from Build, which the label accessors and SetCurrent call on
 * demand. SetPlayed, SetCurrent and Imported all end in RefreshProgress, which works out the state
 * and redraws the mark only when needed. Imported runs in the base first and then in WMedia or
 * WText, which read their own part of the new entry.
 */
#include "library/WContent.h"

#include "app/Branding.h"
#include "app/Config.h"
#include "app/IconTable.h"
#include "app/WDialog.h"
#include "library/CourseRules.h"
#include "library/LibraryRules.h"
#include "library/ProgressMark.h"
#include "library/ReferenceMetrics.h"
#include "library/WAction.h"
#include "library/WSegment.h"

#include <QAccessible>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QTextDocumentFragment>
#include <QVBoxLayout>

WContent::WContent(int number, const QJsonObject& entry, WSegment* segment, WExam* gate, Kind kind,
                   QWidget* parent)
    : WRow(QString(), QString(), kind == Media, parent), kind(kind), gate(gate), segment(segment),
      number(number) {
    type = JsonText(entry.value(QLatin1String("type")));
    title = JsonText(entry.value(QLatin1String("name")));
    shownDesc = JsonText(entry.value(QLatin1String("desc")));
    // The lower-case copies stand beside title and shownDesc, which keep the spelling for display.
    name = title.toLower();
    description = shownDesc.toLower();
    id = ItemId(JsonText(entry.value(QLatin1String("_id"))));
    seconds = RowDurationSeconds(type, entry);
    mark = DirectionMark(Config::Get().ltr);
    importing = entry.value(QLatin1String("importing")).toBool();
    if (importing) setEnabled(false);
}

// Type and duration are read again; the id, name and description stay as the constructor read
// them.
void WContent::Imported(const QJsonObject& entry) {
    if (!importing) return;
    // Cleared before the accessibility event below, so that a screen reader asking for the
    // description gets the progress instead of "Importing…".
    importing = false;
    type = JsonText(entry.value(QLatin1String("type")));
    seconds = RowDurationSeconds(type, entry);
    // A row not yet built needs nothing here: Build will use the new type and duration.
    if (nameLabel) {
        // An entry that had no duration got no time label from Build; it is added now in the same
        // place, just before the icon.
        if (seconds != 0 && !timeLabel) {
            auto* line = static_cast<QHBoxLayout*>(nameLabel->parentWidget()->layout());
            timeLabel = new QLabel(nameLabel->parentWidget());
            timeLabel->setObjectName(QStringLiteral("time"));
            timeLabel->setContentsMargins(4, 3, 4, 0);
            line->insertWidget(line->indexOf(iconLabel), timeLabel);
            timeLabel->show();
        }
        if (timeLabel) timeLabel->setText(DurationText(seconds));
        iconLabel->setPixmap(current ? Tinted(IconFor(type), QColor(QLatin1String(Branding.c6))) : IconFor(type));
    }
    setEnabled(true);
    // The mark is drawn in the name label's text colour, which can change when the row is enabled,
    // so it is redrawn even if the state stayed the same.
    markDrawn = false;
    RefreshProgress();
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&event);
    }
}

void WContent::Reserve(int height) {
    if (Built() || height < 0) return;
    setFixedHeight(height);
    reserved = true;
}

void WContent::Build() {
    if (nameLabel) return;
    // A fixed height sets both the minimum and the maximum. Both must be released, or the row
    // could not grow when its description appears.
    if (reserved) {
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
        reserved = false;
    }
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(15, 6, 15, 6);
    box->setSpacing(0);

    auto* top = new QWidget(this);
    top->setCursor(Qt::PointingHandCursor);
    auto* line = new QHBoxLayout(top);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(0);
    nameLabel = new QLabel(top);
    nameLabel->setObjectName(QStringLiteral("name"));
    nameLabel->setText(mark + VisibleName());
    nameLabel->setToolTip(title);
    line->addWidget(nameLabel);
    line->addStretch(1);
    markLabel = new QLabel(top);
    markLabel->setObjectName(QStringLiteral("mark"));
    markLabel->setContentsMargins(4, 0, 4, 0);
    line->addWidget(markLabel);
    if (seconds != 0) {
        timeLabel = new QLabel(DurationText(seconds), top);
        timeLabel->setObjectName(QStringLiteral("time"));
        timeLabel->setContentsMargins(4, 3, 4, 0);
        line->addWidget(timeLabel);
    }
    iconLabel = new QLabel(top);
    iconLabel->setPixmap(IconFor(type));
    line->addWidget(iconLabel);
    box->addWidget(top);
    // Shown now, not from the event loop as a new child of a visible row would be:
    // the row takes the height of its labels at once.
    top->show();

    // Earlier refreshes could only record the state, as there was no mark label. markDrawn is
    // still false, so the mark is drawn now even if the state has not changed since.
    RefreshProgress();

    // The description label comes when the row first becomes current (or is asked
    // for): hidden until then, it would only cost a parsed document per row.
    if (current) BuildDescription();
}

void WContent::BuildDescription() {
    if (descLabel || !HasVisibleText(shownDesc)) return;
    // The layout used at the end exists only after Build.
    Build();
    descLabel = new QLabel(this);
    descLabel->setObjectName(QStringLiteral("desc"));
    descLabel->setContentsMargins(0, 5, 0, 0);
    descLabel->setWordWrap(true);
    descLabel->setOpenExternalLinks(true);
    descLabel->setTextFormat(Qt::RichText);
    descLabel->setText(ContentDescriptionHtml(QString::fromLatin1(Branding.c12), mark, shownDesc));
    // A label made through DescriptionLabel on a row that is not current stays hidden until
    // SetCurrent shows it.
    descLabel->setVisible(current);
    layout()->addWidget(descLabel);
}

// The label accessors are const to callers but create widgets on first use, hence the cast. To
// find out whether labels exist without making them, use Built.
QLabel* WContent::NameLabel() const {
    const_cast<WContent*>(this)->Build();
    return nameLabel;
}

QLabel* WContent::TimeLabel() const {
    const_cast<WContent*>(this)->Build();
    return timeLabel;
}

QLabel* WContent::IconLabel() const {
    const_cast<WContent*>(this)->Build();
    return iconLabel;
}

QLabel* WContent::DescriptionLabel() const {
    const_cast<WContent*>(this)->BuildDescription();
    return descLabel;
}

bool WContent::Allowed() const {
    return !gate || gate->Passed();
}

void WContent::SetCurrent(bool value) {
    // Built while current still has its old value; the highlight, the description and the tinted
    // icon are then applied below to labels that exist.
    Build();
    current = value;
    if (value) BuildDescription();
    setStyleSheet(CurrentRowStyle(value, QString::fromLatin1(Branding.c5), QString::fromLatin1(Branding.c6)));
    // The light type icon would vanish on the light highlight: there it takes the text's colour.
    if (iconLabel)
        iconLabel->setPixmap(value ? Tinted(IconFor(type), QColor(QLatin1String(Branding.c6))) : IconFor(type));
    if (descLabel) descLabel->setVisible(value);
    // The state key does not cover the colour, so the redraw has to be forced. It follows the
    // style change because a row that is not current takes its mark colour from the name label's
    // palette.
    markDrawn = false; // in the colour of the highlight, or without it
    RefreshProgress();
    if (segment) {
        // The header is shared by all rows of the segment. When the highlight moves within one
        // segment, the old row must be cleared before the new one is set; the other way round,
        // clearing would unlock the header above the current row.
        WSegHead* head = segment->Head();
        head->SetClickable(!value);
        head->ArrowEffect()->setOpacity(value ? 0.3 : 0.999);
        if (value) segment->SetExpanded(true);
    }
    if (QAccessible::isActive()) {
        QAccessible::State changed;
        // Names the state bit that changed, not its new value, so it is set when the row loses the
        // highlight as well.
        changed.selected = true;
        QAccessibleStateChangeEvent event(this, changed);
        QAccessible::updateAccessibility(&event);
    }
}

// Only asks: the gate is not checked and the highlight is not set here; both are left to whoever
// handles the signal.
void WContent::Pressed() {
    emit Selected(this);
}

QString WContent::VisibleName() const {
    // The width limit is measured with the reference metrics, not the row's own width, so resizing
    // the row does not change the text.
    return ReferenceMetrics().elidedText(NumberedName(number, title), Qt::ElideRight, 2300);
}

QLabel* WContent::MarkLabel() const {
    const_cast<WContent*>(this)->Build();
    return markLabel;
}

Progress::State WContent::State() const {
    const Progress::Kind k = kind == Media  ? Progress::Kind::Media
                             : kind == Exam ? Progress::Kind::Exam
                                            : Progress::Kind::Page;
    // The cast relies on WExam alone passing Exam as its kind. Passed reads the ExamItem that
    // WExam's constructor creates last, so State must not be called on an exam row before that,
    // for instance from WContent's constructor.
    const bool passed = kind == Exam && static_cast<const WExam*>(this)->Passed();
    return Progress::StateOf(k, !Allowed(), passed, Progress::Marked(played, 0), played, int(seconds));
}

int WContent::Percent() const {
    return kind == Media ? Progress::SharePercent(played, int(seconds)) : 0;
}

void WContent::SetPlayed(const QByteArray& bits) {
    played = bits;
    RefreshProgress();
}

Progress::State WContent::RefreshProgress() {
    const Progress::State state = State();
    // The share counts only while in progress; in other states a changed percentage causes neither
    // a redraw nor an event.
    const int percent = state == Progress::State::InProgress ? Percent() : 0;
    // Packs state and share into one number: a state of value 2 at 45 percent gives 2045. The
    // factor 1000 leaves room for the percentage, so two states never share a key.
    const int key = int(state) * 1000 + percent;
    const bool changed = key != stateKey;
    stateKey = key;
    if (markLabel && (changed || !markDrawn)) {
        markDrawn = true;
        // The colour of the row's text: the current row's highlight included.
        const QColor colour =
            current ? QColor(QLatin1String(Branding.c6)) : nameLabel->palette().color(QPalette::WindowText);
        markLabel->setPixmap(ProgressMark(state, percent, colour, devicePixelRatioF()));
        markLabel->setToolTip(Progress::StateText(state, percent));
    }
    // Also sent for a row without labels, since its description can be asked for before it is
    // built.
    if (changed && QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&event);
    }
    return state;
}

QString WContent::AccessibleDescription() const {
    if (importing) return Progress::RowDescription(tr("Importing…"), VisibleDescription());
    return Progress::RowDescription(Progress::StateText(State(), Percent()), VisibleDescription());
}

QString WContent::VisibleDescription() const {
    if (!HasVisibleText(shownDesc)) return QString();
    return QTextDocumentFragment::fromHtml(shownDesc).toPlainText().trimmed();
}

WMedia::WMedia(int number, const QJsonObject& entry, WSegment* segment, WExam* gate, const QDir& folder,
               SCourse* page, QWidget* parent)
    : WContent(number, entry, segment, gate, Media, parent), page(page), folder(folder) {
    // Relies on the base constructor having read the id, type, name and duration, which ReadItem
    // takes from there and not from the entry.
    ReadItem(entry);
}

void WMedia::Imported(const QJsonObject& entry) {
    // Tested before the base call, which clears the flag. The base must still run before ReadItem,
    // which uses the new type and duration.
    if (!Importing()) return;
    WContent::Imported(entry);
    // Starts from an empty item because ReadItem appends marks; the old ones would otherwise
    // remain in front of the new.
    item = MediaItem();
    ReadItem(entry);
}

void WMedia::ReadItem(const QJsonObject& entry) {
    item.id = Id();
    item.audio = Type() == QLatin1String("aud");
    const QJsonArray sizes = entry.value(QLatin1String("size")).toArray();
    const QJsonArray hosts = entry.value(QLatin1String("cdn")).toArray();
    // Both arrays hold one value per file variant. Past the end of a short or absent array, at()
    // gives an undefined value and does not fail.
    for (int i = 0; i < 2; ++i) {
        item.size[i] = JsonInt(sizes.at(i));
        item.cdn[i] = JsonInt(hosts.at(i));
    }
    item.name = Name();
    item.duration = Duration();
    const QJsonArray marks = entry.value(QLatin1String("items")).toArray();
    item.marks.reserve(marks.size());
    for (const QJsonValue& value : marks) {
        const QJsonObject m = value.toObject();
        item.marks.append(
            Mark{JsonText(m.value(QLatin1String("name"))), JsonInt(m.value(QLatin1String("time")))});
    }
    picture = JsonText(entry.value(QLatin1String("img")));
}

void WMedia::RunMenu(const QPoint& globalPos) {
    const MediaFileChoice file = ChooseMediaFile(folder, item.id, item.size, Config::Get().vlow);
    // exec runs its own event loop, in which the row can be destroyed and its child menu with it.
    // The guarded pointer then turns null, and nothing after exec may touch the row's members.
    QPointer<QMenu> menu = new QMenu(this);
    // An expected size of 0 means there is no file to fetch.
    if (file.shorter && file.expected > 0) {
        auto* entry = new WAction(tr("Add to Download List"), menu);
        // Copied into the handler, so the request names the variant this menu was built for.
        const bool low = file.low;
        connect(entry, &QAction::triggered, this, [this, low] { emit AddDownloadRequested(this, low); });
        menu->addAction(entry);
    }
    if (file.exists) {
        auto* entry = new WAction(tr("Delete File"), menu);
        connect(entry, &QAction::triggered, this, &WMedia::AskDeleteFile);
        menu->addAction(entry);
    }
    menu->exec(globalPos);
    delete menu; // null when the row went away while the menu ran
}

void WMedia::AskDeleteFile() {
    auto* dialog = new WDialog(this);
    dialog->AddButton(tr("Cancel"));
    // The button's handler runs later, when the row may be gone; the guarded pointer makes it do
    // nothing then.
    QPointer<WMedia> self(this);
    dialog->AddButton(tr("Delete File"), [self] {
        if (self) emit self->DeleteFileRequested(self);
    });
    // Escaped so that a "<" or "&" in the name is not read as markup.
    dialog->SetMessage(tr("Delete %1 File?").arg(Name().toHtmlEscaped()), true);
}

WText::WText(int number, const QJsonObject& entry, WSegment* segment, WExam* gate, const QDir& folder,
             QWidget* parent)
    : WContent(number, entry, segment, gate, Text, parent),
      body(TextBody(JsonText(entry.value(QLatin1String("text"))), folder)), folder(folder) {}

void WText::Imported(const QJsonObject& entry) {
    if (!Importing()) return;
    WContent::Imported(entry);
    // The folder is kept as a member for this second pass, which resolves the new text's image
    // paths just as the constructor did.
    body = TextBody(JsonText(entry.value(QLatin1String("text"))), folder);
}

WExam::WExam(int number, const QJsonObject& entry, WSegment* segment, WExam* gate, bool passed,
             QWidget* parent)
    : WContent(number, entry, segment, gate, Exam, parent), entry(entry) {
    // The exam's settings sit in the nested "exam" object, its questions in "items" beside it. If
    // "exam" is absent, toObject gives an empty object and the reads below get undefined values.
    const QJsonObject exam = entry.value(QLatin1String("exam")).toObject();
    questions = entry.value(QLatin1String("items")).toArray();
    ExamData data;
    data.id = ExamIdBytes(JsonText(entry.value(QLatin1String("_id"))));
    data.name = Name();
    data.prerequisite = JsonInt(exam.value(QLatin1String("preq"))) != 0;
    data.online = JsonInt(exam.value(QLatin1String("online"))) != 0;
    data.mark = JsonInt(exam.value(QLatin1String("mark")));
    data.time = ExamMinutes(JsonInt(exam.value(QLatin1String("time"))));
    data.wait = ExamMinutes(JsonInt(exam.value(QLatin1String("wait"))));
    data.questions = ReadQuestions(questions);
    // Takes over data, which must not be used afterwards. The row is the parent and so deletes the
    // item. Passed, Active and the other accessors go through this pointer and are valid only from
    // here on.
    item = new ExamItem(std::move(data), passed, this);
}
