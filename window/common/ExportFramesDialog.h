#pragma once

#include <QDialog>
#include <functional>

#include "common/ExportChoices.h"

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;

namespace tindrel {

// The choices of "Export Frames…": which frames (all, the frame list's selection, or a range
// with a step), the name template, the file format (PNG, lossless WebP, JPEG with its quality and
// background), equal frames kept, merged or written once, a sprite sheet (beside or instead of
// the frames; columns, padding, trim, largest side), the folder and frames.json. OK stays off, with
// the reason shown, while the choices cannot be written; the first names show what the template
// gives. Its controls carry object names, so tests find them.
class ExportFramesDialog : public QDialog {
  Q_OBJECT

 public:
  // `browse` picks a folder (empty when cancelled).
  ExportFramesDialog(const ExportChoices& proposed,
                     std::function<QString()> browse,
                     QWidget* parent = nullptr);

  ExportChoices choices() const;

 private:
  void refresh();
  // A new format: the template's extension follows it, when it ended in the old one's.
  void formatChanged();

  QString shownFormat_;

  ExportChoices proposed_;
  std::function<QString()> browse_;
  QRadioButton* all_;
  QRadioButton* selection_;
  QRadioButton* range_;
  QLineEdit* rangeEdit_;
  QSpinBox* stepBox_;
  QLabel* rangeNote_;  // the range counts from 0: which of the frame list's items it takes
  QLineEdit* nameEdit_;
  QLabel* example_;
  QLineEdit* folderEdit_;
  QComboBox* formatBox_;
  QSpinBox* qualityBox_;
  QLineEdit* backgroundEdit_;
  QCheckBox* sheetBox_;
  QSpinBox* sheetColumnsBox_;
  QSpinBox* sheetPaddingBox_;
  QCheckBox* sheetOnlyBox_;
  QCheckBox* sheetTrimBox_;
  QSpinBox* sheetMaxBox_;
  QComboBox* duplicatesBox_;
  QCheckBox* recordBox_;
  QLabel* problem_;
  QDialogButtonBox* buttons_;
};

}  // namespace tindrel
