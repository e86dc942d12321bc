#pragma once
// The fuzz entry for a course's content array as the contents tree and the exam
// view read it: the layout of the rows (kinds, numbers, segments, gates), each
// row's duration and time label, item identifiers, the text page body, the exam
// data with its refusal, and the pictures the window fetches.
#include <QJsonArray>
#include <QJsonObject>
#include <cstddef>
#include <cstdint>

// Input: a JSON array (the content, with an empty user record) or an object with
// "content" (array) and "user" (object). Returns the number of rows laid out
// (neither skipped nor a segment), or -1 when the bytes are no such JSON.
// Traps when a reading breaks one of its own promises.
int FuzzContent(const uint8_t* data, size_t size);

// The same checks on content and user record already read (the course package
// target runs them on every package it accepts, with `accepted` set: then every
// media entry names a file and every exam can be held).
int CheckContent(const QJsonArray& content, const QJsonObject& user, bool accepted);
