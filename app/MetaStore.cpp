#include "app/MetaStore.h"

#include <QSqlQuery>
#include <QVariant>

namespace MetaStore {

qint64 Number(const QByteArray& id) {
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT num FROM metas WHERE id=? AND key=0"));
    q.addBindValue(id);
    return q.exec() && q.next() ? q.value(0).toLongLong() : 0;
}

bool SetNumber(const QByteArray& id, qint64 num) {
    QSqlQuery q;
    q.prepare(QStringLiteral("REPLACE INTO metas (id, key, num) VALUES (?, 0, ?)"));
    q.addBindValue(id);
    q.addBindValue(num);
    return q.exec();
}

} // namespace MetaStore
