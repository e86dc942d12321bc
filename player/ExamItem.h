#pragma once
// An exam of the open course, shared by its row in the contents tree (which owns
// it) and the exam view: the fixed values of the course data, and the two states
// the view changes: passed (which opens the rows the exam gates) and active (an
// attempt is running; the main window keeps the learner on the exam meanwhile).
// GUI thread only.
#include "player/ExamRules.h"

#include <QObject>

class ExamItem final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ExamItem)
public:
    ExamItem(ExamData data, bool passed, QObject* parent = nullptr)
        : QObject(parent), exam(std::move(data)), passed(passed) {}

    const ExamData& Data() const { return exam; }
    bool Passed() const { return passed; }
    void SetPassed(bool value) { passed = value; }
    bool Active() const { return active; }
    void SetActive(bool value) { active = value; }

private:
    ExamData exam;
    bool passed;
    bool active = false;
};
