/*
 * Fills a form from the proposed choices and hands the edited ones back through choices(), which
 * the caller reads after the dialog was accepted. In between, the connected controls lead to
 * refresh(), which reads the whole form anew, asks planOf() whether it can be written, and sets
 * the example, the notes and the OK button from the answers. A change of format goes through
 * formatChanged() first, so that the name template is adapted before the form is judged. The
 * widgets hold the edited state; beside them only the proposal and the format last shown are kept.
 */
#include "common/ExportFramesDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

namespace tindrel {
namespace {

// Returns the widget with its own type, so that creating, naming and storing it fit in one
// expression.
template <typename T>
T* named(T* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

// How many file names the example line spells out before it ends in an ellipsis.
constexpr std::size_t kExampleNames = 3;

}  // namespace

// The order matters: the controls are created and given their values first, then laid out, and
// connected last. refresh() uses nearly all of them, so a signal reaching it while the later
// pointers are still unset would crash.
ExportFramesDialog::ExportFramesDialog(const ExportChoices& proposed,
                                       std::function<QString()> browse,
                                       QWidget* parent)
    : QDialog(parent), proposed_(proposed), browse_(std::move(browse)) {
  setObjectName(QStringLiteral("ExportFramesDialog"));
  setWindowTitle(QStringLiteral("Export Frames"));

  all_ = named(new QRadioButton(QStringLiteral("&All %1 frames").arg(proposed.frameCount)),
               "allFrames");
  selection_ = named(
      new QRadioButton(QStringLiteral("The &selection (%1 frames)").arg(proposed.selection.size())),
      "selectedFrames");
  // With nothing selected the button stays visible but cannot be chosen. The initial check below
  // also asks isEnabled(), so a proposal of Selection with no frames starts on "All" instead.
  selection_->setEnabled(!proposed.selection.empty());
  range_ = named(new QRadioButton(QStringLiteral("&Range")), "rangeFrames");
  rangeEdit_ = named(new QLineEdit(proposed.range), "rangeEdit");
  rangeEdit_->setToolTip(QStringLiteral("0-based frames, e.g. 10-40 or 0-9,20,30-"));
  stepBox_ = named(new QSpinBox, "stepBox");
  // The range is set before the value, here and for the boxes below: a new QSpinBox ends at 99 and
  // setValue() clamps, so a proposed step of 250 would otherwise become 99.
  stepBox_->setRange(1, 1000000);
  stepBox_->setValue(proposed.step);
  stepBox_->setPrefix(QStringLiteral("step "));
  stepBox_->setToolTip(QStringLiteral("Every Nth frame of each range, from its first"));
  rangeNote_ = named(new QLabel, "rangeNote");
  auto* rangeRow = new QHBoxLayout;
  rangeRow->addWidget(range_);
  rangeRow->addWidget(rangeEdit_, 1);
  rangeRow->addWidget(stepBox_);
  (proposed.which == ExportChoices::Which::Selection && selection_->isEnabled() ? selection_
   : proposed.which == ExportChoices::Which::Range                              ? range_
                                                                                : all_)
      ->setChecked(true);

  nameEdit_ = named(new QLineEdit(proposed.nameTemplate), "nameEdit");
  nameEdit_->setToolTip(
      QStringLiteral("{i} the frame number from 0, {i:04} padded with zeros to 4 digits; {n} and "
                     "{n:04} the number from 1, as the frame list counts"));
  example_ = named(new QLabel, "exampleLabel");
  folderEdit_ = named(new QLineEdit(proposed.folder), "folderEdit");
  auto* browseButton = named(new QPushButton(QStringLiteral("&Browse\u2026")), "browseButton");
  auto* folderRow = new QHBoxLayout;
  folderRow->addWidget(folderEdit_, 1);
  folderRow->addWidget(browseButton);
  formatBox_ = named(new QComboBox, "formatBox");
  // The second argument is the item's data, the word ExportChoices::format uses. choices() and the
  // lookup below go by it, so the label can be reworded freely, but the data cannot.
  formatBox_->addItem(QStringLiteral("PNG"), QStringLiteral("png"));
  formatBox_->addItem(QStringLiteral("WebP (lossless, every byte kept)"), QStringLiteral("webp"));
  formatBox_->addItem(QStringLiteral("JPEG (no transparency)"), QStringLiteral("jpeg"));
  // findData() gives -1 for a format that is not in the list; max() turns that into 0, so the box
  // falls back to PNG rather than showing no item.
  formatBox_->setCurrentIndex(std::max(0, formatBox_->findData(proposed.format)));
  // Taken from the box and not from the proposal, so that it is right after the fallback too.
  // formatChanged() needs it as the old format, since the signal comes when the box already holds
  // the new one.
  shownFormat_ = formatBox_->currentData().toString();
  qualityBox_ = named(new QSpinBox, "qualityBox");
  qualityBox_->setRange(1, 100);
  qualityBox_->setValue(proposed.quality);
  qualityBox_->setPrefix(QStringLiteral("quality "));
  backgroundEdit_ = named(new QLineEdit(proposed.background), "backgroundEdit");
  backgroundEdit_->setToolTip(
      QStringLiteral("What transparency becomes in a JPEG: #rrggbb, white or black"));
  auto* formatRow = new QHBoxLayout;
  formatRow->addWidget(formatBox_, 1);
  formatRow->addWidget(qualityBox_);
  formatRow->addWidget(backgroundEdit_);
  sheetBox_ = named(new QCheckBox(QStringLiteral("Also a sprite &sheet (sheet.png, sheet.json)")),
                    "sheetBox");
  sheetBox_->setToolTip(QStringLiteral("The JSON hash atlas PixiJS, Phaser and Aseprite read"));
  sheetBox_->setChecked(proposed.sheet);
  sheetColumnsBox_ = named(new QSpinBox, "sheetColumnsBox");
  sheetColumnsBox_->setRange(0, 100000);
  // A spin box shows this text in place of its minimum, so 0 reads as the automatic layout instead
  // of "columns 0".
  sheetColumnsBox_->setSpecialValueText(QStringLiteral("columns: near square"));
  sheetColumnsBox_->setPrefix(QStringLiteral("columns "));
  sheetColumnsBox_->setValue(proposed.sheetColumns);
  sheetPaddingBox_ = named(new QSpinBox, "sheetPaddingBox");
  sheetPaddingBox_->setRange(0, 1024);
  sheetPaddingBox_->setPrefix(QStringLiteral("padding "));
  sheetPaddingBox_->setValue(proposed.sheetPadding);
  sheetOnlyBox_ = named(new QCheckBox(QStringLiteral("Sheet o&nly")), "sheetOnlyBox");
  sheetOnlyBox_->setToolTip(QStringLiteral("The sheet instead of the frame files"));
  sheetOnlyBox_->setChecked(proposed.sheetOnly);
  sheetTrimBox_ = named(new QCheckBox(QStringLiteral("&Trim")), "sheetTrimBox");
  sheetTrimBox_->setToolTip(QStringLiteral("Each frame cut to its painted box"));
  sheetTrimBox_->setChecked(proposed.sheetTrim);
  sheetMaxBox_ = named(new QSpinBox, "sheetMaxBox");
  // The upper limit is the engine's own constant, so the box cannot offer a side beyond it.
  sheetMaxBox_->setRange(1, int(SheetOptions::kLargestMaxSide));
  sheetMaxBox_->setPrefix(QStringLiteral("at most "));
  sheetMaxBox_->setSuffix(QStringLiteral(" px a side"));
  sheetMaxBox_->setToolTip(
      QStringLiteral("A larger sheet goes onto pages sheet-0.png, sheet-1.png, \u2026"));
  sheetMaxBox_->setValue(proposed.sheetMax);
  auto* sheetRow = new QHBoxLayout;
  sheetRow->addWidget(sheetBox_, 1);
  sheetRow->addWidget(sheetColumnsBox_);
  sheetRow->addWidget(sheetPaddingBox_);
  auto* sheetMoreRow = new QHBoxLayout;
  sheetMoreRow->addWidget(sheetOnlyBox_);
  sheetMoreRow->addWidget(sheetTrimBox_);
  sheetMoreRow->addWidget(sheetMaxBox_, 1);
  duplicatesBox_ = named(new QComboBox, "duplicatesBox");
  duplicatesBox_->addItem(QStringLiteral("Keep every frame"), QStringLiteral("keep"));
  duplicatesBox_->addItem(QStringLiteral("Merge runs of equal frames (delays added)"),
                          QStringLiteral("merge"));
  duplicatesBox_->addItem(QStringLiteral("Each distinct picture once"), QStringLiteral("once"));
  duplicatesBox_->setToolTip(
      QStringLiteral("frames.json still lists every frame, with the file holding its picture"));
  // As with the format, an unknown word selects the first item, which keeps every frame.
  duplicatesBox_->setCurrentIndex(std::max(0, duplicatesBox_->findData(proposed.duplicates)));
  recordBox_ = named(new QCheckBox(QStringLiteral("Write &frames.json (the record of the frames)")),
                     "recordBox");
  recordBox_->setChecked(proposed.writeRecord);
  // Holds the reason planOf() gives; refresh() fills it and shows it only when there is one.
  problem_ = named(new QLabel, "problemLabel");
  problem_->setWordWrap(true);
  buttons_ =
      named(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel), "buttons");
  buttons_->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Export"));

  auto* frames = new QVBoxLayout;
  frames->addWidget(all_);
  frames->addWidget(selection_);
  frames->addLayout(rangeRow);
  frames->addWidget(rangeNote_);
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Frames:"), frames);
  form->addRow(QStringLiteral("&Names:"), nameEdit_);
  form->addRow(QString(), example_);
  form->addRow(QStringLiteral("F&ormat:"), formatRow);
  form->addRow(QStringLiteral("Folder:"), folderRow);
  form->addRow(QStringLiteral("&Duplicates:"), duplicatesBox_);
  form->addRow(QString(), sheetRow);
  form->addRow(QString(), sheetMoreRow);
  form->addRow(QString(), recordBox_);
  // Installing the layout on the dialog makes it the parent of the widgets created above without
  // one, including those in nested rows. They are then deleted with the dialog, and the three
  // radio buttons, now siblings, exclude one another.
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(problem_);
  layout->addWidget(buttons_);

  // Choosing another button toggles two of them, the new one on and the old one off, so refresh()
  // runs twice. That does no harm, as it works from the present state of the form and not from the
  // signal.
  for (QRadioButton* button : {all_, selection_, range_})
    connect(button, &QRadioButton::toggled, this, &ExportFramesDialog::refresh);
  for (QLineEdit* edit : {rangeEdit_, nameEdit_, folderEdit_})
    connect(edit, &QLineEdit::textChanged, this, &ExportFramesDialog::refresh);
  // The new value the signal carries is dropped, as refresh() takes no argument and reads the box
  // itself.
  connect(stepBox_, &QSpinBox::valueChanged, this, &ExportFramesDialog::refresh);
  connect(qualityBox_, &QSpinBox::valueChanged, this, &ExportFramesDialog::refresh);
  for (QCheckBox* box : {sheetBox_, sheetOnlyBox_, sheetTrimBox_})
    connect(box, &QCheckBox::toggled, this, &ExportFramesDialog::refresh);
  connect(duplicatesBox_, &QComboBox::currentIndexChanged, this, &ExportFramesDialog::refresh);
  connect(backgroundEdit_, &QLineEdit::textChanged, this, &ExportFramesDialog::refresh);
  // Not connected to refresh() directly: the template's extension has to change first, and
  // formatChanged() calls refresh() at its end.
  connect(formatBox_, &QComboBox::currentIndexChanged, this, &ExportFramesDialog::formatChanged);
  // Typing in the range chooses it.
  connect(rangeEdit_, &QLineEdit::textEdited, range_, [this] { range_->setChecked(true); });
  // An empty answer means the picker was cancelled, and the folder already entered stays. A chosen
  // one goes through setText(), whose textChanged signal brings refresh() in.
  connect(browseButton, &QPushButton::clicked, this, [this] {
    if (const QString folder = browse_(); !folder.isEmpty())
      folderEdit_->setText(folder);
  });
  connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // The initial values were set before the connections existed, so nothing has yet enabled the
  // right controls, filled the labels or judged the proposal.
  refresh();
}

// Reads the form as it stands, whether or not it can be written; refresh() judges the result.
ExportChoices ExportFramesDialog::choices() const {
  // Starting from the proposal carries over what has no control here: the selected frames and the
  // frame count.
  ExportChoices choices = proposed_;
  choices.which = selection_->isChecked() ? ExportChoices::Which::Selection
                  : range_->isChecked()   ? ExportChoices::Which::Range
                                          : ExportChoices::Which::All;
  // Spaces around the range, the folder and the background are dropped, but the name template is
  // taken exactly as typed, since a space can be part of a file name.
  choices.range = rangeEdit_->text().trimmed();
  choices.step = stepBox_->value();
  choices.nameTemplate = nameEdit_->text();
  choices.folder = folderEdit_->text().trimmed();
  choices.writeRecord = recordBox_->isChecked();
  choices.format = formatBox_->currentData().toString();
  choices.quality = qualityBox_->value();
  choices.background = backgroundEdit_->text().trimmed();
  // The sheet's details below are read even when the sheet is off and their controls are greyed
  // out, so turning it on again brings back what was entered.
  choices.sheet = sheetBox_->isChecked();
  choices.sheetColumns = sheetColumnsBox_->value();
  choices.sheetPadding = sheetPaddingBox_->value();
  choices.sheetOnly = sheetOnlyBox_->isChecked();
  choices.sheetTrim = sheetTrimBox_->isChecked();
  choices.sheetMax = sheetMaxBox_->value();
  choices.duplicates = duplicatesBox_->currentData().toString();
  return choices;
}

// Swaps the template's extension when the format changes: with PNG shown before, "{i}.png" loses
// its PNG extension and gets that of the new format. A template with another ending was the user's
// own choice and stays as it is.
void ExportFramesDialog::formatChanged() {
  const QString format = formatBox_->currentData().toString();
  FrameFormat before = FrameFormat::Png, after = FrameFormat::Png;
  (void)parseFrameFormat(shownFormat_.toStdString(), &before);
  (void)parseFrameFormat(format.toStdString(), &after);
  // Updated even when the template is left alone, so the next change compares with the format just
  // chosen.
  shownFormat_ = format;
  const QString oldExtension = QString::fromLatin1(extensionOf(before));
  QString name = nameEdit_->text();
  if (name.endsWith(oldExtension)) {
    name.chop(oldExtension.size());
    nameEdit_->setText(name + QString::fromLatin1(extensionOf(after)));
  }
  // Needed although setText() above already leads to refresh(): a template that was not changed
  // sends no signal, yet the quality and background controls still have to follow the format.
  refresh();
}

// Sets only labels, visibility and enabled states, never a value the user enters, so it does not
// set off the signals that call it and cannot loop.
void ExportFramesDialog::refresh() {
  const ExportChoices now = choices();
  rangeEdit_->setEnabled(range_->isChecked());
  stepBox_->setEnabled(range_->isChecked());
  const bool jpeg = now.format == QStringLiteral("jpeg");
  qualityBox_->setEnabled(jpeg);
  backgroundEdit_->setEnabled(jpeg);
  sheetColumnsBox_->setEnabled(now.sheet);
  sheetPaddingBox_->setEnabled(now.sheet);
  sheetOnlyBox_->setEnabled(now.sheet);
  sheetTrimBox_->setEnabled(now.sheet);
  sheetMaxBox_->setEnabled(now.sheet);
  // No plan is wanted here, only the reason against it; an empty string means the choices can be
  // written.
  const QString problem = planOf(now, nullptr);
  // One name more than is shown, to learn whether others follow: a fourth name adds the ellipsis,
  // while exactly three are listed without it.
  const QStringList names = firstNames(now, kExampleNames + 1);
  ExportChoices anyFolder = now;  // the frames do not depend on it
  // A fixed folder keeps the count and the range note independent of a folder field that is still
  // empty or half typed.
  anyFolder.folder = QStringLiteral(".");
  const std::size_t count = chosenFrames(anyFolder).size();
  if (names.isEmpty()) {
    example_->clear();
  } else {
    QStringList shown = names.mid(0, int(kExampleNames));
    if (std::size_t(names.size()) > kExampleNames)
      shown.append(QStringLiteral("\u2026"));
    // For all of 10 frames and "{i}.png" this reads "0.png, 1.png, 2.png, … (10 files)".
    example_->setText(QStringLiteral("%1 (%2 %3)")
                          .arg(shown.join(QStringLiteral(", ")))
                          .arg(count)
                          .arg(count == 1 ? QStringLiteral("file") : QStringLiteral("files")));
  }
  // Plainly: the range counts from 0, as the split's files; the frame list counts from 1.
  const std::vector<std::size_t> ranged = range_->isChecked() && problem.isEmpty()
                                              ? chosenFrames(anyFolder)
                                              : std::vector<std::size_t>();
  // Adds 1 to the first and last frame taken, not to the ends typed: "0-9" with step 4 takes
  // frames 0, 4 and 8, so the note says items 1 to 9. The general wording stands in while the
  // range is not chosen or the choices have a problem.
  rangeNote_->setText(
      ranged.empty() ? QStringLiteral("Counted from 0, as the split's files (the frame list "
                                      "counts from 1)")
      : ranged.size() == 1
          ? QStringLiteral("Counted from 0: the frame list's item %1").arg(ranged.front() + 1)
          : QStringLiteral("Counted from 0: the frame list's items %1 to %2")
                .arg(ranged.front() + 1)
                .arg(ranged.back() + 1));
  problem_->setText(problem);
  problem_->setVisible(!problem.isEmpty());
  // OK depends on the same string as the message above it, so it is never greyed out without a
  // reason on show.
  buttons_->button(QDialogButtonBox::Ok)->setEnabled(problem.isEmpty());
}

}  // namespace tindrel
