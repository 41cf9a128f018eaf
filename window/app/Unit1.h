#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/FileListView.h"
#include "common/ExportChoices.h"
#include "frames/ShownFrame.h"
#include "output/SplitResultsPanel.h"
#include "tindrel/Engine.h"
#include "work/WorkDriver.h"

class QAction;
class QLabel;
class QListWidget;
class QMenu;
class QMimeData;
class QProgressBar;
class QPushButton;
class QTableWidget;
class ChangeView;
class ClickableLabel;
class Filmstrip;
class FrameComposer;
class FramePlayer;
class PreviewBar;
class PreviewCanvas;
class QScrollArea;
class QSplitter;
class TfrmAbout;

namespace tindrel {
class Dialogs;
class FileOpener;
struct EndReport;
class EncoderPool;
}  // namespace tindrel

// The main window: GIF file list, batch panel, frame list, preview and bottom bar, and the state
// every command shares. Its commands live beside it in app/ (one file per group of commands).
// Its controls are private; each carries its member name as object name, so tests find it with
// findChild.
class TForm1 : public QWidget {
  Q_OBJECT

 public:
  explicit TForm1(tindrel::Dialogs& dialogs, QWidget* parent = nullptr);
  ~TForm1() override;

  // Non-owning; the About window lives as long as the program.
  void setAboutWindow(TfrmAbout* about);

  // Shared state of all commands. CurrentImage is the shown GIF; its active frame is the shown
  // frame (ShownFrame), which the preview draws, the status line names, the frame list marks and
  // every command delivers. FrameCount is its frame count, set with it by showImage().
  // CurrentFrameIndex is the shown frame's index too, as the frame list last chose it.
  tindrel::FrameImage CurrentImage;
  std::size_t FrameCount = 0;
  std::size_t CurrentFrameIndex = 0;

  tindrel::Dialogs& dialogs() { return dialogs_; }
  // Workers that encode and save PNGs for the split and the export; started on first use.
  tindrel::EncoderPool& encoderPool();
  // Another pool for them (tests give one that encodes on the driver's thread). Set while idle.
  void setEncoderPool(std::unique_ptr<tindrel::EncoderPool> pool);
  // Runs the split and the exports between the window's events.
  tindrel::WorkDriver& work() { return work_; }

  // GIF file list helpers, rows 0-based in list order.
  QString filePathAt(int row) const;
  std::vector<int> selectedFileRows() const;  // ascending
  // The selected rows once the user said Yes to `question`; empty when none was selected (the
  // user is told so) or the answer was No.
  std::vector<int> confirmedFileRows(const QString& question);
  void appendFileRows(const QStringList& paths);
  // The files and folders the program was started with, added as a drop adds them; the first
  // is shown. Those that cannot be added are named in a message (DropCommands.cpp).
  void openGivenFiles(const QStringList& paths);
  // A stop signal: the work under way is stopped as closing the window stops it, without
  // asking, and `quit` runs once it has ended (at once when idle) (SplitCommands.cpp).
  void stopWorkThen(std::function<void()> quit);

  // Frame list helpers.
  std::vector<int> selectedFrameRows() const;  // ascending
  QString frameItemText(int row) const;

  // Fixed texts of the window.
  static QString frameItemCaption(std::size_t frameIndex);  // " 1 " for frame 0
  static QString totalFramesText(std::size_t count);        // "Total 3 Frames"
  static QString doesNotExistText(const QString& path);     // path + " does not exist"
  // A regular file (links followed) is at `path`.
  static bool fileExists(const QString& path);

  // The frame shown as a PNG (and as an image) for the clipboard or a drag; with `asFile` also
  // as a file in a folder of the window's own, for drops that take files. Nothing without a GIF.
  std::unique_ptr<QMimeData> shownFrameMimeData(bool asFile);

  // Schedules a repaint of the preview area and shows the active frame's timing.
  void repaintPreview();

  // Loads `path` as CurrentImage and refills the frame count, frame list and preview.
  void ShowGifFrames(const QString& path);
  // A click on a row opens its file off the window's thread: true until it is shown.
  bool opening() const;
  // The same with an image already opened.
  void showImage(tindrel::FrameImage image);
  // Shows the GIF the split has just started, on a cursor of its own (`shown`, taken over).
  void SplitGif(const tindrel::GifStarted& gif, const tindrel::ImageFile& file);

 signals:
  // The preview has frame `frame` to draw from now on (composed here or by the composer).
  void frameShown(std::size_t frame);

 public slots:
  void FormCreate();
  void FormShow();
  void FormDestroy();
  void OpenClick();
  void Button7Click();
  void Button4Click();
  void ImgListClick();
  // The menu from the keyboard (Menu key, Space or Enter on the icon): at the icon.
  void ImgListKeyPress();
  void ListView1Click();
  void ListBox1Click();
  // Play/Pause of the preview (PreviewCommands.cpp).
  void PlayPauseClick();
  // Split and export commands (SplitCommands.cpp, ExportCommands.cpp).
  void Button5Click();
  void Button8Click();
  void Button2Click();
  void Button3Click();
  void btnCancelSaveClick();
  // Menu entries (MenuCommands.cpp).
  void OnlineHelp1Click();
  void CheckForUpdate1Click();
  void About1Click();
  // "Export Frames…" (Ctrl+E): chosen frames under a template's names (ExportFramesCommands.cpp).
  void ExportFrames1Click();
  // The last split's results again (ResultsCommands.cpp).
  void ShowResults1Click();
  // Ctrl+C: the shown frame to the clipboard as PNG (CopyCommands.cpp).
  void copyShownFrame();
  // The shown frame to a file the user names (ExportCommands.cpp).
  void saveShownFrameAs();
  // The first selected row's file facts in a message (ContextMenus.cpp).
  void showProperties();

 protected:
  void showEvent(QShowEvent* event) override;
  // During a split or save: asks, then cancels it and closes at its end.
  void closeEvent(QCloseEvent* event) override;
  // GIF files and folders dropped on the window are added as "Open" adds them (DropCommands).
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  // Space in the frame list plays and pauses (PreviewCommands.cpp).
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // GIF file list: one row per added file, column 0 empty and hidden, column 1 "Path".
  FileListView* ListView1;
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
  // Beside the two labels while a split runs: frames of the current GIF, GIFs of the run.
  QProgressBar* pbSplitProgressFrames;
  QProgressBar* pbSplitProgressGIFs;
  // Frame list: item i stands for frame i.
  QListWidget* ListBox1;
  // Preview area: draws the active frame; scrolls in PreviewArea when zoomed in.
  PreviewCanvas* Panel2;
  QScrollArea* PreviewArea;
  // Play/Pause, zoom and the active frame's timing, under the preview.
  PreviewBar* PreviewBar1;
  // Every frame as a thumbnail, right of the preview above its bar: the frame list's rows and
  // selection.
  Filmstrip* Filmstrip1;
  FramePlayer* Player1;
  // Composes far frames for the preview off the window's thread.
  FrameComposer* Composer1;
  // Opens the clicked row's file off the window's thread.
  tindrel::FileOpener* Opener1;
  // What changed between frames: the difference view and its counts (ChangeCommands.cpp).
  ChangeView* Changes1;
  // The batch area (file list, batch panel) over the frames, and the preview beside the
  // filmstrip: both split where the user drags.
  QSplitter* Splitter1;
  QSplitter* Splitter2;
  // Bottom bar.
  QWidget* Panel1;
  QPushButton* Button2;  // "Save Selected Frames"
  QPushButton* Button3;  // "Save All Frames"
  // Under the two Save buttons while a save runs, and its cancel.
  QProgressBar* pbSaveProgress;
  QPushButton* btnCancelSave;
  ClickableLabel* ImgList;
  QLabel* Label1;  // "Total %d Frames"
  QMenu* PopupMenu1;
  QAction* OnlineHelp1;
  QAction* CheckForUpdate1;
  QAction* About1;
  QAction* ExportFrames1;
  QAction* ShowResults1;
  // The right-click menus of the preview and the file list (ContextMenus.cpp).
  QMenu* PreviewMenu1;
  QAction* CopyFrame1;
  QAction* SaveFrameAs1;
  QAction* OpenContainingFolder1;
  QAction* ShowInSplitFolder1;
  QMenu* FileMenu1;
  QAction* SplitRows1;
  QAction* RemoveRows1;
  QAction* OpenRowFolder1;
  QAction* Properties1;
  // Every GIF of the last split, opened at its end (ResultsCommands.cpp).
  tindrel::SplitResultsPanel* SplitResults1;

  TfrmAbout* frmAbout = nullptr;

  void createControls();
  // Sets a text of the batch panel (whole in its tooltip) and gives the panel its room.
  void showBatchText(QLabel* label, const QString& text);
  // The batch panel takes its full room only while a split runs or one of its labels tells
  // something; else just the row of buttons.
  void showBatchRoom();
  void connectCommands();
  // The file a click asked for is open: it is shown (FrameListCommands.cpp).
  void gifOpened(const QString& path);
  // Lists frames from where the frame list ends, a pass of the event loop's worth at a time,
  // for as long as `fill` is the list's latest filling.
  void addFrameItems(unsigned fill);
  // The row of `path` (and the preview) say it is being opened, or no longer.
  void showOpening(const QString& path, bool opening);
  // The preview's playback and timing (PreviewCommands.cpp).
  void connectPreview();
  // After CurrentImage changed: its size, frame tooltips and playback; playing stops.
  void preparePreview();
  // The status line: the shown frame's timing.
  void showTiming();
  void showPlayedFrame(std::size_t frame);
  // Makes `frame` the shown one: composed here when that is quick (or `where` says so), else by
  // Composer1 while the last picture stays on screen.
  void showFrame(std::size_t frame, ShownFrame::Where where = ShownFrame::Where::QuickestWay);
  // The frame list's current item follows the shown frame; its selection stays.
  void markShownInList();
  void connectWork();
  void connectCopyCommands();
  void connectContextMenus();
  void updateContextMenus();
  // The folder the last split wrote the shown GIF into; empty when none.
  QString splitFolderOfShownGif() const;
  // The difference view, and D, N, Shift+N, M (ChangeCommands.cpp).
  void connectChangeCommands();
  // "1,234 px changed" for the active frame while the difference view is on, else empty.
  QString changeStatus() const;
  // Shows `frame` as a click on its row does; nothing for nullopt.
  void jumpToFrame(std::optional<std::size_t> frame);
  // What the preview draws now.
  const tindrel::RgbaImage& shownPicture() const;
  // Step by `delta` frames in the frame list, as Up/Down there do.
  void stepFrame(int delta);
  // Enables each command only when it can act (CommandStates.cpp); called on every change of
  // the selections, the frame count or the work.
  void updateCommandStates();
  void connectCommandStates();
  // The bars show while work runs and start empty.
  void showWorkProgress(bool busy);
  void showProgress(std::size_t finished, std::size_t total);
  // The user is told and true is given back when a split or save runs already.
  bool refusedWhileBusy();
  // The folder picker, then one target per (frame, file name) in the folder chosen; asks once
  // before replacing existing files. Nothing when the user cancels either question.
  std::optional<std::vector<tindrel::FrameTarget>> pickFolderTargets(
      const std::vector<std::pair<std::size_t, QString>>& namedFrames);
  // The same in `folder`, also counting the files of `alsoReplaced` there in the question.
  std::optional<std::vector<tindrel::FrameTarget>> targetsIn(
      const QString& folder,
      const std::vector<std::pair<std::size_t, QString>>& namedFrames,
      const QStringList& alsoReplaced = {});
  void startExport(std::vector<tindrel::FrameTarget> targets,
                   std::optional<tindrel::ExportRecord> record = std::nullopt,
                   std::optional<tindrel::ExportRecord> files = std::nullopt);
  // Tells in the end message of an "Export Frames" whether frames.json was written.
  void addRecordToReport(const tindrel::WriteSummary& summary, tindrel::EndReport* report);
  // Starts the split of `gifPaths` into `destination` (Split Selected); with `runBefore`, they
  // are some of that run's files again (Retry Failed), whose rows are updated in place.
  void startSplitRun(std::vector<std::string> gifPaths,
                     const QString& destination,
                     std::vector<tindrel::SplitResultRow> runBefore = {});
  // The results panel's part of the split's reports (ResultsCommands.cpp).
  void connectResults();
  void addResultRow(tindrel::SplitResultRow row);
  void showResults(const tindrel::SplitRunSummary& summary);
  void retryFailed(const QStringList& gifPaths);
  // Handlers of the work driver's reports.
  void gifMissing(const QString& path);
  void gifFinished(const tindrel::GifSplitSummary& summary);
  void splitFinished(const tindrel::SplitRunSummary& summary);
  void frameSaved(std::size_t frameIndex);
  void exportFinished(const tindrel::WriteSummary& summary);
  // True when the window closed at the end of the work; then no message follows.
  bool closedAfterWork();
  // Shows a work's end message (or its results panel) now, or holds it while a question about
  // the work is open.
  void tellAtEnd(std::function<void()> message);
  void showHeldEndMessage();
  // Yes to `question`, asked while work runs, and that same work still running after it.
  bool askAboutRunningWork(const QString& question);

  tindrel::Dialogs& dialogs_;
  bool shownBefore_ = false;
  std::unique_ptr<tindrel::EncoderPool> encoderPool_;
  // Destroyed before the pool it feeds.
  tindrel::WorkDriver work_;
  bool closeWhenWorkEnds_ = false;
  std::function<void()> quitAfterWork_;  // runs instead of closing, for a stop signal
  std::unique_ptr<ShownFrame> shown_;
  bool endsEarly_ = false;      // the shown GIF's file is cut
  QTemporaryDir dragFolder_;    // frames dragged out are written here
  QString shownGifPath_;        // the shown GIF's path, for the names proposed for its frames
  QStringList shownFacts_;      // and its facts (size, format, frames, duration, loops)
  unsigned frameListFill_ = 0;  // counts the frame list's fillings
  unsigned workRun_ = 0;        // counts the runs started, so an answer acts on its own run only
  int questionsOpen_ = 0;
  std::vector<std::function<void()>> heldAtEnd_;  // the end's panel and message, in order
  int splitGifsDone_ = 0;                         // rows of the running split finished or missing
  QString splitDestination_;                      // the running split's folder
  QStringList splitWritten_;  // a line per GIF: its folder and the files written there
  QString exportFolder_;      // the running save's folder and its files' names
  QStringList exportNames_;
  std::vector<tindrel::SplitResultRow> resultRows_;  // of the running split, in list order
  std::vector<tindrel::SplitResultRow> runBefore_;   // the run it retries some files of
  QStringList resultPaths_;                          // its GIFs
  QString resultsDestination_;                       // and its folder
  tindrel::ExportChoices exportChoices_;             // "Export Frames…" starts from the last
  bool exportChoicesUsed_ = false;
  bool exportRecord_ = false;  // the running save writes frames.json last
  QString recordFailure_;      // "<path>: <reason>" when it could not
  // What the running save shows: each frame it saves ("Save Selected Frames" with several),
  // or the busy cursor ("Save All Frames").
  enum class SaveShows { Nothing, EachFrame, BusyCursor };
  SaveShows saveShows_ = SaveShows::Nothing;
};
