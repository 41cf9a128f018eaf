/*
 * Looks up a window's widgets, menus and actions by object name and hands them to tests as typed
 * pointers. Constructing FormControls runs childNamed once per field, so a control that was
 * removed, renamed or changed to an unrelated type ends the program there and not halfway through
 * a test. The window must therefore be fully built first. The pointers are not refreshed later and
 * the window keeps owning the objects, so they are valid only while it and those children live.
 */
#pragma once

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

#include "window/about/ClickableLabel.h"
#include "window/app/FileListView.h"
#include "window/frames/FramePlayer.h"
#include "window/frames/PreviewBar.h"
#include "window/frames/PreviewCanvas.h"
#include "window/output/SplitResultsPanel.h"

namespace tindrel::test {

// The child of `parent` with this object name; a missing one ends the test program, since every
// test after it would read a null control.
template <typename T>
T* childNamed(const QObject& parent, const char* name) {
  // findChild searches the whole tree below the parent, so nesting does not matter. It matches
  // name and type together: a QLabel named "Open" would not be found as a QPushButton and counts
  // as missing.
  T* child = parent.findChild<T*>(QString::fromLatin1(name));
  if (!child) {
    // Written to stderr and ended with a newline so the name is out before abort(), which need not
    // flush buffered streams.
    std::fprintf(stderr, "no child %s of the expected type\n", name);
    std::abort();
  }
  return child;
}

// The main window's controls, found by the names the window gives them.
struct FormControls {
  // Members are initialised in the order they are declared below, whatever the order here, so keep
  // both lists alike. A new control needs a line in each, with the object name spelled exactly as
  // the window sets it.
  explicit FormControls(const QWidget& form)
      : ListView1(childNamed<FileListView>(form, "ListView1")),
        Panel3(childNamed<QWidget>(form, "Panel3")),
        Label2(childNamed<QLabel>(form, "Label2")),
        Open(childNamed<QPushButton>(form, "Open")),
        Button7(childNamed<QPushButton>(form, "Button7")),
        Button4(childNamed<QPushButton>(form, "Button4")),
        Button5(childNamed<QPushButton>(form, "Button5")),
        Button8(childNamed<QPushButton>(form, "Button8")),
        lblSplitProgressFrameTips(childNamed<QLabel>(form, "lblSplitProgressFrameTips")),
        lblSplitProgressGIFTips(childNamed<QLabel>(form, "lblSplitProgressGIFTips")),
        pbSplitProgressFrames(childNamed<QProgressBar>(form, "pbSplitProgressFrames")),
        pbSplitProgressGIFs(childNamed<QProgressBar>(form, "pbSplitProgressGIFs")),
        ListBox1(childNamed<QListWidget>(form, "ListBox1")),
        Panel2(childNamed<PreviewCanvas>(form, "Panel2")),
        PreviewArea(childNamed<QScrollArea>(form, "PreviewArea")),
        PreviewBar1(childNamed<PreviewBar>(form, "PreviewBar1")),
        Player1(childNamed<FramePlayer>(form, "Player1")),
        Panel1(childNamed<QWidget>(form, "Panel1")),
        Button2(childNamed<QPushButton>(form, "Button2")),
        Button3(childNamed<QPushButton>(form, "Button3")),
        pbSaveProgress(childNamed<QProgressBar>(form, "pbSaveProgress")),
        btnCancelSave(childNamed<QPushButton>(form, "btnCancelSave")),
        ImgList(childNamed<ClickableLabel>(form, "ImgList")),
        Label1(childNamed<QLabel>(form, "Label1")),
        PopupMenu1(childNamed<QMenu>(form, "PopupMenu1")),
        OnlineHelp1(childNamed<QAction>(form, "OnlineHelp1")),
        CheckForUpdate1(childNamed<QAction>(form, "CheckForUpdate1")),
        About1(childNamed<QAction>(form, "About1")),
        ExportFrames1(childNamed<QAction>(form, "ExportFrames1")),
        ShowResults1(childNamed<QAction>(form, "ShowResults1")),
        SplitResults1(childNamed<SplitResultsPanel>(form, "SplitResults1")) {}

  // None of these is null once the constructor has returned, so tests use them unchecked.
  FileListView* ListView1;
  QWidget* Panel3;
  QLabel* Label2;
  QPushButton* Open;
  QPushButton* Button7;
  QPushButton* Button4;
  QPushButton* Button5;
  QPushButton* Button8;
  QLabel* lblSplitProgressFrameTips;
  QLabel* lblSplitProgressGIFTips;
  QProgressBar* pbSplitProgressFrames;
  QProgressBar* pbSplitProgressGIFs;
  QListWidget* ListBox1;
  PreviewCanvas* Panel2;
  QScrollArea* PreviewArea;
  PreviewBar* PreviewBar1;
  FramePlayer* Player1;
  QWidget* Panel1;
  QPushButton* Button2;
  QPushButton* Button3;
  QProgressBar* pbSaveProgress;
  QPushButton* btnCancelSave;
  ClickableLabel* ImgList;
  QLabel* Label1;
  QMenu* PopupMenu1;
  QAction* OnlineHelp1;
  QAction* CheckForUpdate1;
  QAction* About1;
  QAction* ExportFrames1;
  QAction* ShowResults1;
  SplitResultsPanel* SplitResults1;
};

}  // namespace tindrel::test
