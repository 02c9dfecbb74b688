/*
 * Lets the user edit two numbers, the chunk size and the delay, in a small fixed-size dialog. The
 * constructor builds everything, and OK and Cancel merely end exec() with a different result. The
 * getters read the spin boxes directly, so the caller has to check that result before using them.
 */
#include "ui/write_pace_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

#include "transfer/transfer_options.h"
#include "ui/ui_fonts.h"

namespace telvano {

WritePaceDialog::WritePaceDialog(QWidget* parent, int chunkBytes, int chunkDelayMs)
    : QDialog(parent) {
  setObjectName(QStringLiteral("WritePaceDialog"));
  setWindowTitle(QStringLiteral("Write pace"));
  setFont(SansFont(11));

  chunkBytes_ = new QSpinBox(this);
  chunkBytes_->setObjectName(QStringLiteral("SpinEdit_ChunkBytes"));
  // The range must be set before the value: a new QSpinBox stops at 99 and would cut a chunk size
  // of 128 down to that.
  chunkBytes_->setRange(1, kMaxWriteChunkBytes);
  chunkBytes_->setSuffix(QStringLiteral(" bytes"));
  chunkBytes_->setValue(chunkBytes);

  chunkDelay_ = new QSpinBox(this);
  chunkDelay_->setObjectName(QStringLiteral("SpinEdit_ChunkDelay"));
  chunkDelay_->setRange(0, kMaxChunkDelayMs);
  chunkDelay_->setSuffix(QStringLiteral(" ms"));
  // Applies to the arrows and the wheel; a typed delay can be any whole number in the range.
  chunkDelay_->setSingleStep(10);
  chunkDelay_->setValue(chunkDelayMs);

  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("chunk size"), chunkBytes_);
  form->addRow(QStringLiteral("delay after each chunk"), chunkDelay_);

  auto* note = new QLabel(
      QStringLiteral("For a synthesizer whose input buffer overflows: smaller chunks with a\n"
                     "delay after each. 128 bytes and 0 ms send as fast as the line takes.\n"
                     "After a block the write waits the longer of this delay and the\n"
                     "pause after each block."),
      this);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(note);
  layout->addWidget(buttons);
  // Comes last, as the size hint counts only the rows and buttons already in the layout.
  setFixedSize(sizeHint());
}

int WritePaceDialog::chunkBytes() const { return chunkBytes_->value(); }
int WritePaceDialog::chunkDelayMs() const { return chunkDelay_->value(); }

}  // namespace telvano
