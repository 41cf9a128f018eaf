/*
 * Builds the main window, wires its controls to their commands and keeps the file list. The
 * constructor makes the controls first, then the connections, then resets the image. Paths picked
 * in a dialog become rows of the file list; commands read the selected rows back as ascending
 * numbers, ask the user where needed, and look the paths up again by row. The frame list, the
 * filmstrip and the preview share one CurrentImage and ask for its delays when they need them. The
 * batch panel's height follows its texts and whether a split runs.
 */
#include "app/Unit1.h"

#include <QAction>
#include <QApplication>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <utility>

#include "about/ClickableLabel.h"
#include "about/UnitAbout.h"
#include "app/FileListView.h"
#include "common/Dialogs.h"
#include "common/MiddleElidedLabel.h"
#include "frames/ChangeView.h"
#include "frames/Filmstrip.h"
#include "frames/FrameComposer.h"
#include "frames/FramePlayer.h"
#include "frames/FrameTiming.h"
#include "frames/PreviewBar.h"
#include "frames/PreviewCanvas.h"
#include "tindrel/Engine.h"
#include "work/BackgroundPriority.h"
#include "work/FileOpener.h"

namespace {

constexpr int kClientWidth = 616;
constexpr int kClientHeight = 496;
// The file list at the first size: five rows under its header. The split between the batch
// area and the frames is the user's (a splitter, remembered); the frames take every pixel more.
constexpr int kFileListHeight = 107;
// The smallest window at which every button, label and the preview strip are whole.
constexpr int kMinimumWidth = 600;
constexpr int kMinimumHeight = 420;
// Room for the buttons above the two text rows: with a margin of 3 and rows of 14 set 6 apart, the
// rows start at 55 and 75, and the buttons end at 21 + 25 = 46.
constexpr int kBatchPanelHeight = 92;
// Only the row of buttons while there is nothing to tell: no split runs, no texts from one.
constexpr int kCompactBatchHeight = 33;
constexpr int kButtonTop = 21;
// Centres the 25-pixel buttons in the compact panel: 4 above, 4 + 25 = 29, and 4 left of the 33.
constexpr int kCompactButtonTop = 4;
constexpr int kSplitterHandle = 5;
constexpr int kFrameListWidth = 89;
constexpr int kFrameItemHeight = 13;
constexpr int kBottomBarHeight = 40;
constexpr int kTopLabelHeight = 13;
constexpr int kTipHeight = 14;
constexpr int kLabelMargin = 3;
constexpr int kMenuPictureSize = 19;
constexpr int kSplitBarWidth = 160;

// Keeps every row of the frame list at one fixed height, whatever the style's padding, and
// gives each row's tooltip (its frame's delay) when it is asked for: a million rows are never
// given one each.
class FrameRowDelegate : public QStyledItemDelegate {
 public:
  FrameRowDelegate(int height, std::function<QString(int)> toolTip, QObject* parent)
      : QStyledItemDelegate(parent), height_(height), toolTip_(std::move(toolTip)) {}
  // Only the height is replaced; the width stays the style's, so a longer frame name still gets
  // its room.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return {QStyledItemDelegate::sizeHint(option, index).width(), height_};
  }
  bool helpEvent(QHelpEvent* event,
                 QAbstractItemView* view,
                 const QStyleOptionViewItem& option,
                 const QModelIndex& index) override {
    // Other help events, and a pointer below the last row, where the index is not valid, keep the
    // standard handling.
    if (event->type() != QEvent::ToolTip || !index.isValid())
      return QStyledItemDelegate::helpEvent(event, view, option, index);
    QToolTip::showText(event->globalPos(), toolTip_(index.row()), view);
    return true;
  }

 private:
  int height_;
  std::function<QString(int)> toolTip_;
};

QFont windowFont() {
  // Tahoma where it is installed; otherwise the desktop's own sans font at the same size.
  QFont font = QFontDatabase::hasFamily(QStringLiteral("Tahoma"))
                   ? QFont(QStringLiteral("Tahoma"))
                   : QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  // Pixels rather than points, because the buttons and labels this text must fit in are sized in
  // pixels too.
  font.setPixelSize(11);
  return font;
}

QLabel* centredLabel(QWidget* parent, const char* name) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setAlignment(Qt::AlignCenter);
  return label;
}

// The rectangle is relative to the parent. These buttons are never added to the panel's layout, so
// they stay where they are put until code moves them.
QPushButton* placedButton(QWidget* parent, const char* name, const char* caption, QRect where) {
  auto* button = new QPushButton(QString::fromLatin1(caption), parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setGeometry(where);
  return button;
}

// Hidden until work runs.
QProgressBar* progressBar(QWidget* parent, const char* name) {
  auto* bar = new QProgressBar(parent);
  bar->setObjectName(QString::fromLatin1(name));
  bar->setTextVisible(false);
  bar->hide();
  return bar;
}

QWidget* panel(QWidget* parent, const char* name, int height) {
  auto* widget = new QWidget(parent);
  widget->setObjectName(QString::fromLatin1(name));
  // Lets a style sheet paint the background of this plain widget.
  widget->setAttribute(Qt::WA_StyledBackground);
  widget->setFixedHeight(height);
  return widget;
}

// Rows whose cell in `column` is selected, ascending.
std::vector<int> sortedSelectedRows(const QAbstractItemView& view, int column) {
  std::vector<int> rows;
  for (const QModelIndex& index : view.selectionModel()->selectedRows(column))
    rows.push_back(index.row());
  // The selection model does not promise row order, and Button4Click relies on ascending rows when
  // it deletes from the end.
  std::sort(rows.begin(), rows.end());
  return rows;
}

}  // namespace

TForm1::TForm1(tindrel::Dialogs& dialogs, QWidget* parent) : QWidget(parent), dialogs_(dialogs) {
  setObjectName(QStringLiteral("Form1"));
  setFont(windowFont());
  setWindowIcon(QIcon(QStringLiteral(":/tindrel.svg")));
  setBackgroundRole(QPalette::Button);
  setMinimumSize(kMinimumWidth, kMinimumHeight);
  resize(kClientWidth, kClientHeight);
  setAcceptDrops(true);
  createControls();
  connectCommands();
  // Must come after connectCommands, which calls connectResults: slots run in the order they were
  // connected, so showResults fills the results panel before splitFinished reads its rows for the
  // end message.
  connectWork();
  FormCreate();
}

// Drops the loaded image while the other members still exist. The child widgets go later, when the
// base class deletes its children.
TForm1::~TForm1() {
  FormDestroy();
}

// The order of creation matters where one control is handed to another: Panel2 before PreviewBar1,
// ListBox1 before Filmstrip1, Composer1 before shown_. Controls are owned by their Qt parents, so
// none is deleted by hand; those made without a parent get one when they are put into a scroll
// area or a layout.
void TForm1::createControls() {
  // Two columns: the first is hidden and its cells stay blank, the second holds the path that
  // filePathAt reads.
  ListView1 = new FileListView(0, 2, this);
  ListView1->setObjectName(QStringLiteral("ListView1"));
  // The header plus one row of 17 pixels, the row height set below, so at least one file stays
  // visible however far the splitter is dragged.
  ListView1->setMinimumHeight(ListView1->horizontalHeader()->sizeHint().height() + 17);
  ListView1->setHorizontalHeaderLabels({QString(), QStringLiteral("Path")});
  ListView1->setColumnHidden(0, true);
  // The Path column fills the list and long paths lose their middle, so file names stay seen.
  ListView1->horizontalHeader()->setStretchLastSection(true);
  ListView1->setTextElideMode(Qt::ElideMiddle);
  ListView1->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  ListView1->horizontalHeader()->setHighlightSections(false);
  ListView1->verticalHeader()->hide();
  ListView1->verticalHeader()->setDefaultSectionSize(17);
  ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
  ListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
  ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ListView1->setWordWrap(false);
  ListView1->setShowGrid(false);
  ListView1->setTabKeyNavigation(false);  // Tab leaves the list, never walks (and loads) rows

  Panel3 = panel(this, "Panel3", kBatchPanelHeight);
  Label2 = centredLabel(Panel3, "Label2");
  Label2->setFixedHeight(kTopLabelHeight);
  // The 21 in these rectangles equals kButtonTop. showBatchRoom later changes only the top, so the
  // left edges and sizes given here are final.
  Open = placedButton(Panel3, "Open", "Open", {24, 21, 105, 25});
  Button7 = placedButton(Panel3, "Button7", "Select All", {137, 21, 105, 25});
  Button4 = placedButton(Panel3, "Button4", "Delete Selected", {251, 21, 105, 25});
  Button5 = placedButton(Panel3, "Button5", "Split Selected", {364, 21, 105, 25});
  Button8 = placedButton(Panel3, "Button8", "Cancel Split", {478, 21, 105, 25});
  // One line each: long texts (paths, a cut GIF's) lose their middle, never both ends; the
  // tooltip holds the whole.
  lblSplitProgressFrameTips = new MiddleElidedLabel(Panel3);
  lblSplitProgressFrameTips->setObjectName(QStringLiteral("lblSplitProgressFrameTips"));
  lblSplitProgressFrameTips->setAlignment(Qt::AlignCenter);
  lblSplitProgressGIFTips = new MiddleElidedLabel(Panel3);
  lblSplitProgressGIFTips->setObjectName(QStringLiteral("lblSplitProgressGIFTips"));
  lblSplitProgressGIFTips->setAlignment(Qt::AlignCenter);
  pbSplitProgressFrames = progressBar(Panel3, "pbSplitProgressFrames");
  pbSplitProgressGIFs = progressBar(Panel3, "pbSplitProgressGIFs");
  // Places the labels and bars only. The stretch between Label2 and the two rows pushes the rows
  // to the bottom and leaves the band in which the buttons stand.
  auto* batch = new QVBoxLayout(Panel3);
  batch->setContentsMargins(kLabelMargin, 0, kLabelMargin, kLabelMargin);
  batch->setSpacing(2 * kLabelMargin);
  batch->addWidget(Label2);
  batch->addStretch();
  for (auto [tip, bar] : {std::pair(lblSplitProgressFrameTips, pbSplitProgressFrames),
                          std::pair(lblSplitProgressGIFTips, pbSplitProgressGIFs)}) {
    tip->setFixedHeight(kTipHeight);
    bar->setFixedSize(kSplitBarWidth, kTipHeight);
    auto* row = new QHBoxLayout;
    row->setSpacing(kLabelMargin);
    // The text takes all the width the bar does not use; a hidden bar takes none, so the text then
    // has the whole row.
    row->addWidget(tip, 1);
    row->addWidget(bar);
    batch->addLayout(row);
  }

  ListBox1 = new QListWidget(this);
  ListBox1->setObjectName(QStringLiteral("ListBox1"));
  ListBox1->setFixedWidth(kFrameListWidth);
  ListBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // Lets the list measure one row and use that size for all, which FrameRowDelegate's fixed height
  // makes valid and which matters with very many frames.
  ListBox1->setUniformItemSizes(true);
  ListBox1->setItemDelegate(new FrameRowDelegate(
      kFrameItemHeight,
      [this](int row) {
        // A row's number is its frame's index. The image is read when the tooltip is asked for, so
        // the delegate needs no update when another GIF is loaded.
        return tindrel::delayExplained(tindrel::frameDelayOf(CurrentImage, std::size_t(row)));
      },
      ListBox1));

  PreviewArea = new QScrollArea(this);
  PreviewArea->setObjectName(QStringLiteral("PreviewArea"));
  PreviewArea->setFrameShape(QFrame::NoFrame);
  PreviewArea->setWidgetResizable(true);
  PreviewArea->setFocusPolicy(Qt::NoFocus);  // Tab goes to the preview inside, which takes keys
  Panel2 = new PreviewCanvas;
  Panel2->setObjectName(QStringLiteral("Panel2"));
  Panel2->setAttribute(Qt::WA_StyledBackground);
  Panel2->setAutoFillBackground(true);
  // The scroll area takes ownership of the canvas, which was created without a parent.
  PreviewArea->setWidget(Panel2);
  PreviewBar1 = new PreviewBar(*Panel2, this);
  PreviewBar1->setObjectName(QStringLiteral("PreviewBar1"));
  Filmstrip1 = new Filmstrip(this);
  Filmstrip1->setObjectName(QStringLiteral("Filmstrip1"));
  // Gives the strip the frame list to follow; markShownInList later scrolls the strip with an
  // index taken from that list's model.
  Filmstrip1->follow(*ListBox1);
  Filmstrip1->setDelaySource(
      [this](std::size_t frame) { return tindrel::frameDelayOf(CurrentImage, frame); });
  Player1 = new FramePlayer(this);
  Player1->setObjectName(QStringLiteral("Player1"));
  Composer1 = new FrameComposer(this);
  Composer1->setObjectName(QStringLiteral("Composer1"));
  Opener1 = new tindrel::FileOpener(this);
  Opener1->setObjectName(QStringLiteral("Opener1"));
  // Refers to CurrentImage itself, so loading a GIF assigns a new value to that member and this
  // object need not be made again.
  shown_ = std::make_unique<ShownFrame>(CurrentImage, *Composer1);
  Changes1 = new ChangeView(this);
  Changes1->setObjectName(QStringLiteral("Changes1"));

  Panel1 = panel(this, "Panel1", kBottomBarHeight);
  Button2 = placedButton(Panel1, "Button2", "Save Selected Frames", {4, 6, 127, 25});
  Button3 = placedButton(Panel1, "Button3", "Save All Frames", {137, 6, 96, 25});
  // A thin bar under both Save buttons; the cancel stands where the bar and the count leave room.
  pbSaveProgress = progressBar(Panel1, "pbSaveProgress");
  // Spans both Save buttons: it starts at 4 and ends at 4 + 229 = 233, where Button3 ends (137 +
  // 96). Its top at 33 clears the buttons, which end at 31, and 33 + 5 = 38 fits the 40-pixel
  // panel.
  pbSaveProgress->setGeometry(4, 33, 229, 5);
  // Ends at 282 + 80 = 362. At the minimum width of 600 the right-aligned Label1 starts at 600 - 3
  // - 215 = 382, so the two do not meet.
  btnCancelSave = placedButton(Panel1, "btnCancelSave", "Cancel Save", {282, 6, 80, 25});
  ImgList = new ClickableLabel(Panel1);
  ImgList->setObjectName(QStringLiteral("ImgList"));
  ImgList->setGeometry(251, 9, kMenuPictureSize, kMenuPictureSize);
  ImgList->setPixmap(QIcon(QStringLiteral(":/menu.svg")).pixmap(kMenuPictureSize));
  ImgList->setToolTip(QStringLiteral("Menu"));
  ImgList->setHoverHighlight(true);
  // Makes a right click emit customContextMenuRequested, which connectCommands answers with
  // PopupMenu1.
  ImgList->setContextMenuPolicy(Qt::CustomContextMenu);
  Label1 = centredLabel(Panel1, "Label1");
  Label1->setFixedWidth(215);
  Label1->setWordWrap(true);
  auto* bottom = new QHBoxLayout(Panel1);
  bottom->setContentsMargins(kLabelMargin, kLabelMargin, kLabelMargin, kLabelMargin);
  bottom->addStretch();
  bottom->addWidget(Label1);

  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  OnlineHelp1 = PopupMenu1->addAction(QStringLiteral("Online Help"));
  OnlineHelp1->setObjectName(QStringLiteral("OnlineHelp1"));
  CheckForUpdate1 = PopupMenu1->addAction(QStringLiteral("Check For Update"));
  CheckForUpdate1->setObjectName(QStringLiteral("CheckForUpdate1"));
  About1 = PopupMenu1->addAction(QStringLiteral("About"));
  About1->setObjectName(QStringLiteral("About1"));
  PopupMenu1->addSeparator();
  ExportFrames1 = PopupMenu1->addAction(QStringLiteral("Export Frames\u2026"));
  ExportFrames1->setObjectName(QStringLiteral("ExportFrames1"));
  ExportFrames1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
  addAction(ExportFrames1);  // the shortcut works with the menu closed
  ShowResults1 = PopupMenu1->addAction(QStringLiteral("Split Results\u2026"));
  ShowResults1->setObjectName(QStringLiteral("ShowResults1"));
  SplitResults1 = new tindrel::SplitResultsPanel(this);

  // The batch area over the frames, split where the user drags (remembered between runs).
  auto* batchArea = new QWidget(this);
  batchArea->setObjectName(QStringLiteral("BatchArea"));
  auto* top = new QVBoxLayout(batchArea);
  top->setContentsMargins(0, 0, 0, 0);
  top->setSpacing(0);
  top->addWidget(ListView1, 1);
  top->addWidget(Panel3);
  // The filmstrip beside the preview can be dragged shut (and open again) at its handle.
  Splitter2 = new QSplitter(Qt::Horizontal);
  Splitter2->setObjectName(QStringLiteral("Splitter2"));
  Splitter2->setHandleWidth(kSplitterHandle);
  Splitter2->addWidget(PreviewArea);
  Splitter2->addWidget(Filmstrip1);
  Splitter2->setCollapsible(0, false);
  Splitter2->setStretchFactor(0, 1);
  Splitter2->setStretchFactor(1, 0);
  Splitter2->setSizes({kClientWidth, Filmstrip1->maximumWidth()});  // the strip's own width
  auto* framesArea = new QWidget(this);
  framesArea->setObjectName(QStringLiteral("FramesArea"));
  auto* middle = new QHBoxLayout(framesArea);
  middle->setContentsMargins(0, 0, 0, 0);
  middle->setSpacing(0);
  middle->addWidget(ListBox1);
  auto* preview = new QVBoxLayout;
  preview->setContentsMargins(0, 0, 0, 0);
  preview->setSpacing(0);
  preview->addWidget(Splitter2, 1);
  preview->addWidget(PreviewBar1);
  // Joining the layout of framesArea is what gives Splitter2 its parent.
  middle->addLayout(preview, 1);
  Splitter1 = new QSplitter(Qt::Vertical, this);
  Splitter1->setObjectName(QStringLiteral("Splitter1"));
  Splitter1->setHandleWidth(kSplitterHandle);
  Splitter1->setChildrenCollapsible(false);
  Splitter1->addWidget(batchArea);
  Splitter1->addWidget(framesArea);
  Splitter1->setStretchFactor(0, 0);  // a larger window gives its pixels to the frames
  Splitter1->setStretchFactor(1, 1);
  // The parts add up to the first window height: 107 + 33 = 140 for the batch area, 5 for the
  // handle, 311 for the frames and 40 for the bottom bar make 496.
  Splitter1->setSizes(
      {kFileListHeight + kCompactBatchHeight,
       kClientHeight - kFileListHeight - kCompactBatchHeight - kBottomBarHeight - kSplitterHandle});
  auto* form = new QVBoxLayout(this);
  form->setContentsMargins(0, 0, 0, 0);
  form->setSpacing(0);
  form->addWidget(Splitter1, 1);
  form->addWidget(Panel1);
  // Needs the labels, the buttons and Panel3 to exist. With no text and no split running, the
  // window starts with the compact panel.
  showBatchRoom();
}

// Texts of the three batch labels should be set through here: setting a label directly would leave
// the panel at its old height, with the label perhaps still hidden. An empty text clears the
// tooltip too and may shrink the panel.
void TForm1::showBatchText(QLabel* label, const QString& text) {
  label->setText(text);
  label->setToolTip(text);
  showBatchRoom();
}

// Works out the panel's height from the present state alone, so it may be called at any time and
// as often as needed. It has to run again after a label's text changes or a split starts or ends.
void TForm1::showBatchRoom() {
  bool told = false;
  for (const QLabel* label : {Label2, lblSplitProgressFrameTips, lblSplitProgressGIFTips})
    told = told || !label->text().isEmpty();
  // A text left by a finished split keeps the panel at 92 pixels; it falls back to 33 only when
  // all three labels are empty and no split runs.
  const bool full = work_.splitting() || told;
  const int height = full ? kBatchPanelHeight : kCompactBatchHeight;
  // Hidden labels drop out of the layout. Visible, their fixed heights alone (13 + 14 + 14 = 41)
  // would not fit the compact 33 pixels.
  Label2->setVisible(full);
  lblSplitProgressFrameTips->setVisible(full);
  lblSplitProgressGIFTips->setVisible(full);
  for (QPushButton* button : {Open, Button7, Button4, Button5, Button8})
    button->move(button->x(), full ? kButtonTop : kCompactButtonTop);
  // Within the batch area: the file list gives the room, so the preview never jumps.
  Panel3->setFixedHeight(height);
}

void TForm1::connectCommands() {
  connect(Open, &QPushButton::clicked, this, &TForm1::OpenClick);
  connect(Button7, &QPushButton::clicked, this, &TForm1::Button7Click);
  connect(Button4, &QPushButton::clicked, this, &TForm1::Button4Click);
  connect(Button5, &QPushButton::clicked, this, &TForm1::Button5Click);
  connect(Button8, &QPushButton::clicked, this, &TForm1::Button8Click);
  connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
  connect(Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
  connect(btnCancelSave, &QPushButton::clicked, this, &TForm1::btnCancelSaveClick);
  connect(ListView1, &QTableWidget::clicked, this, &TForm1::ListView1Click);
  connect(Opener1, &tindrel::FileOpener::opened, this, &TForm1::gifOpened);
  // Mouse and keyboard both move the current item; the row itself is read in the handler.
  connect(ListBox1, &QListWidget::currentRowChanged, this, &TForm1::ListBox1Click);
  connect(ListView1, &FileListView::currentRowMovedByKey, this, &TForm1::ListView1Click);
  connect(ImgList, &ClickableLabel::clicked, this, &TForm1::ImgListClick);
  connect(ImgList, &ClickableLabel::activatedByKey, this, &TForm1::ImgListKeyPress);
  connect(ImgList, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { PopupMenu1->popup(ImgList->mapToGlobal(at)); });
  connect(OnlineHelp1, &QAction::triggered, this, &TForm1::OnlineHelp1Click);
  connect(CheckForUpdate1, &QAction::triggered, this, &TForm1::CheckForUpdate1Click);
  connect(About1, &QAction::triggered, this, &TForm1::About1Click);
  connect(ExportFrames1, &QAction::triggered, this, &TForm1::ExportFrames1Click);
  connect(ShowResults1, &QAction::triggered, this, &TForm1::ShowResults1Click);
  connectResults();

  connectPreview();
  connectCopyCommands();
  connectContextMenus();
  connectChangeCommands();

  // These window shortcuts work whichever control has the focus, unlike Delete below, which is
  // tied to the file list so that the key keeps its meaning elsewhere.
  connect(new QShortcut(Qt::Key_Menu, this), &QShortcut::activated, this, &TForm1::ImgListKeyPress);
  connect(new QShortcut(QKeySequence::HelpContents, this), &QShortcut::activated, this,
          &TForm1::OnlineHelp1Click);
  connect(new QShortcut(QKeySequence::Open, this), &QShortcut::activated, this, &TForm1::OpenClick);
  // Through the button, so a key does nothing while the button is disabled.
  connect(new QShortcut(QKeySequence::Delete, ListView1, nullptr, nullptr, Qt::WidgetShortcut),
          &QShortcut::activated, Button4, &QPushButton::click);
  connectCommandStates();
}

// Makes the pool at the first call unless setEncoderPool supplied one, and returns the same pool
// from then on. The check takes no lock, so it belongs on the window's thread.
tindrel::EncoderPool& TForm1::encoderPool() {
  if (!encoderPool_)
    encoderPool_ = tindrel::makeBackgroundEncoderPool();
  return *encoderPool_;
}

// Call this only while no work runs: the pool held before is let go, and a split was given a
// reference to it. After a null pool, the next encoderPool call makes the default one.
void TForm1::setEncoderPool(std::unique_ptr<tindrel::EncoderPool> pool) {
  encoderPool_ = std::move(pool);
}

void TForm1::setAboutWindow(TfrmAbout* about) {
  frmAbout = about;
}

void TForm1::FormCreate() {
  // Assigned over, not rebuilt, because shown_ and the delay callbacks go on using this same
  // member.
  CurrentImage = tindrel::FrameImage();
}

void TForm1::FormShow() {
  setWindowTitle(QGuiApplication::applicationDisplayName());
}

void TForm1::FormDestroy() {
  CurrentImage = tindrel::FrameImage();
}

void TForm1::showEvent(QShowEvent* event) {
  // Only the first show centres the window; later ones leave it where the user moved it.
  if (!shownBefore_) {
    shownBefore_ = true;
    if (const QScreen* desktop = screen()) {
      QRect centred = frameGeometry();
      // The available area leaves out docks and task bars. For example, a 616 by 496 frame in an
      // area of 1920 by 1040 at the origin gets its corner at 652, 272.
      centred.moveCenter(desktop->availableGeometry().center());
      move(centred.topLeft());
    }
  }
  FormShow();
  QWidget::showEvent(event);
}

void TForm1::OpenClick() {
  const QStringList paths = dialogs_.openGifFiles();
  if (!paths.isEmpty())
    appendFileRows(paths);
}

// Adds to the end and keeps the rows already there. Paths are neither compared with those rows nor
// looked up on disk, so a file may be listed twice, and a missing one is reported when a split
// reaches it.
void TForm1::appendFileRows(const QStringList& paths) {
  ListView1->setShowGrid(true);
  for (const QString& path : paths) {
    // Read before the insertion, the count is the index of the new last row.
    const int row = ListView1->rowCount();
    ListView1->insertRow(row);
    ListView1->setItem(row, 0, new QTableWidgetItem);
    auto* cell = new QTableWidgetItem(path);
    // The list cuts long paths in the middle; the tooltip shows them whole.
    cell->setToolTip(path);
    ListView1->setItem(row, 1, cell);
  }
  if (!paths.isEmpty())
    ListView1->scrollToBottom();  // the rows just added are in view
}

void TForm1::Button7Click() {
  ListView1->selectAll();
  // The Delete shortcut works only while the list has the focus, so the rows just selected can be
  // removed with the key at once.
  ListView1->setFocus();
}

void TForm1::Button4Click() {
  // Empty both when nothing is selected and when the user says no; the loop then removes nothing.
  // With rows 1 and 3, row 3 goes first; removing 1 first would turn 3 into 2.
  const std::vector<int> rows = confirmedFileRows(QStringLiteral("Delete selected item?"));
  // From the bottom up so the rows still to delete keep their numbers.
  for (auto row = rows.rbegin(); row != rows.rend(); ++row)
    ListView1->removeRow(*row);
}

void TForm1::ImgListClick() {
  PopupMenu1->popup(QCursor::pos());
}

void TForm1::ImgListKeyPress() {
  // A key press says nothing about the pointer, so the menu opens at the label's lower left
  // corner.
  PopupMenu1->popup(ImgList->mapToGlobal(QPoint(0, ImgList->height())));
}

QString TForm1::filePathAt(int row) const {
  const QTableWidgetItem* cell = ListView1->item(row, 1);
  // A row out of range or a cell without an item gives an empty string, so callers need no null
  // check.
  return cell ? cell->text() : QString();
}

std::vector<int> TForm1::selectedFileRows() const {
  return sortedSelectedRows(*ListView1, 1);  // column 0 is hidden
}

// Returns the rows selected when it was called, or none if nothing was selected or the user
// declined, so callers test only for empty. The first case is told to the user here, and callers
// need not add a message.
std::vector<int> TForm1::confirmedFileRows(const QString& question) {
  std::vector<int> rows = selectedFileRows();
  if (rows.empty()) {
    dialogs_.information(QStringLiteral("please select item!"));
    return rows;
  }
  if (!dialogs_.confirm(question))
    rows.clear();
  return rows;
}

// The list has a single column, and its row numbers are frame indexes.
std::vector<int> TForm1::selectedFrameRows() const {
  return sortedSelectedRows(*ListBox1, 0);
}

QString TForm1::frameItemText(int row) const {
  const QListWidgetItem* item = ListBox1->item(row);
  return item ? item->text() : QString();
}

// Runs once the wanted picture is there: straight from showFrame when it is at hand, or from the
// composed connection when it arrives later. update only schedules the painting, while showTiming
// sets its texts at once.
void TForm1::repaintPreview() {
  Changes1->follow(CurrentImage.file(), shown_->index());
  Panel2->update();
  showTiming();
}
