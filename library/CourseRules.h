#pragma once
// Pure rules of the course contents tree: reading the course data JSON, which
// entries are shown and how they are numbered and gated, duration texts, the
// description test, the search rule of segments, the text page body and the
// media row's menu. Kept out of the widgets so that each can be checked on its
// own.
#include <QByteArray>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QVector>
#include <cstdint>

// --- Reading the course data ---

// A number of the course data: a whole number within the 32-bit signed range;
// a fraction, a value out of that range or anything but a number reads as 0.
int32_t JsonInt(const QJsonValue& value);
// A text of the course data; anything but a text reads as "".
QString JsonText(const QJsonValue& value);
// An item identifier: its hexadecimal text decoded into bytes (characters that
// are not hexadecimal digits are skipped, as the course data has always been
// read).
QByteArray ItemId(const QString& hex);
// Whether a text is an item identifier as media items carry one: exactly 24
// hexadecimal digits (either case). Only such an identifier names a media file.
bool IsItemId(const QString& text);

// Bit 0 of the user record's "confs": entries with "stat" 0 are shown too.
bool ShowsHidden(const QJsonObject& user);
// Whether the user record lists the exam `id` (raw bytes) as passed. The record's
// identifiers are compared as bytes, so upper- and lower-case hexadecimal both
// count; an empty identifier, or a listed text that does not decode to the same
// bytes, never does.
bool ExamPassed(const QJsonObject& user, const QByteArray& id);

// --- Which entries become what ---

enum class EntryKind {
    Skipped, // not shown and numberless: hidden by "stat", or a media entry without hosts
    Segment, // "seg"
    Media,   // "vid", "aud"
    Text,    // "txt", "dls"
    Exam,    // "exm"
    Unknown, // any other type: not shown, but it takes a number
};
// What an entry becomes, before numbering: the "stat" rule (0 hides unless
// showHidden) and the host rule (a "vid" or "aud" whose "cdn" array is empty).
// A "vid" or "aud" whose "_id" is not an item identifier (IsItemId) names no file
// that could be fetched or kept: it is left out like an entry of unknown type
// (it keeps its number, so the other rows keep theirs).
EntryKind ClassifyEntry(const QJsonObject& entry, bool showHidden);

// One entry of the content array as the page lays it out.
struct PlannedEntry {
    int index = 0; // in the content array
    EntryKind kind = EntryKind::Skipped;
    int number = 0;      // row number (1-based) for Media, Text, Exam and Unknown; 0 otherwise
    int segment = -1;    // content index of the segment that holds it, -1 for the page itself
    int gate = -1;       // content index of the prerequisite exam that governs it, -1 for none
    bool passed = false; // exams: listed as passed in the user record
};
// The layout of a whole content array, one element per entry in array order:
// the row counter counts every entry that is neither skipped nor a segment (an
// entry of unknown type too); a segment holds the rows up to the next shown
// segment; a shown exam with a non-zero "preq" gates every later entry, across
// segments, until the next such exam. An exam is itself governed by the gate
// before it.
QVector<PlannedEntry> PlanContents(const QJsonArray& content, const QJsonObject& user);

// --- Texts of a row ---

// A row's duration in seconds from its type and entry: "vid" and "aud" give
// "time" milliseconds (truncated to whole seconds), "txt" and "dls" "time"
// minutes, "exm" the "exam" object's "time" minutes. 0 means no time label.
int64_t RowDurationSeconds(const QString& type, const QJsonObject& entry);
// The time label's text: the duration as a time of day "h:mm:ss" in the system
// locale with a leading "0:" or "0:0" removed (5:07, 15:07, 0:45, 1:02:03); ""
// for a duration of a day or more, or below 0, which is no time of day.
QString DurationText(int64_t seconds);
// Whether a description gets a label: something is left after converting its
// HTML to plain text and removing every white-space character.
bool HasVisibleText(const QString& html);
// The rich text of a description label: the link colour, the line height, the
// direction mark (empty for segments) and the description.
QString ContentDescriptionHtml(const QString& linkColour, const QString& mark, const QString& description);
// The name label's text before eliding: "N. " + name.
QString NumberedName(int number, const QString& name);
// The style sheet of a row while it is current ("" when it is not).
QString CurrentRowStyle(bool current, const QString& background, const QString& text);
// A text page's body: "text" with every "/img" (exact case) replaced by the
// course folder's "data" path.
QString TextBody(const QString& text, const QDir& folder);

// --- Search ---

// A segment is visible when the term is empty, when one of its rows is, or when
// its name or description (as written) contains the lower-cased term in any
// letter case. Rows use SearchMatches (LibraryRules.h) on their lower-cased texts.
bool SegmentMatches(const QString& term, const QString& name, const QString& description, bool anyRowVisible);

// --- The media row's menu ---

struct MediaFileChoice {
    bool low = false;     // the low-complexity variant is meant
    QString path;         // the course folder's file of that variant
    int64_t expected = 0; // its expected size
    bool exists = false;  // the file is there
    bool shorter =
        false; // it is shorter than its header and the expected media (a missing file counts as 0 bytes)
};
// The file the menu's entries refer to: the low-complexity one when the setting
// asks for it (vlow) and the item has a second size, the regular one otherwise.
MediaFileChoice ChooseMediaFile(const QDir& folder, const QByteArray& id, const int64_t size[2], bool vlow);
