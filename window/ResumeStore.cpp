/*
 * Stores a position with a single REPLACE statement, binding the two values in the order of their
 * placeholders.
 */
#include "window/ResumeStore.h"

#include <QSqlQuery>
#include <QVariant>

namespace ResumeStore {

bool Save(const QByteArray& id, int second) {
    QSqlQuery q;
    q.prepare(QStringLiteral("REPLACE INTO metas (id, key, num) VALUES (?, 0, ?)"));
    q.addBindValue(id);
    q.addBindValue(second);
    return q.exec();
}

} // namespace ResumeStore
