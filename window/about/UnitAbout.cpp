#include "about/UnitAbout.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <QVBoxLayout>
#include <QWindow>

#include "about/ClickableLabel.h"
#include "about/ProductIdentity.h"
#include "about/UnitCommon.h"

namespace {

constexpr int kClientWidth = 351;
constexpr int kClientHeight = 314;
constexpr int kIconSize = 128;

// Set on the window itself so it wins over the application's theme for these few rules; the
// theme still gives the window its background and the plain labels their colour. The links stay
// blue, as links are expected to be, in a shade that reads on graphite; the name takes the
// theme's gold.
constexpr char kStyle[] = R"(
QLabel { font-family: Tahoma; font-size: 11px; }
QLabel#lblProductName, QLabel#lblVersion { font-size: 13px; }
QLabel#lblProductName { color: #f0c65e; }
QLabel#lblAbout, QLabel#lblSupport, QLabel#lblEmail { color: #6cb0ff; text-decoration: underline; }
)";

QPixmap renderIcon(qreal devicePixelRatio) {
  QPixmap pixmap(QSize(kIconSize, kIconSize) * devicePixelRatio);
  pixmap.setDevicePixelRatio(devicePixelRatio);
  pixmap.fill(Qt::transparent);
  QSvgRenderer renderer(QStringLiteral(":/tindrel.svg"));
  QPainter painter(&pixmap);
  renderer.render(&painter, QRectF(0, 0, kIconSize, kIconSize));
  return pixmap;
}

template <typename Label>
Label* addLabel(QVBoxLayout* stack, const char* name, int height) {
  auto* label = new Label(stack->parentWidget());
  label->setObjectName(QString::fromLatin1(name));
  label->setFixedHeight(height);
  label->setAlignment(Qt::AlignCenter);
  stack->addWidget(label);
  return label;
}

// A link to a place that does not exist is not offered: the product name stays as plain text,
// the maker's links are not shown at all (the icon takes their room).
enum class WhenMissing { PlainText, Hidden };

void offerLink(ClickableLabel* label, WebLink link, WhenMissing missing) {
  const bool exists = !WebLinkTarget(link).isEmpty();
  if (missing == WhenMissing::Hidden) {
    label->setVisible(exists);
    return;
  }
  label->setCursor(exists ? Qt::PointingHandCursor : Qt::ArrowCursor);
  label->setFocusPolicy(exists ? Qt::TabFocus : Qt::NoFocus);
}

}  // namespace

TfrmAbout::TfrmAbout(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmAbout"));
  setWindowTitle(QStringLiteral("About"));
  setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
  setFixedSize(kClientWidth, kClientHeight);
  QFont tahoma(QStringLiteral("Tahoma"));
  tahoma.setPixelSize(11);
  setFont(tahoma);
  setStyleSheet(QString::fromLatin1(kStyle));

  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(0);

  Image1 = new QLabel(this);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setAlignment(Qt::AlignCenter);
  Image1->setPixmap(renderIcon(devicePixelRatioF()));
  stack->addWidget(Image1, 1);

  lblProductName = addLabel<ClickableLabel>(stack, "lblProductName", 36);
  lblVersion = addLabel<QLabel>(stack, "lblVersion", 32);
  lblCopyright = addLabel<QLabel>(stack, "lblCopyright", 27);
  lblAbout = addLabel<ClickableLabel>(stack, "lblAbout", 24);
  lblSupport = addLabel<ClickableLabel>(stack, "lblSupport", 27);
  lblEmail = addLabel<ClickableLabel>(stack, "lblEmail", 26);

  connect(lblProductName, &ClickableLabel::clicked, this, [] { ShellOpen(WebLink::UserGuide); });
  connect(lblAbout, &ClickableLabel::clicked, this, [] { ShellOpen(WebLink::MakerAbout); });
  connect(lblSupport, &ClickableLabel::clicked, this, [] { ShellOpen(WebLink::MakerSupport); });
  connect(lblEmail, &ClickableLabel::clicked, this, [] { ShellOpen(WebLink::SupportMail); });
}

void TfrmAbout::ShowOver(QWidget* owner) {
  if (!isVisible() && owner) {
    // Owned by the main window, as a dialog should be: it stays above it and does not get a
    // taskbar entry of its own.
    winId();
    windowHandle()->setTransientParent(owner->window()->windowHandle());
    adjustPosition(owner);
  }
  show();
  raise();
  activateWindow();
}

void TfrmAbout::showEvent(QShowEvent* event) {
  FormShow();
  QDialog::showEvent(event);
}

void TfrmAbout::FormShow() {
  using namespace tindrel::identity;
  lblProductName->setText(QString::fromUtf8(kProductName));
  lblVersion->setText(QStringLiteral("Version: ") + QString::fromUtf8(kVersion));
  lblCopyright->setText(QString::fromUtf8(kCopyright));
  lblAbout->setText(QStringLiteral("About: ") + QString::fromUtf8(kMakerAboutPage));
  lblSupport->setText(QStringLiteral("Support: ") + QString::fromUtf8(kMakerSupportPage));
  lblEmail->setText(QString::fromUtf8(kSupportMailbox));
  offerLink(lblProductName, WebLink::UserGuide, WhenMissing::PlainText);
  offerLink(lblAbout, WebLink::MakerAbout, WhenMissing::Hidden);
  offerLink(lblSupport, WebLink::MakerSupport, WhenMissing::Hidden);
  offerLink(lblEmail, WebLink::SupportMail, WhenMissing::Hidden);
  layout()->activate();  // the icon takes the room of hidden links before the window is drawn
}
