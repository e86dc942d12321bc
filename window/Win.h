#pragma once
// The program's only top-level window: a frameless frame that shows itself when
// it is constructed. It quits the application when it is closed.
#include <QFrame>

class QSqlError;

class Win final : public QFrame {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Win)
public:
    Win();

    // Shows the database error dialog over the window when the error is an
    // error; its "Reset APP" button resets the database and restarts the
    // program. True when the dialog was shown (the caller abandons its operation).
    bool DbError(const QSqlError& error);
};
