#include "window/Win.h"

#include "app/Database.h"
#include "app/Reset.h"
#include "app/WDialog.h"

#include <QSqlError>

Win::Win() : QFrame(nullptr) {
    setAttribute(Qt::WA_DontCreateNativeAncestors);
    setWindowModality(Qt::NonModal);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setFocusPolicy(Qt::ClickFocus);
    setLayoutDirection(Qt::LeftToRight);
    setMinimumSize(352, 198);
    resize(900, 600);
    show();
}

bool Win::DbError(const QSqlError& error) {
    if (error.type() == QSqlError::NoError) return false;
    auto* dialog = new WDialog(this);
    dialog->AddButton(tr("Reset APP"), [] { ResetDatabase(); });
    dialog->SetMessage(DbErrorMessage(error), true);
    return true;
}
