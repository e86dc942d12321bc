#include "resources/Resources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE names a function declared at global scope, so this stays
// outside any namespace.
void QuorvelInitResources() {
    Q_INIT_RESOURCE(quorvel_resources);
    Q_INIT_RESOURCE(quorvel_catalogues);
}
