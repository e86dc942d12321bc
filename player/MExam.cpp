#include "player/MExam.h"

MExam::MExam(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("Body"));
    hide();
}

void MExam::Show(const QJsonObject& exam) {
    item = exam;
    show();
}
