// GoogleTest main for the window tests: one QApplication for all of them, without a display.
#include <gtest/gtest.h>

#include <QApplication>

#include "window/app/Resources.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  tindrel::initResources();
  return RUN_ALL_TESTS();
}
