// GoogleTest main for the window tests: one QApplication for all of them, without a display.
#include <gtest/gtest.h>

#include <QApplication>

#include "window/about/ProductIdentity.h"
#include "window/app/Resources.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  // Tests may rename the application (for settings of their own); titles keep the product name.
  QApplication::setApplicationDisplayName(QString::fromUtf8(tindrel::identity::kProductName));
  tindrel::initResources();
  return RUN_ALL_TESTS();
}
