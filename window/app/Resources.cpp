#include "app/Resources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE has to be used outside any namespace.
static void initTindrelQrc() {
  Q_INIT_RESOURCE(tindrel);
}

void tindrel::initResources() {
  static const bool once = (initTindrelQrc(), true);
  (void)once;
}
