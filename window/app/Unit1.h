#pragma once

#include <QString>
#include <QWidget>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"

class QAction;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QTableWidget;
class ClickableLabel;
class FramePlayer;
class PreviewBar;
class PreviewCanvas;
class QScrollArea;
class TfrmAbout;

namespace tindrel {
class Dialogs;
class EncoderPool;
}  // namespace tindrel

// The main window: GIF file list, batch panel, frame list, preview and bottom bar, and the state
// every command shares. Controls are public so the commands in frames/ and output/window/ and
// the tests can reach them.
class TForm1 : public QWidget {
  Q_OBJECT

 public:
  explicit TForm1(tindrel::Dialogs& dialogs, QWidget* parent = nullptr);
  ~TForm1() override;

  // Non-owning; the About window lives as long as the program.
  void setAboutWindow(TfrmAbout* about);

  // GIF file list: one row per added file, column 0 empty and hidden, column 1 "Path".
  QTableWidget* ListView1;
  // Batch panel.
  QWidget* Panel3;
  QLabel* Label2;
  QPushButton* Open;
  QPushButton* Button7;  // "Select All"
  QPushButton* Button4;  // "Delete Selected"
  QPushButton* Button5;  // "Split Selected"
  QPushButton* Button8;  // "Cancel Split"
  QLabel* lblSplitProgressFrameTips;
  QLabel* lblSplitProgressGIFTips;
  // Frame list: item i stands for frame i.
  QListWidget* ListBox1;
  // Preview area: draws the active frame; scrolls in PreviewArea when zoomed in.
  PreviewCanvas* Panel2;
  QScrollArea* PreviewArea;
  // Play/Pause, zoom and the active frame's timing, under the preview.
  PreviewBar* PreviewBar1;
  FramePlayer* Player1;
  // Bottom bar.
  QWidget* Panel1;
  QPushButton* Button2;  // "Save Selected Frames"
  QPushButton* Button3;  // "Save All Frames"
  ClickableLabel* ImgList;
  QLabel* Label1;  // "Total %d Frames"
  QMenu* PopupMenu1;
  QAction* OnlineHelp1;
  QAction* CheckForUpdate1;
  QAction* About1;

  TfrmAbout* frmAbout = nullptr;

  // Shared state of all commands.
  tindrel::FrameImage CurrentImage;
  std::size_t FrameCount = 0;
  std::size_t CurrentFrameIndex = 0;
  bool CancelRequested = false;
  // MIME type of the PNG encoder found at creation; empty when there is none. Ours is built in.
  std::string PngEncoderClsid;

  tindrel::Dialogs& dialogs() { return dialogs_; }
  // Workers that encode and save PNGs for the split and the export; started on first use.
  tindrel::EncoderPool& encoderPool();

  // GIF file list helpers, rows 0-based in list order.
  int fileRowCount() const;
  QString filePathAt(int row) const;
  bool isFileRowSelected(int row) const;
  std::vector<int> selectedFileRows() const;  // ascending
  void appendFileRows(const QStringList& paths);

  // Frame list helpers.
  std::vector<int> selectedFrameRows() const;  // ascending
  QString frameItemText(int row) const;

  // Fixed texts of the window.
  static QString frameItemCaption(std::size_t frameIndex);  // " 1 " for frame 0
  static QString totalFramesText(std::size_t count);        // "Total 3 Frames"
  static QString doesNotExistText(const QString& path);     // path + " does not exist"
  // A regular file (links followed) is at `path`.
  static bool fileExists(const QString& path);

  // Schedules a repaint of the preview area and shows the active frame's timing.
  void repaintPreview();

  // Loads `path` as CurrentImage and refills the frame count, frame list and preview.
  void ShowGifFrames(const QString& path);
  // The same with an image already opened.
  void showImage(tindrel::FrameImage image);
  // Shows the GIF `run` has just started and steps the run through its frames, with pauses for
  // the window's events, until the GIF is finished.
  void SplitGif(tindrel::SplitRun& run, const tindrel::GifStarted& gif);

 public slots:
  void FormCreate();
  void FormShow();
  void FormDestroy();
  void OpenClick();
  void Button7Click();
  void Button4Click();
  void ImgListClick();
  void ListView1Click();
  void ListBox1Click();
  // Play/Pause of the preview (frames/).
  void PlayPauseClick();
  // Split and export commands (output/window/).
  void Button5Click();
  void Button8Click();
  void Button2Click();
  void Button3Click();
  // Menu entries (about/).
  void OnlineHelp1Click();
  void CheckForUpdate1Click();
  void About1Click();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;  // during a split: cancel it, close at its end

 private:
  void createControls();
  void connectCommands();
  // The preview's playback and timing (frames/PreviewCommands.cpp).
  void connectPreview();
  // After CurrentImage changed: its size, frame tooltips and playback; playing stops.
  void preparePreview();
  void showTimingOf(const tindrel::FrameImage& image);
  void showPlayedFrame(std::size_t frame);

  tindrel::Dialogs& dialogs_;
  bool shownBefore_ = false;
  std::unique_ptr<tindrel::EncoderPool> encoderPool_;
  // While "Split Selected" runs; destroyed before the pool it feeds.
  std::unique_ptr<tindrel::SplitRun> runningSplit_;
  bool closeWhenSplitEnds_ = false;
};
